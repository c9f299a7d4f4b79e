// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "api/GameClient.h"
#include "api/ServerTable.h"
#include "api/SignatureTable.h"
#include "game/FriendList.h"
#include "game/GameContext.h"
#include "game/Session.h"
#include "game/UptimeClock.h"
#include "shell/process/LogFile.h"

#include <QObject>
#include <memory>

class QTimer;

namespace vortak
{
class GameRun;
class HistoryRecorder;
class HistorySink;
} // namespace vortak

namespace vortak
{

/// The game session without its windows: the session values, the signature table, the GameClient
/// behind Func, the friend list, the log with its file mirror and the one-second clock. The windows
/// bind their widgets to it; the friend workers and the settings load and save use it directly.
class GameSession final : public QObject, public SessionContext
{
    Q_OBJECT

public:
    /// configPath is the config.ini in use: the automatic-login flag is read from it and the log
    /// file is kept beside it. Fills the signature table and sets the daily flags.
    explicit GameSession(QString configPath, QObject* parent = nullptr);
    ~GameSession() override;

    // GameContext
    QString Func(const QStringList& X) override;
    /// call with the reason when the exchange failed (the login's probe reports it per server).
    HttpReply callWithReason(const QString& method);
    /// Announces the stamped line with lineLogged and mirrors it to vortak.log.
    void Log(const QString& Str) override;
    void logRaw(const QString& line) override;
    /// Goes to the history with the account and the time.
    void noteOutcome(HistoryKind kind, const QString& detail = {}, qint64 amount = 1, qint64 total = 0) override;
    /// Goes to the history (a complete refresh), then to eventNoted.
    void noteEvent(SessionEvent event) override;
    Session& session() override { return m_session; }
    const Session& session() const { return m_session; }

    const QString& configPath() const override { return m_configPath; }
    void setServers(const ServerTable& servers);
    const ServerTable& servers() const override { return m_client.servers(); }
    const SignatureTable& signatures() const { return m_signatures; }
    /// The log file mirror (closed when the program ends).
    LogFile& logFile() { return m_logFile; }
    /// Why vortak.log could not be opened, naming the file, in one line; empty while it is written.
    /// The start shows it once: the window in a box, the headless start on standard error.
    QString logFileFailure() const { return m_logFile.failureText(); }

    /// Loads the friend list with getFriendRatings; returns the number of friends loaded (0 and
    /// the list untouched when the request failed).
    int getFriends() override;
    const FriendList& friends() const override { return m_friends; }
    /// Where the local history of this session goes; nullptr (the start) keeps none. The sink
    /// must outlive the session or be replaced first.
    void setHistory(HistorySink* history);
    /// The feature objects of the game, which the windows bind to.
    GameRun& run() { return *m_run; }

    UptimeClock& uptimeClock() { return m_uptime; }
    /// The 1000 ms clock ("Timer3"), running from the creation on.
    QTimer& clockTimer() const { return *m_clockTimer; }

    /// Runs after a successful login: the friend list and its count line, friendCountChanged, then
    /// refreshStep and settingsStep.
    void startSession();
    /// The program ends: the log file is closed, nothing more is written.
    void end();

Q_SIGNALS:
    /// Every log line, as the panel shows it.
    void lineLogged(const QString& line);
    /// A moment of the session (the tray tells the player of some).
    void eventNoted(vortak::SessionEvent event);
    /// The friend list was loaded at the session start.
    void friendCountChanged(int count);
    /// At the session start, after the friend list: the information refresh.
    void refreshStep();
    /// At the session start, after the refresh: the account's stored window settings, when it asks
    /// for them.
    void settingsStep();

private:
    void Timer3Timer();

    QString m_configPath;
    Session m_session;
    SignatureTable m_signatures;
    GameClient m_client;
    FriendList m_friends;
    LogFile m_logFile;
    UptimeClock m_uptime;
    QTimer* m_clockTimer = nullptr;
    HistoryRecorder* m_history = nullptr; // a child
    std::unique_ptr<GameRun> m_run;       // last: its runs still going are let go before the rest
};

} // namespace vortak
