// SPDX-License-Identifier: GPL-3.0-or-later
#include "BossFixture.h"
#include "bosses/BattleScreen.h"
#include "ui/widgets/Gauge.h"
#include "ui/widgets/UrlOpener.h"

#include <QLabel>
#include <QListWidget>
#include <QTest>

using namespace vortak;

namespace
{
// Expected shades from a nearly full gauge down to a nearly empty one. They are spelled out
// because Qt's own constant named green is (0, 255, 0), which is Lime here, while Green means the
// darker (0, 128, 0).
const QColor Lime(0, 255, 0);
const QColor Green(0, 128, 0);
const QColor Olive(128, 128, 0);
const QColor Maroon(128, 0, 0);

// Health and time are taken as text, not numbers, so that the failure rows can pass values such as
// "" or "1:00". Nothing is escaped, so markup passed in friends lands in the reply as real
// elements.
QString battle(int id, const QString& mode, const QString& full, const QString& now, const QString& time,
    const QString& friends = {})
{
    return "<screen>battle</screen><id>" + QString::number(id) + "</id><mode>" + mode + "</mode><h_full>" + full
        + "</h_full><h_now>" + now + "</h_now><battle_time>" + time + "</battle_time><friends_rating>" + friends
        + "</friends_rating>";
}

// Entry i gets uid 100 + i and damage 10 * i, so friends(2) gives 101 with 10 and 102 with 20. A
// count of 0 gives an empty string.
QString friends(int count)
{
    QString text;
    for (int i = 1; i <= count; ++i)
        text += "<friend><uid>" + QString::number(100 + i) + "</uid><damage>" + QString::number(i * 10)
            + "</damage></friend>";
    return text;
}

QStringList lines(const QListWidget& list)
{
    QStringList result;
    for (int i = 0; i < list.count(); ++i)
        result << list.item(i)->text();
    return result;
}
} // namespace

// Builds a server reply as text, parses it with battleViewFromReply, hands the result to the
// panel's showBattle and then compares labels, gauges and the damage list with literal values.
// Each test makes its own BossFixture, so no panel state passes from one to the next. Within a
// test the order matters: a failed reply, a clear or a countdown tick is judged by what it leaves
// of the battle shown just before it.
class TestCurrentBattleGroup final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void healthShades_data();
    void healthShades();
    void timeShades_data();
    void timeShades();
    void showsBattle();
    void damageList_data();
    void damageList();
    void clearKeepsDamageList();
    void failures_data();
    void failures();
    void countdownMarks();
    void profileDoubleClick();
};

// With a full health of 1000 the marks lie at three quarters, half and one quarter. Each mark
// belongs to the brighter shade: 750 is still Lime and 749 is Green, 250 is still Olive and 249 is
// Maroon.
void TestCurrentBattleGroup::healthShades_data()
{
    QTest::addColumn<QString>("now");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("750 lime") << "750" << Lime;
    QTest::newRow("749 green") << "749" << Green;
    QTest::newRow("500 green") << "500" << Green;
    QTest::newRow("499 olive") << "499" << Olive;
    QTest::newRow("250 olive") << "250" << Olive;
    QTest::newRow("249 maroon") << "249" << Maroon;
    QTest::newRow("0 maroon") << "0" << Maroon;
}

void TestCurrentBattleGroup::healthShades()
{
    QFETCH(QString, now);
    QFETCH(QColor, colour);
    BossFixture f;
    f.panel().showBattle(battleViewFromReply(battle(5, "simple", "1000", now, "100")));
    QCOMPARE(f.panel().healthGauge().foreColour(), colour);
    QCOMPARE(f.panel().healthGauge().maximum(), 1000);
    // The gauge holds raw health points rather than a percentage, so its position equals the h_now
    // value as long as that lies within the maximum.
    QCOMPARE(f.panel().healthGauge().progress(), now.toInt());
    QCOMPARE(f.panel().healthText().text(), now + "/1000");
}

// The same quarters applied to a scale of 28800 seconds: 21600 is three quarters and stays Lime,
// while 14399 and 7199 lie one second under a half and a quarter.
void TestCurrentBattleGroup::timeShades_data()
{
    QTest::addColumn<QString>("seconds");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<int>("progress");
    QTest::addColumn<QString>("text");
    QTest::newRow("21600 lime") << "21600" << Lime << 21600 << "6:00:00";
    QTest::newRow("21599 green") << "21599" << Green << 21599 << "5:59:59";
    QTest::newRow("14399 olive") << "14399" << Olive << 14399 << "3:59:59";
    QTest::newRow("7199 maroon") << "7199" << Maroon << 7199 << "1:59:59";
    // More time than the scale holds: the gauge stops at 28800, but the text still shows the real
    // time, 30000 s = 8 h + 1200 s = 8:20:00.
    QTest::newRow("30000 full lime") << "30000" << Lime << 28800 << "8:20:00";
}

void TestCurrentBattleGroup::timeShades()
{
    QFETCH(QString, seconds);
    QFETCH(QColor, colour);
    QFETCH(int, progress);
    QFETCH(QString, text);
    BossFixture f;
    f.panel().showBattle(battleViewFromReply(battle(5, "simple", "10", "10", seconds)));
    QCOMPARE(f.panel().timeGauge().foreColour(), colour);
    // The time scale is fixed and does not come from the reply, unlike the health gauge, whose
    // maximum follows h_full.
    QCOMPARE(f.panel().timeGauge().maximum(), 28800);
    QCOMPARE(f.panel().timeGauge().progress(), progress);
    QCOMPARE(f.panel().battleTimeText().text(), text);
}

void TestCurrentBattleGroup::showsBattle()
{
    BossFixture f;
    CurrentBattleGroup& panel = f.panel();
    QCOMPARE(panel.healthGauge().foreColour(), QColor(Qt::black));
    QCOMPARE(panel.healthGauge().maximum(), 100);
    QCOMPARE(panel.healthText().x(), 136);

    panel.showBattle(battleViewFromReply(battle(16, "epic", "123456", "99999", "7200")));
    QCOMPARE(panel.bossNameLabel().text(), "Дядя Миша");
    QCOMPARE(panel.difficultyLabel().text(), "Авторитетный");
    QCOMPARE(panel.difficultyLabel().geometry().right() + 1, panel.width() - 5);
    const Gauge& gauge = panel.healthGauge();
    QCOMPARE(panel.healthText().x(), gauge.x() + (gauge.width() - panel.healthText().width()) / 2);
    QVERIFY(panel.healthText().geometry().center().y() >= gauge.geometry().top());
    QVERIFY(panel.healthText().geometry().center().y() <= gauge.geometry().bottom());

    // A mode that matches no name leaves the difficulty as it was.
    panel.showBattle(battleViewFromReply(battle(2, "hard", "10", "5", "60")));
    QCOMPARE(panel.bossNameLabel().text(), "Сизый");
    QCOMPARE(panel.difficultyLabel().text(), "Авторитетный");
    panel.showBattle(battleViewFromReply(battle(2, "cool", "10", "5", "60")));
    QCOMPARE(panel.difficultyLabel().text(), "Блатной");
    QCOMPARE(panel.difficultyLabel().geometry().right() + 1, panel.width() - 5);
}

// The rating is shown as "uid - damage" in reply order and cut after eight lines. A missing uid
// ends the list even if a damage value follows, whereas a missing damage keeps the line and leaves
// nothing behind the dash.
void TestCurrentBattleGroup::damageList_data()
{
    QTest::addColumn<QString>("rating");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("ten entries list eight")
        << friends(10)
        << QStringList{"101 - 10", "102 - 20", "103 - 30", "104 - 40", "105 - 50", "106 - 60", "107 - 70", "108 - 80"};
    QTest::newRow("none") << QString() << QStringList{};
    QTest::newRow("entry without uid ends the list")
        << "<friend><uid>7</uid><damage>1</damage></friend><friend><damage>5</damage></friend>" << QStringList{"7 - 1"};
    QTest::newRow("entry without damage") << "<friend><uid>12345</uid></friend>" << QStringList{"12345 - "};
}

void TestCurrentBattleGroup::damageList()
{
    QFETCH(QString, rating);
    QFETCH(QStringList, expected);
    BossFixture f;
    // A line planted beforehand shows that showBattle replaces the list instead of adding to it.
    // In the row without entries the list must end up empty.
    f.panel().damageList().addItem("old line");
    f.panel().showBattle(battleViewFromReply(battle(1, "simple", "10", "10", "10", rating)));
    QCOMPARE(lines(f.panel().damageList()), expected);
}

void TestCurrentBattleGroup::clearKeepsDamageList()
{
    BossFixture f;
    CurrentBattleGroup& panel = f.panel();
    panel.showBattle(battleViewFromReply(battle(3, "cool", "1000", "300", "20000", friends(2))));
    panel.BossClear();
    QCOMPARE(panel.bossNameLabel().text(), "Имя босса");
    QCOMPARE(panel.difficultyLabel().text(), "Сложность");
    QCOMPARE(panel.healthText().text(), "0/0");
    QCOMPARE(panel.healthText().x(), 136);
    QCOMPARE(panel.battleTimeText().text(), "0:00:00");
    QCOMPARE(panel.healthGauge().progress(), 0);
    QCOMPARE(panel.timeGauge().progress(), 0);
    // Maxima, colours and the damage list stay.
    QCOMPARE(panel.healthGauge().maximum(), 1000);
    QCOMPARE(panel.healthGauge().foreColour(), Olive);
    QCOMPARE(panel.timeGauge().foreColour(), Green);
    QCOMPARE(lines(panel.damageList()), (QStringList{"101 - 10", "102 - 20"}));
}

// A failed reply is applied up to the value that cannot be used, and the rows walk through that
// order: id, full health, current health, time. With a bad id even the name stays "Махно"; with a
// bad time the name and health are already new. The kept time 5:33:20 is the 20000 s of the battle
// shown first.
void TestCurrentBattleGroup::failures_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("progress");
    QTest::addColumn<QString>("healthText");
    QTest::addColumn<QString>("timeText");

    // battle() takes the id as an int, so a non-numeric one has to be put in by replacing text
    // afterwards.
    QTest::newRow("id not a number") << battle(0, "cool", "10", "5", "60").replace("<id>0", "<id>x") << "Махно" << 1000
                                     << 300 << "300/1000"
                                     << "5:33:20";
    QTest::newRow("id 17") << battle(17, "cool", "10", "5", "60") << "Махно" << 1000 << 300 << "300/1000"
                           << "5:33:20";
    // Zero differs from a negative value: the gauge already takes 0 as its maximum and drops to
    // position 0, but the text keeps 300/1000. With -4 the gauge is left alone as well.
    QTest::newRow("full health 0") << battle(2, "cool", "0", "5", "60") << "Сизый" << 0 << 0 << "300/1000"
                                   << "5:33:20";
    QTest::newRow("negative full health") << battle(2, "cool", "-4", "5", "60") << "Сизый" << 1000 << 300 << "300/1000"
                                          << "5:33:20";
    QTest::newRow("health now not a number")
        << battle(2, "cool", "10", "", "60") << "Сизый" << 1000 << 300 << "300/1000"
        << "5:33:20";
    // Health comes before time, so 5/10 is already shown when "1:00" is rejected; the field must
    // be plain seconds.
    QTest::newRow("battle time not a number") << battle(2, "cool", "10", "5", "1:00") << "Сизый" << 10 << 5 << "5/10"
                                              << "5:33:20";
}

void TestCurrentBattleGroup::failures()
{
    QFETCH(QString, reply);
    QFETCH(QString, name);
    QFETCH(int, maximum);
    QFETCH(int, progress);
    QFETCH(QString, healthText);
    QFETCH(QString, timeText);

    BossFixture f;
    // Gives the panel a complete known state first, so that each later check can tell a kept value
    // from a new one.
    f.panel().showBattle(battleViewFromReply(battle(3, "simple", "1000", "300", "20000", friends(1))));
    const BattleScreen view = battleViewFromReply(reply);
    QVERIFY(view.failed);
    f.panel().showBattle(view);
    QCOMPARE(f.panel().bossNameLabel().text(), name);
    QCOMPARE(f.panel().healthGauge().maximum(), maximum);
    QCOMPARE(f.panel().healthGauge().progress(), progress);
    QCOMPARE(f.panel().healthText().text(), healthText);
    QCOMPARE(f.panel().battleTimeText().text(), timeText);
    // The failed replies carry an empty rating. A count of 1 therefore proves that the list was
    // not touched, since applying the rating would have emptied it.
    QCOMPARE(f.panel().damageList().count(), 1);
}

void TestCurrentBattleGroup::countdownMarks()
{
    // The boss battle counts the battle on show down; the panel shows each second with its colour.
    BossFixture f;
    CurrentBattleGroup& panel = f.panel();
    const auto show = [&f](const QString& seconds) {
        f.context.server().setReply("getBoss", battle(1, "simple", "10", "10", seconds));
        f.bosses.getBoss();
    };
    show("21601");
    QCOMPARE(panel.timeGauge().foreColour(), Lime);
    f.bosses.countdownTick();
    QCOMPARE(panel.battleTimeText().text(), "6:00:00");
    QCOMPARE(panel.timeGauge().progress(), 21600);
    QCOMPARE(panel.timeGauge().foreColour(), Green);

    show("14401");
    panel.timeGauge().setForeColour(Lime);
    f.bosses.countdownTick();
    QCOMPARE(panel.timeGauge().foreColour(), Olive);
    show("7201");
    f.bosses.countdownTick();
    QCOMPARE(panel.timeGauge().foreColour(), Maroon);

    show("2");
    f.bosses.countdownTick();
    f.bosses.countdownTick();
    f.bosses.countdownTick();
    QCOMPARE(panel.battleTimeText().text(), "0:00:00");
    QCOMPARE(panel.timeGauge().progress(), 0);
}

void TestCurrentBattleGroup::profileDoubleClick()
{
    BossFixture f;
    QList<QUrl> opened;
    UrlOpener::setHandlerForTesting([&opened](const QUrl& url) { opened << url; });
    QString prefix = "https://vk.example/id";
    // The lambda refers to the local prefix, and the panel asks for it at each double click. The
    // later assignment to prefix therefore takes effect without setting the source again.
    f.panel().setProfileUrlSource([&prefix] { return prefix; });
    f.panel().showBattle(battleViewFromReply(
        battle(1, "simple", "10", "10", "10", "<friend><uid>12345</uid><damage>678</damage></friend>")));
    QListWidget& list = f.panel().damageList();
    f.window.resize(800, 600);
    f.window.show();
    // Item rectangles depend on the laid-out list, so the window must be on screen before
    // positions are taken and clicks sent.
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));

    const QRect itemRect = list.visualItemRect(list.item(0));
    // A single click must open nothing. If it did, the comparison after the double click would
    // find two addresses. Clicks go to the viewport because visualItemRect uses its coordinates.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, itemRect.center());
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, itemRect.center());
    QCOMPARE(opened, QList<QUrl>{QUrl("https://vk.example/id12345")});

    // Only web addresses open.
    prefix = "file:///etc/passwd#";
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, itemRect.center());
    QCOMPARE(opened.size(), 1);
    // Removes the lambda, which holds a reference to the local list opened and must not be called
    // once this function has returned.
    UrlOpener::setHandlerForTesting({});
}

QTEST_MAIN(TestCurrentBattleGroup)
#include "TestCurrentBattleGroup.moc"
