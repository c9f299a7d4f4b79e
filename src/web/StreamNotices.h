// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "game/Notices.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace vortak::web
{

class EventSink;

/// The questions of the service put to whoever watches its stream: each under an id ("q7"), sent
/// as a question event, waited for (the thread's events go on, as under a window's box) until an
/// answer comes or the time runs out.
class Questions final : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds DefaultTimeout = std::chrono::minutes(2);

    explicit Questions(EventSink& events, QObject* parent = nullptr);
    ~Questions() override;

    EventSink& events() const { return m_events; }
    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }

    /// Sends the question and waits; nullopt when nobody answered in time.
    std::optional<bool> ask(const QString& account, const QString& title, const QString& text);
    /// The answer to a waiting question; false when no question of that id waits.
    bool answer(const QString& id, bool yes);
    /// The ids of the questions waiting, oldest first.
    QStringList waiting() const;

Q_SIGNALS:
    /// A question was sent (its id), for a test or a log.
    void asked(const QString& id);

private:
    struct Pending;
    EventSink& m_events;
    std::chrono::milliseconds m_timeout = DefaultTimeout;
    qint64 m_nextId = 1;
    QHash<QString, std::shared_ptr<Pending>> m_pending;
};

/// An account's boxes in the service: a message as its log line; a question to the stream while
/// one is open, logged with its answer, and No as the log-line notices give it while none is, or
/// when nobody answers in time.
class StreamNotices final : public Notices
{
public:
    /// fallback: the notices that answer while no stream is open (the service's log lines); log
    /// writes the account's log.
    StreamNotices(Questions& questions, QString account, Notices& fallback, std::function<void(const QString&)> log);

    void show(const QString& title, const QString& text, Icon icon) override;
    bool ask(const QString& title, const QString& text, Icon icon = Icon::Question, bool beep = true) override;

private:
    Questions& m_questions;
    QString m_account;
    Notices& m_fallback;
    std::function<void(const QString&)> m_log;
};

} // namespace vortak::web
