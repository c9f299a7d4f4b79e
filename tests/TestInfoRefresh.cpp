// SPDX-License-Identifier: GPL-3.0-or-later
// "Обновить информацию" without a window: the order of its steps, where a failure stops it, and what
// the key purchase's refresh leaves out.
#include "TestGameContext.h"
#include "bosses/BossQueue.h"
#include "bosses/BossWatch.h"
#include "bosses/BossWatchDisplay.h"
#include "session/Game.h"
#include "session/InfoRefresh.h"
#include "session/InfoRefreshDisplay.h"

#include <QTest>
#include <stdexcept>

using namespace vortak;

namespace
{
/// Both displays of the refresh, writing down what reaches them in order, and a boss attack that is
/// off.
class RecordingDisplay final : public InfoRefreshDisplay, public BossAttack, public BossWatchDisplay
{
public:
    // All the recorded calls go into this one list, so it also shows the order between the two
    // display interfaces.
    QStringList steps;
    // Set by a test to make the inventory step throw, as a broken display would.
    bool failInventory = false;

    void showPlayerInfo(const PlayerInfo& info) override
    {
        // A missing caption is written as "-", so it cannot be mistaken for an empty one.
        steps << QStringLiteral("player ") + info.windowCaption.value_or(QStringLiteral("-"));
    }
    void showBossInventory(const BossInventory& inventory) override
    {
        // Throws before anything is recorded, so a failed inventory leaves no entry in the steps.
        if (failInventory)
            throw std::out_of_range("row");
        steps << QStringLiteral("inventory ") + inventory.weapons.value(0);
    }
    void showProfitCountdown(const QString& text) override { steps << QStringLiteral("countdown ") + text; }

    // With the attack off, the empty overrides of this class have nothing to do for these tests.
    bool bossAttackOn() const override { return false; }
    void switchBossAttackOff() override { }
    // Recorded as "boss", while a shown battle is recorded as "battle". The expected lists thus
    // tell which of the two the watch step chose.
    void clearBattle() override { steps << QStringLiteral("boss"); }
    void showBattle(const BattleScreen&) override { steps << QStringLiteral("battle"); }
    void setResultCaption(const QString&) override { }
    void strikeAutomaticHit() override { }
};

// The members are built in the order declared, and the later ones are handed the earlier ones: the
// watch takes the game, the queue and the display, and the refresh takes the watch. Changing the
// order would hand over objects that do not exist yet.
struct Fixture
{
    TestGameContext context;
    RecordingDisplay display;
    BossQueue queue;
    // The one display is passed twice, once for each of the two interfaces the watch asks for.
    BossWatch watch{context.game(), queue, display, display};
    InfoRefresh refresh{context.game(), display, watch};

    Fixture()
    {
        // Three pieces of spell 4 are what the tests see as "Финка x3", and the name A ends up in
        // the caption "Vortak - A".
        context.server().setReply("getInfo",
            "<name>A</name><rating>60</rating><money>149</money>"
            R"(<collected_spells><spell id="4">3</spell></collected_spells>)");
        context.server().setReply("getBoss", "<screen>boss</screen>");
        // Five seconds, shown as "0:00:05". failureStops replaces this reply with its own.
        context.server().setReply("getAllBuildingsRewardsInfo", "<timetoprofit>5</timetoprofit>");
    }
};
} // namespace

// Each test builds its own Fixture, so there is no init step and nothing carries over between
// tests.
class TestInfoRefresh final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stepsInOrder();
    void failureStops_data();
    void failureStops();
    void afterKeyBought();
};

void TestInfoRefresh::stepsInOrder()
{
    Fixture f;
    f.refresh.refreshInformation();
    // One getInfo request feeds both the player panel and the inventory; the boss and the profit
    // countdown each need a request of their own.
    QCOMPARE(f.context.methods(), (QStringList{"getInfo", "getBoss", "getAllBuildingsRewardsInfo"}));
    QCOMPARE(f.display.steps, (QStringList{"player Vortak - A", "inventory Финка x3", "boss", "countdown 0:00:05"}));
    QCOMPARE(f.context.logLines(), (QStringList{"Информация обновлена", "Можно нападать на босса"}));
    // The session must be filled from the same getInfo reply, not only the display.
    QCOMPARE(f.context.session().level, 3);
    QCOMPARE(f.context.session().maxAttacks, 2);
}

void TestInfoRefresh::failureStops_data()
{
    // Becomes the content of the timetoprofit element, so an empty string gives an element that is
    // there but holds nothing.
    QTest::addColumn<QString>("timeToProfit");
    QTest::addColumn<bool>("failInventory");
    QTest::addColumn<QStringList>("methods");
    QTest::addColumn<QStringList>("steps");

    // The countdown is the last step. All three requests have gone out and the earlier steps stay
    // shown; only the countdown itself is missing.
    QTest::newRow("profit time not a number")
        << "soon" << false << QStringList{"getInfo", "getBoss", "getAllBuildingsRewardsInfo"}
        << QStringList{"player Vortak - A", "inventory Финка x3", "boss"};
    QTest::newRow("profit time missing") << "" << false
                                         << QStringList{"getInfo", "getBoss", "getAllBuildingsRewardsInfo"}
                                         << QStringList{"player Vortak - A", "inventory Финка x3", "boss"};
    // Not a parse error: the helper catches every std::exception, so nothing escapes the click.
    QTest::newRow("inventory fails") << "5" << true << QStringList{"getInfo"} << QStringList{"player Vortak - A"};
}

void TestInfoRefresh::failureStops()
{
    QFETCH(QString, timeToProfit);
    QFETCH(bool, failInventory);
    QFETCH(QStringList, methods);
    QFETCH(QStringList, steps);

    Fixture f;
    // Set after the Fixture is built, so it takes the place of the constructor's reply.
    f.context.server().setReply("getAllBuildingsRewardsInfo", "<timetoprofit>" + timeToProfit + "</timetoprofit>");
    f.display.failInventory = failInventory;
    f.refresh.refreshInformation();
    QCOMPARE(f.context.methods(), methods);
    QCOMPARE(f.display.steps, steps);
    // The success line comes first even in the row where the inventory fails, so it is logged once
    // the player panel is shown and before the inventory. An error afterwards adds a line and does
    // not take it back.
    QCOMPARE(f.context.logLines().first(), "Информация обновлена");
    QCOMPARE(f.context.logLines().last(), "Ошибка обновления информации");
}

void TestInfoRefresh::afterKeyBought()
{
    Fixture f;
    f.refresh.refreshAfterKeyBought();
    // No watch step and no profit countdown: only the panel and the inventory.
    QCOMPARE(f.context.methods(), QStringList{"getInfo"});
    QCOMPARE(f.display.steps, (QStringList{"player Vortak - A", "inventory Финка x3"}));
    QCOMPARE(f.context.logLines(), QStringList{"Информация обновлена"});

    // Starts the second half with empty logs and steps, so that only the failing refresh is seen
    // below.
    f.context.clear();
    f.display.steps.clear();
    f.display.failInventory = true;
    f.refresh.refreshAfterKeyBought();
    // The same inventory failure is logged here as a failed key purchase, not as a failed refresh:
    // the message depends on which entry point was called.
    QCOMPARE(f.context.logLines(), (QStringList{"Информация обновлена", "Ошибка покупки ключей"}));
}

QTEST_GUILESS_MAIN(TestInfoRefresh)
#include "TestInfoRefresh.moc"
