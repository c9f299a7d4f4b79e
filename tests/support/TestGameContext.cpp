// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestGameContext.h"

namespace vortak
{

namespace
{
ServerTable tableFor(const QString& address)
{
    ServerTable table;
    table.servers.fill(address);
    table.referer = QStringLiteral("http://127.0.0.1/referer");
    return table;
}
} // namespace

TestGameContext::TestGameContext()
    : m_client(ServerTable{}, m_signatures)
{
    // Starting comes before address() is read below, because the port is picked at start. Until
    // then m_client holds only the empty table it was built with.
    m_server.start();
    m_signatures.generateSig();
    m_client.setServers(tableFor(m_server.address()));
    m_session.accountName = QStringLiteral("Test");
    m_session.userId = QStringLiteral("1001");
    m_session.authKey = QStringLiteral("0123456789abcdef0123456789abcdef");
}

QString TestGameContext::Func(const QStringList& X)
{
    // Copied before each request, so a test that changes session().serverNumber sees it take
    // effect on its next call.
    m_client.setServerNumber(m_session.serverNumber);
    return m_client.Func(X);
}

void TestGameContext::Log(const QString& Str)
{
    m_log << Str;
}

void TestGameContext::logRaw(const QString& line)
{
    m_log << line;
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
        // Turns true once the "method" field has been passed. The check comes before the update,
        // so that field itself is left out too: fields a=1, method=office, getidea=3 give "office
        // getidea=3".
        bool own = false;
        for (const auto& [name, value] : request.fields) {
            if (own)
                parts << name + u'=' + value;
            own = own || name == u"method";
        }
        result << parts.join(u' ');
    }
    return result;
}

void TestGameContext::clear()
{
    m_log.clear();
    m_server.clearRequests();
}

} // namespace vortak
