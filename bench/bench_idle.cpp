// SPDX-License-Identifier: GPL-3.0-or-later
// What a logged-in session costs while it only waits: the program's own start and login against
// the stand-in server in a process of its own, the boss watch switched on every 5 s, then 60 s of
// the message loop. Prints the CPU time and the wake-ups (voluntary context switches) of the whole
// process, every thread included, and the timer events the user-interface thread received. Run:
//   QT_QPA_PLATFORM=offscreen build/bench/bench_idle [SECONDS]
#include "BenchEnvironment.h"
#include "actions/AutoExecution.h"
#include "app/AppStart.h"
#include "session/Game.h"
#include "shell/secrets/KeyProtection.h"
#include "shell/settings/ConfigFile.h"
#include "shell/settings/ProgramSettings.h"
#include "ui/ActionsGroup.h"
#include "ui/BossBattleGroup.h"
#include "ui/BossQueuePanel.h"
#include "ui/CurrentBattleGroup.h"
#include "ui/LogPanel.h"
#include "ui/MissionsGroup.h"
#include "ui/TForm1.h"
#include "ui/TForm2.h"
#include "ui/widgets/MessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <sys/resource.h>
#include <unistd.h>

using namespace vortak;

namespace
{
struct Usage
{
    double cpuSeconds = 0;
    long voluntary = 0;
    long involuntary = 0;
};

Usage processUsage()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return {seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_nvcsw, usage.ru_nivcsw};
}

// User and system time of another process, from /proc (clock ticks).
double childCpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Counts the timer events of the user-interface thread by the object that receives them.
class TimerCount final : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Timer) {
            QString name = QString::fromLatin1(watched->metaObject()->className());
            if (!watched->objectName().isEmpty())
                name += u' ' + watched->objectName();
            if (const auto* timer = qobject_cast<QTimer*>(watched))
                name += QStringLiteral(" (%1 ms)").arg(timer->interval());
            ++counts[name];
        } else if (event->type() == QEvent::MetaCall) {
            ++metaCalls;
        }
        return false;
    }
    QMap<QString, int> counts;
    int metaCalls = 0;
};

void runLoopFor(int milliseconds)
{
    // A QEventLoop, not QTest::qWait: qWait sleeps in 10 ms steps and would add its own wake-ups.
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}
} // namespace

int main(int argc, char* argv[])
{
    QTemporaryDir home;
    bench::isolateFromTheUser(home);
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 60;
    MessageBox::setNonInteractive(true);
    QTextStream out(stdout);

    // The stand-in server runs in a process of its own, so that its work is not counted here.
    QProcess server;
    server.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../sim/vortak-sim"),
        {QStringLiteral("--port"), QStringLiteral("0")});
    if (!server.waitForStarted(5000) || !server.waitForReadyRead(5000)) {
        out << "the stand-in server did not start" << Qt::endl;
        return 1;
    }
    const QString address = QString::fromUtf8(server.readLine()).trimmed().section(u' ', -1);

    const QString configPath = home.filePath(QStringLiteral("config.ini"));
    {
        ConfigFile file(configPath);
        ProgramSettings settings(file);
        for (int number = 1; number <= 6; ++number)
            settings.setValue(ProgramKey::server(number), address);
        settings.setValue(QString::fromLatin1(ProgramKey::UpdateHost), address);
        const QString account = QString::fromUtf8(AppStart::DemoAccount);
        file.write(account, QString::fromLatin1(AccountKey::Id), QString::fromLatin1(AppStart::DemoUserId));
        file.write(account, QString::fromLatin1(AccountKey::Auth),
            protectAuth(account, QString::fromLatin1(AppStart::DemoKey)));
        settings.setValue(QString::fromLatin1(ProgramKey::LastLogin), account);
    }

    AppStart start;
    AppStart::Options options;
    options.configOption = configPath;
    if (!start.start(options)) {
        out << "start failed" << Qt::endl;
        return 1;
    }
    start.loginWindow().Button1Click();
    if (!start.loginWindow().isLoggedIn()) {
        out << "login failed" << Qt::endl;
        return 1;
    }
    // One queued battle: the watch starts it and then looks at its screen every 5 s (a demo
    // battle lasts longer than the measurement).
    TForm2& main = start.mainWindow();
    auto& bosses = *main.findChild<BossBattleGroup*>(QStringLiteral("bossBattleGroup"));
    bosses.queuePanel().bossButton(1).click();
    CurrentBattleGroup& battle = bosses.currentBattle();
    battle.intervalBox().setText(QStringLiteral("5"));
    battle.attackButton().click();
    // The mission walk (a tick a minute) and auto-execution (a tick every 12 minutes) on as well.
    auto& missions = *main.findChild<MissionsGroup*>(QStringLiteral("missionsGroup"));
    missions.presentsBox().setChecked(true);
    missions.BitBtn9Click();
    main.game().autoExecution().setMarked(AutoExecution::Profit, true);
    main.game().autoExecution().setMarked(AutoExecution::UrgentTasks, true);
    main.findChild<ActionsGroup*>(QStringLiteral("actionsGroup"))->BitBtn7Click();
    const LogPanel& log = *main.findChild<LogPanel*>(QStringLiteral("Memo1"));
    // Let the session start and the first watch step settle before measuring.
    runLoopFor(2000);
    // VORTAK_BENCH_SHOW_LOG=1 shows what the session did before the measurement.
    if (qEnvironmentVariableIsSet("VORTAK_BENCH_SHOW_LOG"))
        out << log.toPlainText() << Qt::endl;

    TimerCount timers;
    app.installEventFilter(&timers);
    const int linesBefore = log.lineCount();
    const double serverBefore = childCpuSeconds(server.processId());
    const Usage before = processUsage();
    QElapsedTimer elapsed;
    elapsed.start();
    runLoopFor(seconds * 1000);
    const Usage after = processUsage();
    const double wall = static_cast<double>(elapsed.elapsed()) / 1000.0;
    const double serverAfter = childCpuSeconds(server.processId());
    app.removeEventFilter(&timers);

    out << "idle session, boss watch every 5 s, mission walk and auto-execution on, " << QString::number(wall, 'f', 1)
        << " s:" << Qt::endl;
    out << "  process CPU time: " << QString::number((after.cpuSeconds - before.cpuSeconds) * 1000.0, 'f', 1) << " ms ("
        << QString::number((after.cpuSeconds - before.cpuSeconds) / wall * 100.0, 'f', 3) << " % of one core)"
        << Qt::endl;
    out << "  wake-ups (voluntary context switches, all threads): "
        << QString::number(static_cast<double>(after.voluntary - before.voluntary) / wall, 'f', 2)
        << " /s; involuntary "
        << QString::number(static_cast<double>(after.involuntary - before.involuntary) / wall, 'f', 2) << " /s"
        << Qt::endl;
    out << "  log lines written: " << log.lineCount() - linesBefore << Qt::endl;
    out << "  queued calls delivered on the user-interface thread: " << timers.metaCalls << Qt::endl;
    out << "  timer events on the user-interface thread:" << Qt::endl;
    for (auto it = timers.counts.cbegin(); it != timers.counts.cend(); ++it)
        out << "    " << it.key() << ": " << it.value() << Qt::endl;
    out << "  stand-in server process CPU time: " << QString::number((serverAfter - serverBefore) * 1000.0, 'f', 0)
        << " ms" << Qt::endl;

    server.terminate();
    server.waitForFinished(5000);
    return 0;
}
