// SPDX-License-Identifier: GPL-3.0-or-later
#include "BossFixture.h"
#include "session/InfoPanel.h"
#include "session/PlayerInfo.h"

#include <QLabel>
#include <QTest>

using namespace vortak;

namespace
{
// Each tag has a value of its own, so a mixed-up row is noticed. The plus sign in the name has to
// become a space, and the leading zero of the milk value shows whether the text is passed on
// unconverted. There are no wins in it, which leaves the boss inventory at zero.
QString fullReply()
{
    return QStringLiteral("<name>%D0%92%D0%B0%D1%81%D1%8F+Pupkin</name><rating>231</rating><money>149</money>"
                          "<diamond>12</diamond><sugar>3</sugar><toilet_paper>44</toilet_paper><soap>5</soap>"
                          "<energy>60</energy><basePopularity>7</basePopularity><masters_love>8</masters_love>"
                          "<playerTalentPoints>9</playerTalentPoints><beard>2</beard><milk>010</milk>");
}
} // namespace

// The first tests check the calculations of PlayerInfo directly. The others send replies through
// the BossFixture and check the window title, the labels, the session values and the log.
class TestPlayerInfo final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void level_data();
    void level();
    void attackCount_data();
    void attackCount();
    void profitCountdown_data();
    void profitCountdown();
    void refreshFullReply_data();
    void refreshFullReply();
    void refreshEmptyReply();
    void refreshMalformed_data();
    void refreshMalformed();
    void buttonOrderAndCountdown();
    void buttonFailure();
};

// The rows stand on both sides of each level's start: 1, 60, 137, 232 and 345. The steps between
// them are 59, 77, 95 and 113, each 18 more than the last. Zero and negative ratings stay at level
// 1.
void TestPlayerInfo::level_data()
{
    QTest::addColumn<qint64>("rating");
    QTest::addColumn<int>("level");
    QTest::newRow("negative") << qint64(-5) << 1;
    QTest::newRow("0") << qint64(0) << 1;
    QTest::newRow("1") << qint64(1) << 2;
    QTest::newRow("59") << qint64(59) << 2;
    QTest::newRow("60") << qint64(60) << 3;
    QTest::newRow("136") << qint64(136) << 3;
    QTest::newRow("137") << qint64(137) << 4;
    QTest::newRow("231") << qint64(231) << 4;
    QTest::newRow("232") << qint64(232) << 5;
    QTest::newRow("344") << qint64(344) << 5;
    QTest::newRow("345") << qint64(345) << 6;
    // The largest signed 32-bit number, passed as 64 bits like the other ratings.
    QTest::newRow("largest rating") << qint64(2147483647) << 15446;
}

void TestPlayerInfo::level()
{
    QFETCH(qint64, rating);
    QFETCH(int, level);
    QCOMPARE(PlayerInfo::levelForRating(rating), level);
}

// An attack costs 50, and the division drops the remainder: 149 gives 2, 49 gives 0.
void TestPlayerInfo::attackCount_data()
{
    QTest::addColumn<QString>("money");
    QTest::addColumn<int>("attacks");
    QTest::newRow("149") << "149" << 2;
    QTest::newRow("49") << "49" << 0;
    QTest::newRow("50") << "50" << 1;
    // -149 divided by 50 is -2.98. Truncation gives -2, where rounding down would give -3.
    QTest::newRow("negative truncates toward zero") << "-149" << -2;
}

void TestPlayerInfo::attackCount()
{
    QFETCH(QString, money);
    QFETCH(int, attacks);
    // The rating is there because a reply without a readable one does not count as complete.
    const PlayerInfo info = PlayerInfo::fromReply(QStringLiteral("<rating>1</rating><money>") + money + "</money>");
    // Checked first, because the attack count is an optional value and must be set before it is
    // dereferenced below.
    QVERIFY(info.complete);
    QCOMPARE(*info.maxAttacks, attacks);
}

void TestPlayerInfo::profitCountdown_data()
{
    QTest::addColumn<QString>("timeToProfit");
    QTest::addColumn<QString>("shown");
    // A full eight hours is shown as zero, while one second less is shown in full as 7:59:59.
    QTest::newRow("full eight hours") << "28800"
                                      << "0:00:00";
    QTest::newRow("one second less") << "28799"
                                     << "7:59:59";
    QTest::newRow("zero") << "0"
                          << "0:00:00";
    QTest::newRow("some minutes") << "125"
                                  << "0:02:05";
}

void TestPlayerInfo::profitCountdown()
{
    QFETCH(QString, timeToProfit);
    QFETCH(QString, shown);
    QCOMPARE(PlayerInfo::profitCountdown(timeToProfit), shown);
}

void TestPlayerInfo::refreshFullReply_data()
{
    // Every row against the value of its own tag: the reply gives each tag a value no other tag has,
    // so two rows that read each other's tags fail here.
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shown");
    QTest::newRow("rating") << "Авторитет"
                            << "231";
    QTest::newRow("money") << "Папиросы"
                           << "149";
    QTest::newRow("diamond") << "Рубли"
                             << "12";
    QTest::newRow("sugar") << "Сахар"
                           << "3";
    QTest::newRow("toilet_paper") << "Туалетка"
                                  << "44";
    QTest::newRow("soap") << "Мыло"
                          << "5";
    QTest::newRow("energy") << "Энергия"
                            << "60";
    QTest::newRow("basePopularity") << "Бицуха"
                                    << "7";
    QTest::newRow("masters_love") << "Мастерство"
                                  << "8";
    QTest::newRow("playerTalentPoints") << "Таланты"
                                        << "9";
    // The beard is the one row with a unit behind its number.
    QTest::newRow("beard") << "Не брился"
                           << "2 дней";
    QTest::newRow("milk, shown as received") << "Сгущенка"
                                             << "010";
    // Rows that other actions fill keep their texts.
    QTest::newRow("collected cigarettes untouched") << "Собрано сиг"
                                                    << "0";
    QTest::newRow("stashes untouched") << "Нашел нычек"
                                       << "0";
    QTest::newRow("profit countdown untouched") << "До прибыли"
                                                << "0:00:00";
}

// Each row gets a new fixture and refreshes it once, so the checks below the caption hold for
// every row of the data.
void TestPlayerInfo::refreshFullReply()
{
    QFETCH(QString, caption);
    QFETCH(QString, shown);
    BossFixture f;
    f.refresh().refresh(fullReply());
    QCOMPARE(f.info->value(caption).text(), shown);
    QCOMPARE(f.window.windowTitle(), QStringLiteral("Vortak - Вася Pupkin"));
    // 231 is the highest rating of level 4; one more would give 5.
    QCOMPARE(f.context.session().level, 4);
    // 149 cigarettes pay for two attacks of 50, and 49 remain.
    QCOMPARE(f.context.session().maxAttacks, 2);
    QCOMPARE(f.context.logLines(), QStringList{"Информация обновлена"});
}

// The full reply comes first, so that overwritten and kept values can be told apart. An empty
// reply clears the rows and the name in the title but leaves the session values alone.
void TestPlayerInfo::refreshEmptyReply()
{
    BossFixture f;
    f.refresh().refresh(fullReply());
    f.context.clear();
    f.refresh().refresh(QString());
    QCOMPARE(f.window.windowTitle(), QStringLiteral("Vortak - "));
    QCOMPARE(f.info->value("Авторитет").text(), "");
    QCOMPARE(f.info->value("Сгущенка").text(), "");
    // Only the unit remains, since it is added whatever the value is.
    QCOMPARE(f.info->value("Не брился").text(), " дней");
    // Stopped at the attack count: level and attack count keep their values, no log line.
    QCOMPARE(f.context.session().level, 4);
    QCOMPARE(f.context.session().maxAttacks, 2);
    QVERIFY(f.context.logLines().isEmpty());
}

// The rows show the order in which a reply is applied: name and title, information rows, attack
// count, level, log line. A value that cannot be read stops the refresh there, and what was
// applied before it stays.
void TestPlayerInfo::refreshMalformed_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("rating");
    QTest::addColumn<int>("attacks");
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("logged");

    // The name is decoded first, so a broken escape leaves the title, the rows and the session as
    // they were.
    QTest::newRow("bad escape in the name") << "<name>Bad%4</name><rating>500</rating><money>500</money>"
                                            << "Vortak by Ostrel"
                                            << "0" << 7 << 3 << false;
    // "1e3" is not accepted as a number. The title and the rows are already set by then, but the
    // attack count and the level keep their old values.
    QTest::newRow("money not a number") << "<name>A</name><rating>500</rating><money>1e3</money>"
                                        << "Vortak - A"
                                        << "500" << 7 << 3 << false;
    // The row shows "12.5" as received and the attack count becomes 500 / 50 = 10, but the level
    // cannot be worked out and stays at 3.
    QTest::newRow("rating not a number") << "<name>A</name><rating>12.5</rating><money>500</money>"
                                         << "Vortak - A"
                                         << "12.5" << 10 << 3 << false;
    // Milk is only shown and never calculated with, so its absence stops nothing. Rating 500 gives
    // level 7, which begins at 476.
    QTest::newRow("milk missing") << "<name>A</name><rating>500</rating><money>500</money>"
                                  << "Vortak - A"
                                  << "500" << 10 << 7 << true;
}

void TestPlayerInfo::refreshMalformed()
{
    QFETCH(QString, reply);
    QFETCH(QString, caption);
    QFETCH(QString, rating);
    QFETCH(int, attacks);
    QFETCH(int, level);
    QFETCH(bool, logged);

    BossFixture f;
    f.window.setWindowTitle("Vortak by Ostrel");
    // The starting values 7 and 3 differ from the 10 and 7 that a complete refresh gives, so an
    // untouched value is recognisable.
    f.context.session().maxAttacks = 7;
    f.context.session().level = 3;
    f.refresh().refresh(reply);
    QCOMPARE(f.window.windowTitle(), caption);
    QCOMPARE(f.info->value("Авторитет").text(), rating);
    QCOMPARE(f.context.session().maxAttacks, attacks);
    QCOMPARE(f.context.session().level, level);
    QCOMPARE(f.context.logLines().contains("Информация обновлена"), logged);
}

void TestPlayerInfo::buttonOrderAndCountdown()
{
    BossFixture f;
    f.context.server().setReply("getInfo", fullReply());
    f.context.server().setReply("getBoss", "<screen>boss</screen>");
    f.context.server().setReply("getAllBuildingsRewardsInfo", "<timetoprofit>5</timetoprofit>");
    f.refresh().refreshInformation();
    QCOMPARE(f.context.methods(), (QStringList{"getInfo", "getBoss", "getAllBuildingsRewardsInfo"}));
    QCOMPARE(f.context.logLines(), (QStringList{"Информация обновлена", "Можно нападать на босса"}));
    QCOMPARE(f.info->profitCountdown().text(), "0:00:05");
    // The inventory was filled from the same reply.
    QCOMPARE(f.inventory->winHint(1), QStringLiteral("Пацанский 0\rБлатной 0\rАвторитетный 0"));

    // The clock's seconds count the panel's value down, to zero and no further.
    InfoPanel panel;
    panel.setValue(InfoCaption::ProfitCountdown, f.info->profitCountdown().text());
    for (int i = 0; i < 7; ++i)
        panel.countdownTick();
    QCOMPARE(panel.value(InfoCaption::ProfitCountdown), "0:00:00");
}

// A failure in the last request must not undo the earlier ones: the rows from getInfo stay filled
// and the countdown keeps the text it had.
void TestPlayerInfo::buttonFailure()
{
    BossFixture f;
    f.context.server().setReply("getInfo", fullReply());
    // "soon" is not a number, so the request succeeds but its value cannot be used.
    f.context.server().setReply("getAllBuildingsRewardsInfo", "<timetoprofit>soon</timetoprofit>");
    f.info->profitCountdown().setText("1:00:00");
    f.refresh().refreshInformation();
    QCOMPARE(f.context.logLines(), (QStringList{"Информация обновлена", "Ошибка обновления информации"}));
    QCOMPARE(f.info->profitCountdown().text(), "1:00:00");
    QCOMPARE(f.info->value("Рубли").text(), "12");

    // A failed rewards request is the same failure.
    f.context.clear();
    // This drops the getInfo reply as well, which is why the message about updated information is
    // missing this time and the error stands alone.
    f.context.server().clearScripts();
    f.refresh().refreshInformation();
    QCOMPARE(f.context.logLines(), QStringList{"Ошибка обновления информации"});
}

// The fixture works with a window and labels, so these tests need the full widget application.
QTEST_MAIN(TestPlayerInfo)
#include "TestPlayerInfo.moc"
