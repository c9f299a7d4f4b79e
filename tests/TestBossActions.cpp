// SPDX-License-Identifier: GPL-3.0-or-later
#include "BossFixture.h"
#include "bosses/BattleScreen.h"
#include "ui/HitsGroup.h"
#include "ui/WeaponsGroup.h"
#include "ui/widgets/CaptionColour.h"
#include "ui/widgets/RightClickButton.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace vortak;

namespace
{
// Hands the parsed battle straight to the panel. No request is recorded, so the method lists in
// the tests hold only what the click caused. The id is the part the tests rely on; the other
// values just complete the reply.
void showBattleOf(BossFixture& f, int bossId)
{
    f.panel().showBattle(battleViewFromReply(
        "<id>" + QString::number(bossId) + "</id><h_full>10</h_full><h_now>5</h_now><battle_time>100</battle_time>"));
}

/// Sets the reply of the refresh that follows a successful purchase.
void scriptRefresh(BossFixture& f)
{
    // The three methods here must match refreshMethods(), which names them in the order in which
    // they are expected.
    f.context.server().setReply("getInfo", "<name>A</name><rating>1</rating><money>1</money>");
    f.context.server().setReply("getBoss", "<screen>battle</screen>");
    f.context.server().setReply("getAllBuildingsRewardsInfo", "<timetoprofit>28800</timetoprofit>");
}

// Compared as a list with the recorded methods, so the order counts as well as the names.
QStringList refreshMethods()
{
    return {"getInfo", "getBoss", "getAllBuildingsRewardsInfo"};
}
} // namespace

// The tests share one path: script the server's replies by method name, click a real widget, then
// compare the message boxes, requests and log lines. Everything a click causes has happened by the
// time mouseClick returns, so replies and box answers must be set before it.
class TestBossActions final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void automaticHitByRightClick();
    void setAutomaticHit();
    void leftClickHits_data();
    void leftClickHits();
    void useWeapon_data();
    void useWeapon();
    void buyWeapon_data();
    void buyWeapon();
    void buyWeaponBadAmount();
    void amountBox();
    void activateBuff_data();
    void activateBuff();
    void buyBuff_data();
    void buyBuff();
};

void TestBossActions::automaticHitByRightClick()
{
    BossFixture f;
    HitsGroup& hits = f.panel().hits();
    // 0 means that no button is chosen; the buttons themselves count from 1 to 4.
    QCOMPARE(hits.automaticHit(), 0);
    for (int i = 1; i <= 4; ++i)
        QCOMPARE(captionColour(hits.hitButton(i)), windowTextColour());

    // A right click on an unchosen button moves the choice there and gives the former one its
    // normal colour back. On the chosen button it clears the choice. The steps below go 0, 2, 4,
    // 0.
    QTest::mouseClick(&hits.hitButton(2), Qt::RightButton);
    QCOMPARE(hits.automaticHit(), 2);
    QCOMPARE(captionColour(hits.hitButton(2)), highlightColour());
    QTest::mouseClick(&hits.hitButton(4), Qt::RightButton);
    QCOMPARE(hits.automaticHit(), 4);
    QCOMPARE(captionColour(hits.hitButton(2)), windowTextColour());
    QTest::mouseClick(&hits.hitButton(4), Qt::RightButton);
    QCOMPARE(hits.automaticHit(), 0);
    // Nothing is chosen at this point, so a middle click that was taken for a right one would show
    // up as 1.
    QTest::mouseClick(&hits.hitButton(1), Qt::MiddleButton);
    QCOMPARE(hits.automaticHit(), 0);
    // Right clicks send nothing.
    QVERIFY(f.context.methods().isEmpty());
}

void TestBossActions::setAutomaticHit()
{
    BossFixture f;
    HitsGroup& hits = f.panel().hits();
    hits.setAutomaticHit(3);
    QCOMPARE(hits.automaticHit(), 3);
    // Unlike a right click, a second call with the same number must not clear the choice, or
    // loading settings twice would lose it.
    hits.setAutomaticHit(3); // as stored settings: chosen stays chosen
    QCOMPARE(hits.automaticHit(), 3);
    // 0 and 5 lie outside 1 to 4 and are ignored, so 0 cannot be used to clear the choice.
    hits.setAutomaticHit(0);
    hits.setAutomaticHit(5);
    QCOMPARE(hits.automaticHit(), 3);
    hits.setAutomaticHit(1);
    QCOMPARE(hits.automaticHit(), 1);
    QCOMPARE(captionColour(hits.hitButton(3)), windowTextColour());
}

void TestBossActions::leftClickHits_data()
{
    QTest::addColumn<int>("button");
    // 0 stands for no battle: the test then leaves the panel without one.
    QTest::addColumn<int>("bossId");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("spellId");
    QTest::addColumn<QString>("line");
    // Button 4 sends spell 7, while buttons 1 to 3 send their own number. The ids 4 to 6 between
    // them belong to the weapons.
    QTest::newRow("Удар в пах, boss 5") << 4 << 5 << "<code>0</code><damage>120</damage>"
                                        << "7"
                                        << "Вы нанесли боссу 120 урона!";
    QTest::newRow("Пальцем в глаз, refused") << 1 << 3 << "<code>5</code>"
                                             << "1"
                                             << "Нельзя ударить босса";
    // The request goes out even without a battle, with boss_id 0; the refusal is logged after the
    // reply and not instead of the request.
    QTest::newRow("Коленом в ухо, no battle") << 2 << 0 << ""
                                              << "2"
                                              << "Нельзя ударить босса";
    QTest::newRow("Пыром в солнышко") << 3 << 16 << "<code>0</code><damage>1</damage>"
                                      << "3"
                                      << "Вы нанесли боссу 1 урона!";
}

void TestBossActions::leftClickHits()
{
    QFETCH(int, button);
    QFETCH(int, bossId);
    QFETCH(QString, reply);
    QFETCH(QString, spellId);
    QFETCH(QString, line);
    BossFixture f;
    if (bossId)
        showBattleOf(f, bossId);
    f.context.server().setReply("hitBoss", reply);
    QTest::mouseClick(&f.panel().hits().hitButton(button), Qt::LeftButton);
    const auto requests = f.context.requests("hitBoss");
    QCOMPARE(requests.size(), 1);
    const auto& fields = requests.first().fields;
    // The first four fields precede those of the action itself and are skipped. Comparing the rest
    // as one list also fixes their order and shows that nothing follows them.
    QCOMPARE(fields.mid(4),
        (QList<QPair<QString, QString>>{{"boss_id", QString::number(bossId)}, {"amount", "1"}, {"spell_id", spellId}}));
    QCOMPARE(f.context.logLines(), QStringList{line});
}

void TestBossActions::useWeapon_data()
{
    QTest::addColumn<int>("weapon");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("question");
    QTest::newRow("Самопал x3, yes") << 1 << "3" << true << "Вы хотите ипользовать 3 Самопал?";
    QTest::newRow("Яд, no") << 2 << "10" << false << "Вы хотите ипользовать 10 Яд?";
    // The amount is passed on as text: "007" must appear unchanged in the question and in the
    // request, so it must not go through a number on the way.
    QTest::newRow("Финка as typed") << 0 << "007" << true << "Вы хотите ипользовать 007 Финка?";
}

void TestBossActions::useWeapon()
{
    QFETCH(int, weapon);
    QFETCH(QString, amount);
    QFETCH(bool, answer);
    QFETCH(QString, question);
    BossFixture f;
    showBattleOf(f, 9);
    // Needed because a confirmed use is followed by a refresh within the same click.
    scriptRefresh(f);
    f.context.server().setReply("hitBoss", "<code>0</code><damage>33</damage>");
    WeaponsGroup& weapons = f.panel().weapons();
    weapons.weaponSelector().setCurrentIndex(weapon);
    weapons.amountBox().setText(amount);
    // The box is asked during the click, so its answer has to be waiting beforehand.
    MessageBox::setNextAnswer(answer);
    QTest::mouseClick(&weapons.useWeaponButton(), Qt::LeftButton);
    QCOMPARE(MessageBox::shownBoxes().size(), 1);
    QCOMPARE(MessageBox::shownBoxes().first().title, "Вопрос");
    QCOMPARE(MessageBox::shownBoxes().first().text, question);
    if (!answer) {
        // A refusal stops everything: neither the hit nor the refresh is sent.
        QVERIFY(f.context.methods().isEmpty());
        return;
    }
    // The hit comes first and the refresh after it, so the refreshed numbers can already include
    // its effect.
    QCOMPARE(f.context.methods(), QStringList{"hitBoss"} + refreshMethods());
    const auto hit = f.context.requests("hitBoss").first();
    QCOMPARE(hit.field("boss_id"), "9");
    // The selector counts from 0 and the weapon ids from 4: Финка is 0 + 4 = 4, Самопал 1 + 4 = 5.
    QCOMPARE(hit.field("spell_id"), QString::number(weapon + 4));
    QCOMPARE(hit.field("amount"), amount);
    // Only the first line is compared, because the refresh runs afterwards and may log lines of
    // its own.
    QCOMPARE(f.context.logLines().first(), "Вы нанесли боссу 33 урона!");
}

void TestBossActions::buyWeapon_data()
{
    QTest::addColumn<int>("weapon");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("line");
    // The question shows the total, unit price times amount: 54 for 3 Яд is 18 each. The rows
    // below give 4 for one Финка and 5000000 / 1000000 = 5 for a Самопал.
    QTest::newRow("Яд x3, bought") << 2 << "3" << true << "<code>0</code>"
                                   << "Вы хотите купить 3 Яд за 54 рублей?"
                                   << "Вы успешно купили оружие";
    QTest::newRow("Финка x1, refused") << 0 << "1" << true << "<code>2</code>"
                                       << "Вы хотите купить 1 Финка за 4 рублей?"
                                       << "Не удалось купить оружие";
    // The largest amount the box takes by typing, seven digits, must still give the full total.
    // With the answer no, the reply and the line of this row are not used.
    QTest::newRow("Самопал x1000000, no") << 1 << "1000000" << false << "<code>0</code>"
                                          << "Вы хотите купить 1000000 Самопал за 5000000 рублей?"
                                          << "";
}

void TestBossActions::buyWeapon()
{
    QFETCH(int, weapon);
    QFETCH(QString, amount);
    QFETCH(bool, answer);
    QFETCH(QString, reply);
    QFETCH(QString, question);
    QFETCH(QString, line);
    BossFixture f;
    scriptRefresh(f);
    f.context.server().setReply("buySpell", reply);
    WeaponsGroup& weapons = f.panel().weapons();
    weapons.weaponSelector().setCurrentIndex(weapon);
    weapons.amountBox().setText(amount);
    MessageBox::setNextAnswer(answer);
    QTest::mouseClick(&weapons.buyWeaponButton(), Qt::LeftButton);
    QCOMPARE(MessageBox::shownBoxes().size(), 1);
    QCOMPARE(MessageBox::shownBoxes().first().title, "Подтверждение");
    QCOMPARE(MessageBox::shownBoxes().first().text, question);
    if (!answer) {
        QVERIFY(f.context.methods().isEmpty());
        return;
    }
    const auto buy = f.context.requests("buySpell");
    QCOMPARE(buy.size(), 1);
    // Weapon ids are formed as for using a weapon, index + 4, and the amount is sent as typed.
    QCOMPARE(buy.first().fields.mid(4),
        (QList<QPair<QString, QString>>{
            {"buy_type", "collected"}, {"spell_id", QString::number(weapon + 4)}, {"amount", amount}}));
    QCOMPARE(f.context.logLines().first(), line);
    // Only code 0 is followed by a refresh. A refused purchase changes nothing, so buySpell stays
    // the only request.
    QCOMPARE(f.context.methods(),
        reply == "<code>0</code>" ? QStringList{"buySpell"} + refreshMethods() : QStringList{"buySpell"});
}

void TestBossActions::buyWeaponBadAmount()
{
    BossFixture f;
    // An empty box gives no amount to work out a price from, so the click ends with the error line
    // before any question or request.
    f.panel().weapons().amountBox().setText("");
    QTest::mouseClick(&f.panel().weapons().buyWeaponButton(), Qt::LeftButton);
    QCOMPARE(f.context.logLines(), QStringList{"Ошибка при покупке оружия"});
    QVERIFY(MessageBox::shownBoxes().isEmpty());
    QVERIFY(f.context.methods().isEmpty());
}

void TestBossActions::amountBox()
{
    BossFixture f;
    QLineEdit& box = f.panel().weapons().amountBox();
    QCOMPARE(box.text(), "1");
    // The box starts with "1"; without clearing it, that digit would use up one of the seven
    // places.
    box.clear();
    // Real key events put every character through the limits of the box. The letter is dropped and
    // 1 to 7 fill it, so 8 and 9 find no room.
    QTest::keyClicks(&box, "12a3456789");
    QCOMPARE(box.text(), "1234567"); // digits only, seven at most
}

void TestBossActions::activateBuff_data()
{
    QTest::addColumn<int>("buff");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("buffId");
    QTest::addColumn<QStringList>("lines");
    // Ordinary buffs have the id index + 3, here 3 + 3 = 6.
    QTest::newRow("Скунс") << 3 << "<code>0</code>"
                           << "6" << QStringList{"Вы активировали усиление!"};
    // A refused ordinary buff is passed over in silence. Only the stash has a line for code 4, as
    // the rows below show.
    QTest::newRow("Солнышко refused, no line") << 0 << "<code>4</code>"
                                               << "3" << QStringList{};
    // The stash is the last selector entry and breaks the pattern: index 6 sends id 16, not 9.
    QTest::newRow("stash") << 6 << "<code>0</code>"
                           << "16" << QStringList{"Заныканый шмот активирован"};
    QTest::newRow("stash too early") << 6 << "<code>4</code>"
                                     << "16" << QStringList{"Еще нельзя активировать шмот"};
    // The stash has lines for codes 0 and 4 only; with any other answer the log stays empty.
    QTest::newRow("stash other answer") << 6 << ""
                                        << "16" << QStringList{};
}

void TestBossActions::activateBuff()
{
    QFETCH(int, buff);
    QFETCH(QString, reply);
    QFETCH(QString, buffId);
    QFETCH(QStringList, lines);
    BossFixture f;
    f.context.server().setReply("useBuff", reply);
    f.panel().weapons().buffSelector().setCurrentIndex(buff);
    QTest::mouseClick(&f.panel().weapons().activateBuffButton(), Qt::LeftButton);
    // Activating asks nothing, while buying a buff does.
    QVERIFY(MessageBox::shownBoxes().isEmpty());
    QCOMPARE(f.context.methods(), QStringList{"useBuff"}); // no refresh afterwards
    QCOMPARE(f.context.requests("useBuff").first().field("buff_id"), buffId);
    QCOMPARE(f.context.logLines(), lines);
}

void TestBossActions::buyBuff_data()
{
    QTest::addColumn<int>("buff");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("line");
    QTest::newRow("Шанель, yes") << 4 << true << "<code>0</code>"
                                 << "Вы хотите купить усиление Шанель за 5 туалетки?"
                                 << "Вы успешно купили усиление";
    QTest::newRow("Ворош. стрелок, refused") << 2 << true << "<code>3</code>"
                                             << "Вы хотите купить усиление Ворош. стрелок за 3 туалетки?"
                                             << "Не удалось купить усиление";
    QTest::newRow("Яичница, no") << 5 << false << ""
                                 << "Вы хотите купить усиление Яичница за 5 туалетки?"
                                 << "";
    // An empty question marks the row in which no box may appear. The stash is refused on the
    // spot, before asking and before sending.
    QTest::newRow("stash cannot be bought") << 6 << true << ""
                                            << ""
                                            << "Нельзя купить шмот";
}

void TestBossActions::buyBuff()
{
    QFETCH(int, buff);
    QFETCH(bool, answer);
    QFETCH(QString, reply);
    QFETCH(QString, question);
    QFETCH(QString, line);
    BossFixture f;
    scriptRefresh(f);
    f.context.server().setReply("buyFlask", reply);
    f.panel().weapons().buffSelector().setCurrentIndex(buff);
    // An answer that no box takes would stay queued for a later one, so it is set only when a
    // question is expected.
    if (!question.isEmpty())
        MessageBox::setNextAnswer(answer);
    QTest::mouseClick(&f.panel().weapons().buyBuffButton(), Qt::LeftButton);
    if (question.isEmpty()) {
        QVERIFY(MessageBox::shownBoxes().isEmpty());
        // The whole log is compared here, as no refresh can add to it.
        QCOMPARE(f.context.logLines(), QStringList{line});
        QVERIFY(f.context.methods().isEmpty());
        return;
    }
    QCOMPARE(MessageBox::shownBoxes().size(), 1);
    QCOMPARE(MessageBox::shownBoxes().first().title, "Вопрос");
    QCOMPARE(MessageBox::shownBoxes().first().text, question);
    QCOMPARE(MessageBox::shownBoxes().first().icon, MessageBox::Icon::Information);
    if (!answer) {
        QVERIFY(f.context.methods().isEmpty());
        return;
    }
    const auto buy = f.context.requests("buyFlask");
    // The id follows the same rule as for activation: Шанель is 4 + 3 = 7.
    QCOMPARE(buy.first().fields.mid(4),
        (QList<QPair<QString, QString>>{{"flask_id", QString::number(buff + 3)}, {"amount", "1"}}));
    QCOMPARE(f.context.logLines().first(), line);
    // As with weapons, only code 0 leads to a refresh.
    QCOMPARE(f.context.methods(),
        reply == "<code>0</code>" ? QStringList{"buyFlask"} + refreshMethods() : QStringList{"buyFlask"});
}

// The panel is made of widgets, which need the QApplication that QTEST_MAIN creates.
QTEST_MAIN(TestBossActions)
#include "TestBossActions.moc"
