// SPDX-License-Identifier: GPL-3.0-or-later
// The state the boss battles keep for a window or for none: the interval, the battle on show and its
// countdown, and what a display set later is shown.
#include "BossBattleFixture.h"

#include <QTest>

using namespace vortak;

// addColumn<GaugeColour>() and QFETCH store the enum in a QVariant, which needs it known to the
// meta-type system. The macro has to stand outside any namespace and take the qualified name.
Q_DECLARE_METATYPE(vortak::GaugeColour)

namespace
{
using F = BossBattleFixture;
} // namespace

// QtTest runs each private slot as a test, except the _data slots, which fill the table for their
// namesake and make it run once per row. Every test builds its own battles, so none depends on
// what another left behind. Q_OBJECT in a .cpp needs the .moc include at the end.
class TestBossBattle final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void withoutDisplay();
    void displaySetLater();
    void displayTakenOff();
    void interval_data();
    void interval();
    void intervalFixedWhileWatching();
    void battleOnShow();
    void countdownMarks_data();
    void countdownMarks();
    void countdownStopsAtZero();
};

void TestBossBattle::withoutDisplay()
{
    // No window: the switch, the steps, the automatic hit and the purchases run and log the same.
    TestGameContext context;
    // Kept as a raw pointer so the test can look at the ticker after ownership has moved into
    // bosses; it is valid as long as bosses lives.
    auto* ticker = new FakeTicker;
    BossBattle bosses(context, std::unique_ptr<Ticker>(ticker));
    bosses.queue().append("Сизый - 2");
    bosses.hitButtons(1);
    // Both replies are used up by the one switch click below: the first step reads the win over
    // boss 2 and attacks the next in the queue, then the new battle is read and hit. Queue and
    // automatic hit must therefore be set before the click.
    context.server().setReplySequence("getBoss", {F::bossScreen("2", "win"), F::battleScreen(2, 21601)});
    context.server().setReply("startBattle", "<code>0</code>");
    context.server().setReply("hitBoss", "<code>0</code><damage>5</damage>");
    context.server().setReply("buyKey", "<code>3</code>");
    bosses.BitBtn14Click();
    QCOMPARE(context.logLines(),
        (QStringList{"Атака на боссов включена", "Вы победили босса - Сизый", "Можно нападать на босса",
            "Успешно напали на босса - Сизый", "Вы нанесли боссу 5 урона!"}));
    QCOMPARE(context.requests("hitBoss").first().field("boss_id"), "2");
    QCOMPARE(bosses.watch().resultCaption(), "Побед 1 из 1");
    QCOMPARE(bosses.currentBossId(), 2);
    QVERIFY(ticker->isActive());
    // The battle came with 21601 seconds left, so one tick gives 21600, exactly six hours.
    bosses.countdownTick();
    QCOMPARE(bosses.countdown().text, "6:00:00");
    context.clear();
    // The key purchase fails on the server's code 3, while the buff at StashPosition is turned
    // down with no reply set for it.
    bosses.buyBossKey(2);
    bosses.buyBuff(StashPosition);
    bosses.BitBtn14Click();
    QCOMPARE(context.logLines(),
        (QStringList{"Нет денег для покупки ключа", "Нельзя купить шмот", "Атака на боссов выключена"}));
    QVERIFY(!ticker->isActive());
}

void TestBossBattle::displaySetLater()
{
    // A window that comes later shows at once what the battles keep.
    TestGameContext context;
    BossBattle bosses(context, std::make_unique<FakeTicker>());
    bosses.setIntervalText("15");
    bosses.setAutomaticHit(3);
    context.server().setReplySequence("getBoss", {F::bossScreen("7", "lose"), F::bossScreen()});
    bosses.queue().append("Циклоп - 1");
    context.server().setReply("startBattle", "<code>6</code>");
    // A step with a battle lost and Циклоп refused, then one that finds the queue empty: off again.
    bosses.BitBtn14Click();
    QVERIFY(!bosses.bossAttackOn());
    bosses.setIntervalText("");
    bosses.BitBtn14Click(); // on again, without timer

    FakeBossBattleDisplay display;
    const DisplayBinding<BossBattleDisplay> binding = bosses.bindDisplay(display);
    // Nothing changes in bosses between the binding and these checks, so the values can only come
    // from the bind call itself.
    QCOMPARE(display.attackOn, true);
    QCOMPARE(display.intervalText, "");
    // The box stays open although the attack is on: an empty interval starts no timer that an edit
    // could contradict.
    QVERIFY(display.intervalEditable);
    QCOMPARE(display.automaticHit, 3);
    QCOMPARE(display.resultCaption, "Побед 0 из 1");
}

void TestBossBattle::displayTakenOff()
{
    F f;
    f.binding.reset();
    // The count is taken after the binding is gone, so calls made while it was bound do not
    // matter; from here the number must stand still.
    const int calls = f.display.calls;
    f.context.server().setReply("getBoss", F::battleScreen(3));
    f.bosses.BitBtn14Click();
    f.bosses.hitButtons(2);
    f.bosses.countdownTick();
    f.bosses.BitBtn14Click();
    QCOMPARE(f.display.calls, calls);
    QCOMPARE(f.bosses.currentBossId(), 3);
    QCOMPARE(f.context.logLines(), (QStringList{"Атака на боссов включена", "Атака на боссов выключена"}));
}

void TestBossBattle::interval_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    // The expected interval is the kept text times 1000.
    QTest::addColumn<int>("intervalMs"); // 0: no timer
    QTest::newRow("60") << "60"
                        << "60" << 60000;
    QTest::newRow("1") << "1"
                       << "1" << 1000;
    QTest::newRow("six digits") << "999999"
                                << "999999" << 999999000;
    // The text is cut before it is stored, so 1234567 becomes 123456 and the timer gets 123456000
    // ms. With six digits the largest value is 999999000, which still fits an int.
    QTest::newRow("seven digits kept to six") << "1234567"
                                              << "123456" << 123456000;
    // Zero stays in the box as typed but counts as no timer, just like an empty text.
    QTest::newRow("0") << "0"
                       << "0" << 0;
    QTest::newRow("empty") << ""
                           << "" << 0;
}

void TestBossBattle::interval()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(int, intervalMs);
    F f;
    QCOMPARE(f.bosses.intervalText(), "60");
    f.bosses.setIntervalText(typed);
    QCOMPARE(f.bosses.intervalText(), kept);
    QCOMPARE(f.display.intervalText, kept);
    f.bosses.BitBtn14Click();
    QCOMPARE(f.ticker->isActive(), intervalMs > 0);
    // The interval is compared only where a timer was started.
    if (intervalMs > 0)
        QCOMPARE(f.ticker->interval(), intervalMs);
}

void TestBossBattle::intervalFixedWhileWatching()
{
    F f;
    f.bosses.setIntervalText("20");
    f.bosses.BitBtn14Click();
    QVERIFY(!f.bosses.intervalEditable());
    f.display.intervalText = "7"; // as a box that took an edit anyway
    // The refused text must also be overwritten on the display, or the box would show 7 while the
    // timer runs at 20 seconds.
    f.bosses.setIntervalText("7");
    QCOMPARE(f.bosses.intervalText(), "20");
    QCOMPARE(f.display.intervalText, "20");
    QCOMPARE(f.ticker->interval(), 20000);
    f.bosses.BitBtn14Click();
    QVERIFY(f.bosses.intervalEditable());
    f.bosses.setIntervalText("7");
    QCOMPARE(f.bosses.intervalText(), "7");
    QCOMPARE(f.display.intervalText, "7");
    QVERIFY(f.display.intervalEditable);
}

void TestBossBattle::battleOnShow()
{
    F f;
    QCOMPARE(f.bosses.currentBossId(), 0);
    // One reply for each getBoss() below, in order. The replace relies on the fixture's screen
    // holding "<h_full>100"; without that text it would change nothing and the health would not
    // fail.
    f.context.server().setReplySequence("getBoss",
        {F::battleScreen(16), F::battleScreen(17), F::battleScreen(2).replace("<h_full>100", "<h_full>0"),
            F::bossScreen()});
    f.bosses.getBoss();
    QCOMPARE(f.bosses.currentBossId(), 16);
    f.bosses.getBoss(); // no boss 17: the battle on show stays
    QCOMPARE(f.bosses.currentBossId(), 16);
    QCOMPARE(f.display.bossName, "Дядя Миша");
    f.bosses.getBoss(); // the boss is read before the health fails
    QCOMPARE(f.bosses.currentBossId(), 2);
    QCOMPARE(f.display.bossName, "Сизый");
    // The boss screen ends the battle: the id returns to 0 and the display is cleared once, which
    // also shows that the two failed reads before it cleared nothing.
    f.bosses.getBoss();
    QCOMPARE(f.bosses.currentBossId(), 0);
    QCOMPARE(f.display.cleared, 1);
}

void TestBossBattle::countdownMarks_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("progress");
    QTest::addColumn<GaugeColour>("colour");
    // The seconds are those before the tick, so each mark is entered one higher: 21601 lands on
    // 21600. A colour is expected at the mark itself.
    QTest::newRow("6:00:00 green") << 21601 << "6:00:00" << 21600 << GaugeColour::Green;
    QTest::newRow("4:00:00 olive") << 14401 << "4:00:00" << 14400 << GaugeColour::Olive;
    QTest::newRow("2:00:00 maroon") << 7201 << "2:00:00" << 7200 << GaugeColour::Maroon;
    QTest::newRow("between the marks") << 7200 << "1:59:59" << 7199 << GaugeColour::Unchanged;
    // 30000 less one tick is 29999 seconds, or 8:19:59. The text shows that in full, while the
    // gauge is held at 28799.
    QTest::newRow("beyond the gauge") << 30000 << "8:19:59" << 28799 << GaugeColour::Unchanged;
}

void TestBossBattle::countdownMarks()
{
    QFETCH(int, seconds);
    QFETCH(QString, text);
    QFETCH(int, progress);
    QFETCH(GaugeColour, colour);
    F f;
    f.showBattleOf(1, seconds);
    f.bosses.countdownTick();
    QCOMPARE(f.bosses.countdown().text, text);
    QCOMPARE(f.bosses.countdown().progress, progress);
    QCOMPARE(f.display.countdownText, text);
    QCOMPARE(f.display.countdownProgress, progress);
    QCOMPARE(f.display.countdownColour, colour);
}

void TestBossBattle::countdownStopsAtZero()
{
    F f;
    // Two seconds and three ticks: 1, 0, and 0 again, so the third must not take the clock below
    // zero.
    f.showBattleOf(1, 2);
    f.bosses.countdownTick();
    f.bosses.countdownTick();
    f.bosses.countdownTick();
    QCOMPARE(f.display.countdownText, "0:00:00");
    QCOMPARE(f.display.countdownProgress, 0);

    // The boss screen clears the battle time: the clock stops counting there.
    f.showBattleOf(1, 100);
    f.context.server().setReply("getBoss", F::bossScreen());
    f.bosses.getBoss();
    // Were the 100 seconds still kept, this tick would show 0:01:39.
    f.bosses.countdownTick();
    QCOMPARE(f.bosses.countdown().text, "0:00:00");
    QCOMPARE(f.display.countdownText, "0:00:00");
    QCOMPARE(f.display.countdownProgress, 0);
}

QTEST_MAIN(TestBossBattle)
#include "TestBossBattle.moc"
