// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>

namespace vortak
{

/// The H:MM:SS text one second later, wrapping 23:59:59 to 0:00:00; nullopt when the text is not a
/// time of day (such a clock or countdown is left as it is).
std::optional<QString> addOneSecond(const QString& timeText);
/// One second less, stopping at 0:00:00; nullopt when the text is not a time of day.
std::optional<QString> subtractOneSecond(const QString& timeText);

} // namespace vortak
