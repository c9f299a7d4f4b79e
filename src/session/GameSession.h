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

class QTimer;

namespace vortak
{

/// The connection and the log of a game session: the session values, the signature table, the
/// GameClient behind Func, the friend list, the log with its file mirror and the one-second clock.
/// It knows nothing of the features: Game, the session a start holds, is built over it.
class GameSession : public QObject, public SessionContext
{
    Q_OBJECT

public:
    /// configPath is the config.ini in use: the automatic-login flag is read from it and the log
    /// file is kept beside it. Fills the signature table and sets the daily flags.
    explicit GameSession(QString configPath, QObject* parent = nullptr);
    /// logPath: the log file instead of vortak.log (one account of a service's several); empty:
    /// vortak.log.
    GameSession(QString configPath, const QString& logPath, QObject* parent = nullptr);
    ~GameSession() override;

    // GameContext
    QString Func(const QStringList& X) override;
    /// call with the reason when the exchange failed (the login's probe reports it per server).
    HttpReply callWithReason(const QString& method);
    /// Announces the stamped line with lineLogged and mirrors it to vortak.log.
    void Log(const QString& Str) override;
    void logRaw(const QString& line) override;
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

    UptimeClock& uptimeClock() { return m_uptime; }
    /// The 1000 ms clock ("Timer3"), running from the creation on.
    QTimer& clockTimer() const { return *m_clockTimer; }

    /// The session start's first step: the friend list and its count line, friendCountChanged.
    void loadFriendsAtStart();
    /// The program ends: the log file is closed, nothing more is written.
    void end();

Q_SIGNALS:
    /// Every log line, as the panel shows it.
    void lineLogged(const QString& line);
    /// The friend list was loaded at the session start.
    void friendCountChanged(int count);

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
};

} // namespace vortak
