// SPDX-License-Identifier: GPL-3.0-or-later
// What the history's writer and readers agree on: the schema's version and how a day is stored.
#pragma once

#include <QDate>
#include <QString>
#include <optional>

namespace vortak::history
{

/// PRAGMA user_version of the files this version writes. A file with a greater one was written by a
/// newer program: the writer moves it aside, the reader shows nothing from it.
constexpr int SchemaVersion = 1;

/// The day column: 20270102 for 2 January 2027, which reads as a date in any SQLite shell and keeps
/// the order of the days.
inline int dayNumber(QDate date)
{
    return date.year() * 10000 + date.month() * 100 + date.day();
}

inline QDate dateOfDay(int day)
{
    return {day / 10000, day / 100 % 100, day % 100};
}

/// The number a value's text shows, when it is a whole number: "1 234 567", "-15", "+3". Spaces
/// (also non-breaking and thin ones) count only as thousands separators.
std::optional<qint64> wholeNumber(const QString& text);

} // namespace vortak::history
