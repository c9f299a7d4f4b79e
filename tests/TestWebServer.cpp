// SPDX-License-Identifier: GPL-3.0-or-later
// The control server's safety rules, one row each, against the real server on 127.0.0.1 over raw
// sockets: what the library parses and what the gate decides.
#include "shell/settings/AppPaths.h"
#include "shell/settings/ConfigFile.h"
#include "shell/settings/ProgramSettings.h"
#include "web/HttpServer.h"
#include "web/WebPassword.h"

#include <QDirIterator>
#include <QNetworkProxy>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <condition_variable>
#include <mutex>

using namespace vortak;
using namespace vortak::web;

namespace
{
// Letters and hyphens only, so the rows can put it unescaped into a form body, a JSON string or a
// query.
const QByteArray Password = "right-horse-battery";

struct Reply
{
    int status = 0; ///< 0: the connection ended without a reply
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QByteArray raw;

    // Names compare without letter case and the first match wins. A header that is absent and one
    // with an empty value both give an empty array.
    QByteArray header(const QByteArray& name) const
    {
        for (const auto& [key, value] : headers)
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        return {};
    }
    // Reads the error code by pattern, not by a JSON parser, so it expects no space around the
    // colon. A body without a code gives an empty array, which is what the rows of successful
    // requests compare with.
    QByteArray code() const
    {
        const QRegularExpression code(QStringLiteral("\"code\":\"([a-z-]+)\""));
        return code.match(QString::fromUtf8(body)).captured(1).toLatin1();
    }
};

// Works on a reply that is still arriving: until the blank line after the headers is there, the
// status stays 0 and only raw is filled.
Reply parse(const QByteArray& raw)
{
    Reply reply;
    reply.raw = raw;
    const qsizetype end = raw.indexOf("\r\n\r\n");
    if (end < 0)
        return reply;
    const QList<QByteArray> lines = raw.left(end).split('\n');
    // "HTTP/1.1 403 Forbidden" splits at the spaces and its second part gives 403. value() instead
    // of an index turns a malformed line into 0.
    reply.status = lines.value(0).split(' ').value(1).toInt();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        // Splitting at '\n' leaves a '\r' at the end of each line; trimmed() takes it off.
        if (colon > 0)
            reply.headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
    }
    // Skips the four bytes of the blank line. The rest is kept as received, with no transfer
    // encoding undone.
    reply.body = raw.mid(end + 4);
    return reply;
}

/// A raw connection to the server: what it sends is exactly what the row gives.
class Client
{
public:
    // A given source address has to be bound before connecting; it is how a row appears to the
    // server as another peer, for example 127.0.0.2. The constructor does not wait for the
    // connection, and QTcpSocket buffers what is written meanwhile.
    explicit Client(quint16 port, const QHostAddress& from = {})
    {
        // The lambda keeps this object's address, so a Client has to stay where it was made.
        QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] { m_data += m_socket.readAll(); });
        if (!from.isNull())
            m_socket.bind(from);
        m_socket.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    }
    bool connected()
    {
        // qWaitFor runs the event loop while it waits, and the socket needs that loop to make
        // progress.
        return QTest::qWaitFor([this] { return m_socket.state() == QAbstractSocket::ConnectedState; }, 5000);
    }
    void send(const QByteArray& bytes) { m_socket.write(bytes); }
    // Also true when the connection was never established, so a test that needs an open one first
    // calls connected().
    bool closed() const { return m_socket.state() == QAbstractSocket::UnconnectedState; }
    /// Waits until the server has closed the connection.
    bool waitClosed(int ms = 15000)
    {
        return QTest::qWaitFor([this] { return closed(); }, ms);
    }
    /// Waits until the server has closed the connection or a whole reply has come.
    bool waitReply(int ms = 15000)
    {
        return QTest::qWaitFor([this] { return closed() || complete(); }, ms);
    }
    // Needs a Content-Length. A reply without one, such as the event stream, does not count as
    // complete, and waitReply() then ends on the close or the timeout.
    bool complete() const
    {
        const Reply reply = parse(m_data);
        bool ok = false;
        const qsizetype length = reply.header("Content-Length").toLongLong(&ok);
        return reply.status != 0 && ok && reply.body.size() >= length;
    }
    // Searches everything received since the start, so text that came before the call counts too.
    bool waitFor(const QByteArray& text, int ms = 5000)
    {
        return QTest::qWaitFor([&] { return m_data.contains(text); }, ms);
    }
    Reply reply() const { return parse(m_data); }
    const QByteArray& data() const { return m_data; }
    QTcpSocket& socket() { return m_socket; }

private:
    QTcpSocket m_socket;
    QByteArray m_data;
};

// Takes the place of the application behind the server. The number of recorded calls tells a row
// whether the gate let its request through, and the recorded request shows what the handler was
// given.
class FakeHandler final : public Handler
{
public:
    Response handle(const Request& request) override
    {
        calls.append(request);
        Response response;
        // The path /api/accounts gives {"handled":"/api/accounts"}, a body without a "code".
        response.body = R"({"handled":")" + request.path + R"("})";
        return response;
    }
    QList<Request> calls;
};

// Request rows are described by the other columns of the table; each further value picks a test
// function of its own and leaves those columns unused.
enum class Scenario {
    Request,
    Busy,
    Lockout,
    Cookie,
    Events,
    SlowArrival,
    ConnectionLimits,
    RandomPassword,
    StoredPassword,
    ForeignAddress,
};
} // namespace

Q_DECLARE_METATYPE(Scenario)

class TestWebServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Loopback needs no proxy; asking the system's (libproxy, on a thread of its own) only slows each connection.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        // Hashed once for the whole run; init() hands the same hash to each new server.
        m_hash = WebPassword::hash(Password);
    }
    void init();
    void cleanup();
    void safeByDefault_data();
    void safeByDefault();

private:
    QByteArray request(const QByteArray& method, const QByteArray& path, const QByteArray& headers = {},
        const QByteArray& body = {}) const;
    Reply exchange(const QByteArray& raw, const QHostAddress& from = {});
    QByteArray login(const QHostAddress& from = {});
    QByteArray cookie(const QByteArray& token) const { return "Cookie: vortak_session=" + token + "\r\n"; }
    void checkEveryReply(const Reply& reply);
    void requestRow();
    void busy();
    void lockout();
    void sessionCookie();
    void events();
    void slowArrival();
    void connectionLimits();
    void programRows(Scenario scenario);

    QByteArray m_hash;
    // The time the server sees. Tests move it forward by assignment, so the rules about an hour
    // take no real hour.
    QDateTime m_now;
    FakeHandler m_handler;
    // cleanup() resets it while the mutex and condition below still exist. They are declared later
    // and would otherwise be destroyed first, though the server's verify callback uses them.
    std::unique_ptr<HttpServer> m_server;
    quint16 m_port = 0;
    // The password check held where a row wants it to run long.
    std::mutex m_mutex;
    std::condition_variable m_change;
    // Guarded by m_mutex. While true, a password check waits inside the verify callback.
    bool m_hold = false;
    // Guarded by m_mutex. Counts the checks that have reached the hold and not yet passed it,
    // which lets busy() know when the first one has begun.
    int m_checksRunning = 0;
};

// Runs before each row and builds a new server, so sessions and counts of wrong passwords do not
// pass from one row to the next.
void TestWebServer::init()
{
    m_now = QDateTime(QDate(2027, 1, 4), QTime(17, 0), Qt::UTC);
    m_handler.calls.clear();
    m_hold = false;
    HttpServer::Options options;
    options.passwordHash = m_hash;
    // The spaces and capitals are deliberate input: the row that sends "Host: BOX.LAN" expects
    // this entry to match.
    options.hosts = QStringList{QStringLiteral("vortak.home.arpa"), QStringLiteral(" Box.Lan ")};
    // Reads the member at each call, so a change of m_now takes effect without restarting the
    // server.
    options.now = [this] { return m_now; };
    // Reports that a check has begun, waits out a hold, then does the real check. With no hold set
    // the wait returns at once and the callback is a plain verification.
    options.verify = [this](const QByteArray& hash, const QByteArray& password) {
        std::unique_lock lock(m_mutex);
        ++m_checksRunning;
        m_change.notify_all();
        // The wait gives up the mutex while it sleeps. Without that busy() could neither read the
        // count nor lift the hold.
        m_change.wait(lock, [this] { return !m_hold; });
        --m_checksRunning;
        // The real check is slow, so the mutex is released first. The count has already dropped by
        // then.
        lock.unlock();
        return WebPassword::verify(hash, password);
    };
    m_server = std::make_unique<HttpServer>(options, m_handler);
    QString error;
    QVERIFY2(m_server->listen(&error), qPrintable(error));
    m_port = m_server->port();
    QVERIFY(m_port != 0);
    QCOMPARE(m_server->url(), QStringLiteral("http://127.0.0.1:%1/").arg(m_port));
}

void TestWebServer::cleanup()
{
    {
        // A row that failed early in busy() may leave a check waiting; it has to be let go before
        // the server is destroyed. The inner block ends the lock before reset(), because the check
        // needs the mutex to wake up.
        const std::lock_guard lock(m_mutex);
        m_hold = false;
        m_change.notify_all();
    }
    m_server.reset();
}

// Builds the bytes by hand so that a row can send headers an ordinary client would not. The given
// headers must each end in "\r\n", since the next one is appended directly.
QByteArray TestWebServer::request(
    const QByteArray& method, const QByteArray& path, const QByteArray& headers, const QByteArray& body) const
{
    QByteArray text = method + ' ' + path + " HTTP/1.1\r\n";
    // Even an empty "Host:" counts as given, which is how the row "no Host" keeps the default one
    // out.
    if (!headers.contains("Host:"))
        text += "Host: 127.0.0.1:" + QByteArray::number(m_port) + "\r\n";
    text += headers + "Connection: close\r\n";
    // A POST without a body announces a length of 0; a GET without one announces none.
    if (!body.isEmpty() || method == "POST")
        text += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    return text + "\r\n" + body;
}

// Uses a new connection for each request. A connection closed without an answer gives status 0,
// and a timeout gives whatever has come so far, so callers must look at the status.
Reply TestWebServer::exchange(const QByteArray& raw, const QHostAddress& from)
{
    Client client(m_port, from);
    client.send(raw);
    // A refusal before the body is read may leave the connection open until the body's time is up
    // (Wine): the reply counts.
    if (!client.waitReply())
        qWarning("no reply, and the server kept the connection open");
    return client.reply();
}

// Goes through the real login and returns the token from the cookie. Any refusal gives an empty
// array, so the result tests success as well. A wrong setup here also counts as a failed attempt
// for that address.
QByteArray TestWebServer::login(const QHostAddress& from)
{
    const Reply reply = exchange(
        request("POST", "/api/login", "Content-Type: application/x-www-form-urlencoded\r\n", "password=" + Password),
        from);
    const QRegularExpression token(QStringLiteral("^vortak_session=([0-9a-f]+);"));
    return token.match(QString::fromLatin1(reply.header("Set-Cookie"))).captured(1).toLatin1();
}

// A failed check returns from this function only: the row is marked as failed, but its caller goes
// on. A connection that ended without a reply has nothing to check.
void TestWebServer::checkEveryReply(const Reply& reply)
{
    if (reply.status == 0)
        return;
    QCOMPARE(reply.header("Content-Security-Policy"), QByteArray("default-src 'self'; frame-ancestors 'none'"));
    QCOMPARE(reply.header("X-Content-Type-Options"), QByteArray("nosniff"));
    QCOMPARE(reply.header("Referrer-Policy"), QByteArray("same-origin"));
    QVERIFY(!reply.raw.contains(Password));
    QVERIFY(!reply.raw.contains(m_hash));
}

void TestWebServer::safeByDefault_data()
{
    QTest::addColumn<Scenario>("scenario");
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("headers");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status"); // 0: closed without a reply; below 0: the library's own reply
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<bool>("handled");

    const auto row = [](const char* name, bool loggedIn, const QByteArray& method, const QByteArray& path,
                         const QByteArray& headers, const QByteArray& body, int status, const QByteArray& code,
                         bool handled) {
        // The values go in the order of the addColumn calls above, and their types must match the
        // columns exactly.
        QTest::newRow(name) << Scenario::Request << loggedIn << method << path << headers << body << status << code
                            << handled;
    };
    // QTest wants a value for each column, so the unused ones get empty values.
    const auto scenario = [](const char* name, Scenario which) {
        QTest::newRow(name) << which << false << QByteArray() << QByteArray() << QByteArray() << QByteArray() << 0
                            << QByteArray() << false;
    };
    // Before login only the page's own files and the login itself.
    row("before login: a call", false, "GET", "/api/accounts", {}, {}, 401, "unauthorized", false);
    row("before login: the stream", false, "GET", "/api/events", {}, {}, 401, "unauthorized", false);
    row("before login: a state change", false, "POST", "/api/accounts/x/actions/urgent", {}, {}, 401, "unauthorized",
        false);
    row("before login: a made-up cookie", false, "GET", "/api/accounts",
        "Cookie: vortak_session=00112233445566778899aabbccddeeff\r\n", {}, 401, "unauthorized", false);
    row("the page without login", false, "GET", "/", {}, {}, 200, {}, false);
    // Sent over a raw socket, the ".." reaches the server as written instead of being resolved on
    // the way.
    row("a page file that is not there", false, "GET", "/../etc/passwd", {}, {}, 404, "not-found", false);
    // The '+' and "%2F" are there to show that the handler gets the query undecoded.
    row("after login: a call", true, "GET", "/api/accounts?x=a+b%2Fc", {}, {}, 200, {}, true);
    // DNS rebinding: the Host names another site.
    row("Host of another site", true, "GET", "/api/accounts", "Host: evil.example:8090\r\n", {}, 403, "forbidden",
        false);
    row("Host of another site, the page", false, "GET", "/", "Host: evil.example\r\n", {}, 403, "forbidden", false);
    row("no Host", true, "GET", "/api/accounts", "Host:\r\n", {}, 403, "forbidden", false);
    row("Host localhost", true, "GET", "/api/accounts", "Host: localhost:1\r\n", {}, 200, {}, true);
    row("Host [::1]", true, "GET", "/api/accounts", "Host: [::1]:1\r\n", {}, 200, {}, true);
    row("Host from webHosts", true, "GET", "/api/accounts", "Host: vortak.home.arpa:8090\r\n", {}, 200, {}, true);
    row("Host from webHosts, letter case", true, "GET", "/api/accounts", "Host: BOX.LAN\r\n", {}, 200, {}, true);
    // A state change from another site.
    row("Origin of another site", true, "POST", "/api/accounts/x/actions/urgent", "Origin: http://evil.example\r\n", {},
        403, "forbidden", false);
    row("Origin null", true, "POST", "/api/accounts/x/actions/urgent", "Origin: null\r\n", {}, 403, "forbidden", false);
    row("Referer of another site", true, "POST", "/api/accounts/x/actions/urgent",
        "Referer: http://evil.example/page\r\n", {}, 403, "forbidden", false);
    row("Sec-Fetch-Site cross-site", true, "POST", "/api/accounts/x/actions/urgent", "Sec-Fetch-Site: cross-site\r\n",
        {}, 403, "forbidden", false);
    row("a login from another site", false, "POST", "/api/login",
        "Origin: http://evil.example\r\nContent-Type: application/x-www-form-urlencoded\r\n", "password=" + Password,
        403, "forbidden", false);
    // PORT is a placeholder that requestRow() fills in: the table is built before init() has
    // started a server, so the port is not known yet.
    row("own Origin", true, "POST", "/api/accounts/x/actions/urgent", "Origin: http://127.0.0.1:PORT\r\n", {}, 200, {},
        true);
    row("own Referer", true, "POST", "/api/accounts/x/actions/urgent",
        "Referer: http://127.0.0.1:PORT/index.html\r\nSec-Fetch-Site: same-origin\r\n", {}, 200, {}, true);
    // State changes only by POST.
    row("login by GET", false, "GET", "/api/login?password=" + Password, {}, {}, 405, "method", false);
    row("logout by GET", true, "GET", "/api/logout", {}, {}, 405, "method", false);
    row("PUT", true, "PUT", "/api/accounts", {}, {}, 405, "method", false);
    row("DELETE", true, "DELETE", "/api/accounts/x", {}, {}, 405, "method", false);
    // The password never in a URL: one there logs nobody in.
    row("the password in the query", false, "POST", "/api/login?password=" + Password,
        "Content-Type: application/x-www-form-urlencoded\r\n", {}, 400, "bad-request", false);
    row("a login in JSON", false, "POST", "/api/login", "Content-Type: application/json\r\n",
        R"({"password": ")" + Password + R"("})", 200, {}, false);
    row("a wrong password", false, "POST", "/api/login", "Content-Type: application/json\r\n",
        R"({"password": "wrong"})", 401, "unauthorized", false);
    row("a login without a password", false, "POST", "/api/login", "Content-Type: application/json\r\n", "[1,2]", 400,
        "bad-request", false);
    // The limits.
    row("a header over 8 KiB", true, "GET", "/api/accounts", "X-Pad: " + QByteArray(8200, 'a') + "\r\n", {}, 431,
        "too-large", false);
    // The library's own refusal, before the request is ours to answer.
    row("headers past the pool", true, "GET", "/api/accounts",
        QByteArray("X-Pad: " + QByteArray(7000, 'a') + "\r\n").repeated(4), {}, -431, {}, false);
    row("a body over 64 KiB", true, "POST", "/api/accounts/x/queue", {}, QByteArray(64 * 1024 + 1, 'x'), 413,
        "too-large", false);
    // The limit is inclusive: 65536 bytes pass, while the row before sends 65537 and is refused.
    row("a body of 64 KiB", true, "POST", "/api/accounts/x/queue", {}, QByteArray(64 * 1024, 'x'), 200, {}, true);
    // Chunk sizes are hexadecimal: 10000 is 65536 bytes and 10 is 16 more, 65552 together. The
    // first chunk alone is within the limit, so the sum over the chunks has to be what counts.
    row("a chunked body over 64 KiB", true, "POST", "/api/accounts/x/queue", "Transfer-Encoding: chunked\r\n",
        "10000\r\n" + QByteArray(0x10000, 'x') + "\r\n10\r\n" + QByteArray(16, 'x') + "\r\n0\r\n\r\n", 413, "too-large",
        false);
    scenario("a password check while one runs", Scenario::Busy);
    scenario("5 wrong passwords from one address", Scenario::Lockout);
    scenario("the session cookie", Scenario::Cookie);
    scenario("the event stream", Scenario::Events);
    scenario("a request of one byte a second", Scenario::SlowArrival);
    scenario("more than 20 connections from one address, more than 200 in all", Scenario::ConnectionLimits);
#ifdef VORTAK_HEADLESS_EXECUTABLE
    // These rows start the real program, so they exist only in a build that defines the path to
    // it.
    scenario("no password stored", Scenario::RandomPassword);
    scenario("a stored password", Scenario::StoredPassword);
    scenario("an address other than loopback without a stored password", Scenario::ForeignAddress);
#endif
}

void TestWebServer::safeByDefault()
{
    QFETCH(Scenario, scenario);
    // Each function called here runs within the current row, so requestRow() can still fetch the
    // other columns itself.
    switch (scenario) {
    case Scenario::Request:
        return requestRow();
    case Scenario::Busy:
        return busy();
    case Scenario::Lockout:
        return lockout();
    case Scenario::Cookie:
        return sessionCookie();
    case Scenario::Events:
        return events();
    case Scenario::SlowArrival:
        return slowArrival();
    case Scenario::ConnectionLimits:
        return connectionLimits();
    case Scenario::RandomPassword:
    case Scenario::StoredPassword:
    case Scenario::ForeignAddress:
        return programRows(scenario);
    }
}

void TestWebServer::requestRow()
{
    QFETCH(bool, loggedIn);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, headers);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QByteArray, code);
    QFETCH(bool, handled);
    headers.replace("PORT", QByteArray::number(m_port));
    if (loggedIn) {
        // The token comes from the running server, since a new one knows no sessions. The login
        // does not reach the handler and so does not disturb the count of calls below.
        const QByteArray token = login();
        QVERIFY(!token.isEmpty());
        headers += cookie(token);
    }
    const Reply reply = exchange(request(method, path, headers, body));
    // A negative status marks a reply the library wrote by itself, for which our headers are not
    // required; -431 is then compared as 431.
    if (status >= 0)
        checkEveryReply(reply);
    QCOMPARE(reply.status, std::abs(status));
    QCOMPARE(reply.code(), code);
    // The important half is the 0: a refused request must not have reached the handler at all,
    // whatever the reply said.
    QCOMPARE(m_handler.calls.size(), handled ? 1 : 0);
    if (handled) {
        const Request& seen = m_handler.calls.constFirst();
        QCOMPARE(seen.method, method);
        // "/api/accounts?x=a+b%2Fc" must arrive as the path "/api/accounts" and the query
        // "x=a+b%2Fc", without the question mark.
        const qsizetype question = path.indexOf('?');
        QCOMPARE(seen.path, question < 0 ? path : path.left(question));
        QCOMPARE(seen.query, question < 0 ? QByteArray() : path.mid(question + 1));
        QCOMPARE(seen.body, body);
        QCOMPARE(seen.peer, QStringLiteral("127.0.0.1"));
    }
    // A GET answered with 200 but not by the handler can only be the row for the page itself. The
    // login rows with 200 are left out by their method.
    if (status == 200 && !handled && method == "GET")
        QVERIFY(reply.header("Content-Type").startsWith("text/html"));
    if (status <= 0 || status == 413) {
        // The service is unharmed: the next request is served.
        QCOMPARE(exchange(request("GET", "/")).status, 200);
    }
}

void TestWebServer::busy()
{
    {
        // The hold is set before the first login is sent, or its check could finish before the
        // second attempt begins.
        const std::lock_guard lock(m_mutex);
        m_hold = true;
    }
    // A Client of its own instead of exchange(), which would wait for a reply that cannot come
    // while the check is held.
    Client first(m_port);
    first.send(
        request("POST", "/api/login", "Content-Type: application/json\r\n", R"({"password": ")" + Password + R"("})"));
    // Without this wait the second login might be taken first, and the roles of the two would be
    // swapped. The lock is held just for each look at the count, so the check can get in between.
    QVERIFY(QTest::qWaitFor(
        [this] {
            const std::lock_guard lock(m_mutex);
            return m_checksRunning == 1;
        },
        5000));
    // The game's thread is free meanwhile: the page and a second attempt are answered at once.
    QCOMPARE(exchange(request("GET", "/")).status, 200);
    // The password is the right one, so the 429 comes from the running check and not from a failed
    // login: a second attempt is turned away instead of queued.
    const Reply second = exchange(
        request("POST", "/api/login", "Content-Type: application/json\r\n", R"({"password": ")" + Password + R"("})"));
    checkEveryReply(second);
    QCOMPARE(second.status, 429);
    QCOMPARE(second.code(), QByteArray("busy"));
    QVERIFY(second.header("Set-Cookie").isEmpty());
    {
        const std::lock_guard lock(m_mutex);
        m_hold = false;
        m_change.notify_all();
    }
    // The request asked for "Connection: close", so the end of the connection means the whole
    // reply is here.
    QVERIFY(first.waitClosed());
    QCOMPARE(first.reply().status, 200);
    QVERIFY(!first.reply().header("Set-Cookie").isEmpty());
}

void TestWebServer::lockout()
{
    const QByteArray wrong =
        request("POST", "/api/login", "Content-Type: application/x-www-form-urlencoded\r\n", "password=nearly-right");
    // Starts at 1 to stop one short of the limit: with a limit of 5, four attempts get 401 and the
    // next one is barred.
    for (int i = 1; i < RequestGate::MaxFailures; ++i)
        QCOMPARE(exchange(wrong).status, 401);
    const Reply fifth = exchange(wrong);
    checkEveryReply(fifth);
    QCOMPARE(fifth.status, 403);
    QCOMPARE(fifth.code(), QByteArray("barred"));
    // The clock starts at 17:00 UTC and has not moved, so the text expected is
    // 2027-01-04T18:00:00Z.
    const QByteArray until = m_now.addSecs(3600).toString(Qt::ISODate).toLatin1();
    QVERIFY2(fifth.body.contains(QByteArray("\"until\":\"" + until + '"')), fifth.body.constData());
    // The right password too, for the hour, from that address only.
    m_now = m_now.addSecs(3599);
    const Reply right = exchange(
        request("POST", "/api/login", "Content-Type: application/json\r\n", R"({"password": ")" + Password + R"("})"));
    QCOMPARE(right.status, 403);
    QCOMPARE(right.code(), QByteArray("barred"));
    QVERIFY(right.header("Set-Cookie").isEmpty());
    QVERIFY(!login(QHostAddress(QStringLiteral("127.0.0.2"))).isEmpty());
    // 3599 + 1 = 3600 seconds: the bar is over at exactly the time it named.
    m_now = m_now.addSecs(1);
    QVERIFY(!login().isEmpty());
    // A success starts the count anew.
    for (int i = 1; i < RequestGate::MaxFailures; ++i)
        QCOMPARE(exchange(wrong).status, 401);
    QVERIFY(!login().isEmpty());
    // Four wrong attempts came before the last login. Had it not cleared them, this one would be
    // the fifth and get 403.
    QCOMPARE(exchange(wrong).status, 401);
}

void TestWebServer::sessionCookie()
{
    const Reply reply = exchange(request("POST", "/api/login", "Content-Type: application/x-www-form-urlencoded\r\n",
        "password=" + QByteArray(Password).toPercentEncoding()));
    checkEveryReply(reply);
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.body, QByteArray(R"({"ok":true})"));
    // Exactly four parts in a fixed order, so an attribute added to the cookie has to be added
    // here as well.
    const QList<QByteArray> parts = reply.header("Set-Cookie").split(';');
    QCOMPARE(parts.size(), 4);
    const QByteArray token = parts[0].trimmed().mid(QByteArray("vortak_session=").size());
    QVERIFY(parts[0].trimmed().startsWith("vortak_session="));
    QCOMPARE(token.size(), 32); // 128 bits in hex
    // fromHex() skips what is not a hex digit and toHex() writes lower case, so the round trip
    // gives the same text only for lower-case hex.
    QCOMPARE(QByteArray::fromHex(token).toHex(), token);
    QCOMPARE(parts[1].trimmed(), QByteArray("HttpOnly"));
    QCOMPARE(parts[2].trimmed(), QByteArray("SameSite=Strict"));
    QCOMPARE(parts[3].trimmed(), QByteArray("Path=/"));
    // Two logins with the same password must not share a token. The first session goes on: the
    // calls below still use it.
    QVERIFY(login() != token);

    const QByteArray call = request("GET", "/api/accounts", cookie(token));
    QCOMPARE(exchange(call).status, 200);
    // An hour unused ends it; each use starts the hour again.
    m_now = m_now.addSecs(3599);
    QCOMPARE(exchange(call).status, 200);
    // Now 7198 seconds after the login, well over an hour, but 3599 after the last use.
    m_now = m_now.addSecs(3599);
    QCOMPARE(exchange(call).status, 200);
    // The limit is exclusive: 3599 seconds unused still pass, 3600 do not.
    m_now = m_now.addSecs(3600);
    QCOMPARE(exchange(call).status, 401);
    // Logout ends it at once.
    const QByteArray second = login();
    QCOMPARE(exchange(request("GET", "/api/accounts", cookie(second))).status, 200);
    const Reply out = exchange(request("POST", "/api/logout", cookie(second)));
    checkEveryReply(out);
    QCOMPARE(out.status, 200);
    // Max-Age=0 makes the browser drop its cookie; the next check shows that the server has
    // forgotten the session too.
    QVERIFY(out.header("Set-Cookie").contains("Max-Age=0"));
    QCOMPARE(exchange(request("GET", "/api/accounts", cookie(second))).status, 401);
    // Three calls with the first token and one with the second. The two answered with 401, the
    // logins and the logout did not get through to the handler.
    QCOMPARE(m_handler.calls.size(), 4);
}

void TestWebServer::events()
{
    const QByteArray first = login();
    const QByteArray second = login(QHostAddress(QStringLiteral("127.0.0.2")));
    QByteArray streamRequest = request("GET", "/api/events", cookie(first));
    // request() adds this header for one-shot exchanges; a stream has to stay open.
    streamRequest.replace("Connection: close\r\n", "");
    Client a(m_port);
    a.send(streamRequest);
    Client b(m_port);
    b.send(request("GET", "/api/events", cookie(second)).replace("Connection: close\r\n", ""));
    // A line that starts with a colon is a comment in an event stream. Waiting for it on both
    // makes sure the streams are established before anything is published.
    QVERIFY(a.waitFor(": open"));
    QVERIFY(b.waitFor(": open"));
    const Reply head = a.reply();
    QCOMPARE(head.status, 200);
    QVERIFY(head.header("Content-Type").startsWith("text/event-stream"));
    QCOMPARE(head.header("X-Content-Type-Options"), QByteArray("nosniff"));
    QCOMPARE(m_server->streamCount(), 2);

    m_server->publish("log", R"({"account":"Вася","n":18,"text":"строка"})");
    // One frame is the event's name, one data line and an empty line that ends it. The Cyrillic
    // text has to pass through as unchanged UTF-8.
    const QByteArray expected =
        "event: log\ndata: " + QByteArray(R"({"account":"Вася","n":18,"text":"строка"})") + "\n\n";
    QVERIFY(a.waitFor(expected));
    QVERIFY(b.waitFor(expected));
    // Logout closes that session's stream only.
    QCOMPARE(exchange(request("POST", "/api/logout", cookie(first))).status, 200);
    QVERIFY(a.waitClosed(5000));
    QVERIFY(!b.closed());
    m_server->publish("state", R"({"name":"Вася"})");
    QVERIFY(b.waitFor("event: state\ndata: {\"name\":\"Вася\"}\n\n"));
    QCOMPARE(m_server->streamCount(), 1);
    // The data of a closed client is kept, so this looks at all that stream a received during its
    // life.
    QVERIFY(!a.data().contains("event: state"));
    // The session's hour runs out while the stream is open: its next keep-alive closes it.
    m_now = m_now.addSecs(3600);
    // The session's time is moved by hand, but the keep-alive runs on a real timer, so this waits
    // for up to one real interval plus a margin.
    QVERIFY(b.waitClosed(HttpServer::KeepAliveMs + 5000));
    QCOMPARE(m_server->streamCount(), 0);
}

void TestWebServer::slowArrival()
{
    // The padding makes the request long enough: with a five-digit port it is 110 bytes, which at
    // one byte a second would take 110 seconds to arrive.
    const QByteArray text = request("GET", "/", "X-Slow: " + QByteArray(40, 'z') + "\r\n");
    Client client(m_port);
    QVERIFY(client.connected());
    qsizetype sent = 0;
    QTimer drip;
    // The lambda uses sent and client by reference. The timer is declared after both and so is
    // destroyed before them.
    QObject::connect(&drip, &QTimer::timeout, [&] {
        if (sent < text.size() && !client.closed())
            client.send(text.mid(sent++, 1));
    });
    drip.start(1000);
    // Each byte comes within the library's idle time, yet the whole request is cut off.
    QVERIFY(client.waitClosed((HttpServer::ArrivalSeconds + 10) * 1000));
    QVERIFY2(sent < text.size(), "the whole request arrived before the connection ended");
    // The connection is cut without any reply, since no whole request was there to answer.
    QCOMPARE(client.reply().status, 0);
    QCOMPARE(exchange(request("GET", "/")).status, 200);
}

void TestWebServer::connectionLimits()
{
    // Held by pointer, because a Client must not move when the vector grows.
    std::vector<std::unique_ptr<Client>> held;
    const auto open = [&](const QHostAddress& from) {
        held.push_back(std::make_unique<Client>(m_port, from));
        return held.back().get();
    };
    for (unsigned i = 0; i < HttpServer::PerAddressLimit; ++i)
        open(QHostAddress(QStringLiteral("127.0.0.1")));
    // All of them must be connected before the extra one comes, or it might not be the one over
    // the limit.
    for (auto& client : held)
        QVERIFY(client->connected());
    Client extra(m_port, QHostAddress(QStringLiteral("127.0.0.1")));
    // The system may accept the connection before the server refuses it, so the test looks for the
    // close and not for a failed connect.
    QVERIFY(extra.waitClosed(5000));
    // Up to the limit in all from further addresses, 20 each.
    int address = 2;
    while (held.size() < HttpServer::ConnectionLimit) {
        const QHostAddress from(QStringLiteral("127.0.0.%1").arg(address));
        for (unsigned i = 0; i < HttpServer::PerAddressLimit && held.size() < HttpServer::ConnectionLimit; ++i)
            open(from);
        ++address;
    }
    for (auto& client : held)
        QVERIFY(client->connected());
    Client beyond(m_port, QHostAddress(QStringLiteral("127.0.0.%1").arg(address)));
    QVERIFY(beyond.waitClosed(5000));
    QCOMPARE(beyond.reply().status, 0);
    // Refusing the newcomers must not have cost any of the connections already held.
    QVERIFY(std::none_of(held.cbegin(), held.cend(), [](const auto& client) { return client->closed(); }));
    // The server learns of these closes a little later, so the request after this is repeated
    // until it succeeds.
    held.clear();
    // Served again once they are gone.
    QVERIFY(QTest::qWaitFor([&] { return exchange(request("GET", "/")).status == 200; }, 5000));
}

void TestWebServer::programRows(Scenario scenario)
{
#ifdef VORTAK_HEADLESS_EXECUTABLE
    // The program runs as a process of its own with its own server, so the one made by init() is
    // not needed here.
    m_server.reset();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString config = dir.filePath(QStringLiteral("config.ini"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Home, settings and data folders all point into the temporary folder, which keeps the program
    // away from the files of the user who runs the tests and puts its log where it can be
    // searched.
    environment.insert(QStringLiteral("HOME"), dir.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("xdg-config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("xdg-data")));
    environment.insert(QStringLiteral("LOCALAPPDATA"), dir.filePath(QStringLiteral("local")));
    QProcess program;
    program.setProcessEnvironment(environment);
    // One QProcess serves all the starts, so each run has to finish before the next. A failed
    // check in here leaves only the lambda, not the row.
    const auto run = [&](const QStringList& arguments) {
        program.start(QStringLiteral(VORTAK_HEADLESS_EXECUTABLE), arguments);
        QVERIFY(program.waitForStarted());
    };

    if (scenario == Scenario::StoredPassword) {
        // Standard input twice; only the hash reaches the file.
        run({QStringLiteral("--set-web-password"), QStringLiteral("--config"), config});
        program.write("a-stored-secret\na-stored-secret\n");
        // Closing the channel tells the program that no more input will come.
        program.closeWriteChannel();
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitCode(), 0);
        // Both channels are searched: the password must not be echoed in a prompt or in a message.
        const QByteArray said = program.readAllStandardOutput() + program.readAllStandardError();
        QVERIFY(!said.contains("a-stored-secret"));
        QFile file(config);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray ini = file.readAll();
        QVERIFY(!ini.contains("a-stored-secret"));
        const QString stored = ProgramSettings(ConfigFile(config)).value(QLatin1String(ProgramKey::WebPasswordHash));
        // Pins the algorithm and its cost: argon2id with 19456 KiB of memory and 2 passes.
        // Changing the cost in the library means changing it here.
        QVERIFY(stored.startsWith(QLatin1String("$argon2id$v=19$m=19456,t=2,")));
        QVERIFY(WebPassword::verify(stored.toLatin1(), "a-stored-secret"));
        // Two answers that differ store nothing.
        run({QStringLiteral("--set-web-password"), QStringLiteral("--config"), config});
        // The answers differ only in the case of the last letter. The exit code is 1 and the hash
        // stored before stays as it was.
        program.write("another-secret\nanother-secreT\n");
        program.closeWriteChannel();
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitCode(), 1);
        QCOMPARE(ProgramSettings(ConfigFile(config)).value(QLatin1String(ProgramKey::WebPasswordHash)), stored);
        return;
    }
    if (scenario == Scenario::ForeignAddress) {
        run({QStringLiteral("--demo"), QStringLiteral("--config"), config, QStringLiteral("--web"),
            QStringLiteral("0.0.0.0:0")});
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitCode(), 2); // a setting to mend, which a restart would meet again
        // The message has to name the setting that is missing. The next check makes sure that the
        // program did not make up a password instead.
        QVERIFY(program.readAllStandardError().contains("webPasswordHash"));
        QVERIFY(!program.readAllStandardOutput().contains("Пароль страницы управления"));
        return;
    }
    // No password stored: a new one each start, on standard output only.
    QByteArray passwords[2];
    // Starts the program twice, so that the two passwords can be compared at the end.
    for (QByteArray& password : passwords) {
        run({QStringLiteral("--demo"), QStringLiteral("--web"), QStringLiteral("0")});
        QByteArray out;
        const QRegularExpression line(
            QStringLiteral("Пароль страницы управления \\(до перезапуска\\): ([A-Za-z0-9]{20})\n"));
        const QRegularExpression address(QStringLiteral("Страница управления: http://127\\.0\\.0\\.1:([0-9]+)/\n"));
        QVERIFY(QTest::qWaitFor(
            [&] {
                // Output comes in pieces that may split a line or even a character, so it is
                // collected as bytes and searched from the start each time.
                out += program.readAllStandardOutput();
                return line.match(QString::fromUtf8(out)).hasMatch()
                    && address.match(QString::fromUtf8(out)).hasMatch();
            },
            20000));
        password = line.match(QString::fromUtf8(out)).captured(1).toLatin1();
        // request() and exchange() take the port from this member, so from here on they talk to
        // the started program.
        m_port = quint16(address.match(QString::fromUtf8(out)).captured(1).toUInt());
        QCOMPARE(out.count(password), 1);
        const Reply in = exchange(request(
            "POST", "/api/login", "Content-Type: application/json\r\n", R"({"password": ")" + password + R"("})"));
        QCOMPARE(in.status, 200);
#ifdef Q_OS_WIN
        program.kill(); // a console program takes no WM_CLOSE; its log lines are on disk as written
#else
        program.terminate();
#endif
        // The process must be gone before its log is read and before the next round starts it
        // again.
        QVERIFY(program.waitForFinished(20000));
#ifdef Q_OS_WIN
        // Wine keeps the per-user folders in its prefix, whatever the environment says: the demo's
        // log is where the program's own names put it.
        AppPaths::setApplicationNames();
        const QString logDir = QFileInfo(AppPaths::demoConfigPath()).absolutePath();
#else
        const QString logDir = dir.path();
#endif
        QDirIterator logs(logDir, {QStringLiteral("vortak.log")}, QDir::Files, QDirIterator::Subdirectories);
        // Without a log file the loop below would check nothing and the row would still pass.
        QVERIFY(logs.hasNext());
        while (logs.hasNext()) {
            QFile log(logs.next());
            QVERIFY(log.open(QIODevice::ReadOnly));
            QVERIFY(!log.readAll().contains(password));
        }
    }
    // Equal values would mean that the password is fixed or kept between starts.
    QVERIFY(passwords[0] != passwords[1]);
#else
    Q_UNUSED(scenario);
#endif
}

QTEST_GUILESS_MAIN(TestWebServer)
#include "TestWebServer.moc"
