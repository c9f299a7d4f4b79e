// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/StreamNotices.h"

#include "web/WebTypes.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

namespace vortak::web
{

// Makes a yes-or-no question to remote clients look like a blocking call: ask() publishes it and
// spins a local event loop until answer() or the timer quits that loop. Both run on the same
// thread, with answer() called from events handled inside the loop. Questions may nest, and an
// outer ask() cannot return before the inner ones have.
struct Questions::Pending
{
    QEventLoop loop;
    std::optional<bool> answer;
};

Questions::Questions(EventSink& events, QObject* parent)
    : QObject(parent)
    , m_events(events)
{ }

Questions::~Questions() = default;

std::optional<bool> Questions::ask(const QString& account, const QString& title, const QString& text)
{
    const QString id = QStringLiteral("q%1").arg(m_nextId++);
    const auto pending = std::make_shared<Pending>();
    // Registered before it is published, so that an answer arriving during publish() or asked()
    // finds it.
    m_pending.insert(id, pending);
    m_events.publish("question",
        QJsonDocument(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("account"), account},
                          {QStringLiteral("title"), title}, {QStringLiteral("text"), text}})
            .toJson(QJsonDocument::Compact));
    Q_EMIT asked(id);

    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &pending->loop, &QEventLoop::quit);
    timeout.start(m_timeout);
    // quit() does nothing to a loop that is not running yet; after such an early answer exec()
    // would sit out the whole timeout.
    if (!pending->answer)
        pending->loop.exec();

    // Answered by one client or by none, every client stops showing it.
    m_pending.remove(id);
    m_events.publish(
        "question-closed", QJsonDocument(QJsonObject{{QStringLiteral("id"), id}}).toJson(QJsonDocument::Compact));
    return pending->answer;
}

bool Questions::answer(const QString& id, bool yes)
{
    const auto found = m_pending.find(id);
    // The first answer wins: until ask() wakes and removes the entry, a second one gets false.
    if (found == m_pending.end() || found.value()->answer)
        return false;
    found.value()->answer = yes;
    found.value()->loop.quit();
    return true;
}

QStringList Questions::waiting() const
{
    QStringList ids;
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it) {
        if (!it.value()->answer)
            ids << it.key();
    }
    // The hash has no order, and as text "q10" would sort before "q9", so the digits are compared
    // as numbers.
    std::sort(ids.begin(), ids.end(),
        [](const QString& a, const QString& b) { return a.mid(1).toLongLong() < b.mid(1).toLongLong(); });
    return ids;
}

StreamNotices::StreamNotices(
    Questions& questions, QString account, Notices& fallback, std::function<void(const QString&)> log)
    : m_questions(questions)
    , m_account(std::move(account))
    , m_fallback(fallback)
    , m_log(std::move(log))
{ }

void StreamNotices::show(const QString& title, const QString& text, Icon icon)
{
    m_fallback.show(title, text, icon);
}

bool StreamNotices::ask(const QString& title, const QString& text, Icon icon, bool beep)
{
    if (m_questions.events().streamCount() <= 0)
        return m_fallback.ask(title, text, icon, beep);
    // The icon and the beep stay behind; the stream gets only account, title and text.
    const std::optional<bool> answer = m_questions.ask(m_account, title, text);
    // Silence counts as No, but the log tells it apart from a No that was given.
    if (!answer) {
        m_log(Notices::logLine(title, text, QStringLiteral("ответ: Нет (никто не ответил вовремя)")));
        return false;
    }
    m_log(Notices::logLine(title, text, *answer ? QStringLiteral("ответ: Да") : QStringLiteral("ответ: Нет")));
    return *answer;
}

} // namespace vortak::web
