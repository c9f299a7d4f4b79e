// SPDX-License-Identifier: GPL-3.0-or-later
// The look at one account that --status prints: what the session holds now, and its one line.
#include "FakeTicker.h"
#include "SimServer.h"
#include "SteppingClock.h"
#include "session/AccountStatus.h"
#include "session/Game.h"
#include "session/ServerSettings.h"
#include "shell/settings/ConfigFile.h"
#include "shell/settings/ProgramSettings.h"

#include <QTemporaryDir>
#include <QTest>

using namespace vortak;

class TestAccountStatus final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void snapshotOfTheSession();
    void line_data();
    void line();
};

void TestAccountStatus::snapshotOfTheSession()
{
    const test::SteppingClock clock(QDateTime(QDate(2027, 1, 4), QTime(17, 0, 0)));
    sim::SimServer server;
    server.enableDemoGame(true);
    QVERIFY(server.start(0));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    ConfigFile config(path);
    for (int i = 1; i <= 6; ++i)
        config.write(QStringLiteral("programmSettings"), QStringLiteral("server%1").arg(i), server.address());
    auto autoTicker = std::make_unique<FakeTicker>();
    FakeTicker& autoExecution = *autoTicker;
    Game game(path, std::move(autoTicker), std::make_unique<FakeTicker>());
    game.setServers(serverTable(ProgramSettings(ConfigFile(path))));
    game.session().userId = QStringLiteral("1001");

    AccountStatus idle = accountStatus(QStringLiteral("Вася"), game, QString(), false);
    QCOMPARE(idle.name, "Вася");
    QVERIFY(idle.timers.isEmpty());
    QVERIFY(idle.friendRuns.isEmpty());
    QCOMPARE(idle.panel.size(), InfoPanel::captions().size());

    const QString firstRow = InfoPanel::captions().constFirst();
    game.information().setValue(firstRow, QStringLiteral("12345"));
    game.autoExecution().setMarked(1, true);
    game.autoExecution().BitBtn7Click();
    QVERIFY(game.autoExecution().isOn());
    autoExecution.advance(2 * 60 * 1000); // ten minutes still to go
    game.bosses().queue().append(QStringLiteral("1 1"));
    game.bosses().queue().append(QStringLiteral("2 1"));
    game.friendRuns().enter(FriendRunKind::Presents, 100);
    game.friendRuns().progress(FriendRunKind::Presents, 40);

    const AccountStatus busy = accountStatus(QStringLiteral("Вася"), game, QString(), true);
    QCOMPARE(busy.timers.size(), 1);
    QCOMPARE(busy.timers.constFirst().name, "Автовыполнение");
    QCOMPARE(busy.timers.constFirst().nextRun, QDateTime(QDate(2027, 1, 4), QTime(17, 10, 0)));
    QCOMPARE(busy.queueLength, 2);
    QCOMPARE(busy.friendRuns.size(), 1);
    QCOMPARE(busy.friendRuns.constFirst().kind, "presents");
    QCOMPARE(busy.friendRuns.constFirst().done, 40);
    QCOMPARE(busy.friendRuns.constFirst().total, 100);
    QCOMPARE(busy.panel.constFirst(), qMakePair(firstRow, QStringLiteral("12345")));
    const QString line = statusLine(busy);
    QVERIFY2(line.contains(firstRow + QStringLiteral(" 12345")), qPrintable(line));
    QVERIFY2(line.contains(QStringLiteral("Автовыполнение: следующий запуск в 17:10:00")), qPrintable(line));
    QVERIFY2(line.contains(QStringLiteral("Отправить подогревы корешам: 40 из 100")), qPrintable(line));

    // A run that ended is no longer under way; a new one of the kind starts from nothing.
    game.friendRuns().leave(FriendRunKind::Presents);
    QVERIFY(accountStatus(QStringLiteral("Вася"), game, QString(), true).friendRuns.isEmpty());
    game.friendRuns().enter(FriendRunKind::Presents, 7);
    QCOMPARE(accountStatus(QStringLiteral("Вася"), game, QString(), true).friendRuns.constFirst().done, 0);
    game.friendRuns().leave(FriendRunKind::Presents);

    game.autoExecution().BitBtn7Click();
    QVERIFY(accountStatus(QStringLiteral("Вася"), game, QString(), true).timers.isEmpty());
    game.end();
}

void TestAccountStatus::line_data()
{
    QTest::addColumn<AccountStatus>("status");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("absent");

    AccountStatus waiting;
    waiting.name = QStringLiteral("Петя");
    QTest::newRow("before its login") << waiting << QStringList{QStringLiteral("Петя: ещё не вошёл")}
                                      << QStringList{QStringLiteral("в игре")};
    AccountStatus failed = waiting;
    failed.loginFailure = QStringLiteral("Неверные данные");
    QTest::newRow("login failed") << failed << QStringList{QStringLiteral("Петя: не вошёл: Неверные данные")}
                                  << QStringList{QStringLiteral("в игре")};
    AccountStatus playing = failed;
    playing.loggedIn = true;
    playing.loginFailure.clear();
    playing.panel = {{QStringLiteral("Папиросы"), QStringLiteral("300")}, {QStringLiteral("Сахар"), QString()}};
    playing.timers = {{QStringLiteral("Атаковать"), QDateTime()}};
    playing.queueLength = 5;
    playing.friendRuns = {{QStringLiteral("attack"), QStringLiteral("Наехать на кореша"), 3, 10}};
    QTest::newRow("playing") << playing
                             << QStringList{QStringLiteral("Петя: в игре"), QStringLiteral("Папиросы 300"),
                                    QStringLiteral("Атаковать: включено"), QStringLiteral("очередь боссов: 5"),
                                    QStringLiteral("Наехать на кореша: 3 из 10")}
                             << QStringList{QStringLiteral("Сахар"), QStringLiteral("\n")};
}

void TestAccountStatus::line()
{
    QFETCH(AccountStatus, status);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, absent);
    const QString line = statusLine(status);
    for (const QString& part : expected)
        QVERIFY2(line.contains(part), qPrintable(line + QStringLiteral(" / ") + part));
    for (const QString& part : absent)
        QVERIFY2(!line.contains(part), qPrintable(line + QStringLiteral(" / ") + part));
}

QTEST_GUILESS_MAIN(TestAccountStatus)
#include "TestAccountStatus.moc"
