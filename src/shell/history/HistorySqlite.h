// SPDX-License-Identifier: GPL-3.0-or-later
// The little of SQLite's C API the history needs, with the clean-up done by the destructors.
#pragma once

#include <QByteArray>
#include <QString>
#include <sqlite3.h>
#include <utility>

namespace vortak::history
{

/// A prepared statement. Steps until done with run(), row by row with next(); either resets it for
/// the next use, keeping the bindings until they are bound again.
class Statement final
{
public:
    Statement() = default;
    Statement(sqlite3* db, const char* sql)
    {
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &m_statement, nullptr) != SQLITE_OK) {
            sqlite3_finalize(m_statement);
            m_statement = nullptr;
        }
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& other) noexcept
        : m_statement(std::exchange(other.m_statement, nullptr))
    { }
    Statement& operator=(Statement&& other) noexcept
    {
        std::swap(m_statement, other.m_statement);
        return *this;
    }

    explicit operator bool() const { return m_statement != nullptr; }

    void bind(int index, qint64 number) { sqlite3_bind_int64(m_statement, index, number); }
    void bindNull(int index) { sqlite3_bind_null(m_statement, index); }
    void bind(int index, const QString& text)
    {
        const QByteArray utf8 = text.toUtf8();
        sqlite3_bind_text(m_statement, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
    }

    /// Runs a statement that returns no rows: SQLITE_DONE when it worked, else the error.
    int run()
    {
        int code = sqlite3_step(m_statement);
        while (code == SQLITE_ROW)
            code = sqlite3_step(m_statement);
        sqlite3_reset(m_statement);
        return code;
    }

    /// The next row; false at the end or on an error (then error() tells which).
    bool next()
    {
        m_last = sqlite3_step(m_statement);
        if (m_last == SQLITE_ROW)
            return true;
        sqlite3_reset(m_statement);
        return false;
    }
    int error() const { return m_last == SQLITE_DONE || m_last == SQLITE_ROW ? SQLITE_OK : m_last; }

    qint64 number(int column) const { return sqlite3_column_int64(m_statement, column); }
    bool isNull(int column) const { return sqlite3_column_type(m_statement, column) == SQLITE_NULL; }
    QString text(int column) const
    {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        return QString::fromUtf8(bytes, sqlite3_column_bytes(m_statement, column));
    }

private:
    sqlite3_stmt* m_statement = nullptr;
    int m_last = SQLITE_OK;
};

/// A connection, closed when it goes.
class Connection final
{
public:
    Connection() = default;
    ~Connection() { close(); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    /// SQLITE_OK, or why the file did not open (then nothing is kept open).
    int open(const QString& path, int flags)
    {
        close();
        const int code = sqlite3_open_v2(path.toUtf8().constData(), &m_db, flags, nullptr);
        if (code != SQLITE_OK)
            close();
        return code;
    }
    void close()
    {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    sqlite3* get() const { return m_db; }
    explicit operator bool() const { return m_db != nullptr; }

    int exec(const char* sql) const { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); }

    /// The first column of the first row of sql; its error in *code.
    QString value(const char* sql, int* code) const
    {
        Statement statement(m_db, sql);
        if (!statement) {
            *code = sqlite3_errcode(m_db);
            return {};
        }
        const bool row = statement.next();
        *code = row ? SQLITE_OK : (statement.error() != SQLITE_OK ? statement.error() : SQLITE_DONE);
        return row ? statement.text(0) : QString();
    }

private:
    sqlite3* m_db = nullptr;
};

} // namespace vortak::history
