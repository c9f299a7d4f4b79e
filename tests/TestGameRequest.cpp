// SPDX-License-Identifier: GPL-3.0-or-later
// Func against the stand-in server over real loopback HTTP.
#include "SimServer.h"
#include "api/GameClient.h"
#include "api/MyThread.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <thread>

using namespace vortak;
using vortak::sim::Fault;
using vortak::sim::RecordedRequest;
using vortak::sim::SimServer;

// Registers Fault with Qt's meta-type system, which addColumn<Fault> and QFETCH(Fault, ...) rely
// on to store and check the column. The macro has to stand outside any namespace, hence the
// qualified name.
Q_DECLARE_METATYPE(vortak::sim::Fault)

namespace
{

// The data rows of fieldsInOrder spell out this id and the key below as literals, so a change here
// has to be made there too.
const QString UserId = QStringLiteral("123456");
const QString Key = QStringLiteral("k3y-s3cr3t");
const QString Referer = QStringLiteral("http://referer.test/app/index.html");

// Returns the first match, compared without regard to case because HTTP header names are
// case-insensitive. An absent header and an empty one both give an empty array; use hasHeader to
// tell them apart.
QByteArray headerOf(const RecordedRequest& request, const QByteArray& name)
{
    for (const auto& [headerName, value] : request.headers) {
        if (headerName.compare(name, Qt::CaseInsensitive) == 0)
            return value.trimmed();
    }
    return {};
}

bool hasHeader(const RecordedRequest& request, const QByteArray& name)
{
    for (const auto& header : request.headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

// One server and one client serve the whole run. Each test scripts a reply or a fault under a
// method name, sends through call(), then checks the returned text, the time taken or the request
// the server recorded. Func reports failure only as an empty string, so the fault tests script a
// proper reply as well and use time bounds to tell a prompt failure from a waited-out one.
class TestGameRequest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void fieldsInOrder_data();
    void fieldsInOrder();
    void fixedHeaders();
    void faultEndsEmpty_data();
    void faultEndsEmpty();
    void replyDecoded_data();
    void replyDecoded();
    void failureAfterSuccessIsEmpty();
    void deadlineEndsATricklingReply();
    void nestedCallsOwnTheirReplies_data();
    void nestedCallsOwnTheirReplies();
    void waitEndsWhenWorkerEnds();
    void waitForWorkersThatEndAtOnce();
    void noServerNoRequest();

private:
    QString call(const QStringList& args);

    SimServer m_sim;
    // Filled once, before the client is built, so that getSig in fieldsInOrder gives the same
    // signature the client sent.
    SignatureTable m_signatures;
    std::unique_ptr<GameClient> m_client;
};

void TestGameRequest::initTestCase()
{
    // The server must be running before its address is read below. If this check fails, Qt Test
    // runs none of the test functions.
    QVERIFY(m_sim.start());
    m_signatures.generateSig();
    ServerTable servers;
    servers.servers.fill(QStringLiteral("127.0.0.1:1"));
    servers.servers[2] = m_sim.address();
    servers.referer = Referer;
    m_client = std::make_unique<GameClient>(servers, m_signatures);
    // Server numbers count from one: number 3 selects index 2 of the table, and 0 selects no
    // server, as noServerNoRequest uses it.
    m_client->setServerNumber(3);
}

// Runs before every test function and again before every data row, so no fault carries over and
// the request counts start from zero.
void TestGameRequest::init()
{
    m_sim.clearScripts();
    m_sim.clearRequests();
}

// Func takes its arguments by position: user id, key, method name, then any extra "name=value"
// strings. Tests pass only the part from the method name on.
QString TestGameRequest::call(const QStringList& args)
{
    return m_client->Func(QStringList{UserId, Key} + args);
}

void TestGameRequest::fieldsInOrder_data()
{
    // The expected fields and body are written out; SIG stands for the method's drawn signature.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("three arguments") << QStringList{"office"}
                                     << QStringList{"user=123456", "key=k3y-s3cr3t", "sig=SIG", "method=office"}
                                     << QByteArray("user=123456&key=k3y-s3cr3t&sig=SIG&method=office");
    // A method without a signature still sends the sig field, with an empty value, in its usual
    // place.
    QTest::newRow("method without signature")
        << QStringList{"getAllBuildingsRewardsInfo"}
        << QStringList{"user=123456", "key=k3y-s3cr3t", "sig=", "method=getAllBuildingsRewardsInfo"}
        << QByteArray("user=123456&key=k3y-s3cr3t&sig=&method=getAllBuildingsRewardsInfo");
    // The body column holds the encoded form: Cyrillic letters as percent-encoded UTF-8 and the
    // space as a plus sign, while the fields column holds the decoded text. Putting b before a
    // shows that extras keep the caller's order and are not sorted.
    QTest::newRow("extras with cyrillic and spaces")
        << QStringList{"challengeToDuel", QString::fromUtf8("text=Привет мир"), "b=2", "a=1"}
        << QStringList{"user=123456", "key=k3y-s3cr3t", "sig=", "method=challengeToDuel",
               QString::fromUtf8("text=Привет мир"), "b=2", "a=1"}
        << QByteArray("user=123456&key=k3y-s3cr3t&sig=&method=challengeToDuel"
                      "&text=%D0%9F%D1%80%D0%B8%D0%B2%D0%B5%D1%82+%D0%BC%D0%B8%D1%80&b=2&a=1");
}

void TestGameRequest::fieldsInOrder()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, fields);
    QFETCH(QByteArray, body);

    const QString method = args.first();
    m_sim.setReply(method, QStringLiteral("<result>1</result>"));
    QCOMPARE(call(args), QStringLiteral("<result>1</result>"));

    const QList<RecordedRequest> requests = m_sim.requests();
    QCOMPARE(requests.size(), 1);
    const RecordedRequest& request = requests.first();
    // The method name travels twice, in the query string here and as the last fixed field of the
    // body.
    QCOMPARE(request.path, "/prison/universal.php?" + method);
    QCOMPARE(request.method, method);

    const QString sig = m_signatures.getSig(method);
    // Checks the row against the table: a row has the SIG placeholder exactly when its method has
    // a signature. Without this, an empty signature for "office" would turn "sig=SIG" into "sig="
    // and could pass unnoticed.
    QCOMPARE(sig.isEmpty(), !fields.contains("sig=SIG"));
    fields.replaceInStrings(QRegularExpression("^sig=SIG$"), "sig=" + sig);
    // The signature goes in without form encoding, so the comparison holds only for signatures
    // that encoding would leave unchanged.
    body.replace(QByteArrayLiteral("&sig=SIG&"), QByteArray("&sig=" + sig.toUtf8() + '&'));
    QStringList received;
    for (const auto& [name, value] : request.fields)
        received << name + u'=' + value;
    QCOMPARE(received, fields);
    QCOMPARE(request.body, body);
}

void TestGameRequest::fixedHeaders()
{
    m_sim.setReply("getInfo", "<level>5</level>");
    QCOMPARE(call({"getInfo"}), QStringLiteral("<level>5</level>"));
    // value(0) yields a default-constructed request when nothing was recorded, so the checks below
    // fail instead of reading past the end of an empty list.
    const RecordedRequest request = m_sim.requests().value(0);
    QCOMPARE(headerOf(request, "User-Agent"),
        QByteArray("Mozilla/5.0 (Windows NT 6.1; rv:10.0.2) Gecko/20100101 Firefox/10.0.2"));
    QCOMPARE(
        headerOf(request, "Accept"), QByteArray("text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"));
    QCOMPARE(headerOf(request, "Accept-Language"), QByteArray("ru-ru,ru;q=0.8,en-us;q=0.5,en;q=0.3"));
    QCOMPARE(headerOf(request, "Accept-Encoding"), QByteArray("gzip, deflate"));
    QCOMPARE(headerOf(request, "Referer"), Referer.toUtf8());
    QCOMPARE(headerOf(request, "Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(headerOf(request, "Host"), m_sim.address().toUtf8());
    QCOMPARE(headerOf(request, "Content-Length"), QByteArray::number(request.body.size()));
    QVERIFY(!hasHeader(request, "Cookie"));
    QVERIFY(!hasHeader(request, "Expect"));
}

void TestGameRequest::faultEndsEmpty_data()
{
    QTest::addColumn<Fault>("fault");
    // True files the fault under an empty method name, which applies it to the server as a whole;
    // false ties it to getBoss only. This is what separates the first two rows, which share
    // Fault::Refused.
    QTest::addColumn<bool>("wholeServer");
    QTest::addColumn<int>("atLeastMs");
    QTest::addColumn<int>("belowMs");

    QTest::newRow("refused") << Fault::Refused << true << 0 << 2000;
    QTest::newRow("reset before answer") << Fault::Refused << false << 0 << 2000;
    // The lower bound matters here: an empty reply after 100 ms would fail, because the client is
    // expected to wait a silent server out. The bounds include 4500 and exclude 8000.
    QTest::newRow("silent") << Fault::Silent << false << 4500 << 8000;
    QTest::newRow("drip") << Fault::Drip << false << 4500 << 8000;
    QTest::newRow("reset mid body") << Fault::ResetMidBody << false << 0 << 3000;
    QTest::newRow("closed before status") << Fault::CloseNoStatus << false << 0 << 3000;
    QTest::newRow("error status") << Fault::ErrorStatus << false << 0 << 3000;
    QTest::newRow("redirect") << Fault::Redirect << false << 0 << 3000;
    QTest::newRow("oversized") << Fault::Oversized << false << 0 << 8000;
}

void TestGameRequest::faultEndsEmpty()
{
    QFETCH(Fault, fault);
    QFETCH(bool, wholeServer);
    QFETCH(int, atLeastMs);
    QFETCH(int, belowMs);

    // A good reply is scripted along with the fault, so an empty result can come only from the
    // fault.
    m_sim.setReply("getBoss", "<boss>1</boss>");
    m_sim.setFault(wholeServer ? QString() : QStringLiteral("getBoss"), fault);
    QElapsedTimer timer;
    timer.start();
    const QString reply = call({"getBoss", "boss_id=1"});
    const qint64 elapsed = timer.elapsed();
    QCOMPARE(reply, QString());
    QVERIFY2(elapsed >= atLeastMs && elapsed < belowMs, qPrintable(QStringLiteral("ended after %1 ms").arg(elapsed)));
}

void TestGameRequest::replyDecoded_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("body");

    const QString cyrillic = QString::fromUtf8("<result>1</result><name>Тюряга: Вася Пупкин</name>");
    QTest::newRow("utf-8") << Fault::None << cyrillic;
    // The 3000 repeated letters compress to far fewer bytes, so a reply cut at its compressed
    // length would not match.
    QTest::newRow("gzip") << Fault::Gzip << cyrillic + QString(3000, QLatin1Char('x'));
    QTest::newRow("windows-1251") << Fault::Windows1251 << cyrillic;
}

void TestGameRequest::replyDecoded()
{
    QFETCH(Fault, fault);
    QFETCH(QString, body);

    // The reply is always scripted as decoded text and the fault chooses how it is sent, so all
    // rows expect the very string they set.
    m_sim.setReply("getInfo", body);
    m_sim.setFault("getInfo", fault);
    QCOMPARE(call({"getInfo"}), body);
}

// Uses one client throughout, so a reply kept from the first call would show up in the failing
// ones. The last reply holds 0 instead of 3, so it cannot be mistaken for the first.
void TestGameRequest::failureAfterSuccessIsEmpty()
{
    m_sim.setReply("office", "<ideascount>3</ideascount>");
    QCOMPARE(call({"office"}), QStringLiteral("<ideascount>3</ideascount>"));
    m_sim.setFault("office", Fault::ErrorStatus);
    QCOMPARE(call({"office"}), QString());
    m_sim.setFault(QString(), Fault::Refused);
    QCOMPARE(call({"office"}), QString());
    // Drops the method's fault and the server-wide one together, and the scripted reply with them,
    // which is why the reply is set again.
    m_sim.clearScripts();
    m_sim.setReply("office", "<ideascount>0</ideascount>");
    QCOMPARE(call({"office"}), QStringLiteral("<ideascount>0</ideascount>"));
}

void TestGameRequest::deadlineEndsATricklingReply()
{
    // A byte a second keeps the read time-out from firing; the whole exchange still ends at its
    // deadline (30 s in the program, shortened here) with the empty reply.
    m_sim.setReply("getBoss", "<boss>1</boss>");
    m_sim.setFault("getBoss", Fault::Trickle);
    HttpLimits limits;
    limits.totalTimeoutMs = 2500;
    // Limits are given at construction, so this test needs its own client; it borrows the server
    // table and signatures but must choose its server number again.
    GameClient client(m_client->servers(), m_signatures, limits);
    client.setServerNumber(3);
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(client.Func({UserId, Key, "getBoss"}), QString());
    const qint64 elapsed = timer.elapsed();
    // The window allows 100 ms below the 2500 ms deadline and stays under the 4500 ms that a
    // silent server takes at least in faultEndsEmpty.
    QVERIFY2(elapsed >= 2400 && elapsed < 4500, qPrintable(QStringLiteral("ended after %1 ms").arg(elapsed)));
}

void TestGameRequest::nestedCallsOwnTheirReplies_data()
{
    QTest::addColumn<bool>("outerSilent");
    QTest::addColumn<bool>("innerSilent");

    // Both answer: the outer exchange usually ends while the inner call still waits.
    QTest::newRow("both answer") << false << false;
    // The outer exchange ends long before the inner one; the outer still returns its own reply.
    QTest::newRow("inner slow") << false << true;
    // The inner reply arrives while the outer exchange still waits; it must not become the outer's.
    QTest::newRow("outer slow") << true << false;
}

void TestGameRequest::nestedCallsOwnTheirReplies()
{
    QFETCH(bool, outerSilent);
    QFETCH(bool, innerSilent);

    m_sim.setReply("getBoss", "<outer>1</outer>");
    m_sim.setReply("getInfo", "<inner>2</inner>");
    // A quick outer reply is not waited for in a loop; a late one surely is.
    m_sim.setFault("getBoss", outerSilent ? Fault::Silent : Fault::Late);
    if (innerSilent)
        m_sim.setFault("getInfo", Fault::Silent);

    QStringList order;
    QString inner;
    bool innerRan = false;
    // Fires inside the outer call's wait, as a timer tick of the main window would.
    QTimer::singleShot(0, this, [&] {
        innerRan = true;
        inner = call({"getInfo"});
        order.append("inner");
    });
    const QString outer = call({"getBoss"});
    order.append("outer");

    QVERIFY(innerRan);
    // The inner call runs on top of the outer one's stack, so the outer cannot return first even
    // when its reply has long arrived.
    QCOMPARE(order, (QStringList{"inner", "outer"}));
    QCOMPARE(inner, innerSilent ? QString() : QStringLiteral("<inner>2</inner>"));
    QCOMPARE(outer, outerSilent ? QString() : QStringLiteral("<outer>1</outer>"));
}

void TestGameRequest::waitEndsWhenWorkerEnds()
{
    // No timer runs and nothing else is posted: only the worker's end can end each wait. A wait
    // that missed it would sleep until the test's time-out.
    m_sim.setReply("getCityInfo", "<city>1</city>");
    QElapsedTimer timer;
    qint64 slowest = 0;
    for (int i = 0; i < 50; ++i) {
        timer.start();
        QCOMPARE(call({"getCityInfo"}), QStringLiteral("<city>1</city>"));
        // Keeps the worst round, not the sum, so a single late wake-up among 50 calls fails the
        // test.
        slowest = std::max(slowest, timer.elapsed());
    }
    QVERIFY2(slowest < 500, qPrintable(QStringLiteral("slowest call took %1 ms").arg(slowest)));
}

void TestGameRequest::waitForWorkersThatEndAtOnce()
{
    // Workers that end at once, many times over: none may leave its wait sleeping (that would hang
    // here). Then a quick wait nested into a slower one: each ends on its own worker.
    std::atomic<int> ran{0};
    for (int i = 0; i < 300; ++i)
        runAndWait([&] { ++ran; });
    QCOMPARE(ran.load(), 300);
    bool nestedDone = false;
    QTimer::singleShot(0, this, [&] {
        runAndWait([] {});
        nestedDone = true;
    });
    bool outerDone = false;
    runAndWait([&] {
        // The 200 ms keep the outer wait open long enough for the zero timer to start the nested
        // one inside it.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        outerDone = true;
    });
    QVERIFY(outerDone);
    QVERIFY(nestedDone);
}

void TestGameRequest::noServerNoRequest()
{
    m_client->setServerNumber(0);
    const QString reply = call({"office"});
    // Restored before the checks, because a failing QCOMPARE leaves the function at once and the
    // shared client would stay without a server.
    m_client->setServerNumber(3);
    QCOMPARE(reply, QString());
    QCOMPARE(m_sim.requests().size(), 0);
    // With a server selected again, the empty result here comes from the missing method name: id
    // and key alone make no call.
    QCOMPARE(m_client->Func({UserId, Key}), QString());
}

// Provides a QCoreApplication, which the timers and nested waits need, without requiring a
// display.
QTEST_GUILESS_MAIN(TestGameRequest)
#include "TestGameRequest.moc"
