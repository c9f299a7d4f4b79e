// SPDX-License-Identifier: GPL-3.0-or-later
// The history's writer: one SQLite file per config file, written on a thread of its own.
#pragma once

#include "shell/history/HistoryEvent.h"

#include <QString>
#include <functional>
#include <memory>

namespace vortak
{

/// Records events and values into the history file without ever holding up its caller: record()
/// only queues, and a worker thread writes the queue about once a second in one transaction (with
/// the per-day sums of day_totals, so that a day's figures never need the events themselves).
///
/// The worker opens the file. One that cannot be used (not a database, damaged, of a newer schema,
/// a folder in its place) is moved aside as "<name>.broken" (".broken.1", … when taken) and a new
/// history is started; should even that fail, the store records nothing. Either is told in one
/// Russian line through the log function, which is called on the worker thread.
class HistoryStore final : public HistorySink
{
public:
    using Log = std::function<void(const QString& line)>;

    explicit HistoryStore(const QString& path, Log log = {});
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

    /// Blocks until everything queued so far is written (or given up on, when the file is unusable).
    void flush();

    QString path() const;

private:
    struct Worker;
    std::unique_ptr<Worker> m_worker;
};

} // namespace vortak
