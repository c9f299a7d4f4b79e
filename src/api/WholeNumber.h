// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>

namespace vortak
{

/// A reply value as a 32-bit whole number: an optional sign and decimal digits, nothing else.
/// Throws ParseError otherwise, the usual failure of the action that reads it.
int wholeNumber(const QString& text);
/// The same reading for a value the caller may lack (an empty entry box): nullopt instead of the throw.
std::optional<int> wholeNumberIfAny(const QString& text);

} // namespace vortak
