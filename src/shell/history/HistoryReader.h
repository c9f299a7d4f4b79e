// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the history: the figures of each day and the course of a value, for the history window
// and vortak --stats.
#pragma once

#include "shell/history/HistoryEvent.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <optional>

namespace vortak
{

/// How often a kind of event happened and what it brought.
struct HistoryFigures
{
    qint64 count = 0;
    qint64 amount = 0; ///< the sum of the events' amounts
    qint64 total = 0;  ///< the sum of their totals (friend runs)
    bool operator==(const HistoryFigures&) const = default;
    /// Adds each figure, holding a sum at the largest (or smallest) 64-bit number instead of
    /// wrapping round: a damaged or crafted file may hold any numbers.
    HistoryFigures& operator+=(const HistoryFigures& other);
};

struct HistoryDay
{
    QDate day;
    /// Every kind that happened on the day.
    std::map<HistoryKind, HistoryFigures> kinds;
    /// The same by detail, for the kinds whose detail counts (historyDetailCounts): boss wins by
    /// boss and mode, hits by caption, … An empty detail is a row of its own.
    std::map<HistoryKind, std::map<QString, HistoryFigures>> details;
    bool operator==(const HistoryDay&) const = default;
};

/// One value at one refresh.
struct HistoryPoint
{
    /// The moment, in UTC: a chart takes its milliseconds, a label its toLocalTime(). A year of
    /// points in local time costs twice the whole read in the conversions alone.
    QDateTime when;
    std::optional<qint64> number; ///< when the text was a whole number
    QString text;
    bool operator==(const HistoryPoint&) const = default;
};

/// Opens a history file read-only: beside the program that writes it, also from another process,
/// and never changing it. A file that is not there (or not readable, or of a newer schema) reads as
/// an empty history. Cheap to open: no check of the whole file, which the writer does. Like any
/// reader of a WAL file it may leave an empty -wal and the -shm beside it (with the file's
/// permissions) when no writer is there; the next writer takes them over.
class HistoryReader final
{
public:
    explicit HistoryReader(const QString& path);
    ~HistoryReader();
    HistoryReader(const HistoryReader&) = delete;
    HistoryReader& operator=(const HistoryReader&) = delete;

    /// False when the file gave nothing to read from.
    bool isOpen() const;
    /// True when the file is there but another program holds it so that even reading must wait:
    /// what it holds is not an empty history.
    bool isBusy() const;

    /// The accounts with anything recorded, in order.
    QStringList accounts() const;
    /// The days from..to (both included) on which the account's events happened, in order. Kinds
    /// this version does not know (written by a newer one) are left out.
    QList<HistoryDay> days(const QString& account, QDate from, QDate to) const;
    /// The account's value of that name at each refresh of the days from..to, in order of time.
    QList<HistoryPoint> values(const QString& account, const QString& name, QDate from, QDate to) const;

private:
    struct Connection;
    std::unique_ptr<Connection> m_connection;
};

} // namespace vortak
