// SPDX-License-Identifier: GPL-3.0-or-later
// The game of a session without any window: the session start's refresh and the account's stored
// settings, the clock's countdown and daily reset, all on the run's own objects.
#include "SteppingClock.h"
#include "TestGameContext.h"
#include "session/Game.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace vortak;

class TestGame final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sessionStartWithoutWindows_data();
    void sessionStartWithoutWindows();
    void clockDrivesTheRun();
};

namespace
{
void writeConfig(TestGameContext& context, const QByteArray& account)
{
    QFile file(context.game().configPath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[Test]\nid=1001\n" + account);
}
} // namespace

void TestGame::sessionStartWithoutWindows_data()
{
    QTest::addColumn<QByteArray>("account");
    QTest::addColumn<bool>("applied");
    const QByteArray stored = "actions=1100001\nprison=3\ndoPrison=011\nautoHit=4\n";
    QTest::newRow("stored settings asked for") << QByteArray(stored + "saveLoadSettings=1\n") << true;
    QTest::newRow("stored settings, not asked for") << QByteArray(stored + "saveLoadSettings=0\n") << false;
    // Only "1" asks for them: any other value, like a missing one, leaves the run as it starts.
    QTest::newRow("saveLoadSettings=2") << QByteArray(stored + "saveLoadSettings=2\n") << false;
    QTest::newRow("saveLoadSettings=01") << QByteArray(stored + "saveLoadSettings=01\n") << false;
    QTest::newRow("saveLoadSettings missing") << QByteArray(stored) << false;
}

void TestGame::sessionStartWithoutWindows()
{
    QFETCH(QByteArray, account);
    QFETCH(bool, applied);
    test::SteppingClock clock;
    TestGameContext context;
    writeConfig(context, account);
    context.server().setReply(
        "getInfo", "<name>%D0%92%D0%B0%D1%81%D1%8F</name><money>1234</money><rating>300</rating>");
    context.server().setReply("getAllBuildingsRewardsInfo", "<timetoprofit>90</timetoprofit>");
    Game& run = context.game();
    // The clock's own timer would take a second off the countdown while the start waits for its
    // replies on a slow machine; the seconds here are the test's.
    context.game().clockTimer().stop();

    context.game().startSession();

    // The refresh ran as its button would: the panel's values are the run's.
    QVERIFY(context.methods().contains("getFriendRatings"));
    QVERIFY(context.methods().contains("getInfo"));
    QCOMPARE(run.information().value(InfoCaption::ProfitCountdown), "0:01:30");
    QCOMPARE(run.information().value(InfoCaption::Cigarettes), "1234");
    // The stored settings were applied to the run's objects, none of them shown anywhere.
    QCOMPARE(run.autoExecution().isMarked(AutoExecution::Cigarettes), applied);
    QCOMPARE(run.autoExecution().isMarked(AutoExecution::Profit), applied);
    QVERIFY(!run.autoExecution().isMarked(AutoExecution::ToiletPaper));
    QCOMPARE(run.autoExecution().isOn(), applied);
    QCOMPARE(run.missionWalk().prison(), applied ? 3 : 0);
    QCOMPARE(run.missionWalk().eatPresents(), applied);
    QCOMPARE(run.missionWalk().walkOn(), applied);
    QCOMPARE(run.bosses().automaticHit(), applied ? 4 : 0);
    if (applied) {
        QVERIFY(context.logLines().contains("Автовыполнение включено"));
        QVERIFY(context.logLines().contains("Прохождение движух включено"));
    }
}

void TestGame::clockDrivesTheRun()
{
    test::SteppingClock clock(QDateTime(QDate(2026, 3, 1), QTime(3, 29, 58)));
    TestGameContext context;
    QTemporaryDir dir;
    const QString list = dir.filePath("bosses.txt");
    {
        QFile file(list);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Шайба - 1\r\n");
    }
    writeConfig(context, "loadBossList=1\nbossListPath=" + list.toUtf8() + "\nsaveLoadSettings=1\n");
    Game& run = context.game();
    context.game().clockTimer().stop(); // the seconds here are the test's
    // The stored choice of the settings dialog, without a dialog: the load loads the list at once
    // and switches the attack on; the player then empties the queue and switches it off.
    run.loadConfig();
    QCOMPARE(run.bosses().queue().rowCount(), 1);
    QVERIFY(run.bosses().bossAttackOn());
    run.bosses().queue().clear();
    run.bosses().BitBtn14Click();
    QVERIFY(!run.bosses().bossAttackOn());
    run.information().setValue(InfoCaption::ProfitCountdown, "0:00:02");

    // Two seconds: the profit countdown runs out and stands.
    for (int i = 0; i < 3; ++i) {
        clock.advance(1);
        context.game().uptimeClock().tick();
    }
    QCOMPARE(run.information().value(InfoCaption::ProfitCountdown), "0:00:00");
    // 3:30:00 came with the last second: the daily reset reloaded the boss list and switched the
    // attack on, as the settings dialog's choice asks.
    QCOMPARE(run.bosses().queue().rowCount(), 1);
    QVERIFY(run.bosses().bossAttackOn());
}

QTEST_GUILESS_MAIN(TestGame)
#include "TestGame.moc"
