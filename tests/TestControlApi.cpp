// SPDX-License-Identifier: GPL-3.0-or-later
// The control API's handlers over two real sessions logged in against the stand-in server, called
// as the HTTP server calls them: each call's main path, its errors, the stream's events and the
// question put to the stream.
#include "SimServer.h"
#include "bosses/BossNames.h"
#include "bosses/QueueLine.h"
#include "game/Notices.h"
#include "session/Game.h"
#include "session/LoginFlow.h"
#include "session/ServerSettings.h"
#include "shell/history/HistoryStore.h"
#include "shell/settings/ConfigFile.h"
#include "shell/settings/ProgramSettings.h"
#include "web/ControlApi.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

using namespace vortak;
using namespace vortak::web;

namespace
{
// Plays the event stream for the API under test: publish() stores what the API sends, and streams
// is a plain field that a test sets to say how many clients are listening. The instance outlives
// the API built for each test, so init() has to empty sent and put streams back to 0. The clock is
// never restarted, so only differences between two times mean anything.
class FakeEvents final : public EventSink
{
public:
    // The payload is kept parsed so that tests can compare fields. The arrival time is in
    // milliseconds on the clock below, taken inside publish(), which lets events() measure the gap
    // between two state events.
    struct Sent
    {
        QByteArray event;
        QJsonObject data;
        qint64 at;
    };
    FakeEvents() { clock.start(); }
    // The payload must be a JSON object; an array or broken JSON fails the running test. QVERIFY2
    // returns from this function only, so the bad event is not stored and the test body carries on
    // until its own checks miss it.
    void publish(const QByteArray& event, const QByteArray& jsonData) override
    {
        QJsonParseError parsed{};
        const QJsonDocument document = QJsonDocument::fromJson(jsonData, &parsed);
        QVERIFY2(parsed.error == QJsonParseError::NoError && document.isObject(), jsonData.constData());
        sent.append({event, document.object(), clock.elapsed()});
    }
    int streamCount() const override { return streams; }
    // Returns copies in the order of publishing, so a result held by a test doesn't grow when
    // further events arrive. Code that waits for an event has to call this again on each try,
    // which the QTRY macros do by evaluating their expression anew.
    QList<Sent> of(const QByteArray& event) const
    {
        QList<Sent> found;
        std::copy_if(
            sent.cbegin(), sent.cend(), std::back_inserter(found), [&](const Sent& s) { return s.event == event; });
        return found;
    }

    int streams = 0;
    QList<Sent> sent;
    QElapsedTimer clock;
};

/// One account as the service holds it: its section in the shared config.ini, its session.
struct Player
{
    // The server table is read from config.ini right here, so the file must already hold the
    // server addresses when a Player is built; initTestCase() writes them first. The second
    // table-building step works on the same path the Game was given, so both see one file.
    Player(const QString& configPath, const QString& accountName, const QString& id)
        : account(accountName)
        , userId(id)
    {
        game = std::make_unique<Game>(configPath);
        game->setServers(serverTable(ProgramSettings(ConfigFile(configPath))));
    }
    // The body runs before the members are destroyed, so end() still finds a complete Game. The
    // unique_ptr releases it afterwards.
    ~Player() { game->end(); }
    // Runs the whole flow and returns its result as one bool: any outcome other than LoggedIn
    // counts as false. The key is derived from the id, so account 1001 logs in with "key-1001".
    bool login()
    {
        // The notices write into this account's own log. They are declared before the flow that
        // holds on to them, so they are destroyed after it.
        LoggedNotices notices([this](const QString& line) { game->Log(line); });
        LoginFlow flow(*game, notices);
        return flow.login({account, userId, QStringLiteral("key-") + userId, false}) == LoginFlow::Outcome::LoggedIn;
    }

    QString account;
    QString userId;
    std::unique_ptr<Game> game;
};

// Splits a target the way an HTTP server does before calling a handler: "/log?since=2" becomes
// path "/log" and query "since=2", without the question mark. With no mark the query is empty. The
// path stays percent-encoded, so decoding the account's name is left to the API, and the tests
// cover that too.
Request request(const QByteArray& method, const QByteArray& path, const QByteArray& body = {})
{
    Request r;
    r.method = method;
    const qsizetype mark = path.indexOf('?');
    r.path = mark < 0 ? path : path.left(mark);
    r.query = mark < 0 ? QByteArray() : path.mid(mark + 1);
    r.body = body;
    r.peer = QStringLiteral("127.0.0.1");
    return r;
}

// On broken JSON it only warns and returns a null document; an empty body counts as broken. It
// does not fail the test itself: call() checks for null, and other users would see missing values
// in their comparisons.
QJsonDocument json(const Response& response)
{
    QJsonParseError parsed{};
    const QJsonDocument document = QJsonDocument::fromJson(response.body, &parsed);
    if (parsed.error != QJsonParseError::NoError)
        qWarning("not JSON: %s", response.body.constData());
    return document;
}

// The account's name as it stands in a URL: UTF-8 bytes, percent-encoded, which gives
// %D0%92%D0%B0%D1%81%D1%8F. The other names are written out encoded where they are used:
// %D0%9F%D0%B5%D1%82%D1%8F is Петя, %D0%9D%D0%B8%D0%BA%D1%82%D0%BE is Никто, and
// %D0%9A%D0%BE%D0%BB%D1%8F is Коля, who has no account.
const QByteArray Vasya = QUrl::toPercentEncoding(QStringLiteral("Вася"));
} // namespace

// The games live from initTestCase() to cleanupTestCase(), while init() builds a new ControlApi
// before each test function and each data row. What belongs to the API, such as its numbered log
// lines, therefore starts afresh, but what belongs to a game, such as its queue, switches and
// marks, is carried into the next test. A test that changes a game has to put it back or, like
// queue(), clear it before use.
class TestControlApi final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void errors_data();
    void errors();
    void accounts();
    void log();
    void logRingGone();
    void switches();
    void actions();
    void queue();
    void history();
    void events();
    void question_data();
    void question();
    void relayed();
    void buyKey_data();
    void buyKey();

private:
    // The shared way to call a handler. It adds the two checks that hold for successes and
    // refusals alike, a JSON content type and a body that parses, so tests calling m_api->handle()
    // directly go without them.
    Response call(const QByteArray& method, const QByteArray& path, const QByteArray& body = {})
    {
        const Response response = m_api->handle(request(method, path, body));
        // QVERIFY2 contains a bare return, which does not compile in a function returning a
        // Response, hence the void lambda. A failed check leaves only the lambda: the test is
        // marked as failed, but the caller still gets the response and goes on.
        [&] {
            QVERIFY2(response.contentType.startsWith("application/json"), response.contentType.constData());
            QVERIFY2(!json(response).isNull(), response.body.constData());
        }();
        return response;
    }

    // Members are destroyed in reverse order, so the server and the temporary directory, declared
    // first, outlive the games that use them, and the API, declared last, goes before the games
    // and the event sink it points to.
    sim::SimServer m_server;
    QTemporaryDir m_dir;
    QString m_configPath;
    std::unique_ptr<Player> m_first;
    std::unique_ptr<Player> m_second;
    std::unique_ptr<Player> m_absent;
    FakeEvents m_events;
    // Read by the two callbacks that init() gives the API for the second account, so changing it
    // takes effect at the next call without telling the API anything.
    bool m_secondLoggedIn = true;
    std::unique_ptr<ControlApi> m_api;
};

void TestControlApi::initTestCase()
{
    // The server has to be running before its address is written to the config, and the config has
    // to be complete before the first Player reads it. Both logins must succeed before either
    // session is started, since a failed QVERIFY leaves the function at once.
    m_server.enableDemoGame(true);
    QVERIFY(m_server.start(0));
    m_configPath = m_dir.filePath(QStringLiteral("config.ini"));
    ConfigFile config(m_configPath);
    // The six entries server1 to server6 all name the one test server, so whichever of them a game
    // picks, it ends up there.
    for (int i = 1; i <= 6; ++i)
        config.write(QStringLiteral("programmSettings"), QStringLiteral("server%1").arg(i), m_server.address());
    // The section is named after the account itself, which is the same text the Player and the API
    // use as its name. The ids come back later: the server's recorded requests are told apart by
    // them.
    config.write(QStringLiteral("Вася"), QStringLiteral("id"), QStringLiteral("1001"));
    config.write(QStringLiteral("Петя"), QStringLiteral("id"), QStringLiteral("2002"));
    config.write(QStringLiteral("Никто"), QStringLiteral("id"), QStringLiteral("3003"));
    // The third player is built but never logged in. It provides the refusal with 409, the login
    // failure text in the account list and the account without history.
    m_first = std::make_unique<Player>(m_configPath, QStringLiteral("Вася"), QStringLiteral("1001"));
    m_second = std::make_unique<Player>(m_configPath, QStringLiteral("Петя"), QStringLiteral("2002"));
    m_absent = std::make_unique<Player>(m_configPath, QStringLiteral("Никто"), QStringLiteral("3003"));
    QVERIFY(m_first->login());
    QVERIFY(m_second->login());
    m_first->game->startSession();
    m_second->game->startSession();
}

// The API goes first because it was given raw pointers to the three games. The games go while
// m_server still exists, so whatever end() sends can still reach it.
void TestControlApi::cleanupTestCase()
{
    m_api.reset();
    m_absent.reset();
    m_second.reset();
    m_first.reset();
}

void TestControlApi::init()
{
    // Reset before the API is built and told the login states below, so that those calls find no
    // listener. events() counts on it: it expects an empty list after its first log line.
    m_events.streams = 0;
    m_events.sent.clear();
    // The second account's login as the service tells it; the others' through setLoginState.
    m_secondLoggedIn = true;
    // The second account reports its login through callbacks, asked whenever the API needs the
    // answer, while the other two get empty callbacks and are told once through setLoginState().
    // Both ways of learning the state are thus covered in one setup.
    const auto secondIn = [this] { return m_secondLoggedIn; };
    const auto secondFailure = [this] { return m_secondLoggedIn ? QString() : QStringLiteral("Неверный ключ"); };
    // Each entry holds the name used in URLs, a raw pointer to a game, and the two optional login
    // callbacks. The order of the list is the order in which the accounts are returned, so tests
    // can look them up by index. The new API is constructed before the assignment deletes the
    // previous one, so for a moment two of them exist over the same games. The last argument keeps
    // the log at 50 lines, a number logRingGone() is written around.
    m_api = std::make_unique<ControlApi>(QList<ControlAccount>{{m_first->account, m_first->game.get(), {}, {}},
                                             {m_second->account, m_second->game.get(), secondIn, secondFailure},
                                             {m_absent->account, m_absent->game.get(), {}, {}}},
        HistoryStore::pathFor(m_configPath), 50);
    m_api->setEvents(&m_events);
    m_api->setLoginState(m_first->account, true);
    m_api->setLoginState(m_absent->account, false, QStringLiteral("Сервер не ответил"));
}

// One refusal per row: the request, then the status and the code expected in the body. 404 stands
// for something that doesn't exist, 405 for a known address with the wrong method, 400 for a body
// or a query that can't be used, and 409 for an action before login.
void TestControlApi::errors_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");

    // The rows for an account use one that is logged in, so a refusal comes from the fault named
    // in the row and not from a missing login. The 409 row is the exception and names its account
    // itself.
    const QByteArray a = "/api/accounts/" + Vasya;
    QTest::newRow("unknown path") << QByteArray("GET") << QByteArray("/api/nothing") << QByteArray() << 404
                                  << "not-found";
    QTest::newRow("outside the api") << QByteArray("GET") << QByteArray("/etc/passwd") << QByteArray() << 404
                                     << "not-found";
    QTest::newRow("the bare api") << QByteArray("GET") << QByteArray("/api") << QByteArray() << 404 << "not-found";
    QTest::newRow("unknown account") << QByteArray("GET") << QByteArray("/api/accounts/%D0%9A%D0%BE%D0%BB%D1%8F")
                                     << QByteArray() << 404 << "not-found";
    // The bytes FF and FE cannot occur in UTF-8, so this name decodes to no valid text. It is
    // answered like an unknown account, not as a malformed request.
    QTest::newRow("not UTF-8 name") << QByteArray("GET") << QByteArray("/api/accounts/%FF%FE") << QByteArray() << 404
                                    << "not-found";
    QTest::newRow("unknown part of an account")
        << QByteArray("GET") << a + "/keys" << QByteArray() << 404 << "not-found";
    QTest::newRow("POST the list") << QByteArray("POST") << QByteArray("/api/accounts") << QByteArray() << 405
                                   << "method";
    QTest::newRow("DELETE an account") << QByteArray("DELETE") << a << QByteArray() << 405 << "method";
    QTest::newRow("GET an action") << QByteArray("GET") << a + "/actions/shave" << QByteArray() << 405 << "method";
    QTest::newRow("PUT the switches") << QByteArray("PUT") << a + "/switches" << QByteArray("{}") << 405 << "method";
    QTest::newRow("GET a removal") << QByteArray("GET") << a + "/queue/remove" << QByteArray() << 405 << "method";
    // No question is open here, as the API is new for this row. The wrong method is therefore
    // reported before the id is looked up; otherwise this would be a 404.
    QTest::newRow("GET an answer") << QByteArray("GET") << QByteArray("/api/questions/q1") << QByteArray() << 405
                                   << "method";
    QTest::newRow("POST the actions list")
        << QByteArray("POST") << QByteArray("/api/actions") << QByteArray() << 405 << "method";
    QTest::newRow("switches not JSON") << QByteArray("POST") << a + "/switches" << QByteArray("autoExecution=1") << 400
                                       << "bad-request";
    QTest::newRow("switches an array") << QByteArray("POST") << a + "/switches" << QByteArray("[true]") << 400
                                       << "bad-request";
    QTest::newRow("switch unknown") << QByteArray("POST") << a + "/switches" << QByteArray(R"({"selfDestruct": true})")
                                    << 400 << "bad-request";
    QTest::newRow("switch not bool") << QByteArray("POST") << a + "/switches" << QByteArray(R"({"autoMissions": 1})")
                                     << 400 << "bad-request";
    // Values are not converted between JSON types: "60" as text is no interval, just as 1 is no
    // bool in the row before and "0" is no index further down.
    QTest::newRow("interval text") << QByteArray("POST") << a + "/switches" << QByteArray(R"({"bossInterval": "60"})")
                                   << 400 << "bad-request";
    QTest::newRow("interval fraction") << QByteArray("POST") << a + "/switches"
                                       << QByteArray(R"({"bossInterval": 1.5})") << 400 << "bad-request";
    QTest::newRow("interval negative") << QByteArray("POST") << a + "/switches" << QByteArray(R"({"bossInterval": -1})")
                                       << 400 << "bad-request";
    QTest::newRow("interval too long") << QByteArray("POST") << a + "/switches"
                                       << QByteArray(R"({"bossInterval": 1000000})") << 400 << "bad-request";
    QTest::newRow("log since text") << QByteArray("GET") << a + "/log?since=abc" << QByteArray() << 400
                                    << "bad-request";
    QTest::newRow("log since negative") << QByteArray("GET") << a + "/log?since=-3" << QByteArray() << 400
                                        << "bad-request";
    // The bosses with a key are numbered 1 to 16, so 17 and 0 are the nearest numbers outside the
    // range on either side.
    QTest::newRow("key of no boss") << QByteArray("POST") << a + "/actions/buy-key-17" << QByteArray() << 404
                                    << "not-found";
    QTest::newRow("key 0") << QByteArray("POST") << a + "/actions/buy-key-0" << QByteArray() << 404 << "not-found";
    // Read as a number, "01" would be 1 and would buy a key. The refusal pins that an action's id
    // has to match exactly as GET /api/actions lists it.
    QTest::newRow("key with a leading zero")
        << QByteArray("POST") << a + "/actions/buy-key-01" << QByteArray() << 404 << "not-found";
    QTest::newRow("key without a number")
        << QByteArray("POST") << a + "/actions/buy-key-" << QByteArray() << 404 << "not-found";
    QTest::newRow("unknown action") << QByteArray("POST") << a + "/actions/format-disk" << QByteArray() << 404
                                    << "not-found";
    QTest::newRow("action before login") << QByteArray("POST")
                                         << QByteArray("/api/accounts/%D0%9D%D0%B8%D0%BA%D1%82%D0%BE/actions/shave")
                                         << QByteArray() << 409 << "not-logged-in";
    QTest::newRow("queue not JSON") << QByteArray("POST") << a + "/queue" << QByteArray("line=x") << 400
                                    << "bad-request";
    QTest::newRow("queue no line") << QByteArray("POST") << a + "/queue" << QByteArray(R"({"boss": "x"})") << 400
                                   << "bad-request";
    QTest::newRow("queue empty line") << QByteArray("POST") << a + "/queue" << QByteArray(R"({"line": "  "})") << 400
                                      << "bad-request";
    // Inside the raw string, \n stays a JSON escape, so the body is valid JSON whose text contains
    // a real line break. It is refused because one call adds one entry, and this would smuggle in
    // a second.
    QTest::newRow("queue line of two") << QByteArray("POST") << a + "/queue"
                                       << QByteArray(R"({"line": "Кирпич - 1\nКирпич - 2"})") << 400 << "bad-request";
    QTest::newRow("queue line a number") << QByteArray("POST") << a + "/queue" << QByteArray(R"({"line": 5})") << 400
                                         << "bad-request";
    // The raw literal ends after the opening quote of the value, then come 201 letters and the
    // closing quote with its brace. The body is well-formed, so only the length can be the reason
    // for the 400.
    QTest::newRow("queue line too long") << QByteArray("POST") << a + "/queue"
                                         << QByteArray(R"({"line": ")" + QByteArray(201, 'x') + "\"}") << 400
                                         << "bad-request";
    QTest::newRow("remove past the end") << QByteArray("POST") << a + "/queue/remove" << QByteArray(R"({"index": 99})")
                                         << 400 << "bad-request";
    QTest::newRow("remove negative") << QByteArray("POST") << a + "/queue/remove" << QByteArray(R"({"index": -1})")
                                     << 400 << "bad-request";
    QTest::newRow("remove index text") << QByteArray("POST") << a + "/queue/remove" << QByteArray(R"({"index": "0"})")
                                       << 400 << "bad-request";
    QTest::newRow("remove no body") << QByteArray("POST") << a + "/queue/remove" << QByteArray() << 400
                                    << "bad-request";
    QTest::newRow("history no days") << QByteArray("GET") << a + "/history?days=0" << QByteArray() << 400
                                     << "bad-request";
    QTest::newRow("history days text") << QByteArray("GET") << a + "/history?days=all" << QByteArray() << 400
                                       << "bad-request";
    QTest::newRow("history too many days")
        << QByteArray("GET") << a + "/history?days=100000" << QByteArray() << 400 << "bad-request";
    QTest::newRow("answer unknown") << QByteArray("POST") << QByteArray("/api/questions/q999")
                                    << QByteArray(R"({"answer": "yes"})") << 404 << "not-found";
    // Question q1 does not exist in this row either, yet the answer is 400 and not 404: the body
    // is checked before the id is looked up. The row above has a usable body with an unknown id
    // and so gets its 404.
    QTest::newRow("answer neither") << QByteArray("POST") << QByteArray("/api/questions/q1")
                                    << QByteArray(R"({"answer": "maybe"})") << 400 << "bad-request";
    QTest::newRow("answer truncated") << QByteArray("POST") << QByteArray("/api/questions/q1")
                                      << QByteArray(R"({"answer": "ye)") << 400 << "bad-request";
}

// Each row checks the whole form of a refusal: the status, a code for programs and a non-empty
// text for people. The game's state is read before the call and compared after it, because a
// handler that acts first and validates later would still return the right status.
void TestControlApi::errors()
{
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, code);

    const QStringList queueBefore = m_first->game->bosses().queue().lines();
    const bool attackBefore = m_first->game->bosses().bossAttackOn();
    const Response response = call(method, path, body);
    QCOMPARE(response.status, status);
    const QJsonObject object = json(response).object();
    QCOMPARE(object.value(QStringLiteral("code")).toString(), code);
    QVERIFY(!object.value(QStringLiteral("error")).toString().isEmpty());
    // HTTP requires a 405 to name the permitted methods in an Allow header. Only its presence and
    // a non-empty value are checked, not which methods it lists.
    if (status == 405)
        QVERIFY(std::any_of(response.headers.cbegin(), response.headers.cend(),
            [](const auto& header) { return header.first == "Allow" && !header.second.isEmpty(); }));
    // A refused call changed nothing.
    QCOMPARE(m_first->game->bosses().queue().lines(), queueBefore);
    QCOMPARE(m_first->game->bosses().bossAttackOn(), attackBefore);
}

void TestControlApi::accounts()
{
    const Response list = call("GET", "/api/accounts");
    QCOMPARE(list.status, 200);
    const QJsonArray array = json(list).array();
    QCOMPARE(array.size(), 3);
    QCOMPARE(array.at(0)[QStringLiteral("name")].toString(), QStringLiteral("Вася"));
    QCOMPARE(array.at(1)[QStringLiteral("name")].toString(), QStringLiteral("Петя"));
    QCOMPARE(array.at(2)[QStringLiteral("loggedIn")].toBool(), false);
    QCOMPARE(array.at(2)[QStringLiteral("loginFailure")].toString(), QStringLiteral("Сервер не ответил"));
    const QJsonObject first = array.at(0).toObject();
    QCOMPARE(first[QStringLiteral("loggedIn")].toBool(), true);
    // The panel as the window shows it, in its order, with the refreshed values of this account.
    const QJsonArray panel = first[QStringLiteral("panel")].toArray();
    QCOMPARE(panel.size(), InfoPanel::captions().size());
    // Compares the API with the game it was given, caption by caption, so an entry that is missing
    // or out of order shows up at its position.
    for (qsizetype i = 0; i < panel.size(); ++i) {
        const QString caption = InfoPanel::captions().at(i);
        QCOMPARE(panel.at(i)[QStringLiteral("caption")].toString(), caption);
        QCOMPARE(panel.at(i)[QStringLiteral("value")].toString(), m_first->game->information().value(caption));
    }
    // The loop above would also pass if the game had never been refreshed, since both sides would
    // then show the same starting values. This check rules that out for the first entry.
    QVERIFY(panel.at(0)[QStringLiteral("value")].toString() != u"0");

    // One account: the same object with its switches and its queue.
    const Response one = call("GET", "/api/accounts/" + Vasya);
    QCOMPARE(one.status, 200);
    const QJsonObject object = json(one).object();
    QCOMPARE(object[QStringLiteral("panel")], first[QStringLiteral("panel")]);
    QVERIFY(object[QStringLiteral("switches")].toObject().contains(QStringLiteral("bossInterval")));
    QVERIFY(object[QStringLiteral("queue")].toObject()[QStringLiteral("lines")].isArray());
    // A trailing slash is the same address.
    QCOMPARE(call("GET", "/api/accounts/" + Vasya + "/").status, 200);

    // What the service says of a login, asked at each call.
    m_secondLoggedIn = false;
    // The game itself is still logged in at this point; only the callbacks say otherwise. Both the
    // list and the 409 below follow the callbacks, so the service's word decides and not the state
    // of the session.
    const QJsonObject second = json(call("GET", "/api/accounts")).array().at(1).toObject();
    QCOMPARE(second[QStringLiteral("loggedIn")].toBool(), false);
    QCOMPARE(second[QStringLiteral("loginFailure")].toString(), QStringLiteral("Неверный ключ"));
    QCOMPARE(call("POST", "/api/accounts/%D0%9F%D0%B5%D1%82%D1%8F/actions/shave").status, 409);
    m_secondLoggedIn = true;

    const Response actions = call("GET", "/api/actions");
    const QJsonArray ids = json(actions).array();
    QStringList found;
    for (const QJsonValue& action : ids) {
        found << action[QStringLiteral("id")].toString();
        QVERIFY(!action[QStringLiteral("caption")].toString().isEmpty());
    }
    // Names only the ids that clients depend on here, so adding another action does not break the
    // test.
    for (const char* id : {"urgent", "friends-strength", "friends-presents", "friends-achievements", "friends-stop"})
        QVERIFY2(found.contains(QLatin1String(id)), id);
    // A key for each boss of the window's inventory, in its rows' order, named as its button is.
    const QStringList keys = found.filter(QRegularExpression(QStringLiteral("^buy-key-\\d+$")));
    // found and ids are filled in step, one entry for each action, so a position in found is valid
    // in ids as well. That is how the caption of key 14 is looked up below.
    QCOMPARE(keys.size(), 16);
    QCOMPARE(keys.first(), QStringLiteral("buy-key-1"));
    QCOMPARE(ids.at(found.indexOf(QStringLiteral("buy-key-14")))[QStringLiteral("caption")].toString(),
        QStringLiteral("Купить ключ: ") + bossName(14));
}

// Two lines go to the first account and one to the second, which must not appear in the reply. The
// exact count of 2 holds only because the API is new: what the game logged in earlier tests is not
// part of it.
void TestControlApi::log()
{
    const QByteArray path = "/api/accounts/" + Vasya + "/log";
    m_first->game->Log(QStringLiteral("первая строка"));
    m_first->game->Log(QStringLiteral("вторая строка"));
    m_second->game->Log(QStringLiteral("строка другого"));

    const QJsonObject all = json(call("GET", path)).object();
    const QJsonArray lines = all[QStringLiteral("lines")].toArray();
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines.at(0)[QStringLiteral("text")].toString().endsWith(QStringLiteral("первая строка")));
    QCOMPARE(lines.at(0)[QStringLiteral("n")].toInteger(), 1);
    QCOMPARE(all[QStringLiteral("next")].toInteger(), 3);

    // From a number on: that line and the later ones, and where to go on from.
    const QJsonObject later = json(call("GET", path + "?since=2")).object();
    QCOMPARE(later[QStringLiteral("lines")].toArray().size(), 1);
    QVERIFY(
        later[QStringLiteral("lines")][0][QStringLiteral("text")].toString().endsWith(QStringLiteral("вторая строка")));
    QCOMPARE(later[QStringLiteral("next")].toInteger(), 3);
    // Asking from next itself is the normal state of a client that is up to date: an empty list
    // and an unchanged next, not an error.
    const QJsonObject none = json(call("GET", path + "?since=3")).object();
    QCOMPARE(none[QStringLiteral("lines")].toArray().size(), 0);
    QCOMPARE(none[QStringLiteral("next")].toInteger(), 3);
    // 0 is accepted although numbering starts at 1, and means from the beginning.
    QCOMPARE(json(call("GET", path + "?since=0")).object()[QStringLiteral("lines")].toArray().size(), 2);
}

void TestControlApi::logRingGone()
{
    // The ring keeps 50 lines here: the 60th line pushed the first 10 out.
    const QByteArray path = "/api/accounts/" + Vasya + "/log";
    for (int i = 1; i <= 60; ++i)
        m_first->game->Log(QStringLiteral("строка %1").arg(i));
    const Response gone = call("GET", path + "?since=10");
    QCOMPARE(gone.status, 410);
    QCOMPARE(json(gone).object()[QStringLiteral("code")].toString(), QStringLiteral("gone"));
    QCOMPARE(json(gone).object()[QStringLiteral("first")].toInteger(), 11);
    const QJsonObject kept = json(call("GET", path + "?since=11")).object();
    QCOMPARE(kept[QStringLiteral("lines")].toArray().size(), 50);
    QVERIFY(kept[QStringLiteral("lines")][0][QStringLiteral("text")].toString().endsWith(QStringLiteral("строка 11")));
    QCOMPARE(kept[QStringLiteral("next")].toInteger(), 61);
    // Without a number: the last lines kept.
    const QJsonArray last = json(call("GET", path)).object()[QStringLiteral("lines")].toArray();
    QCOMPARE(last.size(), 50);
    QVERIFY(last.last()[QStringLiteral("text")].toString().endsWith(QStringLiteral("строка 60")));
}

// The steps build on each other: the interval is set before the attack that runs on it, and the
// later checks expect the boss attack to be off again. The game is shared with other tests, so the
// end of the function restores the interval of 60 and clears the mark.
void TestControlApi::switches()
{
    Game& game = *m_first->game;
    const QByteArray path = "/api/accounts/" + Vasya + "/switches";
    QStringList logged;
    QObject scope; // the watch ends with the test function, also when a check fails
    connect(&game, &GameSession::lineLogged, &scope, [&logged](const QString& line) { logged << line; });

    const QJsonObject start = json(call("GET", path)).object();
    QCOMPARE(start[QStringLiteral("bossAttack")].toBool(), false);
    QCOMPARE(start[QStringLiteral("bossInterval")].toInt(), 60);

    // The interval, then the attack on it: the switch's own log line, its timer on that interval
    // (a queued battle keeps the watch going).
    game.bosses().queue().append(queueLine(bossName(1), 0));
    QJsonObject after = json(call("POST", path, R"({"bossInterval": 120})")).object();
    QCOMPARE(after[QStringLiteral("bossInterval")].toInt(), 120);
    after = json(call("POST", path, R"({"bossAttack": true})")).object();
    QVERIFY2(after[QStringLiteral("bossAttack")].toBool(), qPrintable(logged.join(u'\n')));
    QVERIFY(game.bosses().bossAttackOn());
    // The API takes the interval in seconds and the timer runs in milliseconds: 120 becomes
    // 120000.
    QCOMPARE(game.bosses().ticker().interval(), 120000);
    QVERIFY(logged.join(u'\n').contains(QStringLiteral("Атака на боссов включена")));
    // As in the window, the interval is locked while the attack runs on it...
    const Response locked = call("POST", path, R"({"bossInterval": 30})");
    QCOMPARE(locked.status, 400);
    QCOMPARE(game.bosses().intervalText(), QStringLiteral("120"));
    // ...and one call may stop it, change the interval and start it again.
    after = json(call("POST", path, R"({"bossAttack": false, "bossInterval": 30})")).object();
    QCOMPARE(after[QStringLiteral("bossAttack")].toBool(), false);
    QCOMPARE(after[QStringLiteral("bossInterval")].toInt(), 30);
    QVERIFY(logged.join(u'\n').contains(QStringLiteral("Атака на боссов выключена")));
    QVERIFY(!game.bosses().ticker().isActive());
    game.bosses().queue().clear();

    // Auto-execution needs a mark, as the button does: refused with its line, then on with one.
    after = json(call("POST", path, R"({"autoExecution": true})")).object();
    // The reply carries the state the switch really has, not the one requested, so a client has to
    // read it to find out whether its change was taken. The reason is only in the log.
    QCOMPARE(after[QStringLiteral("autoExecution")].toBool(), false);
    QVERIFY(logged.constLast().contains(QStringLiteral("Для начала выберите")));
    game.autoExecution().setMarked(AutoExecution::Shave, true);
    after = json(call("POST", path, R"({"autoExecution": true, "autoMissions": true})")).object();
    QCOMPARE(after[QStringLiteral("autoExecution")].toBool(), true);
    QCOMPARE(after[QStringLiteral("autoMissions")].toBool(), true);
    QVERIFY(game.autoExecution().isOn());
    QVERIFY(game.missionWalk().walkOn());
    // The switched-on timers in the account's status.
    const QJsonArray timers = json(call("GET", "/api/accounts/" + Vasya)).object()[QStringLiteral("timers")].toArray();
    QStringList names;
    for (const QJsonValue& timer : timers) {
        names << timer[QStringLiteral("name")].toString();
        QVERIFY(QDateTime::fromString(timer[QStringLiteral("nextRun")].toString(), Qt::ISODate).isValid());
    }
    // The boss attack was switched off above, so just these two timers remain, and the comparison
    // of whole lists pins their order too.
    QCOMPARE(names, (QStringList{QStringLiteral("Автовыполнение"), QStringLiteral("Автопрохождение")}));
    // Setting what is already set changes nothing and logs nothing.
    const qsizetype lines = logged.size();
    // The parsed document is dropped on purpose; call() has already checked the reply, and what
    // counts is that the log does not grow.
    json(call("POST", path, R"({"autoExecution": true, "autoMissions": true, "bossAttack": false})"));
    QCOMPARE(logged.size(), lines);

    json(call("POST", path, R"({"autoExecution": false, "autoMissions": false, "bossInterval": 60})"));
    QVERIFY(!game.autoExecution().isOn());
    QVERIFY(!game.missionWalk().walkOn());
    game.autoExecution().setMarked(AutoExecution::Shave, false);
    // The other account's switches were never touched.
    QVERIFY(!m_second->game->missionWalk().walkOn());
    QCOMPARE(m_second->game->bosses().intervalText(), QStringLiteral("60"));
}

void TestControlApi::actions()
{
    Game& game = *m_first->game;
    QStringList logged;
    QObject scope; // the watch ends with the test function, also when a check fails
    connect(&game, &GameSession::lineLogged, &scope, [&logged](const QString& line) { logged << line; });
    m_server.setRecording(true);
    // The position in the server's list of requests from which this test counts. Anything recorded
    // earlier lies before it and is skipped by mid(before).
    const qsizetype before = m_server.requests().size();

    // The reply comes before the action runs; its outcome arrives in the log.
    const Response started = call("POST", "/api/accounts/" + Vasya + "/actions/cigarettes");
    QCOMPARE(started.status, 200);
    QCOMPARE(json(started).object()[QStringLiteral("ok")].toBool(), true);
    // The action runs once control returns to the event loop. QTRY_VERIFY keeps that loop turning
    // while it waits, whereas a plain QVERIFY would look too early.
    QTRY_VERIFY(logged.join(u'\n').contains(QStringLiteral("Собрано ")));
    // Counts the requests of one user for one method. Checking the second user for 0 shows that
    // the action ran in the session of the account named in the URL and in no other.
    const auto sent = [this, before](const QString& user, const QString& method) {
        const QList<sim::RecordedRequest> requests = m_server.requests().mid(before);
        return std::count_if(requests.cbegin(), requests.cend(), [&](const sim::RecordedRequest& r) {
            return r.field(QStringLiteral("user")) == user && r.method == method;
        });
    };
    QVERIFY(sent(QStringLiteral("1001"), QStringLiteral("office")) > 0);
    QCOMPARE(sent(QStringLiteral("2002"), QStringLiteral("office")), 0);

    // A friend run starts, shows in the status with its progress, and stops.
    m_events.streams = 1;
    QCOMPARE(call("POST", "/api/accounts/" + Vasya + "/actions/friends-strength").status, 200);
    QTRY_VERIFY(game.friendRuns().running(FriendRunKind::Strength) > 0);
    // The stream sees it count on, between its first and its last log line.
    const auto countedOn = [this] {
        for (const FakeEvents::Sent& state : m_events.of("state")) {
            const QJsonArray runs = state.data[QStringLiteral("friendRuns")].toArray();
            const int done = runs.isEmpty() ? 0 : runs.at(0)[QStringLiteral("done")].toInt();
            if (done > 0 && done < runs.at(0)[QStringLiteral("total")].toInt())
                return true;
        }
        return false;
    };
    // State events are spaced out by StateInterval, so progress in the middle of a run may take
    // several of them to appear; hence more time than the default wait of the QTRY macros.
    QTRY_VERIFY_WITH_TIMEOUT(countedOn(), 10000);
    const QJsonArray runs = json(call("GET", "/api/accounts")).array().at(0)[QStringLiteral("friendRuns")].toArray();
    QCOMPARE(runs.size(), 1);
    QCOMPARE(runs.at(0)[QStringLiteral("kind")].toString(), QStringLiteral("strength"));
    QCOMPARE(runs.at(0)[QStringLiteral("total")].toInt(), game.session().friendCount);
    QCOMPARE(call("POST", "/api/accounts/" + Vasya + "/actions/friends-stop").status, 200);
    // The 200 only says that the stop was accepted. The test waits for the run to end, because the
    // game is shared and a run still going would send requests and log lines into the tests that
    // follow.
    QTRY_COMPARE_WITH_TIMEOUT(game.friendRuns().running(FriendRunKind::Strength), 0, 15000);
    m_server.setRecording(false);
}

void TestControlApi::queue()
{
    const QByteArray path = "/api/accounts/" + Vasya + "/queue";
    // A reference to the game's own queue, not a copy, so changes made over the API can be seen
    // here without asking again. It is cleared first because it outlives the tests.
    BossQueue& model = m_first->game->bosses().queue();
    model.clear();
    QJsonObject reply = json(call("POST", path, R"({"line": "Кирпич - 1"})")).object();
    // The spaces around the line are trimmed before it is stored: " Бублик - 2 " comes back as
    // "Бублик - 2". The reply to an addition is the whole queue, which is why checking the second
    // one is enough.
    reply = json(call("POST", path, R"({"line": " Бублик - 2 "})")).object();
    QCOMPARE(reply[QStringLiteral("lines")].toArray().toVariantList(),
        (QVariantList{QStringLiteral("Кирпич - 1"), QStringLiteral("Бублик - 2")}));
    // The very model the window's queue panel shows.
    QCOMPARE(model.lines(), (QStringList{QStringLiteral("Кирпич - 1"), QStringLiteral("Бублик - 2")}));
    QCOMPARE(json(call("GET", "/api/accounts")).array().at(0)[QStringLiteral("queueLength")].toInt(), 2);
    // The index counts from 0, so this removes "Кирпич - 1" and the other line moves up into its
    // place.
    reply = json(call("POST", path + "/remove", R"({"index": 0})")).object();
    QCOMPARE(reply[QStringLiteral("lines")].toArray().toVariantList(), (QVariantList{QStringLiteral("Бублик - 2")}));
    QCOMPARE(json(call("GET", path)).object()[QStringLiteral("lines")].toArray().size(), 1);
    QVERIFY(m_second->game->bosses().queue().isEmpty());
    model.clear();
}

void TestControlApi::history()
{
    // Taken once, so that the records and the expected dates are all reckoned from the same
    // moment.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate today = now.date();
    {
        // Writes through a store of its own to the path that init() gives the API, and closes it
        // before the first call reads. Clearing both accounts first removes what earlier tests may
        // have left, so the sums below are exact.
        HistoryStore store(HistoryStore::pathFor(m_configPath));
        store.clear(QStringLiteral("Вася"));
        store.clear(QStringLiteral("Петя"));
        store.record(HistoryEvent{now, QStringLiteral("Вася"), HistoryKind::Cigarettes, 30, 0, {}});
        store.record(HistoryEvent{now.addDays(-1), QStringLiteral("Вася"), HistoryKind::Cigarettes, 12, 0, {}});
        // The two numbers are what was done and what was planned, shown as "40 из 100". The text
        // decides which kind of friend run it is: here it ends up in the friendsStrength column.
        store.record(HistoryEvent{
            now.addDays(-1), QStringLiteral("Вася"), HistoryKind::FriendRun, 40, 100, QStringLiteral("Бицуха")});
        store.record(HistoryEvent{now.addDays(-20), QStringLiteral("Вася"), HistoryKind::Shave, 1, 0, {}});
        store.record(HistoryEvent{now, QStringLiteral("Петя"), HistoryKind::Cigarettes, 7, 0, {}});
        store.close();
    }
    const QByteArray path = "/api/accounts/" + Vasya + "/history";
    // Seven days hold only two with records, yesterday and today. Days without any are left out,
    // and the oldest comes first. The total is 12 + 30 = 42; the 7 recorded for the other account
    // does not enter it.
    const QJsonObject week = json(call("GET", path + "?days=7")).object();
    const QJsonArray days = week[QStringLiteral("days")].toArray();
    QCOMPARE(days.size(), 2);
    QCOMPARE(days.at(0)[QStringLiteral("date")].toString(), today.addDays(-1).toString(Qt::ISODate));
    QCOMPARE(days.at(0)[QStringLiteral("cigarettes")].toString(), QStringLiteral("12"));
    QCOMPARE(days.at(0)[QStringLiteral("friendsStrength")].toString(), QStringLiteral("40 из 100"));
    QCOMPARE(days.at(1)[QStringLiteral("cigarettes")].toString(), QStringLiteral("30"));
    QCOMPARE(week[QStringLiteral("totals")][QStringLiteral("cigarettes")].toString(), QStringLiteral("42"));
    // Only the columns that happened in those days, with the table's captions; no shave this week.
    QStringList keys;
    for (const QJsonValue& column : week[QStringLiteral("columns")].toArray())
        keys << column[QStringLiteral("key")].toString();
    QCOMPARE(keys, (QStringList{QStringLiteral("cigarettes"), QStringLiteral("friendsStrength")}));
    QCOMPARE(week[QStringLiteral("columns")][0][QStringLiteral("caption")].toString(), QStringLiteral("Сиги"));
    // The default month reaches the shave; one day only today.
    const QJsonObject month = json(call("GET", path)).object();
    // The third day is the one 20 days back, which holds only the shave. It lies outside the week
    // above but within the default range.
    QCOMPARE(month[QStringLiteral("days")].toArray().size(), 3);
    QCOMPARE(month[QStringLiteral("totals")][QStringLiteral("shave")].toString(), QStringLiteral("1"));
    QCOMPARE(json(call("GET", path + "?days=1")).object()[QStringLiteral("days")].toArray().size(), 1);
    // An account without history: no days, no columns.
    const QJsonObject empty = json(call("GET", "/api/accounts/%D0%9D%D0%B8%D0%BA%D1%82%D0%BE/history")).object();
    QCOMPARE(empty[QStringLiteral("days")].toArray().size(), 0);
    QCOMPARE(empty[QStringLiteral("columns")].toArray().size(), 0);
}

void TestControlApi::events()
{
    // Nobody watching: nothing sent.
    m_first->game->Log(QStringLiteral("тишина"));
    QVERIFY(m_events.sent.isEmpty());

    m_events.streams = 1;
    for (int i = 0; i < 20; ++i)
        m_first->game->Log(QStringLiteral("событие %1").arg(i));
    const QList<FakeEvents::Sent> logs = m_events.of("log");
    // Compared without waiting: a log event is published while Log() is still running. State
    // events are collected and come later, so those are awaited with QTRY_COMPARE.
    QCOMPARE(logs.size(), 20);
    QCOMPARE(logs.at(0).data[QStringLiteral("account")].toString(), QStringLiteral("Вася"));
    QVERIFY(logs.at(0).data[QStringLiteral("text")].toString().endsWith(QStringLiteral("событие 0")));
    // The numbers are the log call's.
    QCOMPARE(logs.at(0).data[QStringLiteral("n")].toInteger(), 2);
    QCOMPARE(logs.at(19).data[QStringLiteral("n")].toInteger(), 21);

    // Twenty changes: one state event, the account's JSON.
    QTRY_COMPARE(m_events.of("state").size(), 1);
    const FakeEvents::Sent first = m_events.of("state").at(0);
    QCOMPARE(first.data[QStringLiteral("name")].toString(), QStringLiteral("Вася"));
    // A client can replace its entry for an account with the event's data as it stands, since it
    // has the same form and content as an element of the account list.
    QCOMPARE(first.data, json(call("GET", "/api/accounts")).array().at(0).toObject());

    // A change right after it waits out the second; an unchanged state is not sent again.
    m_first->game->bosses().queue().append(QStringLiteral("Кирпич - 1"));
    QTRY_COMPARE(m_events.of("state").size(), 2);
    const FakeEvents::Sent second = m_events.of("state").at(1);
    // Allows 20 ms below the interval, as the arrival times are whole milliseconds on a clock
    // separate from the API's own timing.
    QVERIFY2(second.at - first.at >= ControlApi::StateInterval - 20, qPrintable(QString::number(second.at - first.at)));
    QCOMPARE(second.data[QStringLiteral("queueLength")].toInt(), 1);
    m_first->game->bosses().queue().clear();
    QTRY_COMPARE(m_events.of("state").size(), 3);

    // An account whose state is what was sent last gets no event (a logged-in one's countdown moves).
    const auto statesOf = [this](const QString& name) {
        qsizetype n = 0;
        for (const FakeEvents::Sent& sent : m_events.of("state"))
            n += sent.data[QStringLiteral("name")].toString() == name ? 1 : 0;
        return n;
    };
    // Repeats exactly what init() already said, and still one event comes: nothing had been sent
    // for this account so far, as nobody was listening then. The same call again has something to
    // be compared with and stays silent.
    m_api->setLoginState(QStringLiteral("Никто"), false, QStringLiteral("Сервер не ответил"));
    QTRY_COMPARE(statesOf(QStringLiteral("Никто")), 1);
    m_api->setLoginState(QStringLiteral("Никто"), false, QStringLiteral("Сервер не ответил"));
    // Waits for nothing to come: past the second in which it would have come.
    QTest::qWait(ControlApi::StateInterval + 200);
    QCOMPARE(statesOf(QStringLiteral("Никто")), 1);
    m_api->setLoginState(QStringLiteral("Никто"), false, QStringLiteral("Ключ не подошёл"));
    QTRY_COMPARE(statesOf(QStringLiteral("Никто")), 2);
    QCOMPARE(m_events.of("state").constLast().data[QStringLiteral("loginFailure")].toString(),
        QStringLiteral("Ключ не подошёл"));
}

// Each row gives the number of listeners, the posted answer, the bool that ask() must return and
// the end of the line in the log. The row "no" has two listeners, so the check for a single
// question event also shows that it is not repeated for each stream. Two rows without an answer
// separate a question that times out from one that is never put, and their log lines differ.
void TestControlApi::question_data()
{
    QTest::addColumn<int>("streams");
    QTest::addColumn<QString>("answer"); // posted to the API; empty: none
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("logged");

    QTest::newRow("yes") << 1 << "yes" << true << "ответ: Да";
    QTest::newRow("no") << 2 << "no" << false << "ответ: Нет";
    QTest::newRow("nobody answers") << 1 << QString() << false << "ответ: Нет (никто не ответил вовремя)";
    QTest::newRow("no stream") << 0 << QString() << false << "ответ: Нет";
}

void TestControlApi::question()
{
    QFETCH(int, streams);
    QFETCH(QString, answer);
    QFETCH(bool, result);
    QFETCH(QString, logged);

    m_events.streams = streams;
    // Long enough for the answer posted after 10 ms, short enough for the row in which nobody
    // answers and ask() waits out the full time.
    m_api->questions().setTimeout(std::chrono::milliseconds(300));
    QStringList lines;
    QObject scope; // the watch ends with the test function, also when a check fails
    connect(m_first->game.get(), &GameSession::lineLogged, &scope, [&lines](const QString& line) { lines << line; });
    // The stream's notices are built over this one, and question lines end up in the account's log
    // through it. It is declared first so that it outlives them.
    LoggedNotices service([this](const QString& line) { m_first->game->Log(line); });
    const std::unique_ptr<Notices> notices = m_api->noticesFor(QStringLiteral("Вася"), service);
    QVERIFY(notices);
    // An unknown account yields null, so a caller has to check before using the result.
    QVERIFY(!m_api->noticesFor(QStringLiteral("Коля"), service));

    // The client answers from the stream while the question waits, as a click answers a box.
    QString asked;
    int second = 0;
    // The signal arrives while ask() below is still waiting, so the answer has to be arranged
    // before ask() is called. It is posted 10 ms later from the event loop instead of inside the
    // signal, as a real client would do it. The id is captured by value because the reference ends
    // with the signal. Both posts happen in one callback, so second is set before ask() can
    // return.
    connect(&m_api->questions(), &Questions::asked, &scope, [&](const QString& id) {
        asked = id;
        if (answer.isEmpty())
            return;
        QTimer::singleShot(10, &scope, [&, id] {
            const QByteArray body = R"({"answer": ")" + answer.toLatin1() + "\"}";
            QCOMPARE(m_api->handle(request("POST", "/api/questions/" + id.toLatin1(), body)).status, 200);
            // A second answer, from another client, finds it answered.
            second = m_api->handle(request("POST", "/api/questions/" + id.toLatin1(), body)).status;
        });
    });
    // Blocks until there is an answer or the time runs out, while events are still being handled;
    // otherwise the timer above could never fire.
    const bool yes = notices->ask(QStringLiteral("Покупка"), QStringLiteral("Купить ключ за 10 рублей?"));
    QCOMPARE(yes, result);
    // The log line is title, text and outcome in one, for example "Покупка: Купить ключ за 10
    // рублей? — ответ: Да". A timeout adds its reason, so the log shows whether No was somebody's
    // choice.
    QVERIFY2(lines.constLast().endsWith(QStringLiteral("Покупка: Купить ключ за 10 рублей? — ") + logged),
        qPrintable(lines.constLast()));
    QVERIFY(m_api->questions().waiting().isEmpty());
    // With no listener the question is refused at once: no id is given out and nothing is
    // published, so a client that connects later finds nothing to answer.
    if (streams == 0) {
        QVERIFY(asked.isEmpty());
        QVERIFY(m_events.of("question").isEmpty());
    } else {
        const QList<FakeEvents::Sent> questions = m_events.of("question");
        QCOMPARE(questions.size(), 1);
        QCOMPARE(questions.at(0).data[QStringLiteral("id")].toString(), asked);
        QCOMPARE(questions.at(0).data[QStringLiteral("account")].toString(), QStringLiteral("Вася"));
        QCOMPARE(questions.at(0).data[QStringLiteral("title")].toString(), QStringLiteral("Покупка"));
        QCOMPARE(questions.at(0).data[QStringLiteral("text")].toString(), QStringLiteral("Купить ключ за 10 рублей?"));
        // Sent once for each question whether it was answered or timed out, with the same id, so
        // other clients know which box to close.
        QCOMPARE(m_events.of("question-closed").size(), 1);
        QCOMPARE(m_events.of("question-closed").at(0).data[QStringLiteral("id")].toString(), asked);
        // The first answer wins. The repeated post in the callback gets 404, the same as an id
        // that never existed.
        if (!answer.isEmpty())
            QCOMPARE(second, 404);
        // Too late: a timed-out question takes no answer.
        QCOMPARE(
            m_api->handle(request("POST", "/api/questions/" + asked.toLatin1(), R"({"answer": "yes"})")).status, 404);
    }
}

void TestControlApi::relayed()
{
    // The service's flows hold their notices from the start: set later, the stream's take over.
    m_events.streams = 1;
    // Nobody answers in this test, so each question put to the stream ends in No after this time;
    // it is short to keep the test quick.
    m_api->questions().setTimeout(std::chrono::milliseconds(50));
    QStringList lines;
    LoggedNotices service([&lines](const QString& line) { lines << line; });
    // Starts out passing everything on to the service's notices, which log the question and answer
    // No by themselves.
    RelayedNotices relay(service);
    QVERIFY(!relay.ask(QStringLiteral("Доступно обновление"), QStringLiteral("Скачать?")));
    QCOMPARE(lines, QStringList{QStringLiteral("Доступно обновление: Скачать? — ответ: Нет")});
    QVERIFY(m_events.of("question").isEmpty());

    const std::unique_ptr<Notices> stream = m_api->noticesFor(QStringLiteral("Петя"), service);
    // The relay gets a raw pointer and does not own the target. stream is declared after relay and
    // so is destroyed before it, which is why the target is taken back at the end while stream
    // still exists.
    relay.setTarget(stream.get());
    QVERIFY(!relay.ask(QStringLiteral("Доступно обновление"), QStringLiteral("Скачать?")));
    QCOMPARE(m_events.of("question").size(), 1);
    QCOMPARE(m_events.of("question").at(0).data[QStringLiteral("account")].toString(), QStringLiteral("Петя"));
    // Only questions need the stream: a plain message shown through it still ends up as a line in
    // the service's log.
    relay.show(QStringLiteral("Информация"), QStringLiteral("Готово"), Notices::Icon::Information);
    QCOMPARE(lines.constLast(), QStringLiteral("Информация: Готово"));

    // A null target means back to the notices given at construction, not silence. The count
    // staying at 1 shows that the stream is no longer asked.
    relay.setTarget(nullptr);
    QVERIFY(!relay.ask(QStringLiteral("Доступно обновление"), QStringLiteral("Скачать?")));
    QCOMPARE(m_events.of("question").size(), 1);
}

// An empty question has two meanings, told apart by streams: with a listener the purchase goes
// through without asking, and without one the question is asked but never reaches the stream.
// buyKey() chooses its checks by this pair of columns.
void TestControlApi::buyKey_data()
{
    QTest::addColumn<QByteArray>("id");
    QTest::addColumn<int>("streams");
    QTest::addColumn<QString>("answer");   // posted to the API; empty: none
    QTest::addColumn<QString>("question"); // the window's text; empty: the window asks none
    QTest::addColumn<bool>("bought");

    QTest::newRow("Кирпич, yes") << QByteArray("buy-key-1") << 1 << "yes"
                                 << "Хотите купить ключ от Кирпича за 3 рубля?" << true;
    QTest::newRow("Циклоп, no") << QByteArray("buy-key-7") << 1 << "no"
                                << "Хотите купить ключ от Циклопа за 6 туалеток?" << false;
    // Without a stream the question is answered No, as the service's log says.
    QTest::newRow("Сизый, no stream") << QByteArray("buy-key-2") << 0 << QString() << QString() << false;
    // The window buys this one without asking: so does the page.
    QTest::newRow("no question") << QByteArray("buy-key-3") << 1 << QString() << QString() << true;
}

void TestControlApi::buyKey()
{
    QFETCH(QByteArray, id);
    QFETCH(int, streams);
    QFETCH(QString, answer);
    QFETCH(QString, question);
    QFETCH(bool, bought);

    Game& game = *m_first->game;
    m_events.streams = streams;
    LoggedNotices service([&game](const QString& line) { game.Log(line); });
    const std::unique_ptr<Notices> notices = m_api->noticesFor(QStringLiteral("Вася"), service);
    // Makes the game ask through the stream's notices while this test runs. It is declared after
    // them, so it is destroyed first and the notices it refers to are still there.
    const DisplayBinding<Notices> bound = game.bindNotices(*notices);
    QStringList lines;
    QObject scope; // the watch ends with the test function, also when a check fails
    connect(&game, &GameSession::lineLogged, &scope, [&lines](const QString& line) { lines << line; });
    // Set up in all rows, but it fires only when a question reaches the stream, so rows without an
    // answer never post an empty one.
    connect(&m_api->questions(), &Questions::asked, &scope, [&](const QString& asked) {
        QTimer::singleShot(10, &scope, [&, asked] {
            const QByteArray body = R"({"answer": ")" + answer.toLatin1() + "\"}";
            QCOMPARE(m_api->handle(request("POST", "/api/questions/" + asked.toLatin1(), body)).status, 200);
        });
    });
    m_server.setRecording(true);
    const qsizetype before = m_server.requests().size();
    // "buy-key-" is 8 characters long, so the rest is the boss number: "buy-key-7" gives 7.
    const int boss = id.mid(8).toInt();
    // Counts the purchases of this boss's key since the test began. The request's own field is
    // compared, so buying the wrong key would leave the count at 0.
    const auto purchases = [this, before, boss] {
        const QList<sim::RecordedRequest> requests = m_server.requests().mid(before);
        return std::count_if(requests.cbegin(), requests.cend(), [&](const sim::RecordedRequest& r) {
            return r.method == u"buyKey" && r.field(QStringLiteral("key_id")) == QString::number(boss);
        });
    };

    // The 200 comes before the purchase and says nothing about its outcome, so each branch below
    // first waits for its own sign that the action is done. Without that wait the last count could
    // be taken too early and a No would pass for the wrong reason.
    QCOMPARE(call("POST", "/api/accounts/" + Vasya + "/actions/" + id).status, 200);
    if (question.isEmpty() && streams > 0) {
        QTRY_COMPARE(purchases(), 1);
        QVERIFY(m_events.of("question").isEmpty());
    } else if (streams == 0) {
        QTRY_VERIFY(lines.join(u'\n').contains(QStringLiteral("— ответ: Нет")));
        QVERIFY(m_events.of("question").isEmpty());
    } else {
        // The closing event is awaited because by then the question has been both published and
        // answered, so its title and text can be checked without another wait.
        QTRY_COMPARE(m_events.of("question-closed").size(), 1);
        const QList<FakeEvents::Sent> asked = m_events.of("question");
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.at(0).data[QStringLiteral("title")].toString(), QStringLiteral("Вопрос"));
        QCOMPARE(asked.at(0).data[QStringLiteral("text")].toString(), question);
        if (bought)
            QTRY_COMPARE(purchases(), 1);
        else
            QTRY_VERIFY(lines.join(u'\n').contains(QStringLiteral("— ответ: Нет")));
    }
    // The purchase follows the answer at once: after a No nothing is bought, after a Yes once.
    QCOMPARE(purchases(), bought ? 1 : 0);
    m_server.setRecording(false);
}

// Runs the tests under a QCoreApplication, which provides the event loop that the timers and the
// waiting need, without a display.
QTEST_GUILESS_MAIN(TestControlApi)
#include "TestControlApi.moc"
