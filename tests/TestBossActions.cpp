// SPDX-License-Identifier: GPL-3.0-or-later
// Hits, weapons, buffs and keys of the boss battles: their requests, log lines and rules, without a
// window.
#include "BossBattleFixture.h"
#include "bosses/BossActions.h"

#include <QSignalSpy>
#include <QTest>

using namespace vortak;

namespace
{
using F = BossBattleFixture;
using Fields = QList<QPair<QString, QString>>;
} // namespace

// Each test creates its own BossBattleFixture, sets the server's reply where one matters, calls
// one action and then compares the recorded requests, log lines and signals. The static question
// and amount helpers are tested without a fixture.
class TestBossActions final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void automaticHitChoice();
    void setAutomaticHit();
    void hits_data();
    void hits();
    void automaticHitStrike();
    void useWeapon_data();
    void useWeapon();
    void buyWeapon_data();
    void buyWeapon();
    void weaponQuestions_data();
    void weaponQuestions();
    void stepAmount_data();
    void stepAmount();
    void activateBuff_data();
    void activateBuff();
    void buyBuff_data();
    void buyBuff();
    void buyKey_data();
    void buyKey();
    void keyQuestions_data();
    void keyQuestions();
};

// Covers the toggling entry point: a new number replaces the choice, the same number clears it,
// and 0 stands for none. The display must follow each change.
void TestBossActions::automaticHitChoice()
{
    F f;
    QCOMPARE(f.bosses.automaticHit(), 0);
    QCOMPARE(f.display.automaticHit, 0);
    f.bosses.hitButtons(2);
    QCOMPARE(f.bosses.automaticHit(), 2);
    QCOMPARE(f.display.automaticHit, 2);
    f.bosses.hitButtons(4);
    QCOMPARE(f.bosses.automaticHit(), 4);
    QCOMPARE(f.display.automaticHit, 4);
    f.bosses.hitButtons(4); // the chosen one again: none
    QCOMPARE(f.bosses.automaticHit(), 0);
    QCOMPARE(f.display.automaticHit, 0);
    // Only 1 to 4 are hits. The choice is 0 at this point, so a stored 5 would show up in the
    // check below.
    f.bosses.hitButtons(0);
    f.bosses.hitButtons(5);
    QCOMPARE(f.bosses.automaticHit(), 0);
    // Choosing sends nothing.
    QVERIFY(f.context.methods().isEmpty());
}

// Unlike hitButtons(), this sets rather than toggles, so applying the same number twice keeps it.
void TestBossActions::setAutomaticHit()
{
    F f;
    f.bosses.setAutomaticHit(3);
    QCOMPARE(f.bosses.automaticHit(), 3);
    f.bosses.setAutomaticHit(3); // as stored settings: chosen stays chosen
    QCOMPARE(f.bosses.automaticHit(), 3);
    // Numbers outside 1 to 4 are ignored, and 0 does not clear the choice here: 3 stays.
    f.bosses.setAutomaticHit(0);
    f.bosses.setAutomaticHit(5);
    QCOMPARE(f.bosses.automaticHit(), 3);
    QCOMPARE(f.display.automaticHit, 3);
    f.bosses.setAutomaticHit(1);
    QCOMPARE(f.bosses.automaticHit(), 1);
    QCOMPARE(f.display.automaticHit, 1);
}

// A bossId of 0 means that no battle is put on show before the strike.
void TestBossActions::hits_data()
{
    QTest::addColumn<int>("hit");
    QTest::addColumn<int>("bossId");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("spellId");
    QTest::addColumn<QString>("line");
    // Hit 4 goes out as spell 7, while hits 1 to 3 keep their own numbers: ids 4 to 6 belong to
    // the weapons.
    QTest::newRow("Удар в пах, boss 5") << 4 << 5 << "<code>0</code><damage>120</damage>"
                                        << "7"
                                        << "Вы нанесли боссу 120 урона!";
    QTest::newRow("Пальцем в глаз, refused") << 1 << 3 << "<code>5</code>"
                                             << "1"
                                             << "Нельзя ударить босса";
    // Without a battle the hit is still sent, with boss_id 0, and leads to the same line as a
    // refusal.
    QTest::newRow("Коленом в ухо, no battle") << 2 << 0 << ""
                                              << "2"
                                              << "Нельзя ударить босса";
    QTest::newRow("Пыром в солнышко") << 3 << 16 << "<code>0</code><damage>1</damage>"
                                      << "3"
                                      << "Вы нанесли боссу 1 урона!";
}

void TestBossActions::hits()
{
    QFETCH(int, hit);
    QFETCH(int, bossId);
    QFETCH(QString, reply);
    QFETCH(QString, spellId);
    QFETCH(QString, line);
    F f;
    if (bossId)
        f.showBattleOf(bossId);
    // The reply has to be in place before the strike, because the log line is made from its code
    // and damage.
    f.context.server().setReply("hitBoss", reply);
    f.bosses.strikeHit(hit);
    const auto requests = f.context.requests("hitBoss");
    QCOMPARE(requests.size(), 1);
    // mid(4) skips the first four fields; the rest must match exactly, in order and with nothing
    // added. A plain hit always has the amount 1.
    QCOMPARE(requests.first().fields.mid(4),
        (Fields{{"boss_id", QString::number(bossId)}, {"amount", "1"}, {"spell_id", spellId}}));
    QCOMPARE(f.context.logLines(), QStringList{line});

    // A hit that is none of the four sends nothing.
    f.context.clear();
    // The record was just cleared, so an empty method list proves that neither 0 nor 5 sent
    // anything.
    f.bosses.strikeHit(0);
    f.bosses.strikeHit(5);
    QVERIFY(f.context.methods().isEmpty());
}

void TestBossActions::automaticHitStrike()
{
    F f;
    f.showBattleOf(11);
    // A battle is on show here, so it is the missing choice alone that holds the hit back.
    f.bosses.strikeAutomaticHit(); // none chosen
    QVERIFY(f.context.methods().isEmpty());
    f.bosses.hitButtons(3);
    f.context.server().setReply("hitBoss", "<code>0</code><damage>9</damage>");
    // The strike takes the hit from the stored choice and the boss from the battle on show, here 3
    // and 11.
    f.bosses.strikeAutomaticHit();
    const auto requests = f.context.requests("hitBoss");
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().field("boss_id"), "11");
    QCOMPARE(requests.first().field("spell_id"), "3");
    QCOMPARE(f.context.logLines(), QStringList{"Вы нанесли боссу 9 урона!"});

    // The boss screen clears the battle on show: the next hit names no boss.
    f.context.server().setReply("getBoss", F::bossScreen());
    f.bosses.getBoss();
    QCOMPARE(f.bosses.currentBossId(), 0);
    // The chosen hit outlives the battle, so a request still goes out.
    f.bosses.strikeAutomaticHit();
    // last() is needed because the strike on boss 11 is still in the record.
    QCOMPARE(f.context.requests("hitBoss").last().field("boss_id"), "0");
}

// Weapons are counted from 0 and map to spell ids 4, 5 and 6. The amount is text all the way:
// "007" must arrive at the server as typed, not as 7.
void TestBossActions::useWeapon_data()
{
    QTest::addColumn<int>("weapon");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("spellId"); // empty: nothing sent
    QTest::newRow("Финка as typed") << 0 << "007"
                                    << "4";
    QTest::newRow("Самопал x3") << 1 << "3"
                                << "5";
    QTest::newRow("Яд x10") << 2 << "10"
                            << "6";
    QTest::newRow("no weapon selected") << -1 << "1"
                                        << "";
    // Index 3 is the first one past the end, the upper counterpart of -1.
    QTest::newRow("no fourth weapon") << 3 << "1"
                                      << "";
}

void TestBossActions::useWeapon()
{
    QFETCH(int, weapon);
    QFETCH(QString, amount);
    QFETCH(QString, spellId);
    F f;
    f.showBattleOf(9);
    f.context.server().setReply("hitBoss", "<code>0</code><damage>33</damage>");
    // A spy counts only signals emitted after it is created, so it has to come before the call.
    QSignalSpy refresh(&f.bosses, &BossBattle::refreshRequested);
    f.bosses.useWeapon(weapon, amount);
    // An invalid weapon ends silently: no request, and no refresh either.
    if (spellId.isEmpty()) {
        QVERIFY(f.context.methods().isEmpty());
        QCOMPARE(refresh.size(), 0);
        return;
    }
    const auto hits = f.context.requests("hitBoss");
    QCOMPARE(hits.size(), 1);
    QCOMPARE(hits.first().fields.mid(4), (Fields{{"boss_id", "9"}, {"amount", amount}, {"spell_id", spellId}}));
    QCOMPARE(f.context.logLines(), QStringList{"Вы нанесли боссу 33 урона!"});
    // Using a weapon asks for exactly one refresh, so that the screen can catch up with the
    // changed state.
    QCOMPARE(refresh.size(), 1);
}

// An accepted purchase logs success and asks for a refresh; a refused one logs the failure and
// asks for none, as nothing has changed.
void TestBossActions::buyWeapon_data()
{
    QTest::addColumn<int>("weapon");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("spellId"); // empty: nothing sent
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("refreshes");
    QTest::newRow("Яд x3, bought") << 2 << "3"
                                   << "<code>0</code>"
                                   << "6" << QStringList{"Вы успешно купили оружие"} << 1;
    QTest::newRow("Финка x1, refused") << 0 << "1"
                                       << "<code>2</code>"
                                       << "4" << QStringList{"Не удалось купить оружие"} << 0;
    QTest::newRow("Самопал x1000000") << 1 << "1000000"
                                      << "<code>0</code>"
                                      << "5" << QStringList{"Вы успешно купили оружие"} << 1;
    // An amount that is not a number is stopped before sending, with an error line in the log.
    QTest::newRow("empty amount") << 0 << ""
                                  << "<code>0</code>"
                                  << "" << QStringList{"Ошибка при покупке оружия"} << 0;
    // "1e3" would read as 1000 in floating point, but the amount must be a plain whole number, so
    // nothing is sent.
    QTest::newRow("amount no number") << 1 << "1e3"
                                      << "<code>0</code>"
                                      << "" << QStringList{"Ошибка при покупке оружия"} << 0;
    // A missing selection is silent, unlike a bad amount.
    QTest::newRow("no weapon selected") << -1 << "1"
                                        << "<code>0</code>"
                                        << "" << QStringList{} << 0;
}

void TestBossActions::buyWeapon()
{
    QFETCH(int, weapon);
    QFETCH(QString, amount);
    QFETCH(QString, reply);
    QFETCH(QString, spellId);
    QFETCH(QStringList, lines);
    QFETCH(int, refreshes);
    F f;
    f.context.server().setReply("buySpell", reply);
    QSignalSpy refresh(&f.bosses, &BossBattle::refreshRequested);
    f.bosses.buyWeapon(weapon, amount);
    const auto buys = f.context.requests("buySpell");
    if (spellId.isEmpty()) {
        QVERIFY(buys.isEmpty());
    } else {
        QCOMPARE(buys.size(), 1);
        // Field names, values and order are all compared; the amount again goes out as the text
        // given.
        QCOMPARE(
            buys.first().fields.mid(4), (Fields{{"buy_type", "collected"}, {"spell_id", spellId}, {"amount", amount}}));
    }
    QCOMPARE(f.context.logLines(), lines);
    QCOMPARE(refresh.size(), refreshes);
}

// The price in the buy question is the amount times a unit price: 3 * 5 = 15 for Самопал, 3 * 18 =
// 54 for Яд.
void TestBossActions::weaponQuestions_data()
{
    QTest::addColumn<int>("weapon");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("use");
    QTest::addColumn<QString>("buy"); // empty: no question
    QTest::newRow("Самопал x3") << 1 << "3"
                                << "Вы хотите ипользовать 3 Самопал?"
                                << "Вы хотите купить 3 Самопал за 15 рублей?";
    QTest::newRow("Яд x3") << 2 << "3"
                           << "Вы хотите ипользовать 3 Яд?"
                           << "Вы хотите купить 3 Яд за 54 рублей?";
    // The text keeps "007" while the price is worked out from the number 7: 7 * 4 = 28.
    QTest::newRow("Финка as typed") << 0 << "007"
                                    << "Вы хотите ипользовать 007 Финка?"
                                    << "Вы хотите купить 007 Финка за 28 рублей?";
    QTest::newRow("Самопал x1000000") << 1 << "1000000"
                                      << "Вы хотите ипользовать 1000000 Самопал?"
                                      << "Вы хотите купить 1000000 Самопал за 5000000 рублей?";
    // The use question just inserts the text, so an empty amount leaves two blanks in a row. The
    // buy question needs a number for its price and is therefore not asked.
    QTest::newRow("empty amount") << 0 << ""
                                  << "Вы хотите ипользовать  Финка?"
                                  << "";
}

void TestBossActions::weaponQuestions()
{
    QFETCH(int, weapon);
    QFETCH(QString, amount);
    QFETCH(QString, use);
    QFETCH(QString, buy);
    QCOMPARE(BossActions::useWeaponQuestion(amount, weapon), use);
    // The buy question is optional; value_or turns its absence into the empty string used in the
    // data rows.
    QCOMPARE(BossActions::buyWeaponQuestion(amount, weapon).value_or(QString()), buy);
}

// The result is kept within 1 to 1000000, whatever the field held before.
void TestBossActions::stepAmount_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("stepped");
    QTest::newRow("up") << "5" << 1 << 6;
    QTest::newRow("down") << "5" << -1 << 4;
    QTest::newRow("not below 1") << "1" << -1 << 1;
    QTest::newRow("0 up") << "0" << 1 << 1;
    QTest::newRow("not above 1000000") << "1000000" << 1 << 1000000;
    // The step is taken first and the limit applied after: 1234567 - 1 = 1234566, which is cut to
    // 1000000.
    QTest::newRow("over the top, down") << "1234567" << -1 << 1000000;
    // Empty text counts as 0, so one up gives 1; one down gives -1, which is raised to 1.
    QTest::newRow("empty up") << "" << 1 << 1;
    QTest::newRow("empty down") << "" << -1 << 1;
}

void TestBossActions::stepAmount()
{
    QFETCH(QString, amount);
    QFETCH(int, delta);
    QFETCH(int, stepped);
    QCOMPARE(BossActions::stepAmount(amount, delta), stepped);
}

// Indexes 0 to 5 map to buff ids 3 to 8, that is index + 3. The stash at index 6 breaks the
// pattern with id 16 and has log lines of its own.
void TestBossActions::activateBuff_data()
{
    QTest::addColumn<int>("buff");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("buffId"); // empty: nothing sent
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("Скунс") << 3 << "<code>0</code>"
                           << "6" << QStringList{"Вы активировали усиление!"};
    // Code 4 is silent for an ordinary buff, while the same code for the stash logs that it is too
    // early.
    QTest::newRow("Солнышко refused, no line") << 0 << "<code>4</code>"
                                               << "3" << QStringList{};
    QTest::newRow("Яичница") << 5 << "<code>0</code>"
                             << "8" << QStringList{"Вы активировали усиление!"};
    QTest::newRow("stash") << 6 << "<code>0</code>"
                           << "16" << QStringList{"Заныканый шмот активирован"};
    QTest::newRow("stash too early") << 6 << "<code>4</code>"
                                     << "16" << QStringList{"Еще нельзя активировать шмот"};
    // The stash has lines for codes 0 and 4 only; another answer logs nothing.
    QTest::newRow("stash other answer") << 6 << ""
                                        << "16" << QStringList{};
    QTest::newRow("no buff selected") << -1 << "<code>0</code>"
                                      << "" << QStringList{};
    // Index 7 lies just past the stash, the last valid one.
    QTest::newRow("no eighth buff") << 7 << "<code>0</code>"
                                    << "" << QStringList{};
}

void TestBossActions::activateBuff()
{
    QFETCH(int, buff);
    QFETCH(QString, reply);
    QFETCH(QString, buffId);
    QFETCH(QStringList, lines);
    F f;
    f.context.server().setReply("useBuff", reply);
    QSignalSpy refresh(&f.bosses, &BossBattle::refreshRequested);
    f.bosses.activateBuff(buff);
    if (buffId.isEmpty()) {
        QVERIFY(f.context.methods().isEmpty());
    } else {
        // Comparing the whole method list shows that activating sends this one request and nothing
        // around it.
        QCOMPARE(f.context.methods(), QStringList{"useBuff"});
        QCOMPARE(f.context.requests("useBuff").first().field("buff_id"), buffId);
    }
    QCOMPARE(f.context.logLines(), lines);
    QCOMPARE(refresh.size(), 0); // no refresh afterwards
}

// Flask ids follow the buff ids, index + 3, so index 4 is bought as 7. A successful purchase asks
// for a refresh, which activating never does in these tests.
void TestBossActions::buyBuff_data()
{
    QTest::addColumn<int>("buff");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("flaskId"); // empty: nothing sent
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("refreshes");
    QTest::newRow("Шанель") << 4 << "<code>0</code>"
                            << "7" << QStringList{"Вы успешно купили усиление"} << 1;
    QTest::newRow("Солнышко") << 0 << "<code>0</code>"
                              << "3" << QStringList{"Вы успешно купили усиление"} << 1;
    QTest::newRow("Ворош. стрелок, refused") << 2 << "<code>3</code>"
                                             << "5" << QStringList{"Не удалось купить усиление"} << 0;
    // A request that fails is reported with the same line as a refusal by the server.
    QTest::newRow("Яичница, failed request") << 5 << ""
                                             << "8" << QStringList{"Не удалось купить усиление"} << 0;
    // The stash is turned down before any request, but with a line, whereas a missing selection
    // stays silent.
    QTest::newRow("stash cannot be bought") << 6 << "<code>0</code>"
                                            << "" << QStringList{"Нельзя купить шмот"} << 0;
    QTest::newRow("no buff selected") << -1 << "<code>0</code>"
                                      << "" << QStringList{} << 0;
}

void TestBossActions::buyBuff()
{
    QFETCH(int, buff);
    QFETCH(QString, reply);
    QFETCH(QString, flaskId);
    QFETCH(QStringList, lines);
    QFETCH(int, refreshes);
    F f;
    f.context.server().setReply("buyFlask", reply);
    QSignalSpy refresh(&f.bosses, &BossBattle::refreshRequested);
    f.bosses.buyBuff(buff);
    const auto buys = f.context.requests("buyFlask");
    if (flaskId.isEmpty()) {
        // Checks all methods, not just buyFlask, so a rejected purchase cannot send some other
        // request unnoticed.
        QVERIFY(f.context.methods().isEmpty());
    } else {
        QCOMPARE(buys.size(), 1);
        // Buffs are bought one at a time: the amount is fixed at 1, with no amount taken from the
        // caller.
        QCOMPARE(buys.first().fields.mid(4), (Fields{{"flask_id", flaskId}, {"amount", "1"}}));
    }
    QCOMPARE(f.context.logLines(), lines);
    QCOMPARE(refresh.size(), refreshes);
}

// Valid key ids are 1 to 16, and 0 and 17 test both edges. The id is sent unchanged, without the
// offset used for buffs. The last column counts keyBought signals, which only code 0 brings about.
void TestBossActions::buyKey_data()
{
    QTest::addColumn<int>("keyId");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("bought");
    QTest::newRow("Шайба, bought") << 5 << "<code>0</code>" << true << QStringList{"Вы купили ключ для босса Шайба"}
                                   << 1;
    QTest::newRow("Дядя Миша, refused") << 16 << "<code>1</code>" << true
                                        << QStringList{"Нельзя купить ключ от босса Дядя Миша"} << 0;
    // Code 3 has its own line about money, apart from the general refusal of code 1.
    QTest::newRow("Кирпич, no money") << 1 << "<code>3</code>" << true << QStringList{"Нет денег для покупки ключа"}
                                      << 0;
    // A code without a matching line still counts as not bought: nothing is logged and no signal
    // is sent.
    QTest::newRow("an answer without a line") << 5 << "<code>9</code>" << true << QStringList{} << 0;
    QTest::newRow("failed request") << 5 << "" << true << QStringList{} << 0;
    // An id out of range is logged as an error, where an invalid weapon or buff index passes
    // silently.
    QTest::newRow("key 0") << 0 << "<code>0</code>" << false << QStringList{"Ошибка покупки ключей"} << 0;
    QTest::newRow("key 17") << 17 << "<code>0</code>" << false << QStringList{"Ошибка покупки ключей"} << 0;
}

void TestBossActions::buyKey()
{
    QFETCH(int, keyId);
    QFETCH(QString, reply);
    QFETCH(bool, sent);
    QFETCH(QStringList, lines);
    QFETCH(int, bought);
    F f;
    f.context.server().setReply("buyKey", reply);
    QSignalSpy keyBought(&f.bosses, &BossBattle::keyBought);
    f.bosses.buyBossKey(keyId);
    const auto requests = f.context.requests("buyKey");
    QCOMPARE(requests.size(), sent ? 1 : 0);
    if (sent)
        QCOMPARE(requests.first().field("key_id"), QString::number(keyId));
    // The total equals the number of buyKey requests, so the purchase triggers no further request
    // by itself.
    QCOMPARE(f.context.methods().size(), requests.size());
    QCOMPARE(f.context.logLines(), lines);
    QCOMPARE(keyBought.size(), bought);
}

// Only some keys have a question, with the price in roubles or in toilet paper. Having none does
// not mean a key cannot be bought: buyKey_data has a successful purchase of key 5.
void TestBossActions::keyQuestions_data()
{
    QTest::addColumn<int>("keyId");
    QTest::addColumn<QString>("question"); // empty: none
    QTest::newRow("Кирпич") << 1 << "Хотите купить ключ от Кирпича за 3 рубля?";
    QTest::newRow("Сизый") << 2 << "Хотите купить ключ от Сизого за 6 рублей?";
    QTest::newRow("Палыч") << 6 << "Хотите купить ключ от Палыча за 3 туалетки?";
    QTest::newRow("Циклоп") << 7 << "Хотите купить ключ от Циклопа за 6 туалеток?";
    QTest::newRow("Махно") << 3 << "";
    QTest::newRow("Шайба") << 5 << "";
    QTest::newRow("Дядя Миша") << 16 << "";
}

void TestBossActions::keyQuestions()
{
    QFETCH(int, keyId);
    QFETCH(QString, question);
    // Absence and an empty text compare equal here, so an empty column stands for "no question".
    QCOMPARE(BossActions::keyQuestion(keyId).value_or(QString()), question);
}

// Unlike the guiless variant, this main creates a GUI-capable application object where the GUI
// modules are linked. The moc file is included below because the Q_OBJECT class is defined in this
// source file.
QTEST_MAIN(TestBossActions)
#include "TestBossActions.moc"
