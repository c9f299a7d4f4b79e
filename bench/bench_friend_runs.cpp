// SPDX-License-Identifier: GPL-3.0-or-later
// A presents run (and a soup run) over 10,000 friends against the stand-in server with the pause
// after each request set to 0: requests per second, and how busy the user-interface thread is while
// the run goes on (its time in the steps and its CPU time per request, its longest single event,
// and how late a repaint due every 16 ms is done). Run:
//   QT_QPA_PLATFORM=offscreen build/bench/bench_friend_runs [ROUNDS]
#include "SimServer.h"
#include "friends/FriendRuns.h"
#include "friends/FriendWorker.h"
#include "friends/SynchronisedStep.h"
#include "session/Game.h"
#include "ui/FriendActionsGroup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <functional>
#include <vector>

using namespace vortak;

namespace
{
constexpr int Friends = 10000;

qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

/// Times every event the user-interface thread handles, and asks afterEvent after each whether a
/// measurement is done: the run is waited for by the event loop itself, which sleeps only until the
/// next event, as the program's does.
class TimedApplication final : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (m_depth++ > 0) {
            const bool handled = QApplication::notify(receiver, event);
            --m_depth;
            return handled;
        }
        // Asked first: a deferred delete ends the receiver's life inside notify.
        const bool step = qobject_cast<SynchronisedStep*>(receiver) != nullptr;
        QElapsedTimer timer;
        timer.start();
        const bool handled = QApplication::notify(receiver, event);
        const qint64 ns = timer.nsecsElapsed();
        longestEventNs = std::max(longestEventNs, ns);
        if (step)
            stepNs += ns;
        --m_depth;
        if (afterEvent)
            afterEvent();
        return handled;
    }

    std::function<void()> afterEvent;
    qint64 longestEventNs = 0;
    qint64 stepNs = 0; ///< the workers' synchronised steps

private:
    int m_depth = 0;
};

QString ratingsReply()
{
    QString reply = QStringLiteral("[");
    for (int i = 1; i <= Friends; ++i)
        reply += QStringLiteral("{\"uid\":\"") + QString::number(7000000 + i) + QStringLiteral("\",\"rating\":\"")
            + QString::number(i % 4000) + QStringLiteral("\"},");
    return reply + QLatin1Char(']');
}

struct Figures
{
    int requests = 0;
    double seconds = 0;
    double stepsPerRequestUs = 0; ///< UI time in the synchronised steps
    double uiCpuPerRequestUs = 0; ///< all UI thread CPU, the 16 ms repaints included
    double longestEventMs = 0;    ///< the longest the UI thread was busy at a stretch
    double p99RepaintDelayMs = 0; ///< from a repaint's due time to its end
    double maxRepaintDelayMs = 0;
    double medianPaintMs = 0; ///< the repaint itself
    bool ended = false;
};

double percentile(std::vector<qint64> values, int percent)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, values.size() * percent / 100)] / 1e6;
}

Figures measure(TimedApplication& app, Game& game, sim::SimServer& server, FriendActionsGroup& group,
    FriendRunKind kind, const QString& method)
{
    server.clearRequests();
    // A repaint is due 16 ms after the previous one began; its delay runs from then to the end of
    // its paint.
    std::vector<qint64> delays;
    std::vector<qint64> paints;
    QElapsedTimer clock;
    clock.start();
    qint64 previous = -1;
    QTimer repaint;
    repaint.setTimerType(Qt::PreciseTimer);
    repaint.setInterval(16);
    QObject::connect(&repaint, &QTimer::timeout, &group, [&] {
        const qint64 before = clock.nsecsElapsed();
        group.repaint();
        const qint64 after = clock.nsecsElapsed();
        paints.push_back(after - before);
        if (previous >= 0)
            delays.push_back(std::max<qint64>(0, before - previous - 16000000) + (after - before));
        previous = before;
    });

    app.longestEventNs = 0;
    app.stepNs = 0;
    const qint64 cpuBefore = threadCpuNs();
    QElapsedTimer wall;
    wall.start();
    QEventLoop loop;
    bool ended = false;
    QTimer::singleShot(method.isEmpty() ? 2000 : 600000, Qt::PreciseTimer, &loop, [&] {
        ended = method.isEmpty(); // no run: the baseline of 2 s; else the run took too long
        loop.quit();
    });
    repaint.start();
    if (!method.isEmpty()) {
        if (kind == FriendRunKind::Presents)
            game.friendRuns().startPresents(Friends);
        else
            game.friendRuns().startSoup();
        // The worker counts itself finished before its last queued event reaches this thread.
        app.afterEvent = [&] {
            if (game.friendRuns().running(kind) == 0 && FriendWorker::unfinished() == 0) {
                ended = true;
                loop.quit();
            }
        };
    }
    loop.exec();
    app.afterEvent = nullptr;
    repaint.stop();

    Figures figures;
    figures.ended = ended;
    figures.seconds = wall.nsecsElapsed() / 1e9;
    for (const sim::RecordedRequest& request : server.requests())
        figures.requests += request.method == method ? 1 : 0;
    const int requests = std::max(1, figures.requests);
    figures.uiCpuPerRequestUs = (threadCpuNs() - cpuBefore) / 1e3 / requests;
    figures.stepsPerRequestUs = app.stepNs / 1e3 / requests;
    figures.longestEventMs = app.longestEventNs / 1e6;
    figures.p99RepaintDelayMs = percentile(delays, 99);
    figures.maxRepaintDelayMs = percentile(delays, 100);
    figures.medianPaintMs = percentile(paints, 50);
    return figures;
}
} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TimedApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    QTextStream out(stdout);

    sim::SimServer server;
    if (!server.start())
        return 1;
    QString fifty;
    for (int i = 0; i < 50; ++i)
        fifty += QStringLiteral("<response><uid>1</uid><code>0</code></response>");
    server.setReply(QStringLiteral("sendPresent"), fifty);
    server.setReply(QStringLiteral("voteForFriend"), QStringLiteral("<code>0</code>"));
    server.setReply(QStringLiteral("getFriendRatings"), ratingsReply());

    QTemporaryDir dir;
    Game game(dir.filePath(QStringLiteral("config.ini")));
    ServerTable servers;
    servers.servers.fill(server.address());
    game.setServers(servers);
    game.session().userId = QStringLiteral("1001");
    game.session().authKey = QStringLiteral("key");
    game.session().friendCount = game.getFriends();
    game.friendRuns().setPause(std::chrono::milliseconds(0)); // the benchmark only
    FriendActionsGroup group(game);
    group.resize(204, 136);
    group.show();

    bool ok = game.session().friendCount == Friends;
    const auto report = [&](const char* name, const Figures& f) {
        out << name << ": " << f.requests << " requests in " << QString::number(f.seconds, 'f', 2)
            << " s = " << QString::number(f.requests / f.seconds, 'f', 0)
            << " requests/s; UI thread per request: " << QString::number(f.stepsPerRequestUs, 'f', 1)
            << " us in the steps, " << QString::number(f.uiCpuPerRequestUs, 'f', 1)
            << " us CPU with the repaints; longest UI event " << QString::number(f.longestEventMs, 'f', 2)
            << " ms; repaint every 16 ms done within p99 " << QString::number(f.p99RepaintDelayMs, 'f', 2)
            << " ms, max " << QString::number(f.maxRepaintDelayMs, 'f', 2) << " ms of its due time (the paint itself "
            << QString::number(f.medianPaintMs, 'f', 2) << " ms)" << Qt::endl;
    };
    report("no run (2 s)", measure(app, game, server, group, FriendRunKind::Presents, QString()));
    for (int round = 0; round < rounds; ++round) {
        const Figures f = measure(app, game, server, group, FriendRunKind::Presents, QStringLiteral("sendPresent"));
        ok = ok && f.ended && f.requests == Friends / 50;
        report("presents over 10000 friends", f);
    }
    // The soup run sends one request per friend: over the first 2000 friends.
    game.session().friendCount = 2000;
    const Figures soup = measure(app, game, server, group, FriendRunKind::Soup, QStringLiteral("voteForFriend"));
    ok = ok && soup.ended && soup.requests == 2000;
    report("soup over 2000 friends", soup);
    return ok ? 0 : 1;
}
