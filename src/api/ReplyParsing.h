// SPDX-License-Identifier: GPL-3.0-or-later
// Cutting values out of game replies by position: the rules every reply of the game is read by.
#pragma once

#include <QString>
#include <QStringView>
#include <stdexcept>

namespace vortak
{

/// Raised by ANSItoStr and SecToTime on malformed input; callers catch it.
class ParseError final : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/// Text between the first "<Word>" and the first "</Word>" (with the positional quirks of Cut).
QString Pars(const QString& Str, const QString& Word);
/// Text between the first Beg and the first Fin, Fin searched from the start of Str.
QString Pars1(const QString& Str, const QString& Beg, const QString& Fin);
/// The text between an opening text found at begAt (length begLength) and a closing text found at
/// finAt, both searched in the rest of reply that starts at restStart (-1: not found), with the
/// positional rules of Pars1 applied to that rest. Pars and Pars1 are this cut on the whole reply;
/// a walk through one long reply cuts each of its records this way.
QStringView cutBetween(QStringView reply, qsizetype restStart, qsizetype begAt, qsizetype begLength, qsizetype finAt);

/// The next occurrence of a needle at or after a position of the whole reply. The search position
/// only moves forward, so all searches for one needle together read the reply once.
class NextOccurrence final
{
public:
    NextOccurrence(QStringView text, QStringView needle);

    /// Absolute index of the first occurrence at or after from, or -1.
    qsizetype from(qsizetype from);

private:
    QStringView m_text;
    QStringView m_needle;
    qsizetype m_found = -2; // -2: not searched yet; -1: no further occurrence
};

/// Percent-decodes a form-encoded UTF-8 value; throws ParseError on a malformed escape.
QString ANSItoStr(const QString& ANSI);
/// Seconds as H:MM:SS (hours unbounded, signs kept); throws ParseError when Sec is not a whole number.
QString SecToTime(const QString& Sec);

} // namespace vortak
