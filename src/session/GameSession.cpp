// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/GameSession.h"

#include "session/SessionStart.h"
#include "shell/settings/ConfigFile.h"
#include "shell/settings/ProgramSettings.h"

#include <QTimer>

#include <utility>

namespace vortak
{

// Holds one session's values, its server connection, friend list, log and one-second clock.
// Requests take their server from the session values at the moment of the call, and log lines go
// to the file and then to the listeners of lineLogged. The timer runs from construction until
// end(), driving the uptime clock.
GameSession::GameSession(QString configPath, QObject* parent)
    : GameSession(std::move(configPath), QString(), parent)
{ }

// Members are initialised in the header's order, so m_session and m_signatures exist before the
// clock and the client that are built from them.
GameSession::GameSession(QString configPath, const QString& logPath, QObject* parent)
    : QObject(parent)
    , m_configPath(std::move(configPath))
    , m_client(ServerTable{}, m_signatures)
    , m_uptime(m_session.flags)
{
    m_signatures.generateSig();
    m_session.flags.setAll();
    m_logFile.open(logPath.isEmpty() ? LogFile::pathBeside(m_configPath) : logPath);
    m_session.autoLogin = ProgramSettings(ConfigFile(m_configPath)).autoLogin();

    m_clockTimer = new QTimer(this);
    m_clockTimer->setObjectName(QStringLiteral("Timer3"));
    m_clockTimer->setInterval(1000);
    connect(m_clockTimer, &QTimer::timeout, this, &GameSession::Timer3Timer);
    m_clockTimer->start();
}

GameSession::~GameSession() = default;

void GameSession::setServers(const ServerTable& servers)
{
    m_client.setServers(servers);
}

QString GameSession::Func(const QStringList& X)
{
    // Copied before each request, so a new serverNumber in the session takes effect with the next
    // call.
    m_client.setServerNumber(m_session.serverNumber);
    return m_client.Func(X);
}

HttpReply GameSession::callWithReason(const QString& method)
{
    m_client.setServerNumber(m_session.serverNumber);
    return m_client.send({m_session.userId, m_session.authKey, method});
}

void GameSession::Log(const QString& Str)
{
    logRaw(LogFile::stampedLine(Str));
}

void GameSession::logRaw(const QString& line)
{
    // The file is written before the signal, so a line logged by a directly connected slot lands
    // after this one in the file.
    m_logFile.append(line);
    Q_EMIT lineLogged(line);
}

int GameSession::getFriends()
{
    const QString reply = call(QStringLiteral("getFriendRatings"));
    if (reply.isEmpty())
        return 0;
    return m_friends.load(reply);
}

void GameSession::loadFriendsAtStart()
{
    // The count is stored before the signal goes out, so slots that read the session see the new
    // number.
    m_session.friendCount = getFriends();
    logRaw(SessionStart::friendCountLine(m_session.friendCount));
    Q_EMIT friendCountChanged(m_session.friendCount);
}

void GameSession::end()
{
    // Stopped before the log closes, so no later tick can set off work that logs.
    m_clockTimer->stop();
    m_logFile.close();
}

void GameSession::Timer3Timer()
{
    m_uptime.tick();
}

} // namespace vortak
