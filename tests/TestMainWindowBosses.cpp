// SPDX-License-Identifier: GPL-3.0-or-later
// The boss groups inside the main window: a session start fills them, and a queued battle starts.
#include "Children.h"
#include "ShellTestSetup.h"
#include "bosses/BossBattle.h"
#include "session/Game.h"
#include "ui/BossBattleGroup.h"
#include "ui/BossInventoryGroup.h"
#include "ui/BossQueuePanel.h"
#include "ui/CurrentBattleGroup.h"
#include "ui/InfoGroup.h"
#include "ui/KeyCountLabel.h"
#include "ui/LogPanel.h"
#include "ui/TForm2.h"
#include "ui/WeaponsGroup.h"
#include "ui/widgets/Gauge.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace vortak;

namespace
{
// A player reply whose values the tests look for again: the name is percent-encoded UTF-8 and must
// reach the title as Вася, money 1234 shows as cigarettes, diamond 56 as roubles, spell 6 as the
// 12 in "Яд x12" and boss 14 with 21 wins. A change here needs the same change in the checks.
QString getInfo()
{
    return QStringLiteral(
        "<name>%D0%92%D0%B0%D1%81%D1%8F</name><rating>300</rating><money>1234</money><diamond>56</diamond>"
        "<sugar>7</sugar><toilet_paper>80</toilet_paper><soap>9</soap><energy>100</energy><basePopularity>11</"
        "basePopularity>"
        "<masters_love>12</masters_love><playerTalentPoints>13</playerTalentPoints><beard>3</beard><milk>14</milk>"
        R"(<collected_spells><spell id="4">3</spell><spell id="5">0</spell><spell id="6">12</spell></collected_spells>)"
        R"(<playerFlasks><flask id="3">1</flask><flask id="4">2</flask><flask id="5">3</flask><flask id="6">4</flask>)"
        R"(<flask id="7">5</flask><flask id="8">6</flask></playerFlasks>)"
        "<playerWins><playerWin><bossId>14</bossId><winCount>21</winCount><coolWinCount>5</coolWinCount>"
        "<epicWinCount>1</epicWinCount><droppedKeys>3</droppedKeys></playerWin>"
        "<playerWin><bossId>16</bossId><winCount>2</winCount><droppedKeys>1</droppedKeys></playerWin></playerWins>");
}

// A battle in progress with boss 14 at 31000 of 50000 health, 13000 seconds left and two friends
// in the damage rating. It is the reply to getBoss, not to startBattle.
QString battleScreen()
{
    return QStringLiteral(
        "<screen>battle</screen><id>14</id><mode>epic</mode><h_full>50000</h_full><h_now>31000</h_now>"
        "<battle_time>13000</battle_time><friends_rating>"
        "<friend><uid>12345</uid><damage>678</damage></friend>"
        "<friend><uid>23456</uid><damage>90</damage></friend></friends_rating>");
}
} // namespace

// Each test builds the setup, the game from its config path and then the window, and hands over
// the server table before anything is requested. The replies are fixed in advance, so the panels
// can be compared with exact values, except in the demo game, whose server makes up its own.
class TestMainWindowBosses final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sessionFillsThePanelsAndAQueuedBattleStarts();
    void clockCountsBothCountdowns();
    void windowOperationsFillTheirGroups();
    void demoGameBattle();
};

// Follows one battle from end to end: session start, choice of difficulty and boss, the attack
// switch, the filled battle panel and the profile opened from the damage list.
void TestMainWindowBosses::sessionFillsThePanelsAndAQueuedBattleStarts()
{
    test::ShellTestSetup setup;
    // Written before Game is built from this path; the profile address is needed at the very end
    // of the test.
    setup.writeConfig("[programmSettings]\nprofileUrl=https://vk.example/id\n");
    sim::SimServer& server = setup.server(1);
    server.setReply("getInfo", getInfo());
    // Two screens without a battle come first, so that the player is free to attack. The battle is
    // the third reply and fills the panel once the attack has been made.
    server.setReplySequence("getBoss", {"<screen>boss</screen>", "<screen>boss</screen>", battleScreen()});
    server.setReply("getAllBuildingsRewardsInfo", "<timetoprofit>3600</timetoprofit>");
    server.setReply("startBattle", "<code>0</code>");

    Game game(setup.configPath());
    TForm2 w(game);
    game.setServers(setup.serverTable());
    w.session().accountName = "Main";
    w.session().userId = "12345";
    w.session().authKey = "0123456789abcdef0123456789abcdef";
    w.startSession();

    QCOMPARE(w.windowTitle(), QStringLiteral("Vortak - Вася"));
    QCOMPARE(test::child<InfoGroup>(w, "GroupBox1").value("Папиросы").text(), "1234");
    // 3600 seconds from the buildings' reply, shown as hours, minutes and seconds.
    QCOMPARE(test::child<InfoGroup>(w, "GroupBox1").profitCountdown().text(), "1:00:00");
    QCOMPARE(w.session().level, 5);
    QCOMPARE(w.session().maxAttacks, 24);
    QCOMPARE(test::child<BossInventoryGroup>(w, "GroupBox2").winLabel(6).text(), "21"); // Бурят's row
    QCOMPARE(test::child<BossInventoryGroup>(w, "GroupBox2").keyLabel(16).text(), "1");
    QCOMPARE(test::child<BossBattleGroup>(w, "bossBattleGroup").currentBattle().weapons().weaponSelector().itemText(2),
        "Яд x12");
    QVERIFY(test::child<LogPanel>(w, "Memo1").toPlainText().contains("Информация обновлена"));
    QVERIFY(test::child<LogPanel>(w, "Memo1").toPlainText().contains("Можно нападать на босса"));

    BossQueuePanel& queue = test::child<BossBattleGroup>(w, "bossBattleGroup").queuePanel();
    // The difficulty is chosen first because the queue line takes the one selected when the boss
    // is added. Index 2 reads as 3 in the queue, goes to the server as "epic" and shows in the
    // panel as "Авторитетный".
    queue.difficultySelector().setCurrentIndex(2);
    QTest::mouseClick(&queue.bossButton(6), Qt::LeftButton); // Бурят
    QCOMPARE(queue.lines(), QStringList{"Бурят - 3"});
    QTest::mouseClick(
        &test::child<BossBattleGroup>(w, "bossBattleGroup").currentBattle().attackButton(), Qt::LeftButton);

    // The click has run the whole attack by the time it returns: the boss has left the queue and
    // the battle is on show, with no waiting in between.
    QVERIFY(queue.isEmpty());
    const QString log = test::child<LogPanel>(w, "Memo1").toPlainText();
    QVERIFY(log.contains("] Атака на боссов включена"));
    QVERIFY(log.contains("] Успешно напали на босса - Бурят"));
    CurrentBattleGroup& panel = test::child<BossBattleGroup>(w, "bossBattleGroup").currentBattle();
    QCOMPARE(panel.bossNameLabel().text(), "Бурят");
    QCOMPARE(panel.difficultyLabel().text(), "Авторитетный");
    QCOMPARE(panel.healthText().text(), "31000/50000");
    QCOMPARE(panel.healthGauge().foreColour(), QColor(0, 128, 0));
    QCOMPARE(panel.timeGauge().foreColour(), QColor(128, 128, 0));
    // 13000 seconds are 3 * 3600 + 36 * 60 + 40.
    QCOMPARE(panel.battleTimeText().text(), "3:36:40");
    QCOMPARE(panel.damageList().count(), 2);
    const QList<sim::RecordedRequest> requests = server.requests();
    QStringList starts;
    for (const auto& request : requests) {
        if (request.method == "startBattle")
            starts << request.field("boss_id") + " " + request.field("mode");
    }
    // Exactly one start, with the id and mode of the queued boss: the attack neither repeats the
    // request nor sends the row number 6 in place of the id 14.
    QCOMPARE(starts, QStringList{"14 epic"});

    // The damage list opens the configured profile address.
    panel.damageList().setCurrentRow(0);
    // The signal is emitted directly, so no real double click on an item's rectangle is needed.
    // The uid of the first friend, 12345, is put at the end of the configured address.
    Q_EMIT panel.damageList().itemDoubleClicked(panel.damageList().item(0));
    QCOMPARE(setup.openedUrls(), QList<QUrl>{QUrl("https://vk.example/id12345")});

    // A look at the window with the battle on show.
    if (const QByteArray path = qgetenv("VORTAK_BOSSES_SNAPSHOT"); !path.isEmpty()) {
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.grab().save(QString::fromLocal8Bit(path));
    }
}

// One tick of the shared clock must lower both the profit and the battle countdown by a second.
// The tick is emitted by hand, which keeps the test independent of real time.
void TestMainWindowBosses::clockCountsBothCountdowns()
{
    test::ShellTestSetup setup;
    // 21601 seconds are one more than six hours, so a single tick brings the display to the round
    // 6:00:00.
    setup.server(1).setReply("getBoss",
        "<screen>battle</screen><id>14</id><h_full>10</h_full><h_now>5</h_now><battle_time>21601</battle_time>");
    Game game(setup.configPath());
    TForm2 w(game);
    game.setServers(setup.serverTable());
    w.getBoss();
    game.information().setValue(InfoCaption::ProfitCountdown, "0:00:02");
    CurrentBattleGroup& panel = test::child<BossBattleGroup>(w, "bossBattleGroup").currentBattle();
    QCOMPARE(panel.battleTimeText().text(), "6:00:01");
    Q_EMIT game.uptimeClock().countdownsTick();
    QCOMPARE(test::child<InfoGroup>(w, "GroupBox1").profitCountdown().text(), "0:00:01");
    QCOMPARE(panel.battleTimeText().text(), "6:00:00");
    QCOMPARE(panel.timeGauge().progress(), 21600);
    // With 21600 seconds left the gauge is green, while the 13000 of the other battle give it a
    // different colour: the time left decides.
    QCOMPARE(panel.timeGauge().foreColour(), QColor(0, 128, 0));
}

void TestMainWindowBosses::windowOperationsFillTheirGroups()
{
    // refresh, bossRefresh and getBoss, each on its own: only its part, and only its own request.
    test::ShellTestSetup setup;
    sim::SimServer& server = setup.server(1);
    server.setReply("getBoss", battleScreen());
    Game game(setup.configPath());
    TForm2 w(game);
    game.setServers(setup.serverTable());

    w.refresh(getInfo());
    QCOMPARE(w.windowTitle(), QStringLiteral("Vortak - Вася"));
    QCOMPARE(test::child<InfoGroup>(w, "GroupBox1").value("Рубли").text(), "56");
    // refresh() was given the same reply, wins included, yet leaves the boss table alone; filling
    // it is left to bossRefresh() below.
    QCOMPARE(test::child<BossInventoryGroup>(w, "GroupBox2").winLabel(6).text(), "0");

    w.bossRefresh(getInfo());
    QCOMPARE(test::child<BossInventoryGroup>(w, "GroupBox2").winLabel(6).text(), "21");
    QCOMPARE(test::child<BossBattleGroup>(w, "bossBattleGroup").currentBattle().weapons().weaponSelector().itemText(2),
        "Яд x12");
    // Still the text shown before any battle: bossRefresh() fills the wins and weapons but does
    // not touch the current battle.
    QCOMPARE(test::child<BossBattleGroup>(w, "bossBattleGroup").currentBattle().bossNameLabel().text(), "Имя босса");
    // Both calls worked from the text passed to them and asked the server for nothing.
    QVERIFY(server.requests().isEmpty());

    w.getBoss();
    QCOMPARE(test::child<BossBattleGroup>(w, "bossBattleGroup").currentBattle().bossNameLabel().text(), "Бурят");
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(server.requests().first().method, "getBoss");
    // getBoss() leaves the profit countdown at its initial value, as it asks for no buildings.
    QCOMPARE(test::child<InfoGroup>(w, "GroupBox1").profitCountdown().text(), "0:00:00");
}

// A queue whose first boss cannot be fought must go on to the next: the missing key is logged, the
// boss is dropped, and the second battle starts in the same call.
void TestMainWindowBosses::demoGameBattle()
{
    // The stand-in server's own small game: a keyless boss behind one that needs a key.
    test::ShellTestSetup setup;
    setup.server(1).enableDemoGame();
    Game game(setup.configPath());
    TForm2 w(game);
    game.setServers(setup.serverTable());
    w.session().accountName = "Demo";
    w.session().userId = "100500";
    w.session().authKey = "demo-key";
    w.startSession();
    QVERIFY(test::child<LogPanel>(w, "Memo1").toPlainText().contains("] Информация обновлена"));
    QVERIFY(w.windowTitle().startsWith("Vortak - "));
    QVERIFY(w.windowTitle().size() > QStringLiteral("Vortak - ").size());

    BossQueuePanel& queue = test::child<BossBattleGroup>(w, "bossBattleGroup").queuePanel();
    // Each boss gets a different difficulty, so the panel's "Пацанский" proves that the battle
    // took the one stored with Кирпич and not that of the boss before it.
    queue.difficultySelector().setCurrentIndex(2);
    queue.BossListAdd(QStringLiteral("Дядя Миша"));
    queue.difficultySelector().setCurrentIndex(0);
    queue.BossListAdd(QStringLiteral("Кирпич"));
    w.bosses().BitBtn14Click();

    QVERIFY(queue.isEmpty());
    const QString log = test::child<LogPanel>(w, "Memo1").toPlainText();
    QVERIFY2(log.contains("] Мало ключей для атаки на Дядя Миша"), qPrintable(log));
    QVERIFY2(log.contains("] Успешно напали на босса - Кирпич"), qPrintable(log));
    CurrentBattleGroup& panel = test::child<BossBattleGroup>(w, "bossBattleGroup").currentBattle();
    QCOMPARE(panel.bossNameLabel().text(), "Кирпич");
    QCOMPARE(w.bosses().currentBossId(), 1);
    QCOMPARE(panel.difficultyLabel().text(), "Пацанский");
    // The demo server chooses these numbers, so it is enough that they are positive.
    QVERIFY(panel.healthGauge().maximum() > 0);
    QVERIFY(panel.timeGauge().progress() > 0);
    // Starting a battle does not switch the attack off, even with the queue now empty.
    QVERIFY(w.bosses().bossAttackOn());
}

QTEST_MAIN(TestMainWindowBosses)
#include "TestMainWindowBosses.moc"
