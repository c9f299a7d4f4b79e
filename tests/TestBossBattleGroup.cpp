// SPDX-License-Identifier: GPL-3.0-or-later
// The boss battle's window side: its clicks reach the boss battle, the boxes it asks, and the
// captions, colours and boxes that show the battle's state.
#include "BossFixture.h"
#include "ui/HitsGroup.h"
#include "ui/WeaponsGroup.h"
#include "ui/widgets/CaptionColour.h"
#include "ui/widgets/RightClickButton.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace vortak;

namespace
{
// The least a battle reply needs here: health 5 of 10 and 100 seconds left, with the boss id as
// the one value that changes.
QString battleScreen(int bossId)
{
    return "<screen>battle</screen><id>" + QString::number(bossId)
        + "</id><h_full>10</h_full><h_now>5</h_now><battle_time>100</battle_time>";
}

/// A watch step that puts the battle with bossId on show.
void showBattleOf(BossFixture& f, int bossId)
{
    f.context.server().setReply("getBoss", battleScreen(bossId));
    f.bosses.getBoss();
    // The getBoss reply and the recorded requests and log lines are dropped, so a test's
    // comparisons begin with its own click. Since scripts are cleared too, a test must call this
    // before it sets its own replies.
    f.context.server().clearScripts();
    f.context.clear();
}

/// Sets the reply of the refresh that follows a successful purchase.
void scriptRefresh(BossFixture& f)
{
    // Each of the three requests of a refresh gets an answer here. Replies set earlier for other
    // methods are left alone, but a getBoss reply is replaced.
    f.context.server().setReply("getInfo", "<name>A</name><rating>1</rating><money>1</money>");
    f.context.server().setReply("getBoss", "<screen>battle</screen>");
    f.context.server().setReply("getAllBuildingsRewardsInfo", "<timetoprofit>28800</timetoprofit>");
}

// The requests in the order a refresh sends them; the tests compare whole lists, so the order
// counts as well as the names.
QStringList refreshMethods()
{
    return {"getInfo", "getBoss", "getAllBuildingsRewardsInfo"};
}

void expectOneBox(const QString& title, const QString& text)
{
    // The size is compared first because first() must not be called on an empty list. A failed
    // QCOMPARE returns from this helper alone: the calling test is marked as failed but carries
    // on.
    const auto shown = MessageBox::shownBoxes();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().title, title);
    QCOMPARE(shown.first().text, text);
    QCOMPARE(shown.first().icon, MessageBox::Icon::Information);
}
} // namespace

// The tests act as a user would, with mouse clicks and key presses on the real widgets, and then
// look at both ends: captions, colours and boxes in the window, and the requests and log lines
// recorded by the context. Each run, and so each data row, builds a new window and new battles.
// The _data slots supply the rows for the slot of the same name.
class TestBossBattleGroup final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void attackButton();
    void attackSwitchedOffByTheWatch();
    void intervalBox();
    void resultCaption();
    void hitClicks_data();
    void hitClicks();
    void automaticHitByRightClick();
    void automaticHitSetElsewhere();
    void groupShowsTheStateItFinds();
    void useWeapon_data();
    void useWeapon();
    void buyWeapon_data();
    void buyWeapon();
    void buyWeaponBadAmount();
    void amountBox();
    void activateBuff();
    void buyBuff_data();
    void buyBuff();
};

void TestBossBattleGroup::attackButton()
{
    BossFixture f;
    QPushButton& attack = f.panel().attackButton();
    QCOMPARE(attack.objectName(), "BitBtn14");
    QCOMPARE(attack.text(), "Атаковать");
    QCOMPARE(captionColour(attack), windowTextColour());
    QCOMPARE(f.panel().intervalBox().text(), "60");
    // The text has to be set before the click, because the interval is fixed when the attack is
    // switched on: 5 becomes 5000 ms, and the box is closed while the timer runs.
    f.panel().intervalBox().setText("5");
    QTest::mouseClick(&attack, Qt::LeftButton); // the empty reply: the step does nothing
    QVERIFY(f.bosses.bossAttackOn());
    QCOMPARE(f.bosses.ticker().interval(), 5000);
    QCOMPARE(captionColour(attack), SwitchOnColour);
    QVERIFY(!f.panel().intervalBox().isEnabled());
    QCOMPARE(f.context.logLines(), QStringList{"Атака на боссов включена"});
    QCOMPARE(f.context.methods(), QStringList{"getBoss"});

    // "Обновить" is one watch step.
    QTest::mouseClick(&f.panel().refreshButton(), Qt::LeftButton);
    QCOMPARE(f.context.methods().size(), 2);

    QTest::mouseClick(&attack, Qt::LeftButton);
    QVERIFY(!f.bosses.bossAttackOn());
    QCOMPARE(captionColour(attack), windowTextColour());
    QVERIFY(f.panel().intervalBox().isEnabled());
}

void TestBossBattleGroup::attackSwitchedOffByTheWatch()
{
    BossFixture f;
    // A boss screen with nothing queued makes the step inside the click switch the attack off
    // again. The caption and the box must follow although no second click came.
    f.context.server().setReply("getBoss", "<screen>boss</screen>");
    QTest::mouseClick(&f.panel().attackButton(), Qt::LeftButton);
    QVERIFY(f.context.logLines().endsWith("Атака на боссов выключена")); // the queue is empty
    QCOMPARE(captionColour(f.panel().attackButton()), windowTextColour());
    QVERIFY(f.panel().intervalBox().isEnabled());

    // With an empty box the switch is on and the box stays open.
    f.panel().intervalBox().clear();
    // Unlike the first click, this one leaves the caption coloured: with no interval there is no
    // timer, so nothing has to be locked either.
    QTest::mouseClick(&f.panel().attackButton(), Qt::LeftButton);
    QCOMPARE(captionColour(f.panel().attackButton()), SwitchOnColour);
    QVERIFY(f.panel().intervalBox().isEnabled());
}

void TestBossBattleGroup::intervalBox()
{
    BossFixture f;
    QLineEdit& box = f.panel().intervalBox();
    // The box starts with 60, and typed keys would be added to that.
    box.clear();
    // The letter is dropped and the 7 is one digit too many, which leaves 123456. The next check
    // shows that typing reaches the battles without a click or Enter.
    QTest::keyClicks(&box, "12a34567");
    QCOMPARE(box.text(), "123456"); // digits only, six at most
    QCOMPARE(f.bosses.intervalText(), "123456");
    // The other direction: an interval set in the battles appears in the box.
    f.bosses.setIntervalText("42");
    QCOMPARE(box.text(), "42");
}

void TestBossBattleGroup::resultCaption()
{
    BossFixture f;
    QPushButton& caption = f.queue().resultCaption();
    QCOMPARE(caption.text(), "Побед 0 из 0");
    // The button serves as a caption, so it is disabled from the start and must still be so after
    // its text has changed.
    QVERIFY(!caption.isEnabled());
    f.context.server().setReply("getBoss",
        "<screen>boss</screen><battle_result><id>3</id><status>win</status>"
        "</battle_result>");
    f.bosses.getBoss();
    QCOMPARE(caption.text(), "Побед 1 из 1");
    QVERIFY(!caption.isEnabled());
}

void TestBossBattleGroup::hitClicks_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("spellId");
    // The button number is not the spell id: the first three match, but button 4 sends 7, since 4
    // to 6 belong to the weapons. The row name is also the button's object name, which the test
    // checks through currentDataTag().
    QTest::newRow("BitBtn10") << 1 << "Пальцем в глаз"
                              << "1";
    QTest::newRow("BitBtn11") << 2 << "Коленом в ухо"
                              << "2";
    QTest::newRow("BitBtn12") << 3 << "Пыром в солнышко"
                              << "3";
    QTest::newRow("BitBtn13") << 4 << "Удар в пах"
                              << "7";
}

void TestBossBattleGroup::hitClicks()
{
    QFETCH(int, button);
    QFETCH(QString, caption);
    QFETCH(QString, spellId);
    BossFixture f;
    // A hit is aimed at the battle on show, so one must be there first; its id 5 is what the
    // request has to carry.
    showBattleOf(f, 5);
    f.context.server().setReply("hitBoss", "<code>0</code><damage>120</damage>");
    RightClickButton& hit = f.panel().hits().hitButton(button);
    QCOMPARE(hit.objectName(), QTest::currentDataTag());
    QCOMPARE(hit.text(), caption);
    QTest::mouseClick(&hit, Qt::LeftButton);
    const auto requests = f.context.requests("hitBoss");
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().field("boss_id"), "5");
    QCOMPARE(requests.first().field("spell_id"), spellId);
    QCOMPARE(f.context.logLines(), QStringList{"Вы нанесли боссу 120 урона!"});
}

void TestBossBattleGroup::automaticHitByRightClick()
{
    BossFixture f;
    HitsGroup& hits = f.panel().hits();
    // No hit is chosen at the start, so all four captions are plain.
    for (int i = 1; i <= 4; ++i)
        QCOMPARE(captionColour(hits.hitButton(i)), windowTextColour());

    QTest::mouseClick(&hits.hitButton(2), Qt::RightButton);
    QCOMPARE(f.bosses.automaticHit(), 2);
    QCOMPARE(captionColour(hits.hitButton(2)), highlightColour());
    // Choosing another hit moves the mark, so button 2 must lose its colour as button 4 gains it.
    QTest::mouseClick(&hits.hitButton(4), Qt::RightButton);
    QCOMPARE(f.bosses.automaticHit(), 4);
    QCOMPARE(captionColour(hits.hitButton(2)), windowTextColour());
    QCOMPARE(captionColour(hits.hitButton(4)), highlightColour());
    // A second right click on the chosen hit takes the choice back, to 0 for none.
    QTest::mouseClick(&hits.hitButton(4), Qt::RightButton);
    QCOMPARE(f.bosses.automaticHit(), 0);
    QCOMPARE(captionColour(hits.hitButton(4)), windowTextColour());
    // The middle button chooses nothing. It is tried while no hit is chosen, so a wrong choice
    // would show as 1.
    QTest::mouseClick(&hits.hitButton(1), Qt::MiddleButton);
    QCOMPARE(f.bosses.automaticHit(), 0);
    // Right clicks send nothing.
    QVERIFY(f.context.methods().isEmpty());
}

void TestBossBattleGroup::automaticHitSetElsewhere()
{
    // As the settings load chooses it: the marks follow.
    BossFixture f;
    HitsGroup& hits = f.panel().hits();
    f.bosses.setAutomaticHit(3);
    QCOMPARE(captionColour(hits.hitButton(3)), highlightColour());
    // One hit can be chosen at a time, so setting 1 must also take the mark from 3.
    f.bosses.setAutomaticHit(1);
    QCOMPARE(captionColour(hits.hitButton(1)), highlightColour());
    QCOMPARE(captionColour(hits.hitButton(3)), windowTextColour());
}

void TestBossBattleGroup::groupShowsTheStateItFinds()
{
    // A window made for boss battles already under way shows their state.
    TestGameContext context;
    BossBattle& bosses = context.game().bosses();
    // The state is set before any window exists, so the groups cannot learn it from a later change
    // and must read it when they are made.
    bosses.setAutomaticHit(2);
    bosses.setIntervalText("");
    bosses.BitBtn14Click();
    // Declared after context, so the window is destroyed before the game it shows.
    QWidget window;
    auto* groups = new MainWindowGroups(context.game(), window);
    CurrentBattleGroup& panel = groups->bossBattle().currentBattle();
    QCOMPARE(captionColour(panel.attackButton()), SwitchOnColour);
    QCOMPARE(panel.intervalBox().text(), "");
    QVERIFY(panel.intervalBox().isEnabled());
    QCOMPARE(captionColour(panel.hits().hitButton(2)), highlightColour());
}

void TestBossBattleGroup::useWeapon_data()
{
    // The weapon is the position in the selector, and the spell id is that position plus 4: Финка
    // 0 sends 4, Самопал 1 sends 5. The "no" row leaves the id empty because no request is made.
    QTest::addColumn<int>("weapon");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("spellId");
    QTest::newRow("Самопал x3, yes") << 1 << "3" << true << "Вы хотите ипользовать 3 Самопал?"
                                     << "5";
    QTest::newRow("Яд, no") << 2 << "10" << false << "Вы хотите ипользовать 10 Яд?"
                            << "";
    // The amount is passed on as text: 007 keeps its zeros both in the question and in the
    // request.
    QTest::newRow("Финка as typed") << 0 << "007" << true << "Вы хотите ипользовать 007 Финка?"
                                    << "4";
}

void TestBossBattleGroup::useWeapon()
{
    QFETCH(int, weapon);
    QFETCH(QString, amount);
    QFETCH(bool, answer);
    QFETCH(QString, question);
    QFETCH(QString, spellId);
    BossFixture f;
    // This has to come before the replies below, as it clears all scripts.
    showBattleOf(f, 9);
    scriptRefresh(f);
    f.context.server().setReply("hitBoss", "<code>0</code><damage>33</damage>");
    WeaponsGroup& weapons = f.panel().weapons();
    weapons.weaponSelector().setCurrentIndex(weapon);
    weapons.amountBox().setText(amount);
    // The answer must be ready before the click, because the question is asked and answered inside
    // mouseClick().
    MessageBox::setNextAnswer(answer);
    QTest::mouseClick(&weapons.useWeaponButton(), Qt::LeftButton);
    expectOneBox("Вопрос", question);
    // After a "no" there is neither a hit nor a refresh.
    if (!answer) {
        QVERIFY(f.context.methods().isEmpty());
        return;
    }
    // The hit, then "Обновить информацию".
    QCOMPARE(f.context.methods(), QStringList{"hitBoss"} + refreshMethods());
    const auto hit = f.context.requests("hitBoss").first();
    QCOMPARE(hit.field("boss_id"), "9");
    QCOMPARE(hit.field("spell_id"), spellId);
    QCOMPARE(hit.field("amount"), amount);
    // Just the first line is compared, so whatever the refresh logs after the hit has no bearing
    // here.
    QCOMPARE(f.context.logLines().first(), "Вы нанесли боссу 33 урона!");
}

void TestBossBattleGroup::buyWeapon_data()
{
    QTest::addColumn<int>("weapon");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("spellId");
    // The question names the total, not the price of one: 3 Яд at 18 make 54, and a single Финка
    // costs 4.
    QTest::newRow("Яд x3, bought") << 2 << "3" << true << "<code>0</code>"
                                   << "Вы хотите купить 3 Яд за 54 рублей?"
                                   << "6";
    QTest::newRow("Финка x1, refused") << 0 << "1" << true << "<code>2</code>"
                                       << "Вы хотите купить 1 Финка за 4 рублей?"
                                       << "4";
    // Seven digits is the longest amount the box takes from the keyboard, and the total of 1000000
    // times 5 must be written out in full.
    QTest::newRow("Самопал x1000000, no") << 1 << "1000000" << false << "<code>0</code>"
                                          << "Вы хотите купить 1000000 Самопал за 5000000 рублей?"
                                          << "";
}

void TestBossBattleGroup::buyWeapon()
{
    QFETCH(int, weapon);
    QFETCH(QString, amount);
    QFETCH(bool, answer);
    QFETCH(QString, reply);
    QFETCH(QString, question);
    QFETCH(QString, spellId);
    BossFixture f;
    // No battle is put on show first: unlike a hit, a purchase needs none.
    scriptRefresh(f);
    f.context.server().setReply("buySpell", reply);
    WeaponsGroup& weapons = f.panel().weapons();
    weapons.weaponSelector().setCurrentIndex(weapon);
    weapons.amountBox().setText(amount);
    MessageBox::setNextAnswer(answer);
    QTest::mouseClick(&weapons.buyWeaponButton(), Qt::LeftButton);
    expectOneBox("Подтверждение", question);
    if (!answer) {
        QVERIFY(f.context.methods().isEmpty());
        return;
    }
    const auto buy = f.context.requests("buySpell");
    QCOMPARE(buy.size(), 1);
    QCOMPARE(buy.first().field("spell_id"), spellId);
    QCOMPARE(buy.first().field("amount"), amount);
    // Only a weapon bought refreshes the information.
    QCOMPARE(f.context.methods(),
        reply == "<code>0</code>" ? QStringList{"buySpell"} + refreshMethods() : QStringList{"buySpell"});
}

void TestBossBattleGroup::buyWeaponBadAmount()
{
    BossFixture f;
    // An empty amount is turned down before the question, so there is no box to answer, and the
    // log line is the one sign of the click.
    f.panel().weapons().amountBox().setText("");
    QTest::mouseClick(&f.panel().weapons().buyWeaponButton(), Qt::LeftButton);
    QCOMPARE(f.context.logLines(), QStringList{"Ошибка при покупке оружия"});
    QVERIFY(MessageBox::shownBoxes().isEmpty());
    QVERIFY(f.context.methods().isEmpty());
}

void TestBossBattleGroup::amountBox()
{
    BossFixture f;
    QLineEdit& box = f.panel().weapons().amountBox();
    QCOMPARE(box.text(), "1");
    box.clear();
    // Without the letter nine digits are typed, and the last two, 8 and 9, no longer fit.
    QTest::keyClicks(&box, "12a3456789");
    QCOMPARE(box.text(), "1234567"); // digits only, seven at most

    // The arrows beside the box step the amount.
    QList<QToolButton*> arrows = f.panel().weapons().findChildren<QToolButton*>();
    QCOMPARE(arrows.size(), 2);
    // The arrows are told apart by their type, so the test does not rely on the order in which
    // findChildren() returns them. The size check above keeps at(1) within the list.
    QToolButton* up = arrows.at(0)->arrowType() == Qt::UpArrow ? arrows.at(0) : arrows.at(1);
    QToolButton* down = up == arrows.at(0) ? arrows.at(1) : arrows.at(0);
    // One step up and two down: 5, 6, 5, 4.
    box.setText("5");
    QTest::mouseClick(up, Qt::LeftButton);
    QCOMPARE(box.text(), "6");
    QTest::mouseClick(down, Qt::LeftButton);
    QTest::mouseClick(down, Qt::LeftButton);
    QCOMPARE(box.text(), "4");
    // Stepping down from an empty box gives 1 rather than 0 or a negative number.
    box.clear();
    QTest::mouseClick(down, Qt::LeftButton);
    QCOMPARE(box.text(), "1");
}

void TestBossBattleGroup::activateBuff()
{
    BossFixture f;
    f.context.server().setReply("useBuff", "<code>0</code>");
    // The buff id is the position plus 3, so position 3 sends 6. Activating asks no question,
    // unlike buying or using a weapon.
    f.panel().weapons().buffSelector().setCurrentIndex(3);
    QTest::mouseClick(&f.panel().weapons().activateBuffButton(), Qt::LeftButton);
    QVERIFY(MessageBox::shownBoxes().isEmpty());
    QCOMPARE(f.context.methods(), QStringList{"useBuff"}); // no refresh afterwards
    QCOMPARE(f.context.requests("useBuff").first().field("buff_id"), "6");
    QCOMPARE(f.context.logLines(), QStringList{"Вы активировали усиление!"});
}

void TestBossBattleGroup::buyBuff_data()
{
    QTest::addColumn<int>("buff");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("reply");
    // An empty question marks the row where no box may appear, and the methods column holds the
    // whole list of expected requests. Rows that send nothing leave the reply empty.
    QTest::addColumn<QString>("question"); // empty: no box
    QTest::addColumn<QStringList>("methods");
    QTest::newRow("Шанель, yes") << 4 << true << "<code>0</code>"
                                 << "Вы хотите купить усиление Шанель за 5 туалетки?"
                                 << QStringList{"buyFlask", "getInfo", "getBoss", "getAllBuildingsRewardsInfo"};
    // Code 3 refuses the purchase, so the refresh must not follow.
    QTest::newRow("Ворош. стрелок, refused")
        << 2 << true << "<code>3</code>"
        << "Вы хотите купить усиление Ворош. стрелок за 3 туалетки?" << QStringList{"buyFlask"};
    QTest::newRow("Солнышко, no") << 0 << false << ""
                                  << "Вы хотите купить усиление Солнышко за 3 туалетки?" << QStringList{};
    QTest::newRow("Яичница, no") << 5 << false << ""
                                 << "Вы хотите купить усиление Яичница за 5 туалетки?" << QStringList{};
    // Position 6 cannot be bought. It is turned down before the question, with a log line in place
    // of a box.
    QTest::newRow("stash: nothing to ask") << 6 << true << ""
                                           << "" << QStringList{};
}

void TestBossBattleGroup::buyBuff()
{
    QFETCH(int, buff);
    QFETCH(bool, answer);
    QFETCH(QString, reply);
    QFETCH(QString, question);
    QFETCH(QStringList, methods);
    BossFixture f;
    scriptRefresh(f);
    f.context.server().setReply("buyFlask", reply);
    f.panel().weapons().buffSelector().setCurrentIndex(buff);
    // An answer is queued just where a box is expected, as the stash row has no question to use it
    // up.
    if (!question.isEmpty())
        MessageBox::setNextAnswer(answer);
    QTest::mouseClick(&f.panel().weapons().buyBuffButton(), Qt::LeftButton);
    if (question.isEmpty()) {
        QVERIFY(MessageBox::shownBoxes().isEmpty());
        QCOMPARE(f.context.logLines(), QStringList{"Нельзя купить шмот"});
    } else {
        expectOneBox("Вопрос", question);
    }
    QCOMPARE(f.context.methods(), methods);
    // Rows without a request are left out, since first() needs an entry. The flask id follows the
    // same rule as the buff id: Шанель at position 4 sends 7.
    if (!methods.isEmpty())
        QCOMPARE(f.context.requests("buyFlask").first().field("flask_id"), QString::number(buff + 3));
}

// The widgets need an application object before the first test builds a window; this macro creates
// it and then runs the slots.
QTEST_MAIN(TestBossBattleGroup)
#include "TestBossBattleGroup.moc"
