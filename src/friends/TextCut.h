// SPDX-License-Identifier: GPL-3.0-or-later
// The cutting rules of Pars and Pars1 on a walk through one long reply, in time linear in its length.
#pragma once

#include <QStringView>

namespace vortak
{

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

/// The text between an opening text found at begAt (length begLength) and a closing text found at
/// finAt, both searched in the rest of reply that starts at restStart (-1: not found), with the
/// positional rules of Pars1 applied to that rest.
QStringView cutBetween(QStringView reply, qsizetype restStart, qsizetype begAt, qsizetype begLength, qsizetype finAt);

} // namespace vortak
