// SPDX-License-Identifier: GPL-3.0-or-later
// What the history's writer and readers agree on: the schema's version and how a day is stored.
#pragma once

#include <QDate>
#include <QString>
#include <algorithm>
#include <limits>
#include <optional>

namespace vortak::history
{

/// PRAGMA user_version of the files this version writes. A file with a greater one was written by a
/// newer program: the writer moves it aside, the reader shows nothing from it.
constexpr int SchemaVersion = 1;

/// A server's amount may be as large as a qint64 holds: a sum of amounts stops at the end of the range
/// instead of wrapping.
inline qint64 saturatingAdd(qint64 sum, qint64 add)
{
    qint64 result = 0;
    if (!__builtin_add_overflow(sum, add, &result))
        return result;
    return add > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

/// The day column: 20270102 for 2 January 2027, which reads as a date in any SQLite shell and keeps
/// the order of the days. It holds the years 1 to 9999: a date before or after them (a range that
/// reaches far) counts as their first or last day, which no recorded day passes.
inline int dayNumber(QDate date)
{
    const QDate held = std::clamp(date, QDate(1, 1, 1), QDate(9999, 12, 31));
    return held.year() * 10000 + held.month() * 100 + held.day();
}

/// The date of a day column's number; an invalid date for a number that is none (a damaged file).
inline QDate dateOfDay(qint64 day)
{
    if (day < dayNumber(QDate(1, 1, 1)) || day > dayNumber(QDate(9999, 12, 31)))
        return {};
    const auto number = static_cast<int>(day);
    return {number / 10000, number / 100 % 100, number % 100};
}

/// The number a value's text shows, when it is a whole number: "1 234 567", "-15", "+3". Spaces
/// (also non-breaking and thin ones) count only as thousands separators.
std::optional<qint64> wholeNumber(const QString& text);

} // namespace vortak::history
