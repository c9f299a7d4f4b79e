// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeTicker.h"
#include "TestGameContext.h"
#include "actions/AutoExecution.h"
#include "actions/RoutineActions.h"

#include <QTest>

using namespace vortak;

namespace
{
// One object stands in for both the game actions and the display, but writes to two lists, so a
// test can check what was run apart from what was shown.
struct Recorder final : RoutineActions, AutoExecutionDisplay
{
    // Entries are appended in call order and compared as whole lists, so a missing, extra or
    // swapped action fails the test.
    QStringList calls;
    QStringList shown;
    void collectCigarettes() override { calls << "сиги"; }
    void collectProfit() override { calls << "прибыль"; }
    void stealToiletPaper() override { calls << "туалетка"; }
    void shave() override { calls << "бритьё"; }
    void playCardsFree() override { calls << "карты"; }
    // The argument becomes part of the entry, which lets tests tell the tick (false) from the
    // run-everything button (true).
    void doUserTasks(bool LogOn) override { calls << (LogOn ? "срочняки подробно" : "срочняки авто"); }
    // Records position and state as two numbers: marking position 1 gives "1:1", unmarking it
    // "1:0".
    void showMark(int position, bool marked) override { shown << QStringLiteral("%1:%2").arg(position).arg(marked); }
    void showAutoExecution(bool on) override { shown << (on ? "вкл" : "выкл"); }
};

// Member order matters. The context, recorder and ticker must exist before autoExecution is built
// from them, and the binding comes last so that it is destroyed first, while both of its ends
// still live.
struct Fixture
{
    TestGameContext context;
    Recorder recorder;
    // Only an observing pointer: the unique_ptr handed to autoExecution owns the ticker, so it
    // must not be deleted here.
    FakeTicker* ticker = new FakeTicker;
    AutoExecution autoExecution{context, recorder, std::unique_ptr<Ticker>(ticker)};
    DisplayBinding<AutoExecutionDisplay> binding;

    Fixture()
    {
        binding = autoExecution.bindDisplay(recorder);
        recorder.shown.clear(); // the display is shown the state at once: no mark, off
    }
};
} // namespace

// Each test builds its own Fixture, so marks, flags and fake time do not carry over from one to
// the next.
class TestAutoExecution final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void marksToggle();
    void switchingOnWithoutMarksIsRefused();
    void switchingOnRunsProfitThenShaveAndTicksEveryTwelveMinutes();
    void tickOrderAndFlags_data();
    void tickOrderAndFlags();
    void switchingOffStopsTheTicks();
    void everythingOnceIgnoresMarksAndFlags();
};

void TestAutoExecution::marksToggle()
{
    Fixture f;
    f.autoExecution.toggleMark(AutoExecution::Cigarettes);
    QVERIFY(f.autoExecution.isMarked(AutoExecution::Cigarettes));
    f.autoExecution.toggleMark(AutoExecution::Cigarettes);
    QVERIFY(!f.autoExecution.isMarked(AutoExecution::Cigarettes));
    f.autoExecution.toggleMark(0); // outside the six: nothing
    f.autoExecution.toggleMark(7);
    // Comparing the full list also shows that positions 0 and 7 never reached the display.
    QCOMPARE(f.recorder.shown, (QStringList{"1:1", "1:0"}));
}

void TestAutoExecution::switchingOnWithoutMarksIsRefused()
{
    Fixture f;
    f.autoExecution.BitBtn7Click();
    QVERIFY(!f.autoExecution.isOn());
    QVERIFY(!f.ticker->isActive());
    QCOMPARE(f.context.logLines(),
        QStringList{"Для начала выберите те функции, которые вы хотите выполнять автоматически (правой кнопкой мыши)"});
    // The refused click does not even repeat "выкл" on the display.
    QCOMPARE(f.recorder.shown, QStringList());
}

void TestAutoExecution::switchingOnRunsProfitThenShaveAndTicksEveryTwelveMinutes()
{
    Fixture f;
    // The marks are set in the reverse of the expected run order, so the order below cannot come
    // from the order of marking.
    f.autoExecution.setMarked(AutoExecution::Shave, true);
    f.autoExecution.setMarked(AutoExecution::Profit, true);
    // Switching on runs one round at once, without waiting for the first tick.
    f.autoExecution.BitBtn7Click();
    QVERIFY(f.autoExecution.isOn());
    QCOMPARE(f.context.logLines(), QStringList{"Автовыполнение включено"});
    QCOMPARE(f.recorder.calls, (QStringList{"прибыль", "бритьё"}));
    QCOMPARE(f.ticker->interval(), 720000);

    f.recorder.calls.clear();
    // 12 * 60 * 1000 = 720000 ms; one millisecond less must run nothing, and the next one
    // completes the period.
    f.ticker->advance(719999);
    QCOMPARE(f.recorder.calls, QStringList());
    f.ticker->advance(1);
    QCOMPARE(f.recorder.calls, (QStringList{"прибыль", "бритьё"}));
    f.ticker->advance(2 * 720000);
    // The list still holds the 2 calls of the first tick; two more periods add 2 * 2, giving 6.
    QCOMPARE(f.recorder.calls.size(), 6);
}

void TestAutoExecution::tickOrderAndFlags_data()
{
    QTest::addColumn<QString>("offFlags");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("all flags on") << ""
                                  << QStringList{"прибыль", "сиги", "туалетка", "бритьё", "карты", "срочняки авто"};
    QTest::newRow("used up today") << "cigarettes shave urgent" << QStringList{"прибыль", "туалетка", "карты"};
    QTest::newRow("profit has no flag") << "cigarettes toilet shave cards urgent" << QStringList{"прибыль"};
}

void TestAutoExecution::tickOrderAndFlags()
{
    QFETCH(QString, offFlags);
    QFETCH(QStringList, calls);
    Fixture f;
    // With every position marked, only the daily flags decide what runs.
    for (int position = 1; position <= AutoExecution::MarkCount; ++position)
        f.autoExecution.setMarked(position, true);
    DailyFlags& flags = f.context.session().flags;
    // A flag goes false when its word occurs in offFlags. The match is by substring, so no word
    // may be part of another. "cigarettes shave urgent" leaves toilet paper and cards on.
    flags.cigarettes = !offFlags.contains("cigarettes");
    flags.toiletPaper = !offFlags.contains("toilet");
    flags.shave = !offFlags.contains("shave");
    flags.freeCards = !offFlags.contains("cards");
    flags.urgentTasks = !offFlags.contains("urgent");
    // Called directly while switched off, so neither the immediate round nor the switching-on log
    // line gets mixed in.
    f.autoExecution.Timer2Timer();
    QCOMPARE(f.recorder.calls, calls);
    QCOMPARE(f.context.logLines(), QStringList()); // the tick itself logs nothing
}

void TestAutoExecution::switchingOffStopsTheTicks()
{
    Fixture f;
    f.autoExecution.setMarked(AutoExecution::Profit, true);
    f.autoExecution.BitBtn7Click();
    f.autoExecution.BitBtn7Click();
    QVERIFY(!f.autoExecution.isOn());
    QVERIFY(!f.ticker->isActive());
    QCOMPARE(f.context.logLines(), (QStringList{"Автовыполнение включено", "Автовыполнение выключено"}));
    // mid(1) skips the entry left by marking Profit.
    QCOMPARE(f.recorder.shown.mid(1), (QStringList{"вкл", "выкл"}));
    f.recorder.calls.clear();
    f.ticker->advance(3 * 720000);
    QCOMPARE(f.recorder.calls, QStringList());

    // Removing every mark while on does not switch off: the ticks run nothing.
    f.autoExecution.BitBtn7Click();
    // The round run by switching on is still recorded here, hence the clear before time moves on.
    f.autoExecution.setMarked(AutoExecution::Profit, false);
    f.recorder.calls.clear();
    f.ticker->advance(720000);
    QVERIFY(f.autoExecution.isOn());
    QCOMPARE(f.recorder.calls, QStringList());
}

void TestAutoExecution::everythingOnceIgnoresMarksAndFlags()
{
    Fixture f;
    // No mark is set and every flag is off, so a tick would run nothing.
    f.context.session().flags = DailyFlags{false, false, false, false, false, false};
    f.autoExecution.Button33Click();
    // The order differs from the tick's: cigarettes come before profit here.
    QCOMPARE(f.recorder.calls, (QStringList{"сиги", "прибыль", "туалетка", "бритьё", "карты", "срочняки подробно"}));
}

QTEST_GUILESS_MAIN(TestAutoExecution)
#include "TestAutoExecution.moc"
