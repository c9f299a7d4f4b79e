// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/history/HistoryReader.h"

#include "shell/history/HistorySchema.h"
#include "shell/history/HistorySqlite.h"

#include <QFileInfo>

namespace vortak
{

// Reads daily totals and recorded values from the history's SQLite file and turns rows into days
// and points. The constructor settles once whether the file is usable; after that the queries
// return empty lists when it is not. Rows of one day are summed with an addition that stops at the
// 64-bit limits, since the numbers come from a file that may be damaged.
HistoryFigures& HistoryFigures::operator+=(const HistoryFigures& other)
{
    count = history::saturatingAdd(count, other.count);
    amount = history::saturatingAdd(amount, other.amount);
    total = history::saturatingAdd(total, other.total);
    return *this;
}

struct HistoryReader::Connection
{
    history::Connection db;
    bool busy = false;
};

HistoryReader::HistoryReader(const QString& path)
    : m_connection(std::make_unique<Connection>())
{
    // Read-only, yet SQLite still uses the -shm beside the file to see the writer's latest commits.
    if (!QFileInfo(path).isFile()
        || m_connection->db.open(path, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX) != SQLITE_OK)
        return;
    // A writer's commit or checkpoint holds the file for moments only.
    sqlite3_busy_timeout(m_connection->db.get(), 2000);
    int code = SQLITE_OK;
    // This is the first query, so a lock held by another program shows up here in code. Text that
    // is no number becomes 0, which fails the version test too.
    const int version = m_connection->db.value("PRAGMA user_version", &code).toInt();
    // Version 0 is a file the writer has not set up yet; a newer one has tables this one cannot read.
    if (code != SQLITE_OK || version != history::SchemaVersion)
        m_connection->db.close();
    // The low byte is SQLite's primary result code, so extended codes count as well: 261 & 0xff is
    // 5, SQLITE_BUSY. A busy file is closed by now, and this flag is what tells it from an empty
    // history.
    m_connection->busy = (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED;
}

// Defined here because unique_ptr can delete a Connection only where the type is complete.
HistoryReader::~HistoryReader() = default;

bool HistoryReader::isOpen() const
{
    return static_cast<bool>(m_connection->db);
}

bool HistoryReader::isBusy() const
{
    return m_connection->busy;
}

QStringList HistoryReader::accounts() const
{
    QStringList accounts;
    if (!isOpen())
        return accounts;
    history::Statement statement(m_connection->db.get(), "SELECT account FROM accounts ORDER BY account");
    while (statement && statement.next())
        accounts.append(statement.text(0));
    return accounts;
}

// Relies on ORDER BY day: a new HistoryDay starts whenever the day number changes, so unordered
// rows would split one day into several entries.
QList<HistoryDay> HistoryReader::days(const QString& account, QDate from, QDate to) const
{
    QList<HistoryDay> days;
    if (!isOpen())
        return days;
    history::Statement statement(m_connection->db.get(),
        "SELECT day, kind, detail, count, amount, total FROM day_totals WHERE account = ?1 AND day BETWEEN ?2 AND ?3 "
        "ORDER BY day");
    if (!statement)
        return days;
    statement.bind(1, account);
    statement.bind(2, history::dayNumber(from));
    statement.bind(3, history::dayNumber(to));
    std::optional<qint64> lastDay;
    while (statement.next()) {
        // Unknown kinds are skipped before a day is appended, so a day holding nothing else does
        // not appear at all.
        const std::optional<HistoryKind> kind = historyKindOfKey(statement.text(1));
        if (!kind)
            continue;
        // The writer stores only days that are dates; any other number is of a damaged file.
        const qint64 day = statement.number(0);
        const QDate date = history::dateOfDay(day);
        if (!date.isValid())
            continue;
        if (day != lastDay) {
            days.append(HistoryDay{date, {}, {}});
            lastDay = day;
        }
        const HistoryFigures figures{statement.number(3), statement.number(4), statement.number(5)};
        // A kind has one row for each detail, so the kind's figures are a sum: boss wins of 2 and
        // 3 under two details give 5 here, while details keeps 2 and 3 apart.
        days.back().kinds[*kind] += figures;
        if (historyDetailCounts(*kind))
            days.back().details[*kind][statement.text(2)] = figures;
    }
    return days;
}

QList<HistoryPoint> HistoryReader::values(const QString& account, const QString& name, QDate from, QDate to) const
{
    QList<HistoryPoint> points;
    if (!isOpen())
        return points;
    history::Statement statement(m_connection->db.get(),
        "SELECT at_ms, number, text FROM player_values WHERE account = ?1 AND name = ?2 AND day BETWEEN ?3 AND ?4 "
        "ORDER BY at_ms");
    if (!statement)
        return points;
    statement.bind(1, account);
    statement.bind(2, name);
    statement.bind(3, history::dayNumber(from));
    statement.bind(4, history::dayNumber(to));
    while (statement.next()) {
        HistoryPoint point{
            QDateTime::fromMSecsSinceEpoch(statement.number(0), Qt::UTC), std::nullopt, statement.text(2)};
        // SQLite reads a NULL column as 0, so without this test a text that is no number would be
        // drawn as a zero.
        if (!statement.isNull(1))
            point.number = statement.number(1);
        points.append(point);
    }
    return points;
}

} // namespace vortak
