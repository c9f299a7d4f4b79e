// SPDX-License-Identifier: GPL-3.0-or-later
// The stand-in server seen from a plain HTTP client (libcurl and raw sockets), never through our own client.
#include "DemoGame.h"
#include "SimServer.h"
#include "Sockets.h"

#include <QElapsedTimer>
#include <QLibrary>
#include <QSet>
#include <QTest>
#include <QUrl>

#include <curl/curl.h>

using vortak::sim::DemoGame;
using vortak::sim::Fault;
using vortak::sim::SimServer;
namespace net = vortak::sim::net;

// Lets Fault be used as a test data column. The macro has to stand outside any namespace, hence
// the full name.
Q_DECLARE_METATYPE(vortak::sim::Fault)

namespace
{

// The outcome of one transfer. code tells how libcurl fared and status what the server said;
// status stays 0 when no complete status line came, and both can be set together, as in a time-out
// after the headers.
struct CurlReply
{
    CURLcode code = CURLE_OK;
    long status = 0;
    QByteArray body;
    QList<QByteArray> headers;
    qint64 elapsedMs = 0;

    QByteArray header(const QByteArray& name) const
    {
        for (const QByteArray& line : headers) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).compare(name, Qt::CaseInsensitive) == 0)
                return line.mid(colon + 1).trimmed();
        }
        return {};
    }
};

// One transfer for perform(). The tests fill it by position in braces, so the order of the members
// is part of its use.
struct CurlRequest
{
    QByteArray url;
    QByteArray body; ///< POSTed when not null, else a GET
    QList<QByteArray> headers;
    // Limits the whole transfer, connecting included, not a single read.
    long timeoutMs = 10000;
    bool decodeContent = false; ///< let libcurl undo a Content-Encoding
};

// libcurl's body callback. The data has no terminating zero, so the length comes from size *
// count. Returning any other number would make libcurl stop the transfer with a write error.
size_t appendTo(char* data, size_t size, size_t count, void* target)
{
    const size_t bytes = size * count;
    static_cast<QByteArray*>(target)->append(data, static_cast<qsizetype>(bytes));
    return bytes;
}

// libcurl calls this once per header line. Trimming removes the line ending, and the blank line
// that closes the headers is dropped, but the full length is still returned because a smaller one
// would abort the transfer.
size_t appendHeader(char* data, size_t size, size_t count, void* target)
{
    const QByteArray line = QByteArray(data, static_cast<qsizetype>(size * count)).trimmed();
    if (!line.isEmpty())
        static_cast<QList<QByteArray>*>(target)->append(line);
    return size * count;
}

// Runs one blocking transfer on a handle of its own, so no connection is carried over from one
// call to the next. Redirects are not followed, as that has to be switched on in libcurl; a 302
// therefore reaches the test as it is.
CurlReply perform(const CurlRequest& request)
{
    CurlReply reply;
    CURL* curl = curl_easy_init();
    curl_slist* headers = nullptr;
    for (const QByteArray& h : request.headers)
        headers = curl_slist_append(headers, h.constData());
    curl_easy_setopt(curl, CURLOPT_URL, request.url.constData());
    // Null and empty differ here: a null body leaves the request a GET, while an empty one that is
    // not null would be a POST of zero bytes.
    if (!request.body.isNull()) {
        // libcurl keeps the pointer and makes no copy. That works because the request outlives the
        // call to curl_easy_perform.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.constData());
        // With the size given, libcurl does not look for a terminating zero, so the body could
        // contain one.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.body.size()));
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, request.timeoutMs);
    // Keeps libcurl from using signals for its time-outs, which matters in a process that also
    // runs server threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendTo);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, appendHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &reply.headers);
    // Switched on by request alone: with it libcurl unpacks the body before appendTo sees it, and
    // a test could no longer look at the raw gzip bytes.
    if (request.decodeContent)
        curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    QElapsedTimer timer;
    timer.start();
    reply.code = curl_easy_perform(curl);
    // Read straight after the transfer, so it covers connecting and waiting but no cleanup.
    reply.elapsedMs = timer.elapsed();
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    // The list must live until the transfer is over, since libcurl reads it while sending.
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return reply;
}

/// A raw connection that sends one request and then just stays open.
net::Socket openRawRequest(quint16 port, const QByteArray& method)
{
    // On success the socket belongs to the caller, who has to close it; kNoSocket means that
    // nothing was left open.
    const net::Socket fd = net::connectLoopback(port);
    if (fd == net::kNoSocket)
        return net::kNoSocket;
    const QByteArray body = "user=1&key=2&sig=&method=" + method;
    // Content-Length is taken from the finished body, so the server can tell that the request is
    // complete although the connection stays open.
    const QByteArray request = "POST /prison/universal.php?" + method
        + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
          "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    // A partial send counts as a failure too, because the server would go on waiting for the rest.
    if (net::send(fd, request.constData(), request.size()) != request.size()) {
        net::close(fd);
        return net::kNoSocket;
    }
    return fd;
}

/// The Windows build's tests run under Wine here.
bool underWine()
{
#ifdef Q_OS_WIN
    // Wine's ntdll exports this function and the one in Windows does not, so a resolved address
    // means Wine.
    return QLibrary::resolve(QStringLiteral("ntdll"), "wine_get_version") != nullptr;
#else
    return false;
#endif
}

/// The text between the first <name> and the first </name>, empty when either is missing.
QString tagValue(const QString& reply, const QString& name)
{
    // Looks for the bare tag, so an opening tag with attributes, such as <spell id="6">, is not
    // found by the name "spell". Of several equal tags the first one counts.
    const QString open = u'<' + name + u'>';
    const qsizetype begin = reply.indexOf(open);
    const qsizetype end = reply.indexOf(u"</" + name + u'>');
    if (begin < 0 || end < begin)
        return {};
    // For <code>0</code> the opening tag starts at 0 and is 6 long, and the closing one starts at
    // 7. The result is the 7 - 0 - 6 = 1 character at position 6.
    return reply.mid(begin + open.size(), end - begin - open.size());
}

/// The demo game on a clock the test turns by hand.
struct DemoAtTime
{
    qint64 nowMs = 1766400000000; // 2025-12-22 10:40 UTC, well inside a game day
    // The clock function holds a pointer to this object, so the object must stay where it was made
    // and not be copied. nowMs is declared first and therefore has its value before the game can
    // ask for the time.
    DemoGame game{[this] { return nowMs; }};
    QString user = QStringLiteral("100500"); ///< whose requests call() sends

    // Puts the four account fields in front of the extra ones and asks the game directly, without
    // HTTP. Each call uses the current user, so a test changes players by assigning to that
    // member.
    QString call(const QString& method, const QList<QPair<QString, QString>>& extra = {})
    {
        QList<QPair<QString, QString>> fields = {
            {"user", user}, {"key", "demo-key"}, {"sig", "abc"}, {"method", method}};
        fields += extra;
        return game.reply(method, fields);
    }
    // Moves the game's clock without real waiting, so hours and whole days pass at once.
    void wait(qint64 seconds) { nowMs += seconds * 1000; }
};

} // namespace

// Checks SimServer from the outside and the DemoGame behind it. The first half sends real HTTP
// requests through perform() or raw sockets and looks at scripts, records, faults and stopping.
// The second half mostly skips the network: DemoAtTime calls the game directly and moves its
// clock, so battles, daily limits and profit cycles run without waiting. Each case builds its own
// server or game, so scripts, faults and players do not pass from one to another.
class TestSimServer final : public QObject
{
    Q_OBJECT

private:
    // The method name stands in the query here and again in the body that postGame sends.
    QByteArray gameUrl(const SimServer& server, const QByteArray& method) const
    {
        return "http://" + server.address().toUtf8() + "/prison/universal.php?" + method;
    }
    // Sends the smallest game request with a fixed user and no signature. The short time limit
    // some cases pass is what ends the transfers that hang.
    CurlReply postGame(const SimServer& server, const QByteArray& method, long timeoutMs = 10000)
    {
        return perform({gameUrl(server, method), "user=1&key=2&sig=&method=" + method, {}, timeoutMs, false});
    }

private Q_SLOTS:
    // Has to come before the first curl handle and while no server thread is running yet, so it is
    // done once for the whole class.
    void initTestCase() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    void cleanupTestCase() { curl_global_cleanup(); }

    void scriptsAndSequences()
    {
        SimServer server;
        QVERIFY(server.start());
        // The port is taken from the server after the start and not fixed by the test, so several
        // servers can run side by side.
        QVERIFY(server.port() != 0);
        QCOMPARE(server.address(), QStringLiteral("127.0.0.1:%1").arg(server.port()));

        server.setReply(QStringLiteral("getInfo"), QStringLiteral("<name>Вася</name>"));
        server.setReplySequence(QStringLiteral("getBoss"),
            {QStringLiteral("<a>1</a>"), QStringLiteral("<a>2</a>"), QStringLiteral("<a>3</a>")});
        // Five requests meet three prepared replies: they come in order, and then the last one
        // repeats.
        QByteArrayList seen;
        for (int i = 0; i < 5; ++i)
            seen << postGame(server, "getBoss").body;
        QCOMPARE(seen, QByteArrayList({"<a>1</a>", "<a>2</a>", "<a>3</a>", "<a>3</a>", "<a>3</a>"}));

        const CurlReply info = postGame(server, "getInfo");
        QCOMPARE(info.status, 200L);
        QCOMPARE(QString::fromUtf8(info.body), QStringLiteral("<name>Вася</name>"));
        QVERIFY(info.header("Content-Type").contains("charset=utf-8"));

        // Without a script and without the demo game: an empty 200.
        const CurlReply unscripted = postGame(server, "office");
        QCOMPARE(unscripted.code, CURLE_OK);
        QCOMPARE(unscripted.status, 200L);
        QVERIFY(unscripted.body.isEmpty());

        // A new script replaces the old one and starts its sequence over.
        server.setReplySequence(QStringLiteral("getBoss"), {QStringLiteral("x"), QStringLiteral("y")});
        // The old sequence had reached its end. Getting "x" shows that the new one begins at its
        // first reply.
        QCOMPARE(postGame(server, "getBoss").body, QByteArray("x"));

        server.clearScripts();
        // clearScripts removes single replies and sequences alike, so the scripted name is gone as
        // well.
        QVERIFY(postGame(server, "getInfo").body.isEmpty());

        // Unscripted methods go to the demo game when it is on; scripts still win.
        server.enableDemoGame();
        QVERIFY(postGame(server, "office").body.contains("<ideascount>"));
        server.setReply(QStringLiteral("office"), QStringLiteral("scripted"));
        QCOMPARE(postGame(server, "office").body, QByteArray("scripted"));
        server.enableDemoGame(false);
        // Asks for getInfo, because office still has its script and would answer even with the
        // demo game off.
        QVERIFY(postGame(server, "getInfo").body.isEmpty());
    }

    void requestRecord()
    {
        SimServer server;
        QVERIFY(server.start());
        // The text field tests decoding: %D0%AF is the letter Я in UTF-8, + is a space and %2B a
        // real plus, which gives "Я +1". The last item has no equals sign and must become a field
        // with an empty value.
        const QByteArray body = "user=100500&key=demo-key&sig=abc&method=hitBoss&boss_id=7&text=%D0%AF+%2B1&flag";
        const CurlReply reply = perform({gameUrl(server, "hitBoss"), body,
            {"User-Agent: Mozilla/5.0 (Windows NT 6.1; rv:10.0.2)", "Referer: http://example.invalid/app",
                "X-Zeta: last"},
            10000, false});
        QCOMPARE(reply.code, CURLE_OK);
        // A null body makes this a GET for a path outside the game.
        perform({"http://" + server.address().toUtf8() + "/Vortak/version.txt", QByteArray(), {}, 10000, false});

        const auto requests = server.requests();
        QCOMPARE(requests.size(), 2);
        const auto& hit = requests.first();
        QCOMPARE(hit.method, QStringLiteral("hitBoss"));
        QCOMPARE(hit.path, QStringLiteral("/prison/universal.php?hitBoss"));
        QCOMPARE(hit.body, body);
        const QList<QPair<QString, QString>> expectedFields = {{"user", "100500"}, {"key", "demo-key"}, {"sig", "abc"},
            {"method", "hitBoss"}, {"boss_id", "7"}, {"text", QStringLiteral("Я +1")}, {"flag", ""}};
        // Comparing lists also fixes the order of the fields as they stood in the body.
        QCOMPARE(hit.fields, expectedFields);
        QCOMPARE(hit.field(QStringLiteral("boss_id")), QStringLiteral("7"));
        QVERIFY(hit.field(QStringLiteral("missing")).isEmpty());
        // The server runs on the same clock, so a minute leaves ample room while still catching a
        // time that was never set.
        QVERIFY(qAbs(hit.time.secsTo(QDateTime::currentDateTime())) < 60);

        // Headers in the order they were sent, names as written.
        QList<QByteArray> names;
        for (const auto& [name, value] : hit.headers)
            names << name;
        const qsizetype agent = names.indexOf("User-Agent");
        const qsizetype referer = names.indexOf("Referer");
        const qsizetype zeta = names.indexOf("X-Zeta");
        // indexOf gives -1 for an absent name. Starting at 0 or more and rising from there proves
        // that the three are present as well as in order.
        QVERIFY(agent >= 0 && agent < referer && referer < zeta);
        QCOMPARE(hit.headers.at(referer).second, QByteArray("http://example.invalid/app"));
        // libcurl added this one by itself for the POST; the record holds it beside the headers
        // set by the test.
        QVERIFY(names.contains("Content-Type"));

        QCOMPARE(requests.at(1).path, QStringLiteral("/Vortak/version.txt"));
        // A path that is no game request is recorded with an empty method.
        QVERIFY(requests.at(1).method.isEmpty());
        server.clearRequests();
        QVERIFY(server.requests().isEmpty());

        // With recording off the requests are still answered (by the demo game here), not kept.
        server.enableDemoGame();
        server.setRecording(false);
        QVERIFY(postGame(server, "office").body.contains("<ideascount>"));
        QVERIFY(server.requests().isEmpty());
        server.setRecording(true);
        postGame(server, "office");
        // One, not two: the request answered while recording was off does not appear later.
        QCOMPARE(server.requests().size(), 1);
    }

    void keptConnectionServesManyRequests()
    {
        SimServer server;
        QVERIFY(server.start());
        server.setReply(QStringLiteral("office"), QStringLiteral("<ideascount>3</ideascount>"));
        // One handle reuses its connection: far more requests than a small keep-alive cap would allow.
        CURL* curl = curl_easy_init();
        QByteArray body;
        const QByteArray url = gameUrl(server, "office");
        curl_easy_setopt(curl, CURLOPT_URL, url.constData());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, "user=1&key=2&sig=&method=office");
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendTo);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
        long connects = 0;
        for (int i = 0; i < 50; ++i) {
            // The handle is kept between passes, and with it libcurl keeps the open connection.
            QCOMPARE(curl_easy_perform(curl), CURLE_OK);
            long fresh = 0;
            // Gives the number of new connections the last transfer needed: 1 for the first pass
            // and 0 for a reused connection, so the sum over 50 passes must be 1.
            curl_easy_getinfo(curl, CURLINFO_NUM_CONNECTS, &fresh);
            connects += fresh;
        }
        curl_easy_cleanup(curl);
        QCOMPARE(connects, 1L);
        // Nothing clears the body between passes, so the fifty replies stand one after another.
        QCOMPARE(body, QByteArray("<ideascount>3</ideascount>").repeated(50));
        QCOMPARE(server.requests().size(), 50);
    }

    void updateFiles()
    {
        SimServer server;
        QVERIFY(server.start());
        const QByteArray base = "http://" + server.address().toUtf8();
        // Until update files are set, the address answers with 404.
        QCOMPARE(perform({base + "/Vortak/version.txt", QByteArray(), {}, 10000, false}).status, 404L);

        server.setUpdateFiles(QStringLiteral("1.0.1.0"), QStringLiteral("http://example.invalid/Vortak.zip"));
        const CurlReply version = perform({base + "/Vortak/version.txt", QByteArray(), {}, 10000, false});
        QCOMPARE(version.status, 200L);
        QCOMPARE(version.body, QByteArray("1.0.1.0"));
        QCOMPARE(perform({base + "/Vortak/download.txt", QByteArray(), {}, 10000, false}).body,
            QByteArray("http://example.invalid/Vortak.zip"));

        // An empty download address takes download.txt away, which then answers like an unknown
        // file.
        server.setUpdateFiles(QStringLiteral("1.0.1.0"), QString());
        QCOMPARE(perform({base + "/Vortak/download.txt", QByteArray(), {}, 10000, false}).status, 404L);
        QCOMPARE(perform({base + "/other.txt", QByteArray(), {}, 10000, false}).status, 404L);

        // A fault for every game method leaves the update site alone; one for its path does not.
        server.setFault(QString(), Fault::CloseNoStatus);
        QCOMPARE(perform({base + "/Vortak/version.txt", QByteArray(), {}, 10000, false}).status, 200L);
        server.setFault(QStringLiteral("/Vortak/version.txt"), Fault::ErrorStatus);
        // A fault can be keyed by a path as well as by a method name, and then it does reach the
        // update site.
        QCOMPARE(perform({base + "/Vortak/version.txt", QByteArray(), {}, 10000, false}).status, 500L);
    }

    // Each row names a fault, the reply it is applied to, and what libcurl must report. A status
    // of 0 means that the transfer ended before a complete status line came.
    void faultSeenByClient_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("code");
        QTest::addColumn<long>("status");

        const QString cyrillic = QStringLiteral("<name>Иван Ёжиков</name>");
        // For a single method the port has to stay open for the others, so the client gets
        // connected and loses the connection afterwards: a receive error, not a failed connect.
        QTest::newRow("refused for one method") << Fault::Refused << QString() << int(CURLE_RECV_ERROR) << 0L;
        QTest::newRow("silent") << Fault::Silent << QString() << int(CURLE_OPERATION_TIMEDOUT) << 0L;
        // The headers come at once, so the status is already 200 when the time runs out.
        QTest::newRow("drip") << Fault::Drip << QStringLiteral("<result>1</result>") << int(CURLE_OPERATION_TIMEDOUT)
                              << 200L;
        QTest::newRow("trickle") << Fault::Trickle << QStringLiteral("<result>1</result>")
                                 << int(CURLE_OPERATION_TIMEDOUT) << 200L;
        // Not even the status line is complete within 2.5 s.
        QTest::newRow("crawl") << Fault::Crawl << QStringLiteral("<result>1</result>") << int(CURLE_OPERATION_TIMEDOUT)
                               << 0L;
        QTest::newRow("reset mid body") << Fault::ResetMidBody << QString() << int(CURLE_RECV_ERROR) << 200L;
        QTest::newRow("close before status") << Fault::CloseNoStatus << QString() << int(CURLE_GOT_NOTHING) << 0L;
        QTest::newRow("error status") << Fault::ErrorStatus << QStringLiteral("<result>1</result>") << int(CURLE_OK)
                                      << 500L;
        // Counts as a success for libcurl, because perform() does not follow the redirect.
        QTest::newRow("redirect") << Fault::Redirect << QStringLiteral("<result>1</result>") << int(CURLE_OK) << 302L;
        QTest::newRow("gzip") << Fault::Gzip << cyrillic << int(CURLE_OK) << 200L;
        QTest::newRow("windows-1251") << Fault::Windows1251 << cyrillic << int(CURLE_OK) << 200L;
        QTest::newRow("late") << Fault::Late << cyrillic << int(CURLE_OK) << 200L;
        QTest::newRow("oversized") << Fault::Oversized << QStringLiteral("<result>1</result>") << int(CURLE_OK) << 200L;
    }

    // Sets the fault on getInfo alone, checks what libcurl saw, then the details that belong to
    // the fault, and finally that office works and getInfo recovers.
    void faultSeenByClient()
    {
        QFETCH(Fault, fault);
        QFETCH(QString, script);
        QFETCH(int, code);
        QFETCH(long, status);

        SimServer server;
        QVERIFY(server.start());
        server.setReply(QStringLiteral("getInfo"), script);
        // The control method: it carries no fault and must answer normally while getInfo is
        // disturbed.
        server.setReply(QStringLiteral("office"), QStringLiteral("<ideascount>0</ideascount>"));
        server.setFault(QStringLiteral("getInfo"), fault);

        // Plain libcurl has no per-read time-out; a total one well below the drip interval shows the same.
        QElapsedTimer clock;
        clock.start();
        const CurlReply reply = postGame(server, "getInfo", 2500);
        const qint64 tookMs = clock.elapsed();
        // The Windows server's reset does reach a Linux client (Linux's curl against it under Wine),
        // but Wine hands its own clients an orderly end instead.
        if (code == int(CURLE_RECV_ERROR) && underWine())
            QEXPECT_FAIL("", "Wine's sockets take a reset for an orderly end", Continue);
        // Under Wine a reset is expected to fail here. Continue lets the remaining checks run all
        // the same.
        QCOMPARE(int(reply.code), code);
        QCOMPARE(reply.status, status);
        // The request is recorded even when its reply is broken or never comes.
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(server.requests().first().method, QStringLiteral("getInfo"));

        switch (fault) {
        case Fault::Drip:
            QVERIFY(reply.body.isEmpty()); // headers at once, the first body byte only after 6 s
            // The full length is announced although no body byte has arrived yet.
            QCOMPARE(reply.header("Content-Length"), QByteArray::number(script.toUtf8().size()));
            break;
        case Fault::Trickle:
            // About one byte a second: within 2.5 s a few have come, far from the whole body.
            QVERIFY(!reply.body.isEmpty());
            QVERIFY(reply.body.size() <= 3);
            // The few bytes that came must be the start of the script, not filler.
            QVERIFY(script.toUtf8().startsWith(reply.body));
            break;
        case Fault::ResetMidBody: {
            // The reply promises more than it delivers, which is how a client can tell that the
            // body was cut off.
            const qsizetype declared = reply.header("Content-Length").toLongLong();
            QVERIFY(declared > 0);
            QVERIFY(reply.body.size() < declared);
            break;
        }
        case Fault::ErrorStatus:
            QCOMPARE(reply.body, script.toUtf8());
            break;
        case Fault::Redirect:
            QVERIFY(!reply.header("Location").isEmpty());
            QCOMPARE(reply.body, script.toUtf8());
            break;
        case Fault::Gzip: {
            QCOMPARE(reply.header("Content-Encoding"), QByteArray("gzip"));
            // 1f 8b are the two bytes that open gzip data, so the body arrived packed and libcurl
            // did not touch it.
            QVERIFY(reply.body.startsWith("\x1f\x8b"));
            // Asks again with decoding on, which proves that the packed data is complete and holds
            // the script.
            const CurlReply decoded =
                perform({gameUrl(server, "getInfo"), "user=1&key=2&sig=&method=getInfo", {}, 5000, true});
            QCOMPARE(QString::fromUtf8(decoded.body), script);
            break;
        }
        case Fault::Windows1251:
            QCOMPARE(reply.header("Content-Type"), QByteArray("text/html; charset=windows-1251"));
            QVERIFY(reply.header("Content-Encoding").isEmpty());
            // In windows-1251 each letter is one byte. The Ё (A8) lies outside the block of the
            // other Cyrillic letters, which begins at C0, so a conversion by a simple offset would
            // get it wrong.
            QCOMPARE(reply.body, QByteArray("<name>\xC8\xE2\xE0\xED \xA8\xE6\xE8\xEA\xEE\xE2</name>"));
            break;
        case Fault::Late:
            QVERIFY2(tookMs >= 290, qPrintable(QString::number(tookMs)));
            QCOMPARE(QString::fromUtf8(reply.body), script);
            break;
        case Fault::Oversized:
            // 17 MiB, that is 17825792 bytes: the script comes first and the rest is padding.
            QCOMPARE(reply.body.size(), qsizetype(17) * 1024 * 1024);
            QVERIFY(reply.body.startsWith(script.toUtf8()));
            break;
        // Covers the faults that give the client no body at all within the time limit: refused,
        // silent, crawl and closed before the status.
        default:
            QVERIFY(reply.body.isEmpty());
            break;
        }

        // Other methods are not touched; the faulted one is fine again once cleared.
        QCOMPARE(postGame(server, "office").body, QByteArray("<ideascount>0</ideascount>"));
        // Setting None takes the fault away and leaves the script in place, so the same method now
        // gives the scripted reply.
        server.setFault(QStringLiteral("getInfo"), Fault::None);
        const CurlReply healed = postGame(server, "getInfo");
        QCOMPARE(healed.code, CURLE_OK);
        QCOMPARE(healed.body, script.toUtf8());
    }

    void faultsAreNotUndoneByClientEncoding()
    {
        // A client that offers gzip still gets windows-1251 and oversized bodies as they are.
        SimServer server;
        QVERIFY(server.start());
        server.setReply(QStringLiteral("getInfo"), QStringLiteral("<name>Ж</name>"));
        server.setFault(QStringLiteral("getInfo"), Fault::Windows1251);
        // The header is written by hand and decoding stays off, so libcurl passes the body on
        // unchanged whatever the server makes of the offer.
        const CurlReply reply = perform({gameUrl(server, "getInfo"), "user=1&key=2&sig=&method=getInfo",
            {"Accept-Encoding: gzip, deflate"}, 5000, false});
        QVERIFY(reply.header("Content-Encoding").isEmpty());
        // Ж is the single byte C6 in windows-1251, where UTF-8 would take two.
        QCOMPARE(reply.body, QByteArray("<name>\xC6</name>"));

        // Without Cyrillic in the script, the reply still carries some.
        server.setReply(QStringLiteral("getInfo"), QStringLiteral("<result>1</result>"));
        const QByteArray plain = postGame(server, "getInfo").body;
        QVERIFY(plain.startsWith("<result>1</result>"));
        // From C0 up windows-1251 holds Cyrillic letters. The cast is needed because a plain char
        // may be signed, and then such bytes would compare as negative.
        QVERIFY(std::any_of(plain.cbegin(), plain.cend(), [](char c) { return static_cast<uchar>(c) >= 0xC0; }));
    }

    void faultForEveryMethod()
    {
        SimServer server;
        QVERIFY(server.start());
        server.setReply(QStringLiteral("office"), QStringLiteral("ok"));
        // An empty method name sets the fault for every game method, scripted or not.
        server.setFault(QString(), Fault::ErrorStatus);
        QCOMPARE(postGame(server, "office").status, 500L);
        QCOMPARE(postGame(server, "getBoss").status, 500L);

        // A method's own fault wins over the one for every method.
        server.setFault(QStringLiteral("office"), Fault::CloseNoStatus);
        QCOMPARE(postGame(server, "office").code, CURLE_GOT_NOTHING);
        QCOMPARE(postGame(server, "getBoss").status, 500L);

        server.clearScripts();
        // clearScripts drops faults too, both the general one and those of single methods.
        QCOMPARE(postGame(server, "office").status, 200L);
    }

    // Refusing every method goes further than refusing one: the port itself is closed, so
    // connecting fails.
    void refusedForEveryMethod()
    {
        SimServer server;
        QVERIFY(server.start());
        const quint16 port = server.port();
        server.setReply(QStringLiteral("office"), QStringLiteral("ok"));
        QCOMPARE(postGame(server, "office").body, QByteArray("ok"));

        server.setFault(QString(), Fault::Refused);
        const CurlReply refused = postGame(server, "office");
        QCOMPARE(refused.code, CURLE_COULDNT_CONNECT);
        // A refusal has to come quickly. A long wait would mean that the connection had timed out
        // instead.
        QVERIFY(refused.elapsedMs < 2000);
        // The server reports the same port while closed, so an address handed out earlier works
        // again once the fault is gone.
        QCOMPARE(server.port(), port);

        server.setFault(QString(), Fault::None);
        QCOMPARE(postGame(server, "office").body, QByteArray("ok"));
        QCOMPARE(server.port(), port);
        // The requests before and after the refusal; the refused one never reached the server.
        QCOMPARE(server.requests().size(), 2);

        // Refusing before start keeps the port closed from the first moment.
        SimServer early;
        early.setFault(QString(), Fault::Refused);
        QVERIFY(early.start());
        QCOMPARE(postGame(early, "office").code, CURLE_COULDNT_CONNECT);
        early.clearScripts();
        // Lifting the fault opens the port without another start().
        QCOMPARE(postGame(early, "office").code, CURLE_OK);
    }

    void stopIsPromptWithHangingConnections()
    {
        // Held by pointer so that the destructor can be run and timed in the middle of the test.
        auto server = std::make_unique<SimServer>();
        QVERIFY(server->start());
        server->setFault(QStringLiteral("getBoss"), Fault::Silent);
        server->setFault(QStringLiteral("hitBoss"), Fault::Drip);
        const net::Socket silent = openRawRequest(server->port(), "getBoss");
        const net::Socket dripping = openRawRequest(server->port(), "hitBoss");
        const net::Socket idle = openRawRequest(server->port(), "office"); // answered, then kept open
        QVERIFY(silent != net::kNoSocket && dripping != net::kNoSocket && idle != net::kNoSocket);
        // Waits until the server has read the three requests. Stopping earlier could meet
        // connections that are not yet hanging.
        QTRY_COMPARE(server->requests().size(), 3);

        QElapsedTimer timer;
        timer.start();
        server->stop();
        // Drip holds its first body byte back for 6 s, so a stop that waited for replies to finish
        // would exceed these 3 s.
        QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));

        // The silent connection got nothing and is now closed by the server.
        char received = 0;
        // A result of 0 is an orderly end of the connection; a single byte of reply would give 1.
        QCOMPARE(net::receive(silent, &received, 1), qsizetype(0));

        // Started again, and destroyed while a silent connection is open.
        QVERIFY(server->start());
        const net::Socket again = openRawRequest(server->port(), "getBoss");
        QVERIFY(again != net::kNoSocket);
        // Four, because the three earlier records survive the stop and the new start. The fault
        // does so too, which is why this connection hangs again.
        QTRY_COMPARE(server->requests().size(), 4);
        timer.restart();
        // Runs the destructor without calling stop() first; it must end the open connection just
        // as promptly.
        server.reset();
        QVERIFY(timer.elapsed() < 3000);
        for (const net::Socket fd : {silent, dripping, idle, again})
            net::close(fd);
    }

    void demoBattleStartsTakesHitsAndEnds()
    {
        // Over real HTTP, as the client plays it.
        SimServer server;
        QVERIFY(server.start());
        server.enableDemoGame();
        // Builds a request for one player. The extra fields are appended to the body as they are,
        // so they have to begin with "&".
        const auto call = [&](const QByteArray& method, const QByteArray& extra = {}) {
            return QString::fromUtf8(perform(
                {gameUrl(server, method), "user=100500&key=demo-key&sig=abc&method=" + method + extra, {}, 5000, false})
                                         .body);
        };
        QVERIFY(!tagValue(call("office"), "ideascount").isEmpty());
        const QString before = call("getInfo");
        // tagValue takes the first match in the reply, so this is the count of the first boss. It
        // must be 17 after the win below.
        QCOMPARE(tagValue(before, "winCount"), QStringLiteral("16")); // boss 1 comes first

        QCOMPARE(tagValue(call("getBoss"), "screen"), QStringLiteral("boss"));
        QCOMPARE(tagValue(call("startBattle", "&boss_id=1&mode=simple"), "code"), QStringLiteral("0"));
        // One battle at a time.
        QCOMPARE(tagValue(call("startBattle", "&boss_id=2&mode=simple"), "code"), QStringLiteral("1"));

        const QString battle = call("getBoss");
        QCOMPARE(tagValue(battle, "screen"), QStringLiteral("battle"));
        QCOMPARE(tagValue(battle, "id"), QStringLiteral("1"));
        QCOMPARE(tagValue(battle, "mode"), QStringLiteral("simple"));
        const qint64 full = tagValue(battle, "h_full").toLongLong();
        QVERIFY(full > 0);
        QVERIFY(tagValue(battle, "battle_time").toLongLong() > 0);
        // Reads twice, first the friends' list and then an entry inside it, so a friend tag
        // elsewhere in the reply would not count.
        QCOMPARE(tagValue(tagValue(battle, "friends_rating"), "friend").isEmpty(), false);

        const QString finger = call("hitBoss", "&boss_id=1&amount=1&spell_id=1");
        QCOMPARE(tagValue(finger, "code"), QStringLiteral("0"));
        const qint64 damage = tagValue(finger, "damage").toLongLong();
        QVERIFY(damage > 0);
        // At most, not equal: this battle runs on real time, and the friends may have hit the boss
        // between the two calls.
        QVERIFY(tagValue(call("getBoss"), "h_now").toLongLong() <= full - damage);
        // A hit on a boss that is not being fought is refused.
        QCOMPARE(tagValue(call("hitBoss", "&boss_id=2&amount=1&spell_id=1"), "code"), QStringLiteral("1"));

        // Poison finishes the first boss at once.
        QCOMPARE(tagValue(call("hitBoss", "&boss_id=1&amount=1&spell_id=6"), "code"), QStringLiteral("0"));
        const QString ended = call("getBoss");
        QCOMPARE(tagValue(ended, "screen"), QStringLiteral("boss"));
        // The result is cut out first and then read, so its id is not mistaken for another id in
        // the reply.
        const QString result = tagValue(ended, "battle_result");
        QCOMPARE(tagValue(result, "id"), QStringLiteral("1"));
        QCOMPARE(tagValue(result, "status"), QStringLiteral("win"));
        // The result is told once.
        QVERIFY(tagValue(call("getBoss"), "battle_result").isEmpty());

        const QString after = call("getInfo");
        QCOMPARE(tagValue(after, "winCount"), QStringLiteral("17"));
        // The one hit with spell 6 has used up the stock, which now reads 0.
        QVERIFY(tagValue(after, "collected_spells").contains(QStringLiteral("<spell id=\"6\">0</spell>")));
    }

    void demoBattleRunsOnFriendsAndTime_data()
    {
        QTest::addColumn<int>("boss");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("status");
        // Boss 6 in the cool mode falls to the friends alone; boss 8 in the epic mode outlasts them.
        QTest::newRow("friends win") << 6 << QStringLiteral("cool") << QStringLiteral("win");
        QTest::newRow("time runs out") << 8 << QStringLiteral("epic") << QStringLiteral("lose");
    }

    // Plays a battle in which the player never strikes: friends' damage and the clock decide it.
    // The clock is moved by hand, so times can be compared exactly.
    void demoBattleRunsOnFriendsAndTime()
    {
        QFETCH(int, boss);
        QFETCH(QString, mode);
        QFETCH(QString, status);
        DemoAtTime demo;
        const QString bossId = QString::number(boss);
        QCOMPARE(
            tagValue(demo.call("startBattle", {{"boss_id", bossId}, {"mode", mode}}), "code"), QStringLiteral("0"));
        const QString first = demo.call("getBoss");
        const qint64 full = tagValue(first, "h_full").toLongLong();
        const qint64 time = tagValue(first, "battle_time").toLongLong();
        // No time has passed since the start, so the boss still has its full health.
        QCOMPARE(tagValue(first, "h_now").toLongLong(), full);
        // 28800 s are eight hours; the battle has to last less than that.
        QVERIFY(time > 0 && time < 28800);

        demo.wait(30);
        const QString later = demo.call("getBoss");
        // Exactly 30 less, since the clock moves through wait() alone.
        QCOMPARE(tagValue(later, "battle_time").toLongLong(), time - 30);
        QVERIFY(tagValue(later, "h_now").toLongLong() < full);
        // The damage list is ordered by damage, highest first, and adds up to what the boss lost.
        QString rest = tagValue(later, "friends_rating");
        // Starts at the largest value, so the first entry passes the comparison whatever its
        // damage is.
        qint64 previous = std::numeric_limits<qint64>::max();
        qint64 sum = 0;
        int friends = 0;
        // Reads the first friend left in the text, then cuts the text behind its closing tag,
        // which is 9 characters long. The loop ends when no uid remains.
        while (!tagValue(rest, "uid").isEmpty()) {
            const qint64 d = tagValue(rest, "damage").toLongLong();
            QVERIFY(d <= previous);
            previous = d;
            sum += d;
            ++friends;
            rest = rest.mid(rest.indexOf(QStringLiteral("</friend>")) + 9);
        }
        QCOMPARE(friends, 8);
        // Without hits by the player, the damage of the eight friends must account for the whole
        // loss.
        QCOMPARE(sum, full - tagValue(later, "h_now").toLongLong());

        // Waits the full battle time although 30 s have already gone, so the end is certainly
        // passed.
        demo.wait(time);
        const QString over = demo.call("getBoss");
        QCOMPARE(tagValue(over, "screen"), QStringLiteral("boss"));
        QCOMPARE(tagValue(tagValue(over, "battle_result"), "id"), bossId);
        QCOMPARE(tagValue(tagValue(over, "battle_result"), "status"), status);
    }

    // Covers the answers to startBattle and buyKey. In startBattle 0 starts a battle, 1 refuses a
    // wrong boss or mode, 2 means no key and 6 the daily limit.
    void demoBossLimitsAndKeys()
    {
        DemoAtTime demo;
        const auto start = [&](const QString& boss, const QString& mode) {
            return tagValue(demo.call("startBattle", {{"boss_id", boss}, {"mode", mode}}), "code");
        };
        QCOMPARE(start("9", "simple"), QStringLiteral("2"));  // no key for Палёный
        QCOMPARE(start("17", "simple"), QStringLiteral("1")); // no such boss
        QCOMPARE(start("1", "hard"), QStringLiteral("1"));

        // Five battles a day per boss; the sixth hits the limit.
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(start("1", "simple"), QStringLiteral("0"));
            // 700 s are enough for this battle to end. The getBoss that follows collects its
            // result; a battle still running would refuse the next start with 1.
            demo.wait(700);
            demo.call("getBoss");
        }
        QCOMPARE(start("1", "simple"), QStringLiteral("6"));

        // Keys: roubles for Кирпич, none to buy for Бес, too little money once the purse is empty.
        const auto keysOf = [&](int boss) {
            QString wins = tagValue(demo.call("getInfo"), "playerWins");
            for (int i = 1; i < boss; ++i)
                wins = wins.mid(wins.indexOf(QStringLiteral("</playerWin>")) + 12);
            return tagValue(wins, "droppedKeys").toInt();
        };
        const int kirpich = keysOf(1);
        QCOMPARE(tagValue(demo.call("buyKey", {{"key_id", "1"}}), "code"), QStringLiteral("0"));
        // One more than before, so the test does not depend on how many keys the demo player
        // starts with.
        QCOMPARE(keysOf(1), kirpich + 1);
        QCOMPARE(tagValue(demo.call("buyKey", {{"key_id", "8"}}), "code"), QStringLiteral("1"));
        // Spends the money until a purchase is refused. The cap of 100 keeps the loop finite if
        // the purse never ran empty.
        for (int i = 0; i < 100 && tagValue(demo.call("buyKey", {{"key_id", "5"}}), "code") == u"0"; ++i) { }
        QCOMPARE(tagValue(demo.call("buyKey", {{"key_id", "5"}}), "code"), QStringLiteral("3"));

        // The limit is daily.
        demo.wait(24 * 3600);
        // After 24 hours the same boss can be fought again, though it had reached its limit above.
        QCOMPARE(start("1", "simple"), QStringLiteral("0"));
    }

    void demoRoutineAndMissions()
    {
        DemoAtTime demo;
        // Requests without the account fields get nothing useful.
        QCOMPARE(demo.game.reply(QStringLiteral("office"), {{"method", "office"}}), QStringLiteral("<code>-1</code>"));

        const QString ideas = tagValue(demo.call("office"), "ideascount");
        QVERIFY(ideas.toInt() > 0);
        // Sends back the number the game has just reported, as a collection names the amount it
        // takes.
        const QString taken = demo.call("office", {{"getidea", ideas}});
        QCOMPARE(tagValue(taken, "result"), QStringLiteral("1"));
        QCOMPARE(tagValue(demo.call("office"), "ideascount"), QStringLiteral("0"));
        demo.wait(60);
        // New ideas gather with the passing of time; one minute is enough for at least one.
        QVERIFY(tagValue(demo.call("office"), "ideascount").toInt() > 0);

        QCOMPARE(tagValue(demo.call("collectToiletPaper"), "code"), QStringLiteral("0"));
        // Both daily actions answer 0 once and then 1 until the next game day.
        QCOMPARE(tagValue(demo.call("collectToiletPaper"), "code"), QStringLiteral("1"));
        QCOMPARE(tagValue(demo.call("shaveBeard"), "code"), QStringLiteral("0"));
        QCOMPARE(tagValue(demo.call("shaveBeard"), "code"), QStringLiteral("1"));
        QCOMPARE(tagValue(demo.call("cardGameInit"), "canPlay"), QStringLiteral("1"));
        // The free game counts as used after play and finish; the check of canPlay below relies on
        // both.
        demo.call("cardGamePlay");
        QCOMPARE(tagValue(demo.call("cardGameFinish"), "result"), QStringLiteral("0"));
        QCOMPARE(tagValue(demo.call("cardGameInit"), "canPlay"), QStringLiteral("0"));

        // Profit: a countdown, then the eight-hour mark that means "ready", then a new cycle.
        const qint64 left = tagValue(demo.call("getAllBuildingsRewardsInfo"), "timetoprofit").toLongLong();
        // 28800 is the mark for "ready", so a countdown still running has to lie below it.
        QVERIFY(left > 0 && left < 28800);
        // Collecting too early is refused and must not disturb the countdown, because the next
        // step waits exactly the time read before.
        QCOMPARE(tagValue(demo.call("getAllBuildingsRewards"), "code"), QStringLiteral("1"));
        demo.wait(left);
        QCOMPARE(tagValue(demo.call("getAllBuildingsRewardsInfo"), "timetoprofit"), QStringLiteral("28800"));
        QCOMPARE(tagValue(demo.call("getAllBuildingsRewards"), "code"), QStringLiteral("0"));
        QVERIFY(tagValue(demo.call("getAllBuildingsRewardsInfo"), "timetoprofit").toLongLong() < 28800);

        // Missions use up energy until the game answers 2002; presents give it back, three times a day.
        QCOMPARE(demo.call("getCityInfo", {{"city", "1"}}).count(QStringLiteral("<mission>")), 14);
        // Does one step and returns its num: 0 means that the mission goes on, 1 that it is
        // finished and 2002 that there is no energy left.
        const auto step = [&](int mission) {
            return tagValue(demo.call("doCityAction",
                                {{"city", "1"}, {"action_type", "3"}, {"action_id", QString::number(mission)}}),
                "num");
        };
        QString num;
        int refusedMission = 0;
        for (int mission = 1; mission <= 14 && refusedMission == 0; ++mission) {
            // Repeats the same mission while it goes on; the last answer, which ended the loop, is
            // looked at below.
            while ((num = step(mission)) == u"0") { }
            if (num == u"2002")
                refusedMission = mission;
            else
                QCOMPARE(num, QStringLiteral("1")); // finished
        }
        // Shows that energy ran out before the missions did; otherwise the rest of this part would
        // test nothing.
        QVERIFY(refusedMission > 0);
        int meals = 0;
        // The loop normally ends when the game has no more presents to give. The limit of 10 stops
        // it if the game never refused.
        while (meals < 10) {
            const QString take = demo.call("getTakeData");
            if (take.contains(QStringLiteral("<!-- no data in ")))
                break;
            const QString eaten = demo.call("useAllPresents");
            if (tagValue(eaten, "code") == u"2")
                break;
            QCOMPARE(tagValue(eaten, "code"), QStringLiteral("0"));
            QVERIFY(!tagValue(eaten, "energy").isEmpty());
            ++meals;
            // Half an hour between meals; three of them still fit into the same game day.
            demo.wait(30 * 60);
        }
        QCOMPARE(meals, 3);
        // The mission that was refused for lack of energy goes on, so the meals did restore some.
        QCOMPARE(step(refusedMission), QStringLiteral("0"));
        QCOMPARE(tagValue(demo.call("useAllPresents"), "code"), QStringLiteral("2"));
        // An unknown city gives a reply without missions, not a failure.
        QVERIFY(tagValue(demo.call("getCityInfo", {{"city", "9"}}), "mission").isEmpty());

        // Urgent tasks: four jobs and the entry for all of them.
        const QString tasks = demo.call("getUsersTasks");
        QVERIFY(!tagValue(tasks, "date").isEmpty());
        QCOMPARE(tasks.count(QStringLiteral("</job>")), 5);

        // A new game day brings the daily actions back.
        demo.wait(24 * 3600);
        // Both had been used up above, so an answer of 0 and a playable card game can only come
        // from the new day.
        QCOMPARE(tagValue(demo.call("collectToiletPaper"), "code"), QStringLiteral("0"));
        QCOMPARE(tagValue(demo.call("cardGameInit"), "canPlay"), QStringLiteral("1"));
    }

    void demoDailyLimitsWithinMinutes()
    {
        // A player who keeps pressing meets each refusal of the routine actions within minutes.
        DemoAtTime demo;
        int collections = 0;
        QString ideas;
        // The clock moves on after each pass, so the first request comes at minute 0. The loop
        // ends early at "-1", the answer once the day's ideas are used up.
        for (int minute = 0; minute < 10 && ideas != u"-1"; ++minute, demo.wait(60)) {
            ideas = tagValue(demo.call("office"), "ideascount");
            if (ideas != u"-1" && ideas != u"0") {
                QCOMPARE(tagValue(demo.call("office", {{"getidea", ideas}}), "result"), QStringLiteral("1"));
                ++collections;
            }
        }
        QCOMPARE(ideas, QStringLiteral("-1"));
        // The limit may not strike at the first collection; at least two must succeed before it.
        QVERIFY(collections >= 2);

        QStringList buys;
        for (int i = 0; i < 5; ++i) {
            const QString buy = demo.call("cardGameBuy");
            buys << tagValue(buy, "result");
            // A bought game is played to its end before the next purchase, so the refusals below
            // come from the limit and not from an open game.
            if (buys.last() == u"0") {
                QVERIFY(!tagValue(buy, "diamondsLeft").isEmpty());
                demo.call("cardGamePlay");
                QCOMPARE(tagValue(demo.call("cardGameFinish"), "result"), QStringLiteral("0"));
            }
        }
        // Three purchases a day succeed and the further ones answer 1.
        QCOMPARE(buys, (QStringList{"0", "0", "0", "1", "1"}));

        // The buildings' profit: ready within a few minutes and again after one cycle.
        QStringList ready;
        // The loop before this one has already moved the clock, so the first profit is waiting at
        // minute 0. Collecting it starts a cycle that is ready again at minute 5, which is within
        // the 8 passes.
        for (int minute = 0; minute < 8; ++minute, demo.wait(60)) {
            if (tagValue(demo.call("getAllBuildingsRewardsInfo"), "timetoprofit") == u"28800") {
                QCOMPARE(tagValue(demo.call("getAllBuildingsRewards"), "code"), QStringLiteral("0"));
                ready << QString::number(minute);
            }
        }
        QCOMPARE(ready, (QStringList{"0", "5"}));

        // Refused mission steps bring a stash now and then.
        int refusals = 0;
        int stashes = 0;
        // Up to 7 missions with 20 steps each give 140 tries, far more than the energy allows, so
        // many of them are refused.
        for (int n = 1; n <= 7; ++n) {
            for (int step = 0; step < 20; ++step) {
                const QString reply = demo.call(
                    "doCityAction", {{"city", "10"}, {"action_type", "3"}, {"action_id", QString::number(n)}});
                if (tagValue(reply, "num") == u"2002") {
                    ++refusals;
                    stashes += tagValue(reply, "new_collection_element").isEmpty() ? 0 : 1;
                }
            }
        }
        QVERIFY(refusals >= 3);
        // Whole-number division: every third refusal brings a stash, so 7 refusals would give 2.
        QCOMPARE(stashes, refusals / 3);
    }

    void demoFriends()
    {
        DemoAtTime demo;
        const QString list = demo.call("getFriendRatings");
        const QStringList ids = demo.game.friendIds();
        QVERIFY(ids.size() >= 90 && ids.size() <= 110);
        // One entry per friend: the start of an entry is counted in the raw text, which avoids
        // parsing the list.
        QCOMPARE(list.count(QStringLiteral("{\"uid\":\"")), ids.size());
        QVERIFY(list.startsWith(u"[{\"uid\":\"" + ids.first() + u"\",\"rating\":\""));
        // The reply has to stay compact, with no space anywhere in it.
        QVERIFY(!list.contains(u' '));

        const QList<QPair<QString, QString>> vote = {{"sex", "0"}, {"friend_uid", ids.at(3)}, {"vote", "5"}};
        QCOMPARE(tagValue(demo.call("voteForFriend", vote), "code"), QStringLiteral("0"));
        // The same vote again must be refused; which code it gets is checked in demoPlayersApart.
        QVERIFY(tagValue(demo.call("voteForFriend", vote), "code") != u"0");

        // Two friends and the id 1, which is nobody's friend here. Three responses come back and
        // two of them succeed; the comma at the end adds no fourth.
        const QString presents =
            demo.call("sendPresent", {{"recipients", ids.at(0) + u',' + ids.at(1) + u",1,"}, {"present_id", "2"}});
        QCOMPARE(presents.count(QStringLiteral("<response>")), 3);
        QCOMPARE(presents.count(QStringLiteral("<code>0</code>")), 2);
        const QString again = demo.call("sendPresent", {{"recipients", ids.at(0)}, {"present_id", "2"}});
        QVERIFY(tagValue(again, "code") != u"0");
        // Some friends take no present today at all.
        const QString ninth = demo.call("sendPresent", {{"recipients", ids.at(8)}, {"present_id", "2"}});
        QCOMPARE(tagValue(ninth, "code"), QStringLiteral("3"));
    }

    // Each row gives the steps that use something up, a probe call with the tag to read, and the
    // two answers: used for the player who did the steps, fresh for one who did not.
    void demoPlayersApart_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("probe");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("used");
        QTest::addColumn<QString>("fresh");

        // Calls as "method?field=value&…"; FRIEND stands for the first friend of the list.
        QTest::newRow("toilet paper") << QStringList{"collectToiletPaper"} << QStringLiteral("collectToiletPaper")
                                      << QStringLiteral("code") << QStringLiteral("1") << QStringLiteral("0");
        QTest::newRow("free cards") << QStringList{"cardGamePlay", "cardGameFinish"} << QStringLiteral("cardGameInit")
                                    << QStringLiteral("canPlay") << QStringLiteral("0") << QStringLiteral("1");
        // A new player has 4 ideas waiting, so taking 4 leaves 0.
        QTest::newRow("yard") << QStringList{"office?getidea=4"} << QStringLiteral("office")
                              << QStringLiteral("ideascount") << QStringLiteral("0") << QStringLiteral("4");
        QTest::newRow("mission step") << QStringList{"doCityAction?city=1&action_type=3&action_id=1"}
                                      << QStringLiteral("getCityInfo?city=1") << QStringLiteral("completeTick")
                                      << QStringLiteral("1") << QStringLiteral("0");
        QTest::newRow("boss battle") << QStringList{"startBattle?boss_id=1&mode=simple"} << QStringLiteral("getBoss")
                                     << QStringLiteral("screen") << QStringLiteral("battle") << QStringLiteral("boss");
        QTest::newRow("vote") << QStringList{"voteForFriend?friend_uid=FRIEND&vote=5"}
                              << QStringLiteral("voteForFriend?friend_uid=FRIEND&vote=5") << QStringLiteral("code")
                              << QStringLiteral("2") << QStringLiteral("0");
        // Sending to the same friend again answers 5, while the first present of another player to
        // that friend answers 0.
        QTest::newRow("present") << QStringList{"sendPresent?recipients=FRIEND&present_id=2"}
                                 << QStringLiteral("sendPresent?recipients=FRIEND&present_id=2")
                                 << QStringLiteral("code") << QStringLiteral("5") << QStringLiteral("0");
        // The first urgent task of either day is the presents.
        QTest::newRow("urgent task") << QStringList{"sendPresent?recipients=FRIEND&present_id=2"}
                                     << QStringLiteral("getUsersTasks") << QStringLiteral("count")
                                     << QStringLiteral("1") << QStringLiteral("0");
    }

    // What one user id uses up today is still there for another, and the other's use leaves the
    // first as it was.
    void demoPlayersApart()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, probe);
        QFETCH(QString, tag);
        QFETCH(QString, used);
        QFETCH(QString, fresh);
        DemoAtTime demo;
        const QString friendId = demo.game.friendIds().first();
        // Turns "office?getidea=4" into the method office with the field getidea = 4, sends it and
        // returns the row's tag. Without a question mark the whole text is the method. FRIEND is
        // replaced in values alone.
        const auto send = [&](const QString& call) {
            const qsizetype mark = call.indexOf(u'?');
            QList<QPair<QString, QString>> fields;
            if (mark > 0) {
                for (const QString& pair : call.mid(mark + 1).split(u'&')) {
                    const QStringList parts = pair.split(u'=');
                    fields.append({parts.at(0), QString(parts.at(1)).replace(QStringLiteral("FRIEND"), friendId)});
                }
            }
            return tagValue(demo.call(mark > 0 ? call.left(mark) : call, fields), tag);
        };

        demo.user = QStringLiteral("2000001");
        for (const QString& step : steps)
            send(step);
        QCOMPARE(send(probe), used);
        demo.user = QStringLiteral("2000002");
        // The second player sees an untouched state. For some rows the probe uses it up itself, so
        // the steps that follow may be refused; their answers are not looked at.
        QCOMPARE(send(probe), fresh);
        for (const QString& step : steps)
            send(step);
        demo.user = QStringLiteral("2000001");
        // Back to the first player, whose answer must not have changed through what the second one
        // did.
        QCOMPARE(send(probe), used);
        // Two user ids have called, so the game keeps two players.
        QCOMPARE(demo.game.playerCount(), 2);
    }

    void demoPlayersOwnNamesAndFriendLists()
    {
        DemoAtTime demo;
        QStringList names;
        // The first id comes again at the end: a player must keep the name, not get a new one with
        // each request.
        for (const char* id : {"100500", "100501", "100502", "100500"}) {
            demo.user = QString::fromLatin1(id);
            // The reply carries the name percent-encoded, so it is decoded before it is compared
            // with Cyrillic text.
            names << QUrl::fromPercentEncoding(tagValue(demo.call("getInfo"), "name").toLatin1());
        }
        QCOMPARE(names.at(0), QStringLiteral("Вован Демо"));
        QCOMPARE(names.at(3), names.at(0));
        // Four requests from three ids give three different names.
        QCOMPARE(QSet<QString>(names.cbegin(), names.cend()).size(), 3);

        // A player given 10,000 friends has the usual hundred first and the rest after them; the
        // others keep a hundred.
        const QString big = QStringLiteral("2000010");
        demo.game.setFriendCount(big, 10000);
        const QStringList usual = demo.game.friendIds();
        const QStringList many = demo.game.friendIds(big);
        QCOMPARE(many.size(), 10000);
        QCOMPARE(many.mid(0, usual.size()), usual);
        QCOMPARE(QSet<QString>(many.cbegin(), many.cend()).size(), 10000);
        demo.user = big;
        QCOMPARE(demo.call("getFriendRatings").count(QStringLiteral("{\"uid\":\"")), 10000);
        // The last of the 10,000 lies far outside the usual hundred, so it is a friend of this
        // player alone.
        const QList<QPair<QString, QString>> last = {{"recipients", many.last()}, {"present_id", "2"}};
        QCOMPARE(tagValue(demo.call("sendPresent", last), "code"), QStringLiteral("0"));
        demo.user = QStringLiteral("2000011");
        QCOMPARE(demo.call("getFriendRatings").count(QStringLiteral("{\"uid\":\"")), usual.size());
        // For a player with the usual list the same recipient is a stranger, and the present is
        // refused with 1.
        QCOMPARE(tagValue(demo.call("sendPresent", last), "code"), QStringLiteral("1"));
        QCOMPARE(demo.game.friendIds(demo.user), usual);

        // A new size starts that player over.
        demo.user = big;
        QCOMPARE(tagValue(demo.call("collectToiletPaper"), "code"), QStringLiteral("0"));
        demo.game.setFriendCount(big, 100);
        // Accepted a second time on the same day, because setFriendCount has thrown away what the
        // player had used up.
        QCOMPARE(tagValue(demo.call("collectToiletPaper"), "code"), QStringLiteral("0"));
        QCOMPARE(demo.game.friendIds(big), usual);
    }

    void demoDuels()
    {
        DemoAtTime demo;
        const QString enemy = demo.game.friendIds().at(5);
        int wins = 0, losses = 0, lostRating = 0, items = 0;
        // Sixty duels against one enemy are all accepted, so duels have no limit within this
        // range.
        for (int i = 0; i < 60; ++i) {
            const QString reply = demo.call("challengeToDuel", {{"enemy", enemy}});
            QCOMPARE(tagValue(reply, "code"), QStringLiteral("0"));
            const int rating = tagValue(reply, "rating").toInt();
            if (tagValue(reply, "win") == u"1") {
                ++wins;
                QVERIFY(rating > 0);
            } else {
                ++losses;
                // A defeat may cost rating or leave it as it is, so the losses with a negative
                // rating are counted apart.
                lostRating += rating < 0 ? 1 : 0;
            }
            // Each contains() adds 0 or 1, so a reply holding both kinds of find counts twice.
            items += reply.contains(QStringLiteral("<collectionItem>")) + reply.contains(QStringLiteral("<itemId>"));
        }
        // Exact shares are left open; sixty duels must just show each outcome at least once.
        QVERIFY(wins > 0 && losses > 0 && lostRating > 0 && items > 0);
    }
};

// No widgets are used, so an application object without a GUI is enough and the tests need no
// display.
QTEST_GUILESS_MAIN(TestSimServer)
#include "TestSimServer.moc"
