// SPDX-License-Identifier: GPL-3.0-or-later
// The HTTP client on its own, as the friend workers and the update check use it.
#include "SimServer.h"
#include "api/HttpClient.h"

#include <QElapsedTimer>
#include <QTest>

#ifndef _WIN32
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <thread>
#include <vector>

using namespace vortak;
using vortak::sim::Fault;
using vortak::sim::SimServer;

// Runs HttpClient against SimServer, a local server whose replies and faults are scripted per
// method, and checks the text, the failure reason and, where time matters, how long the exchange
// took. The server starts once and is shared by the tests, and its scripts and recorded requests
// are wiped before each test row. A test therefore scripts its reply and fault first, builds its
// own client with the limits it needs, and only then sends. A failed exchange shows as empty text
// plus a reason in the reply, so the two are checked together.
Q_DECLARE_METATYPE(vortak::sim::Fault)
Q_DECLARE_METATYPE(vortak::HttpFailure)

namespace
{

#ifndef _WIN32
// Linux leaves connections past a full accept queue unanswered; Windows refuses them at once, so
// there the connect time-out cannot be shown on the loopback.
/// A loopback listener whose accept queue is full: further connection attempts are left unanswered,
/// so a client can only give up by its connect time-out.
class UnansweredListener final
{
public:
    // Leaves the port at 0 when binding, listening or reading the address back fails; the test
    // checks for that before it connects.
    UnansweredListener()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zero-initialised, so the port is 0 and the system picks a free one.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The backlog of 0 keeps the accept queue as short as it can be. getsockname then writes
        // the chosen port into the same address, which the fillers below connect to.
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || ::listen(m_listener, 0) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        // Nothing ever accepts, so the first attempts take up the queue and stay there. Four are
        // more than a backlog of 0 holds.
        for (int i = 0; i < 4; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            // Non-blocking: the connection is still in progress when this returns.
            (void)::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
            // Kept open until the destructor, so that the attempts stay pending while the test
            // runs.
            m_fillers.push_back(fd);
        }
        ::usleep(100000);
    }
    ~UnansweredListener()
    {
        for (const int fd : m_fillers)
            ::close(fd);
        ::close(m_listener);
    }
    // A copy would close the same descriptors a second time.
    UnansweredListener(const UnansweredListener&) = delete;
    UnansweredListener& operator=(const UnansweredListener&) = delete;

    // In host byte order; 0 means the listener could not be set up.
    quint16 port() const { return m_port; }

private:
    int m_listener = -1;
    quint16 m_port = 0;
    std::vector<int> m_fillers;
};
#endif

} // namespace

// Qt Test finds the private slots by name and runs them in the order declared. A slot ending in
// _data supplies the rows for the slot of the same name without that ending, which then runs once
// per row.
class TestHttpClient final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void oneClientManyRequests();
    void bodyLimitAfterDecompression_data();
    void bodyLimitAfterDecompression();
    void readTimeoutEndsASilentExchange();
    void deadlineEndsATricklingExchange_data();
    void deadlineEndsATricklingExchange();
    void onlySuccessStatusIsAReply_data();
    void onlySuccessStatusIsAReply();
    void failureReasons_data();
    void failureReasons();
#ifndef _WIN32
    void connectTimeout();
#endif
    void abortFromAnotherThread();
    void getUpdateFiles();

private:
    QString url(const QString& method) const;

    // Lives as long as the test object, so its address stays the same for every test.
    SimServer m_sim;
};

// A failed check here makes Qt Test skip the tests, so none of them runs against a server that is
// not there.
void TestHttpClient::initTestCase()
{
    QVERIFY(m_sim.start());
}

// Qt Test calls this before every row, not just every test function. Without it a fault set by one
// row would still hit the next, and the request counts would add up.
void TestHttpClient::init()
{
    m_sim.clearScripts();
    m_sim.clearRequests();
}

// The method name is the whole query string, and it is also the name under which replies and
// faults are scripted: url("getBoss") ends in "universal.php?getBoss".
QString TestHttpClient::url(const QString& method) const
{
    return "http://" + m_sim.address() + "/prison/universal.php?" + method;
}

void TestHttpClient::oneClientManyRequests()
{
    // A friend worker's run: one client, many requests, a failure in between.
    m_sim.setReply("voteForFriend", "<result>1</result>");
    // This method has a good reply and a fault, so the empty text expected below can only come
    // from the error status.
    m_sim.setReply("sendPresent", "<result>2</result>");
    m_sim.setFault("sendPresent", Fault::ErrorStatus);
    HttpClient client("http://referer.test/");
    QCOMPARE(client.post(url("voteForFriend"), {"user=1", "friend_id=5"}).text, QStringLiteral("<result>1</result>"));
    QCOMPARE(client.post(url("sendPresent"), {"user=1"}).text, QString());
    QCOMPARE(client.post(url("voteForFriend"), {"user=1", "friend_id=6"}).text, QStringLiteral("<result>1</result>"));
    // The connection now breaks after part of the body has come. The client must drop that part
    // and still be usable for the next request.
    m_sim.setFault("voteForFriend", Fault::ResetMidBody);
    QCOMPARE(client.post(url("voteForFriend"), {"user=1"}).text, QString());
    m_sim.setFault("voteForFriend", Fault::None);
    const HttpReply after = client.post(url("voteForFriend"), {"user=1", "friend_id=7"});
    QCOMPARE(after.text, QStringLiteral("<result>1</result>"));
    // The reason of the failure before is not carried into a good exchange.
    QCOMPARE(after.failure, HttpFailure::None);

    const auto requests = m_sim.requests();
    // Three good votes, the failed present and the vote that was reset. Failed exchanges are
    // recorded too, and a silent retry would make the count larger. Index 2 is therefore the
    // second vote and index 4 the last one.
    QCOMPARE(requests.size(), 5);
    QCOMPARE(requests[2].field("friend_id"), QStringLiteral("6"));
    QCOMPARE(requests[4].field("friend_id"), QStringLiteral("7"));
    // Header names are case-insensitive, so the comparison has to be as well.
    for (const auto& request : requests) {
        for (const auto& header : request.headers)
            QVERIFY(header.first.compare("Cookie", Qt::CaseInsensitive) != 0);
    }
}

void TestHttpClient::bodyLimitAfterDecompression_data()
{
    QTest::addColumn<int>("bodyBytes");
    QTest::addColumn<bool>("gzip");
    QTest::addColumn<bool>("accepted");

    // The limit is inclusive: 4096 bytes pass and 4097 do not, whether the body travels plain or
    // compressed.
    QTest::newRow("at the limit") << 4096 << false << true;
    QTest::newRow("one byte over") << 4097 << false << false;
    QTest::newRow("compressed, at the limit") << 4096 << true << true;
    QTest::newRow("compressed small, over the limit unpacked") << 4097 << true << false;
}

void TestHttpClient::bodyLimitAfterDecompression()
{
    QFETCH(int, bodyBytes);
    QFETCH(bool, gzip);
    QFETCH(bool, accepted);

    // The tags take 3 + 4 = 7 bytes. For 4097 the filler is 4090 characters long, and the whole
    // body is exactly 4097 bytes.
    const QString body = "<a>" + QString(bodyBytes - 7, QLatin1Char('z')) + "</a>";
    QCOMPARE(body.toUtf8().size(), bodyBytes);
    m_sim.setReply("getInfo", body);
    // A run of one letter packs to far less than 4096 bytes, so a limit on the bytes received
    // would let the 4097 row through. Only counting the unpacked bytes refuses it.
    if (gzip)
        m_sim.setFault("getInfo", Fault::Gzip);
    HttpLimits limits;
    limits.maxBodyBytes = 4096;
    HttpClient client({}, limits);
    const HttpReply reply = client.post(url("getInfo"), {"user=1"});
    // A body over the limit is dropped whole, not cut to the first 4096 bytes.
    QCOMPARE(reply.text, accepted ? body : QString());
    QCOMPARE(reply.failure, accepted ? HttpFailure::None : HttpFailure::TooLarge);
}

void TestHttpClient::readTimeoutEndsASilentExchange()
{
    m_sim.setFault("getBoss", Fault::Silent);
    HttpLimits limits;
    limits.readTimeoutMs = 400;
    HttpClient client({}, limits);
    QElapsedTimer timer;
    timer.start();
    const HttpReply reply = client.post(url("getBoss"), {"user=1"});
    const qint64 elapsed = timer.elapsed();
    QCOMPARE(reply.text, QString());
    QCOMPARE(reply.failure, HttpFailure::TimedOut);
    // The lower bound shows that the client really waited for its 400 ms, with 50 ms of slack for
    // timer precision. The upper one leaves room for a busy machine.
    QVERIFY2(elapsed >= 350 && elapsed < 2000, qPrintable(QString::number(elapsed)));
}

void TestHttpClient::deadlineEndsATricklingExchange_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<int>("readTimeoutMs");

    // 5000 ms is above the total deadline of 2500 ms, so in this row the read time-out cannot be
    // what ends the exchange.
    QTest::newRow("body a byte a second") << Fault::Trickle << 5000;
    // Longer than one gap, shorter than a header line takes: each byte is a wait for data that ended.
    QTest::newRow("whole answer a byte a second") << Fault::Crawl << 1500;
}

void TestHttpClient::deadlineEndsATricklingExchange()
{
    QFETCH(Fault, fault);
    QFETCH(int, readTimeoutMs);

    // A byte every second never trips the read time-out; only the total deadline ends the exchange.
    m_sim.setReply("getBoss", "<boss>1</boss><name>trickled</name>");
    m_sim.setFault("getBoss", fault);
    HttpLimits limits;
    limits.readTimeoutMs = readTimeoutMs;
    // The reply is 35 bytes long, so at a byte a second it would take over half a minute. The
    // deadline cuts it off after 2.5 seconds.
    limits.totalTimeoutMs = 2500;
    HttpClient client({}, limits);
    QElapsedTimer timer;
    timer.start();
    const HttpReply reply = client.post(url("getBoss"), {"user=1"});
    const qint64 elapsed = timer.elapsed();
    // The bytes that did arrive before the deadline are not handed out as a short reply.
    QCOMPARE(reply.text, QString());
    QCOMPARE(reply.failure, HttpFailure::TimedOut);
    QVERIFY2(elapsed >= 2400 && elapsed < 4500, qPrintable(QString::number(elapsed)));
    // The deadline is per exchange, not per client: the next one has its own.
    m_sim.setFault("getBoss", Fault::None);
    QCOMPARE(client.post(url("getBoss"), {"user=1"}).text, QStringLiteral("<boss>1</boss><name>trickled</name>"));
}

// The redirect is tried with both verbs, since a client may treat a redirected GET and a
// redirected POST differently.
void TestHttpClient::onlySuccessStatusIsAReply_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<bool>("get");

    QTest::newRow("redirect, POST") << Fault::Redirect << false;
    QTest::newRow("redirect, GET") << Fault::Redirect << true;
    QTest::newRow("error status, GET") << Fault::ErrorStatus << true;
}

void TestHttpClient::onlySuccessStatusIsAReply()
{
    QFETCH(Fault, fault);
    QFETCH(bool, get);

    // The body of a 302 or a 500 is not the page asked for, however plausible it looks.
    m_sim.setReply("office", "<ideascount>3</ideascount>");
    m_sim.setUpdateFiles("1.0.0.10", "http://example.test/Vortak.zip");
    // Faults go by method name for the game's POST requests and by path for the plain files
    // fetched with GET.
    m_sim.setFault(get ? "/Vortak/version.txt" : "office", fault);
    HttpClient client;
    const HttpReply reply =
        get ? client.get("http://" + m_sim.address() + "/Vortak/version.txt") : client.post(url("office"), {"user=1"});
    QCOMPARE(reply.text, QString());
    QCOMPARE(reply.failure, HttpFailure::ErrorStatus);
    // Exactly one request: the client neither follows the redirect back to this server nor tries
    // again after the error.
    QCOMPARE(m_sim.requests().size(), 1);
}

// An empty faultOn sets the fault for every method instead of a single one. The script column is
// the reply body that getInfo would give without the fault.
void TestHttpClient::failureReasons_data()
{
    QTest::addColumn<QString>("host"); // empty: the stand-in server
    QTest::addColumn<QString>("faultOn");
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("script");
    QTest::addColumn<HttpFailure>("failure");

    // An empty body is a reply: only the exchange itself can fail.
    QTest::newRow("200 with an empty body") << QString() << "getInfo" << Fault::None << "" << HttpFailure::None;
    QTest::newRow("every method refused") << QString() << "" << Fault::Refused << "<a>1</a>" << HttpFailure::Refused;
    // The top-level domain "invalid" is reserved and never registered, so the lookup fails on any
    // normal network.
    QTest::newRow("name not found") << "vortak-test.invalid"
                                    << "getInfo" << Fault::None << "<a>1</a>" << HttpFailure::NameNotFound;
    QTest::newRow("silent server") << QString() << "getInfo" << Fault::Silent << "<a>1</a>" << HttpFailure::TimedOut;
    QTest::newRow("error status") << QString() << "getInfo" << Fault::ErrorStatus << "<a>1</a>"
                                  << HttpFailure::ErrorStatus;
    // The same fault as in the row "every method refused", but set for getInfo alone. The client
    // then reports a broken transfer and not a refusal, so the two rows must stay apart.
    QTest::newRow("reset before the answer")
        << QString() << "getInfo" << Fault::Refused << "<a>1</a>" << HttpFailure::BrokenTransfer;
    QTest::newRow("closed before the status")
        << QString() << "getInfo" << Fault::CloseNoStatus << "<a>1</a>" << HttpFailure::BrokenTransfer;
    QTest::newRow("reset mid-body") << QString() << "getInfo" << Fault::ResetMidBody << "<a>1</a>"
                                    << HttpFailure::BrokenTransfer;
    // The test changes only the read time-out, so this row runs into the client's default body
    // limit.
    QTest::newRow("oversized") << QString() << "getInfo" << Fault::Oversized << "<a>1</a>" << HttpFailure::TooLarge;
}

void TestHttpClient::failureReasons()
{
    QFETCH(QString, host);
    QFETCH(QString, faultOn);
    QFETCH(Fault, fault);
    QFETCH(QString, script);
    QFETCH(HttpFailure, failure);

    m_sim.setReply("getInfo", script);
    m_sim.setFault(faultOn, fault);
    HttpLimits limits;
    // Keeps the silent row short; the other rows do not wait for it.
    limits.readTimeoutMs = 500;
    HttpClient client({}, limits);
    const QString address = host.isEmpty() ? m_sim.address() : host;
    const HttpReply reply = client.post("http://" + address + "/prison/universal.php?getInfo", {"user=1"});
    QCOMPARE(reply.failure, failure);
    QCOMPARE(reply.failed(), failure != HttpFailure::None);
    // Holds for the successful row as well, because its body is empty. Text alone cannot tell an
    // empty reply from a failed exchange; the reason has to be asked.
    QCOMPARE(reply.text, QString());
    // Each reason reads differently in the log.
    for (const HttpFailure other : {HttpFailure::None, HttpFailure::Refused, HttpFailure::NameNotFound,
             HttpFailure::TimedOut, HttpFailure::ErrorStatus, HttpFailure::BrokenTransfer, HttpFailure::TooLarge}) {
        if (other != failure)
            QVERIFY(describeHttpFailure(other) != describeHttpFailure(failure));
    }
}

#ifndef _WIN32
// Only the connect limit is set, and the connection is never established, so no later stage of the
// exchange can end it.
void TestHttpClient::connectTimeout()
{
    UnansweredListener listener;
    QVERIFY(listener.port() != 0);
    HttpLimits limits;
    limits.connectTimeoutMs = 600;
    HttpClient client({}, limits);
    QElapsedTimer timer;
    timer.start();
    const HttpReply reply = client.post("http://127.0.0.1:" + QString::number(listener.port()) + "/x", {"a=1"});
    const qint64 elapsed = timer.elapsed();
    QCOMPARE(reply.text, QString());
    QCOMPARE(reply.failure, HttpFailure::TimedOut);
    // The limit is 600 ms. Less than 500 would mean the attempt was turned down at once, not left
    // unanswered.
    QVERIFY2(elapsed >= 500 && elapsed < 3000, qPrintable(QString::number(elapsed)));
}
#endif

// The silent server keeps post() waiting, so a quick return can only come from abort() being
// called on the other thread.
void TestHttpClient::abortFromAnotherThread()
{
    m_sim.setFault("getBoss", Fault::Silent);
    m_sim.setReply("office", "<result>1</result>");
    HttpClient client;
    QElapsedTimer timer;
    timer.start();
    std::thread closer([&client] {
        // Gives the main thread time to get into the request, so that the abort meets a running
        // exchange.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        client.abort();
    });
    const HttpReply reply = client.post(url("getBoss"), {"user=1"});
    const qint64 elapsed = timer.elapsed();
    // Joined before any check: a failing check returns from the function, and destroying a thread
    // that is still joinable ends the whole program.
    closer.join();
    QCOMPARE(reply.text, QString());
    // Only that it failed is fixed here, not which reason an aborted exchange reports.
    QVERIFY(reply.failed());
    QVERIFY2(elapsed < 2000, qPrintable(QString::number(elapsed)));
    // The program is closing: later requests of this client end at once, too.
    timer.start();
    // "office" has a good reply and no fault, so this failure comes from the earlier abort alone.
    QVERIFY(client.post(url("office"), {"user=1"}).failed());
    QVERIFY(timer.elapsed() < 500);
}

void TestHttpClient::getUpdateFiles()
{
    m_sim.setUpdateFiles("1.0.0.10", "http://example.test/Vortak.zip");
    HttpClient client;
    const QString base = "http://" + m_sim.address();
    QCOMPARE(client.get(base + "/Vortak/version.txt").text, QStringLiteral("1.0.0.10"));
    QCOMPARE(client.get(base + "/Vortak/download.txt").text, QStringLiteral("http://example.test/Vortak.zip"));
    // With no update files set, the server answers the same path with an error status, and the
    // client must not report that as an empty version.
    m_sim.setUpdateFiles({}, {});
    QCOMPARE(client.get(base + "/Vortak/version.txt").failure, HttpFailure::ErrorStatus);
}

// Supplies main() with a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestHttpClient)
#include "TestHttpClient.moc"
