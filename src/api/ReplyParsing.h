// SPDX-License-Identifier: GPL-3.0-or-later
// Cutting values out of game replies by position, as the game client has always done.
#pragma once

#include <QString>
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
/// Percent-decodes a form-encoded UTF-8 value; throws ParseError on a malformed escape.
QString ANSItoStr(const QString& ANSI);
/// Seconds as H:MM:SS (hours unbounded, signs kept); throws ParseError when Sec is not a whole number.
QString SecToTime(const QString& Sec);

} // namespace vortak
