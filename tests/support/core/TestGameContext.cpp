// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestGameContext.h"

#include "api/ServerTable.h"
#include "session/Game.h"

#include <QObject>
#include <QRegularExpression>

namespace vortak
{

namespace
{
// Fills each server slot with the same address, so whichever server the session picks, its request
// lands in the one record that requests(), methods() and sent() read.
ServerTable tableFor(const QString& address)
{
    ServerTable table;
    table.servers.fill(address);
    table.referer = QStringLiteral("http://127.0.0.1/referer");
    return table;
}

/// Log's "[H:MM:SS] " in front of the line; a raw line has none.
QString withoutStamp(const QString& line)
{
    // Anchored at the start and including the trailing space: "[0:01:02] text" matches 10
    // characters and leaves "text", while a stamp further along the line stays.
    static const QRegularExpression Stamp(QStringLiteral("^\\[\\d+:\\d\\d:\\d\\d\\] "));
    const QRegularExpressionMatch match = Stamp.match(line);
    return match.hasMatch() ? line.mid(match.capturedLength()) : line;
}
} // namespace

TestGameContext::TestGameContext()
{
    // Must come before the table is built, which needs the address of the running server.
    m_server.start();
    m_game = std::make_unique<Game>(m_dir.filePath(QStringLiteral("config.ini")));
    m_game->setServers(tableFor(m_server.address()));
    Session& s = m_game->session();
    s.accountName = QStringLiteral("Test");
    s.userId = QStringLiteral("1001");
    s.authKey = QStringLiteral("0123456789abcdef0123456789abcdef");
    // Connected last, so m_log holds only lines logged from here on; the connection goes away with
    // the game.
    QObject::connect(m_game.get(), &GameSession::lineLogged, m_game.get(),
        [this](const QString& line) { m_log << withoutStamp(line); });
}

TestGameContext::~TestGameContext()
{
    // The game goes first, while the server still runs. Left to member destruction, m_log would
    // die before m_game, and a line logged during teardown would reach a dead list.
    m_game->end();
    m_game.reset();
    m_server.stop();
}

QString TestGameContext::Func(const QStringList& X)
{
    return m_game->Func(X);
}

void TestGameContext::Log(const QString& Str)
{
    m_game->Log(Str);
}

void TestGameContext::logRaw(const QString& line)
{
    m_game->logRaw(line);
}

Session& TestGameContext::session()
{
    return m_game->session();
}

const QString& TestGameContext::configPath() const
{
    return m_game->configPath();
}

const ServerTable& TestGameContext::servers() const
{
    return m_game->servers();
}

const FriendList& TestGameContext::friends() const
{
    return m_game->friends();
}

int TestGameContext::getFriends()
{
    return m_game->getFriends();
}

QList<sim::RecordedRequest> TestGameContext::requests(const QString& method) const
{
    QList<sim::RecordedRequest> result;
    for (const sim::RecordedRequest& request : m_server.requests()) {
        if (request.method == method)
            result << request;
    }
    return result;
}

QStringList TestGameContext::methods() const
{
    QStringList result;
    for (const sim::RecordedRequest& request : m_server.requests())
        result << request.method;
    return result;
}

QStringList TestGameContext::sent() const
{
    QStringList result;
    for (const sim::RecordedRequest& request : m_server.requests()) {
        QStringList parts{request.method};
        bool own = false;
        for (const auto& [name, value] : request.fields) {
            if (own)
                parts << name + u'=' + value;
            // Set after the check above, so the method field itself isn't repeated: fields a=1,
            // method=office, getidea=3 give "office getidea=3".
            own = own || name == u"method";
        }
        result << parts.join(u' ');
    }
    return result;
}

// Noted outcomes and events stay, so they accumulate over the whole test.
void TestGameContext::clear()
{
    m_log.clear();
    m_server.clearRequests();
}

} // namespace vortak
