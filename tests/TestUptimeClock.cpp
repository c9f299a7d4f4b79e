// SPDX-License-Identifier: GPL-3.0-or-later
#include "SteppingClock.h"
#include "bosses/BattleCountdown.h"
#include "game/UptimeClock.h"
#include "session/PlayerInfo.h"

#include <QSignalSpy>
#include <QTest>

using namespace vortak;

// Drives the clock by calling tick() by hand, so that a whole day passes in a loop. Uptime counts
// the ticks, while the daily reset goes by the time of day, which SteppingClock sets; it is not
// passed to UptimeClock but has to exist before the ticks. The remaining tests step the two
// countdowns, whose state is a text such as "0:00:05" and, for the battle, a gauge that falls
// along with it.
class TestUptimeClock final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsAtZero();
    void aDayOfTicksCountsOneDay();
    void dayWords_data();
    void dayWords();
    void stepsRunInOrder();
    void resetOnlyOnExactlyHalfPastThree();
    void resetSkippedWhenTheSecondIsMissed();
    void countdownReachesZeroAndStays_data();
    void countdownReachesZeroAndStays();
    void battleGaugeColours_data();
    void battleGaugeColours();
    void countdownThatIsNoTimeOfDayStays();
};

void TestUptimeClock::startsAtZero()
{
    // Declared before the clock, which takes the flags and changes them at the daily reset, so
    // they must outlive it.
    DailyFlags flags;
    UptimeClock clock(flags);
    QCOMPARE(clock.clockText(), QStringLiteral("0:00:00"));
    QCOMPARE(clock.dayText(), QStringLiteral("0 дней"));
}

void TestUptimeClock::aDayOfTicksCountsOneDay()
{
    // The time of day stands at noon through all the ticks, so none of them meets 3:30:00 and only
    // the uptime moves.
    test::SteppingClock time(QDateTime(QDate(2026, 1, 1), QTime(12, 0, 0)));
    DailyFlags flags;
    UptimeClock clock(flags);
    QSignalSpy changes(&clock, &UptimeClock::uptimeChanged);
    // 86399 is 23 * 3600 + 59 * 60 + 59, the last second before the day turns.
    for (int i = 0; i < 86399; ++i)
        clock.tick();
    QCOMPARE(clock.clockText(), QStringLiteral("23:59:59"));
    QCOMPARE(clock.dayText(), QStringLiteral("0 дней"));
    clock.tick();
    QCOMPARE(clock.clockText(), QStringLiteral("0:00:00"));
    QCOMPARE(clock.dayText(), QStringLiteral("1 день"));
    // One signal for each tick, the one that turns the day included; its second argument is the
    // day text.
    QCOMPARE(changes.count(), 86400);
    QCOMPARE(changes.last().at(1).toString(), QStringLiteral("1 день"));
}

// The word follows the last digit: 1 takes "день", 2 to 4 take "дня", the others "дней". The count
// wraps after 255, so 256 days show as 0 and 257 as 1.
void TestUptimeClock::dayWords_data()
{
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("text");
    QTest::newRow("1") << 1 << QStringLiteral("1 день");
    QTest::newRow("2") << 2 << QStringLiteral("2 дня");
    QTest::newRow("4") << 4 << QStringLiteral("4 дня");
    QTest::newRow("5") << 5 << QStringLiteral("5 дней");
    QTest::newRow("10") << 10 << QStringLiteral("10 дней");
    QTest::newRow("11 looks at the last digit only") << 11 << QStringLiteral("11 день");
    QTest::newRow("12") << 12 << QStringLiteral("12 дня");
    QTest::newRow("21") << 21 << QStringLiteral("21 день");
    QTest::newRow("22") << 22 << QStringLiteral("22 дня");
    QTest::newRow("255") << 255 << QStringLiteral("255 дней");
    QTest::newRow("the day after 255") << 256 << QStringLiteral("0 дней");
    QTest::newRow("and on from there") << 257 << QStringLiteral("1 день");
}

void TestUptimeClock::dayWords()
{
    QFETCH(int, days);
    QFETCH(QString, text);
    DailyFlags flags;
    UptimeClock clock(flags);
    for (int i = 0; i < days; ++i)
        clock.IncDay();
    QCOMPARE(clock.dayText(), text);
}

void TestUptimeClock::stepsRunInOrder()
{
    // Set to the exact second of the reset, since at another time one tick would give only the
    // first two signals.
    test::SteppingClock time(QDateTime(QDate(2026, 1, 1), QTime(3, 30, 0)));
    DailyFlags flags;
    UptimeClock clock(flags);
    QStringList order;
    connect(&clock, &UptimeClock::uptimeChanged, this, [&] { order << QStringLiteral("uptime"); });
    connect(&clock, &UptimeClock::countdownsTick, this, [&] { order << QStringLiteral("countdowns"); });
    connect(&clock, &UptimeClock::dailyReset, this, [&] { order << QStringLiteral("reset"); });
    clock.tick();
    QCOMPARE(order, (QStringList{QStringLiteral("uptime"), QStringLiteral("countdowns"), QStringLiteral("reset")}));
}

void TestUptimeClock::resetOnlyOnExactlyHalfPastThree()
{
    test::SteppingClock time(QDateTime(QDate(2026, 1, 1), QTime(3, 29, 57)));
    DailyFlags flags;
    // Lowered by hand so that the reset has something to raise.
    flags.shave = flags.presents = flags.toiletPaper = flags.cigarettes = flags.freeCards = flags.urgentTasks = false;
    UptimeClock clock(flags);
    QSignalSpy resets(&clock, &UptimeClock::dailyReset);

    QStringList resetAt;
    // The tick comes before the step, so the five ticks see 3:29:57, 3:29:58, 3:29:59, 3:30:00 and
    // 3:30:01. Only the fourth may reset, and the fifth must not do it again.
    for (int i = 0; i < 5; ++i) {
        clock.tick();
        if (resets.count() > resetAt.size())
            resetAt << timeText(time.now().time());
        if (i == 1) // 3:29:58: nothing set yet
            QVERIFY(!flags.shave);
        time.advance(1);
    }
    QCOMPARE(resetAt, QStringList{QStringLiteral("3:30:00")});
    QVERIFY(
        flags.presents && flags.shave && flags.toiletPaper && flags.cigarettes && flags.freeCards && flags.urgentTasks);

    // 15:30:00 is not 3:30:00.
    time.setTime(QTime(15, 30, 0));
    clock.tick();
    QCOMPARE(resets.count(), 1);
}

// The ticks see 3:29:59 and then 3:30:01. A missed second is not made up for: no signal comes and
// the flag stays down.
void TestUptimeClock::resetSkippedWhenTheSecondIsMissed()
{
    test::SteppingClock time(QDateTime(QDate(2026, 1, 1), QTime(3, 29, 59)));
    DailyFlags flags;
    flags.cigarettes = false;
    UptimeClock clock(flags);
    QSignalSpy resets(&clock, &UptimeClock::dailyReset);
    clock.tick();
    time.setTime(QTime(3, 30, 1));
    clock.tick();
    QCOMPARE(resets.count(), 0);
    QVERIFY(!flags.cigarettes);
}

void TestUptimeClock::countdownReachesZeroAndStays_data()
{
    QTest::addColumn<bool>("battle");
    QTest::newRow("profit") << false;
    QTest::newRow("battle") << true;
}

void TestUptimeClock::countdownReachesZeroAndStays()
{
    QFETCH(bool, battle);
    BattleCountdown countdown{QStringLiteral("0:00:05"), 5};
    QString profit = QStringLiteral("0:00:05");
    // Five steps lead from 0:00:05 to zero; the last two ticks check that it stays there and
    // doesn't wrap to 23:59:59.
    const QStringList expected{QStringLiteral("0:00:04"), QStringLiteral("0:00:03"), QStringLiteral("0:00:02"),
        QStringLiteral("0:00:01"), QStringLiteral("0:00:00"), QStringLiteral("0:00:00"), QStringLiteral("0:00:00")};
    for (const QString& next : expected) {
        if (battle) {
            countdown.tick();
            QCOMPARE(countdown.text, next);
        } else {
            // An empty optional means that there is no new text, so the old one is kept.
            if (const auto text = PlayerInfo::profitCountdownTick(profit))
                profit = *text;
            QCOMPARE(profit, next);
        }
    }
    // Seven ticks from 5 must leave the gauge at 0, not at -2.
    if (battle)
        QCOMPARE(countdown.progress, 0);
}

// The colour is reported on the one tick that brings the gauge down to 21600, 14400 or 7200, which
// is 6, 4 or 2 hours in seconds. A gauge that starts on the border has already passed it and
// reports no change.
void TestUptimeClock::battleGaugeColours_data()
{
    QTest::addColumn<int>("progress");
    QTest::addColumn<int>("colour");
    QTest::newRow("21601 turns green") << 21601 << int(GaugeColour::Green);
    QTest::newRow("21600 stays") << 21600 << int(GaugeColour::Unchanged);
    QTest::newRow("14401 turns olive") << 14401 << int(GaugeColour::Olive);
    QTest::newRow("7201 turns maroon") << 7201 << int(GaugeColour::Maroon);
    QTest::newRow("7200 stays") << 7200 << int(GaugeColour::Unchanged);
}

void TestUptimeClock::battleGaugeColours()
{
    QFETCH(int, progress);
    QFETCH(int, colour);
    // The text is the same in every row, so the colour can only come from the gauge.
    BattleCountdown countdown{QStringLiteral("6:00:01"), progress};
    QCOMPARE(int(countdown.tick()), colour);
    QCOMPARE(countdown.progress, progress - 1);
    QCOMPARE(countdown.text, QStringLiteral("6:00:00"));
}

void TestUptimeClock::countdownThatIsNoTimeOfDayStays()
{
    // 24:00:00 is past the last valid time, 23:59:59. Such a text freezes the whole countdown:
    // text, gauge and colour.
    BattleCountdown countdown{QStringLiteral("24:00:00"), 100};
    QCOMPARE(int(countdown.tick()), int(GaugeColour::Unchanged));
    QCOMPARE(countdown.text, QStringLiteral("24:00:00"));
    QCOMPARE(countdown.progress, 100);
    QVERIFY(!PlayerInfo::profitCountdownTick(QStringLiteral("25:00:00")));
    // A stopped battle countdown does not touch its gauge either.
    BattleCountdown stopped{QStringLiteral("0:00:00"), 21601};
    // With a running text, 21601 would turn green on this tick, so the unchanged result shows that
    // the text alone decides whether the gauge moves.
    QCOMPARE(int(stopped.tick()), int(GaugeColour::Unchanged));
    QCOMPARE(stopped.progress, 21601);
}

QTEST_GUILESS_MAIN(TestUptimeClock)
#include "TestUptimeClock.moc"
