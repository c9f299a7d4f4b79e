// SPDX-License-Identifier: GPL-3.0-or-later
// A boss queue of a million lines in the shown main window: what loading it costs (time, memory per
// line) and what a watch step that takes one line costs on the user-interface thread. Run:
//   QT_QPA_PLATFORM=offscreen build/bench/bench_boss_queue [LINES] [STEPS]
#include "BenchEnvironment.h"
#include "SimServer.h"
#include "bosses/BossBattle.h"
#include "bosses/BossQueue.h"
#include "session/Game.h"
#include "ui/BossBattleGroup.h"
#include "ui/BossQueuePanel.h"
#include "ui/TForm2.h"
#include "ui/widgets/MessageBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <algorithm>
#include <ctime>
#include <malloc.h>
#include <vector>

using namespace vortak;

namespace
{
qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

/// Bytes the heap holds for the program (small blocks and large mapped ones).
qint64 heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks) + qint64(info.hblkhd);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double maximum(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}
} // namespace

int main(int argc, char* argv[])
{
    QTemporaryDir home;
    bench::isolateFromTheUser(home);
    QApplication app(argc, argv);
    const int lines = argc > 1 ? std::max(1, atoi(argv[1])) : 1000000;
    const int steps = argc > 2 ? std::max(1, atoi(argv[2])) : 20;
    MessageBox::setNonInteractive(true);
    QTextStream out(stdout);

    // Lines as the demo's queue holds them: the bosses that need no key, the same lines again and
    // again.
    const QStringList demoLines{QStringLiteral("Кирпич - 1"), QStringLiteral("Сизый - 1"), QStringLiteral("Махно - 1"),
        QStringLiteral("Лютый - 1"), QStringLiteral("Шайба - 1")};
    QByteArray bytes;
    for (int i = 0; i < lines; ++i)
        bytes += demoLines.at(i % demoLines.size()).toUtf8() + "\r\n";
    const QString path = home.filePath(QStringLiteral("queue.txt"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            out << "cannot write " << path << Qt::endl;
            return 1;
        }
    }
    const qsizetype fileSize = bytes.size();
    bytes = {};

    sim::SimServer server;
    if (!server.start())
        return 1;
    server.setReply(QStringLiteral("startBattle"), QStringLiteral("<code>0</code>"));
    const QString battle =
        QStringLiteral("<screen>battle</screen><id>1</id><mode>simple</mode><h_full>1000</h_full><h_now>900</h_now>"
                       "<battle_time>20000</battle_time><friends_rating><friend><uid>7</uid><damage>5</damage></friend>"
                       "</friends_rating>");

    Game game(home.filePath(QStringLiteral("config.ini")));
    ServerTable servers;
    servers.servers.fill(server.address());
    game.setServers(servers);
    TForm2 window(game);
    game.session().userId = QStringLiteral("1001");
    game.session().authKey = QStringLiteral("key");
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    BossBattle& bosses = window.bosses();
    BossQueue& queue = bosses.queue();
    QAbstractItemView& list =
        window.findChild<BossBattleGroup*>(QStringLiteral("bossBattleGroup"))->queuePanel().queueList();
    QTest::qWait(100);

    // The load: the file read into the queue, then the shown list catching up and painting.
    malloc_trim(0);
    const long rssBefore = bench::residentKiB();
    const qint64 heapBefore = heapInUse();
    QElapsedTimer timer;
    timer.start();
    QString error;
    if (!queue.load(path, &error)) {
        out << "load failed: " << error << Qt::endl;
        return 1;
    }
    const qint64 loadMs = timer.elapsed();
    list.viewport()->update();
    QTest::qWait(1);
    list.viewport()->repaint();
    const qint64 shownMs = timer.elapsed();
    QTest::qWait(200);
    const long rssAfter = bench::residentKiB();
    const qint64 heapAfter = heapInUse();
    out << "load of " << lines << " lines (" << fileSize / 1e6 << " MB): " << loadMs << " ms, shown after " << shownMs
        << " ms (target <= 2000)" << Qt::endl;
    out << "memory per queued line after the load: resident " << (rssAfter - rssBefore) * 1024.0 / lines
        << " bytes, heap " << double(heapAfter - heapBefore) / lines << " bytes (target <= 64); resident "
        << rssAfter / 1024.0 << " MiB in all" << Qt::endl;

    // The boss attack on with an interval of 0: no timer, only the steps started here.
    bosses.setIntervalText(QStringLiteral("0"));
    server.setReplySequence(QStringLiteral("getBoss"), {QStringLiteral("<screen>boss</screen>"), battle});
    bosses.BitBtn14Click();
    QTest::qWait(50);

    std::vector<double> cpuMs;
    const int before = int(queue.size());
    for (int step = 0; step < steps; ++step) {
        // One watch step as the boss watch's tick runs it: the boss screen, the first line taken and
        // started, the battle shown; then the window catches up and paints.
        server.setReplySequence(QStringLiteral("getBoss"), {QStringLiteral("<screen>boss</screen>"), battle});
        bool done = false;
        const qint64 cpuStart = threadCpuNs();
        QMetaObject::invokeMethod(
            &bosses,
            [&] {
                bosses.getBoss();
                done = true;
            },
            Qt::QueuedConnection);
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // The queue list's layout pass and the repaints of what the step changed.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        cpuMs.push_back((threadCpuNs() - cpuStart) / 1e6);
        QTest::qWait(20);
    }
    const bool walked = queue.size() == before - steps;
    out << "watch step with " << queue.size() << " queued lines, " << steps
        << " steps: user-interface thread CPU median " << median(cpuMs) << " ms, max " << maximum(cpuMs)
        << " ms (target <= 16)" << Qt::endl;
    if (!walked)
        out << "the steps took " << before - queue.size() << " lines, not " << steps << Qt::endl;
    std::fflush(stdout);
    // The windows end the program at once when closed; here the bench just ends.
    std::_Exit(walked ? 0 : 1);
}
