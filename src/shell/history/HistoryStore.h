// SPDX-License-Identifier: GPL-3.0-or-later
// The history's writer: one SQLite file per config file, written on a thread of its own.
#pragma once

#include "shell/history/HistoryEvent.h"

#include <QString>
#include <chrono>
#include <functional>
#include <memory>

namespace vortak
{

/// What the store can say of its file now, for the window "Статистика".
struct HistoryState
{
    enum class Kind {
        Writing,     ///< the file takes what is recorded
        Waiting,     ///< the file is there but takes nothing for now: busy, or no room on the disk
        NotRecorded, ///< nothing is recorded in this run: no file could be made, or its place is not ours
    };
    Kind kind = Kind::Writing;
    /// Why it waits or records nothing, to follow a colon: "файл занят другой программой".
    QString reason;
    /// What the player can check or do about it, a sentence of its own, or "".
    QString remedy;
    /// Events and values kept in memory for a later write.
    qint64 waiting = 0;
    /// The tries to open or write the file that failed since it began to wait.
    int failedTries = 0;

    /// The sentence the window shows, or "" when everything recorded is in the file.
    QString notice() const;
};

/// The store's waits and its memory; tests make them short and small.
struct HistoryTuning
{
    std::chrono::milliseconds writeInterval{1000};
    /// A file that is busy or out of room is tried again no more often than this.
    std::chrono::milliseconds retryInterval{10000};
    /// How long one write waits for another program's lock before it counts as failed.
    std::chrono::milliseconds busyTimeout{5000};
    /// What the waiting events and values may take: at 56 bytes an event, some 75,000 of them, over
    /// ten minutes at a hundred a second (several times the fastest fight).
    qint64 memoryCap = 4 * 1024 * 1024;
};

/// Records events and values into the history file without ever holding up its caller: record()
/// only queues, and a worker thread writes the queue about once a second in one transaction (with
/// the per-day sums of day_totals, so that a day's figures never need the events themselves).
///
/// The worker opens the file. Only one that SQLite finds damaged or not a database is moved aside as
/// "<name>.broken" (".broken.1", … when taken) and a new history started. A file that is busy (another
/// program holds it) or that the disk has no room for is kept: what is recorded waits in memory and is
/// written by a later batch, tried again at most every retryInterval, within memoryCap (past it the
/// oldest waiting events go). A file of a newer schema, a folder or a symbolic link in its place is
/// left untouched and nothing is recorded; so too when no file can be made. Each of these is told in
/// one Russian line through the log function, which is called on the worker thread.
class HistoryStore final : public HistorySink
{
public:
    using Log = std::function<void(const QString& line)>;

    explicit HistoryStore(const QString& path, Log log = {}, HistoryTuning tuning = {});
    /// Writes what is queued, then stops the worker.
    ~HistoryStore() override;
    HistoryStore(const HistoryStore&) = delete;
    HistoryStore& operator=(const HistoryStore&) = delete;

    /// The history file of a config file: "config.ini" → "config.history.sqlite" beside it. Two
    /// config files in one folder keep their histories apart.
    static QString pathFor(const QString& configPath);

    void record(const HistoryEvent& event) override;
    void record(const HistoryValue& value) override;

    /// "Очистить историю": removes one account's events, values and day figures, or everyone's.
    /// Queued like a record: what was recorded before is removed, what comes after is kept. Call
    /// flush() to wait for it.
    void clear(const QString& account);
    void clearAll();

    /// Blocks until everything queued so far is written, or kept for a later try while the file waits
    /// (once it waits, a flush no longer waits out another program's lock), or dropped when nothing
    /// is recorded.
    void flush();

    /// The end of the process: writes what is queued, checkpoints the file and closes it, so that no
    /// -wal or -shm stays beside it. Safe beside threads that still record; what they record after it
    /// is not written.
    void close();

    HistoryState state() const;

    QString path() const;

private:
    struct Worker;
    std::unique_ptr<Worker> m_worker;
};

} // namespace vortak
