// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/history/HistoryReader.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace vortak
{

/// The per-day table of the history, as the window "Статистика" and vortak --stats show it: one
/// row a day of what was gained and done, then a totals row. Both build it here, so that their
/// figures agree.
struct HistoryTable
{
    QStringList columns;     ///< "День" first; a column of a kind that never happened in the days is left out
    QStringList keys;        ///< each column's stable ASCII id, "day" first: the same columns
    QList<QStringList> rows; ///< one per day, oldest first
    QStringList totals;      ///< "Всего" and the sums; empty without days

    static HistoryTable build(const QList<HistoryDay>& days);

    bool isEmpty() const { return rows.isEmpty(); }
    /// The table as aligned text columns, the totals under a rule; each line ends in "\n".
    QString text() const;
    /// The table as Excel on Windows opens it as is: UTF-8 with a byte-order mark, ";" between
    /// fields, quoted where needed, CRLF line ends.
    QByteArray csv() const;
    /// The name a CSV export of account's table suggests on day: vortak-NAME-YYYY-MM-DD.csv, with
    /// each character that a file name cannot hold on Windows or Linux replaced by '_'.
    static QString csvFileName(const QString& account, QDate day);
};

} // namespace vortak
