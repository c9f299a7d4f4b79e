// SPDX-License-Identifier: GPL-3.0-or-later
// A history file built from a fuzz input, for the targets of its readers. An input that starts
// with an odd byte is the file's bytes as they are (damage of any kind); any other is a list of
// rows that another program (or a crafted file) put into a history the store set up: any days,
// kinds, details, numbers and texts, also of the wrong type for their column.
#pragma once

#include "Check.h"
#include "shell/history/HistoryEvent.h"
#include "shell/history/HistoryStore.h"

#include <QByteArray>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <sqlite3.h>

namespace vortak::fuzz
{

/// The input, taken a piece at a time; past its end every piece is zero.
class InputReader
{
public:
    // Keeps only the pointer, so the caller's buffer must outlive the reader. The pieces handed
    // out are copies and may outlive both.
    InputReader(const uint8_t* data, size_t size)
        : m_data(data)
        , m_size(size)
    { }

    bool atEnd() const { return m_at >= m_size; }
    uint8_t byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    // Eight bytes, the first one highest. An input that ends early is filled with zeros from the
    // low end: a lone last byte of 1 gives 1 << 56, not 1.
    qint64 number()
    {
        quint64 bits = 0;
        for (int i = 0; i < 8; ++i)
            bits = bits << 8 | byte();
        return static_cast<qint64>(bits);
    }
    // The piece carries its own length in its first byte, taken modulo most + 1: with most 8, a
    // byte of 20 asks for 20 % 9 = 2 bytes.
    QByteArray bytes(size_t most)
    {
        const size_t length = std::min<size_t>(byte() % (most + 1), m_size - std::min(m_at, m_size));
        const QByteArray taken(reinterpret_cast<const char*>(m_data + m_at), static_cast<qsizetype>(length));
        m_at += length;
        return taken;
    }
    QByteArray rest()
    {
        const size_t from = std::min(m_at, m_size);
        m_at = m_size;
        return {reinterpret_cast<const char*>(m_data + from), static_cast<qsizetype>(m_size - from)};
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

/// The accounts and value names the readers are asked about; the rows use them and others.
inline const std::array<QString, 3> Accounts{QStringLiteral("Вася"), QStringLiteral("Петя"), QString()};
inline const std::array<QString, 2> ValueNames{QStringLiteral("Авторитет"), QStringLiteral("Рубли")};

// The store runs once, in the constructor, and leaves its database as a byte template. Each
// write() then starts from those bytes, so no row of one input reaches the next.
class HistoryFile
{
public:
    HistoryFile()
    {
        CHECK(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("config.history.sqlite"));
        // The store's own schema, in one file without a write-ahead log beside it.
        const QString made = m_dir.filePath(QStringLiteral("made.history.sqlite"));
        {
            // The inner scope ends the store before SQLite opens the same file below.
            HistoryStore store(made);
            // This event is in every file built from rows. Its day lies within the 30 days that
            // rangeOf() gives for its first case.
            store.record(
                HistoryEvent{QDateTime(QDate(2026, 12, 3), QTime(12, 0)), Accounts[0], HistoryKind::Shave, 1, 0, {}});
            store.flush();
        }
        sqlite3* db = nullptr;
        // Leaving write-ahead mode brings the log's pages into the main file. Only that file is
        // read into the template, so anything still in a log would be lost.
        CHECK(sqlite3_open(made.toUtf8().constData(), &db) == SQLITE_OK);
        CHECK(sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) == SQLITE_OK);
        sqlite3_close(db);
        QFile file(made);
        CHECK(file.open(QIODevice::ReadOnly));
        m_template = file.readAll();
        CHECK(!m_template.isEmpty());
    }

    // Nothing exists at this path before the first write().
    QString path() const { return m_path; }

    /// Writes the input's file in place of the last one.
    void write(InputReader& input)
    {
        // SQLite finds side files by name, so a log or journal left from the last input could be
        // applied to the new database.
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            QFile::remove(m_path + QLatin1String(suffix));
        // The deciding byte is used up here: input 01 53 51 gives a file of the two bytes 53 51.
        // An empty input reads as 0 and gives the template with no rows added.
        const bool raw = (input.byte() & 1) != 0;
        QFile file(m_path);
        CHECK(file.open(QIODevice::WriteOnly));
        CHECK(file.write(raw ? input.rest() : m_template) >= 0);
        // Closing flushes QFile's buffer; addRows() opens the file by its path and must find all
        // of it.
        file.close();
        if (!raw)
            addRows(input);
    }

private:
    void addRows(InputReader& input)
    {
        sqlite3* db = nullptr;
        // A failed open can still hand back a handle, which has to be closed; closing a null one
        // does nothing.
        if (sqlite3_open_v2(m_path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            return;
        }
        // The file is rebuilt for each input, so durability is given up for speed, and one
        // transaction covers all rows.
        sqlite3_exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* totals = prepare(db,
            "INSERT OR REPLACE INTO day_totals(account, day, kind, detail, count, amount, total) "
            "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)");
        sqlite3_stmt* values = prepare(
            db, "INSERT INTO player_values(account, day, at_ms, name, number, text) VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
        sqlite3_stmt* accounts = prepare(db, "INSERT OR IGNORE INTO accounts(account) VALUES(?1)");
        // The end is checked only between rows, so the last row may be completed with zeros. The
        // limit of 200 bounds the time of a long input.
        for (int row = 0; row < 200 && !input.atEnd(); ++row) {
            switch (input.byte() % 3) {
            case 0:
                bindText(totals, 1, account(input));
                bindDay(totals, 2, input);
                bindText(totals, 3, kind(input));
                bindText(totals, 4, detail(input));
                for (int column = 5; column <= 7; ++column)
                    bindFigure(totals, column, input);
                step(totals);
                break;
            case 1:
                bindText(values, 1, account(input));
                bindDay(values, 2, input);
                // Half of the rows fall within the same 256 milliseconds, which makes close and
                // equal times likely. The time is drawn apart from the day, so the two may
                // disagree.
                sqlite3_bind_int64(values, 3, (input.byte() & 1) != 0 ? input.number() : 1796300000000 + input.byte());
                bindText(values, 4, (input.byte() & 1) != 0 ? ValueNames[input.byte() % 2].toUtf8() : input.bytes(8));
                if ((input.byte() & 1) != 0)
                    sqlite3_bind_null(values, 5);
                else
                    bindFigure(values, 5, input);
                bindText(values, 6, input.bytes(16));
                step(values);
                break;
            default:
                bindText(accounts, 1, account(input));
                step(accounts);
                break;
            }
        }
        // Statements go before the connection: sqlite3_close() refuses to close while one is still
        // open.
        sqlite3_finalize(totals);
        sqlite3_finalize(values);
        sqlite3_finalize(accounts);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }

    static sqlite3_stmt* prepare(sqlite3* db, const char* sql)
    {
        sqlite3_stmt* statement = nullptr;
        // A failure here means that the statement no longer fits the store's schema; stopping is
        // better than a run that adds no rows.
        CHECK(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK);
        return statement;
    }
    static void step(sqlite3_stmt* statement)
    {
        // The result is ignored on purpose of the loop: a row that a constraint refuses is dropped
        // and the next one follows. The reset keeps old bindings, so every column must be bound
        // again before each step.
        sqlite3_step(statement);
        sqlite3_reset(statement);
    }
    static void bindText(sqlite3_stmt* statement, int column, const QByteArray& text)
    {
        // SQLite must copy the text, since callers pass temporaries that are gone before step()
        // runs. The explicit length lets zero bytes and broken UTF-8 through.
        sqlite3_bind_text(statement, column, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    static QByteArray account(InputReader& input)
    {
        const uint8_t which = input.byte() % 4;
        return which < Accounts.size() ? Accounts.at(which).toUtf8() : input.bytes(8);
    }
    static QByteArray kind(InputReader& input)
    {
        // Covers the values from 0 to UrgentTask; a kind placed after it would not be drawn by its
        // key. The one extra remainder below selects free text.
        constexpr int Kinds = static_cast<int>(HistoryKind::UrgentTask) + 1;
        const int which = input.byte() % (Kinds + 1);
        return which < Kinds ? historyKey(static_cast<HistoryKind>(which)).toUtf8() : input.bytes(12);
    }
    static QByteArray detail(InputReader& input)
    {
        switch (input.byte() % 4) {
        case 0:
            return {};
        case 1:
            return QStringLiteral("Лысый - Обычный").toUtf8();
        case 2:
            return QStringLiteral("Бицуха").toUtf8();
        default:
            return input.bytes(12);
        }
    }
    // Days near the ones asked for, days that are no date, and numbers of any type.
    static void bindDay(sqlite3_stmt* statement, int column, InputReader& input)
    {
        // The remainder picks the shape and the quotient the day: 24 gives case 0 and 24 / 8 = 3,
        // so 20261203, while 0 gives 20261200, which is no date.
        const uint8_t which = input.byte();
        switch (which % 8) {
        case 0:
            sqlite3_bind_int64(statement, column, 20261200 + which / 8);
            break;
        case 1:
            sqlite3_bind_int64(statement, column, 20270100 + which / 8);
            break;
        case 2:
            sqlite3_bind_int64(statement, column, 0);
            break;
        case 3:
            sqlite3_bind_int64(statement, column, static_cast<qint32>(input.number()));
            break;
        case 4:
            sqlite3_bind_int64(statement, column, input.number());
            break;
        case 5:
            // The half keeps the value a real number even in a column of integer affinity.
            sqlite3_bind_double(statement, column, 20261203.5 + which);
            break;
        case 6:
            bindText(statement, column, input.bytes(10));
            break;
        default:
            sqlite3_bind_int64(statement, column, (which & 8) != 0 ? 99991231 : 10101);
            break;
        }
    }
    // Small figures, the limits, and any 64 bits; now and then of another type.
    static void bindFigure(sqlite3_stmt* statement, int column, InputReader& input)
    {
        // The quotient moves a limit inwards by up to 42: byte 1 binds the maximum itself, byte 7
        // one less. Adding two such figures overflows 64 bits.
        const uint8_t which = input.byte();
        switch (which % 6) {
        case 0:
            sqlite3_bind_int64(statement, column, static_cast<int8_t>(input.byte()));
            break;
        case 1:
            sqlite3_bind_int64(statement, column, std::numeric_limits<qint64>::max() - which / 6);
            break;
        case 2:
            sqlite3_bind_int64(statement, column, std::numeric_limits<qint64>::min() + which / 6);
            break;
        case 3:
            sqlite3_bind_int64(statement, column, input.number());
            break;
        case 4:
            // The factor takes large numbers past the 64-bit integer range, up to about 9.2e21.
            sqlite3_bind_double(statement, column, static_cast<double>(input.number()) * 1e3);
            break;
        default:
            bindText(statement, column, input.bytes(24));
            break;
        }
    }

    // Removes the directory with its files when the object goes, so path() is of use only during
    // its lifetime.
    QTemporaryDir m_dir;
    QString m_path;
    QByteArray m_template;
};

/// The ranges the readers are asked for: the window's periods, --stats --days, and far ones.
inline std::pair<QDate, QDate> rangeOf(InputReader& input)
{
    // A fixed day instead of the current one, so that an input gives the same range whenever it is
    // replayed.
    const QDate today(2026, 12, 31);
    switch (input.byte() % 5) {
    case 0:
        return {today.addDays(-29), today};
    case 1:
        return {QDate(1970, 1, 1), today};
    case 2:
        return {today.addDays(1 - 36600), today};
    case 3:
        return {QDate(-300000, 1, 1), QDate(300000, 1, 1)};
    default: {
        // The signed byte moves the start from 2026-07-26 to 2027-04-07. The length is 0 to 255
        // days, so the end is never before the start.
        const QDate from = QDate(2026, 12, 1).addDays(static_cast<int8_t>(input.byte()));
        return {from, from.addDays(input.byte())};
    }
    }
}

} // namespace vortak::fuzz
