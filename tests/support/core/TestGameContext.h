// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own game session over the stand-in server, for tests of the logic and the groups
// outside the main window: requests go through Game's Func, lines through its Log.
#pragma once

#include "SimServer.h"
#include "game/GameContext.h"

#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace vortak
{

class Game;

class TestGameContext final : public SessionContext
{
public:
    /// Starts the stand-in server on a free loopback port and a game session with a temporary
    /// config.ini whose six servers are that one; logged in as account "Test", user 1001.
    TestGameContext();
    ~TestGameContext() override;

    /// The session itself, for what needs more than GameContext (the friend list, its signals).
    Game& game() { return *m_game; }

    // GameContext, passed on to the session.
    QString Func(const QStringList& X) override;
    void Log(const QString& Str) override;
    void logRaw(const QString& line) override;
    Session& session() override;
    const QString& configPath() const override;
    const ServerTable& servers() const override;
    const FriendList& friends() const override;
    int getFriends() override;
    /// Kept for the tests (the session itself keeps outcomes only with a history store).
    void noteOutcome(HistoryKind kind, const QString& detail = {}, qint64 amount = 1, qint64 total = 0) override
    {
        m_outcomes << Outcome{kind, detail, amount, total};
    }
    void noteEvent(SessionEvent event) override { m_events << event; }

    sim::SimServer& server() { return m_server; }
    /// The session's log lines, with the time stamp taken off, for exact comparisons.
    QStringList& logLines() { return m_log; }
    /// The requests of one game method, in order.
    QList<sim::RecordedRequest> requests(const QString& method) const;
    /// Every method requested, in order.
    QStringList methods() const;
    /// Every request as its method followed by its own fields ("office getidea=3"), in order.
    QStringList sent() const;
    struct Outcome
    {
        HistoryKind kind;
        QString detail;
        qint64 amount;
        qint64 total;
    };
    /// The outcomes noted, in order.
    const QList<Outcome>& outcomes() const { return m_outcomes; }
    /// The session events noted, in order.
    const QList<SessionEvent>& events() const { return m_events; }
    /// Forgets the log and the request record.
    void clear();

private:
    QTemporaryDir m_dir;
    sim::SimServer m_server;
    std::unique_ptr<Game> m_game;
    QStringList m_log;
    QList<Outcome> m_outcomes;
    QList<SessionEvent> m_events;
};

} // namespace vortak
