// SPDX-License-Identifier: GPL-3.0-or-later
// The control API's handlers over 50 accounts logged in against the stand-in server: the time of
// GET /api/accounts in the handler (no HTTP), and beside it one account, its log and the cost of
// one log line on its way to the streams; the memory the 50 log rings take when full. Run:
//   build/bench/bench_control_api [ROUNDS]     # ROUNDS defaults to 1000
#include "SimServer.h"
#include "game/Notices.h"
#include "session/Game.h"
#include "session/LoginFlow.h"
#include "session/ServerSettings.h"
#include "shell/settings/ConfigFile.h"
#include "shell/settings/ProgramSettings.h"
#include "web/ControlApi.h"
#include "web/HttpServer.h"
#include "web/WebPassword.h"

#include "BenchEnvironment.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <vector>

using namespace vortak;
using namespace vortak::web;

namespace
{
// Sets the length of the login loop below, which gives the accounts the ids 5001 to 5050.
constexpr int AccountCount = 50;

// Counts events and their payload bytes and then drops them, so the timing of a log line holds no
// socket write.
class CountingEvents final : public EventSink
{
public:
    void publish(const QByteArray& /*event*/, const QByteArray& jsonData) override
    {
        ++sent;
        bytes += jsonData.size();
    }
    int streamCount() const override { return streams; }
    // The answer of streamCount(): main sets it to 1 while it times log lines and back to 0 before
    // it fills the rings.
    int streams = 0;
    qint64 sent = 0;
    qint64 bytes = 0;
};

// In milliseconds; figures() converts from the nanoseconds of the samples.
struct Figures
{
    double p50 = 0;
    double p95 = 0;
    double max = 0;
};

// Takes its own copy because it sorts. The samples must not be empty, since back() and size() - 1
// need one; the callers run at least 10 rounds.
Figures figures(std::vector<qint64> ns)
{
    std::sort(ns.begin(), ns.end());
    // The index is cut down to a whole number, with no interpolation: 1000 samples give index 499
    // for p50 and 949 for p95, 10 samples give 4 and 8.
    const auto at = [&ns](double q) { return double(ns[size_t(q * double(ns.size() - 1))]) / 1e6; };
    return {at(0.5), at(0.95), double(ns.back()) / 1e6};
}

// Every round has its own timer, read before the sample is stored, so neither the loop nor the
// vector counts.
Figures timed(int rounds, const std::function<void()>& call)
{
    std::vector<qint64> ns;
    ns.reserve(size_t(rounds));
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        call();
        ns.push_back(timer.nsecsElapsed());
    }
    return figures(std::move(ns));
}

QString line(const QString& what, const Figures& f)
{
    // The text goes in first, so it must have no place markers left: the later arg() calls would
    // fill them with figures.
    return QStringLiteral("%1: p50 %2 ms, p95 %3 ms, max %4 ms")
        .arg(what)
        .arg(f.p50, 0, 'f', 3)
        .arg(f.p95, 0, 'f', 3)
        .arg(f.max, 0, 'f', 3);
}
} // namespace

int main(int argc, char** argv)
{
    // Declared first and so destroyed last: the config file and the history database lie in it,
    // and the objects that use them go before it.
    const QTemporaryDir home;
    bench::isolateFromTheUser(home);
    QCoreApplication app(argc, argv);
    // Text that is no number reads as 0 and so becomes 10 rounds.
    const int rounds = argc > 1 ? std::max(10, QByteArray(argv[1]).toInt()) : 1000;
    QTextStream out(stdout);

    sim::SimServer server;
    server.enableDemoGame(true);
    if (!server.start(0))
        return 1;
    const QString configPath = home.filePath(QStringLiteral("config.ini"));
    {
        ConfigFile config(configPath);
        for (int i = 1; i <= 6; ++i)
            config.write(QStringLiteral("programmSettings"), QStringLiteral("server%1").arg(i), server.address());
    }
    // Owns the games, while the accounts hold plain pointers to them. The pointers stay valid as
    // the vector grows, because only the unique_ptrs move.
    std::vector<std::unique_ptr<Game>> games;
    QList<ControlAccount> accounts;
    QElapsedTimer started;
    started.start();
    for (int i = 0; i < AccountCount; ++i) {
        const QString name = QStringLiteral("Игрок %1").arg(i + 1);
        const QString id = QString::number(5001 + i);
        // Written before the Game is made on the same file.
        ConfigFile(configPath).write(name, QStringLiteral("id"), id);
        auto game = std::make_unique<Game>(configPath);
        game->setServers(serverTable(ProgramSettings(ConfigFile(configPath))));
        // The lambda refers to the local pointer, which is null once the vector has taken it, so
        // that move comes last in the loop.
        LoggedNotices notices([&game](const QString& text) { game->Log(text); });
        LoginFlow flow(*game, notices);
        if (flow.login({name, id, QStringLiteral("key-") + id, false}) != LoginFlow::Outcome::LoggedIn)
            return 2;
        game->startSession();
        game->bosses().queue().append(QStringLiteral("Кирпич - 1"));
        accounts.append({name, game.get(), {}, {}});
        games.push_back(std::move(game));
    }
    out << QStringLiteral("%1 accounts logged in and refreshed in %2 ms\n").arg(AccountCount).arg(started.elapsed());

    CountingEvents events;
    // Taken after the logins, so what the games already hold stays out of the difference printed
    // later.
    const long before = bench::residentKiB();
    ControlApi api(accounts, home.filePath(QStringLiteral("history.sqlite")));
    api.setEvents(&events);
    // The logins ran before the API existed, so their state is handed to it here.
    for (const ControlAccount& account : accounts)
        api.setLoginState(account.name, true);

    Request list;
    list.method = "GET";
    list.path = "/api/accounts";
    qsizetype size = 0;
    // A statement of its own, because the label below prints the size that these calls fill in.
    const Figures all = timed(rounds, [&] { size = api.handle(list).body.size(); });
    out << line(
        QStringLiteral("GET /api/accounts, %1 accounts, %2 bytes, %3 rounds").arg(AccountCount).arg(size).arg(rounds),
        all)
        << QStringLiteral(" (target p95 <= 20 ms)\n");

    Request one;
    one.method = "GET";
    // The names hold Cyrillic letters and a space, so they are percent-encoded for the path.
    one.path = "/api/accounts/" + QUrl::toPercentEncoding(accounts.constLast().name);
    out << line(QStringLiteral("GET /api/accounts/{name}"), timed(rounds, [&] { api.handle(one); })) << '\n';

    // Full rings: each account's log at its capacity of lines as long as the program's usual ones.
    Game& last = *games.back();
    events.streams = 1;
    const Figures logged = timed(rounds, [&] { last.Log(QStringLiteral("Собрано 12 сиг, всего 340 (бенчмарк)")); });
    out << line(QStringLiteral("one log line, its file and the log event (1 stream)"), logged) << '\n';
    events.streams = 0;
    for (const std::unique_ptr<Game>& game : games) {
        for (int i = 0; i < LogRing::DefaultLines; ++i)
            game->logRaw(
                QStringLiteral("2027-01-04 [17:05:%1] Собрано 12 сиг, всего 340").arg(i % 60, 2, 10, QChar(u'0')));
    }
    // Read before the HTTP server is made, so its memory is not counted.
    const long after = bench::residentKiB();
    out << QStringLiteral("resident: +%1 KiB for the API with %2 full rings (up to %3 lines, %4 KiB of text each)\n")
               .arg(after - before)
               .arg(AccountCount)
               .arg(LogRing::DefaultLines)
               .arg(LogRing::DefaultBytes / 1024);

    Request log;
    log.method = "GET";
    log.path = one.path + "/log";
    out << line(
        QStringLiteral("GET /api/accounts/{name}/log (the last 200 lines)"), timed(rounds, [&] { api.handle(log); }))
        << '\n';

    // The same call through the control server on 127.0.0.1: a new connection each time, as a
    // script's curl makes it, the session cookie of one login.
    web::HttpServer::Options options;
    options.passwordHash = web::WebPassword::hash("bench-password");
    web::HttpServer web(options, api);
    api.setEvents(&web);
    if (!web.listen())
        return 4;
    // Sends one request over a new connection and returns the whole answer, or an empty array if
    // it did not arrive complete.
    const auto exchange = [&web](const QByteArray& request) {
        QTcpSocket socket;
        QByteArray answer;
        // Done at the reply's last byte (its Content-Length), not at the close that follows; the
        // loop runs the Qt thread, which the server's calls need.
        const auto complete = [&answer] {
            const qsizetype head = answer.indexOf("\r\n\r\n");
            const qsizetype at = answer.indexOf("Content-Length: ");
            if (head < 0 || at < 0)
                return false;
            // 16 is the length of "Content-Length: " and 4 that of the blank line's bytes: with
            // the header end found at 100 and a length of 50, the answer is complete at 154 bytes.
            const qsizetype length = answer.mid(at + 16, answer.indexOf("\r\n", at) - at - 16).toLongLong();
            return answer.size() >= head + 4 + length;
        };
        QEventLoop loop;
        QObject::connect(&socket, &QTcpSocket::readyRead, &loop, [&] {
            answer += socket.readAll();
            if (complete())
                loop.quit();
        });
        // A close before the last byte ends the wait too, and so do 10 seconds without a full
        // answer. The loop is the timer's context, so a timer left over from a finished exchange
        // goes with it.
        QObject::connect(&socket, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        socket.connectToHost(QHostAddress(QHostAddress::LocalHost), web.port());
        // The socket keeps these bytes until the connection stands; they are sent once the loop
        // runs.
        socket.write(request);
        loop.exec();
        return complete() ? answer : QByteArray();
    };
    const QByteArray body = R"({"password": "bench-password"})";
    const QByteArray login = exchange("POST /api/login HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                                      "Content-Type: application/json\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    const qsizetype at = login.indexOf("vortak_session=");
    if (at < 0)
        return 5;
    // Keeps name and value up to the first semicolon: "vortak_session=abc; Path=/" gives
    // "vortak_session=abc".
    const QByteArray cookie = login.mid(at, login.indexOf(';', at) - at);
    const QByteArray get =
        "GET /api/accounts HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nCookie: " + cookie + "\r\n\r\n";
    qsizetype received = 0;
    // Half the rounds, 500 by default, each including the connection's setup.
    const Figures http = timed(std::max(10, rounds / 2), [&] { received = exchange(get).size(); });
    out << line(QStringLiteral("GET /api/accounts over HTTP, %1 bytes with the headers").arg(received), http)
        << QStringLiteral(" (target p95 <= 20 ms)\n");
    // The server, declared after the API, is destroyed before it, so the API lets go of the
    // pointer first.
    api.setEvents(nullptr);

    for (const std::unique_ptr<Game>& game : games)
        game->end();
    // Only the two account-list timings decide between 0 and 3; the other codes mark a setup step
    // that failed.
    return all.p95 <= 20.0 && http.p95 <= 20.0 ? 0 : 3;
}
