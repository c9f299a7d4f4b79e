// SPDX-License-Identifier: GPL-3.0-or-later
// The boss watch steps and the switch "Атаковать" of the boss battles, without a window.
#include "BossBattleFixture.h"
#include "bosses/BossQueue.h"
#include "bosses/BossWatch.h"
#include "bosses/BossWatchDisplay.h"
#include "bosses/QueueLine.h"

#include <QTest>
#include <pthread.h>

using namespace vortak;

namespace
{
using F = BossBattleFixture;

/// A game that starts every battle and at once shows the boss screen again, without a server.
class StartingGame final : public GameContext
{
public:
    // The third argument is the method name; value() gives an empty string if the list is shorter.
    // A getBoss request is answered with a boss screen and any other with code 0, so a started
    // battle is over by the next step.
    QString Func(const QStringList& X) override
    {
        const QString method = X.value(2);
        methods << method;
        return method == u"getBoss" ? F::bossScreen() : QStringLiteral("<code>0</code>");
    }
    // Log and logRaw write to one list, so the test can count messages without knowing which way
    // they came.
    void Log(const QString& Str) override { lines << Str; }
    void logRaw(const QString& line) override { lines << line; }
    Session& session() override { return m_session; }

    QStringList methods;
    QStringList lines;

private:
    Session m_session;
};

/// The switch of the watch, without the boss battles.
class SwitchOnly final : public BossAttack, public BossWatchDisplay
{
public:
    // The watch asks this before it takes a line from the queue. One object serves as both switch
    // and display, so the test can pass it for both parameters.
    bool bossAttackOn() const override { return attack; }
    void switchBossAttackOff() override { attack = false; }
    // Counts the hit and sends no request, so hits do not appear among the game's recorded
    // methods.
    void strikeAutomaticHit() override { ++strikes; }
    void clearBattle() override { }
    void showBattle(const BattleScreen&) override { }
    void setResultCaption(const QString&) override { }

    // On from the start, as there is no button here to switch it on.
    bool attack = true;
    int strikes = 0;
};
} // namespace

// Runs the watch against scripted replies. A step, getBoss, reads the current screen: a boss
// screen may carry the result of the last battle and, while the attack is on, makes the watch take
// a line and send startBattle; a battle screen fills the display. Refused and started battles lead
// to further steps within the same call, so one getBoss can work through the whole queue. Most
// tests use BossBattleFixture and compare the log, the order of requests and the display.
class TestBossWatch final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void results();
    void failedAndForeignReplies();
    void resultReadInsideBattleResult_data();
    void resultReadInsideBattleResult();
    void queuedBattle_data();
    void queuedBattle();
    void walkCodes6Then0();
    void refusals_data();
    void refusals();
    void emptyQueueSwitchesOff();
    void badLinesEndTheStep_data();
    void badLinesEndTheStep();
    void attackSwitch();
    void attackSwitchEmptyAndZeroInterval();
    void timerSteps();
    void longRefusedQueue();
    void longStartedQueue();
};

void TestBossWatch::results()
{
    F f;
    QCOMPARE(f.display.resultCaption, "Побед 0 из 0");
    // One reply is used per getBoss. Boss id 3 is won and then lost, id 5 has an empty status, and
    // the last screen carries no result.
    f.context.server().setReplySequence(
        "getBoss", {F::bossScreen("3", "win"), F::bossScreen("3", "lose"), F::bossScreen("5", ""), F::bossScreen()});
    f.bosses.getBoss();
    QCOMPARE(f.context.logLines(), (QStringList{"Вы победили босса - Махно", "Можно нападать на босса"}));
    QCOMPARE(f.display.resultCaption, "Побед 1 из 1");
    // Empties the log but leaves the prepared replies, as the next step still gets the lost
    // battle.
    f.context.clear();
    f.bosses.getBoss();
    QCOMPARE(f.context.logLines(), (QStringList{"Вы проиграли боссу - Махно", "Можно нападать на босса"}));
    QCOMPARE(f.display.resultCaption, "Побед 1 из 2");
    f.bosses.getBoss();
    // An empty status still counts as a battle and not as a win: three battles, one victory.
    QCOMPARE(f.display.resultCaption, "Побед 1 из 3");
    f.context.clear();
    // Emptied by hand, so that a caption written again with the same numbers would be noticed.
    f.display.resultCaption.clear();
    f.bosses.getBoss();
    QCOMPARE(f.context.logLines(), QStringList{"Можно нападать на босса"});
    QVERIFY(f.display.resultCaption.isEmpty()); // no result: the caption is left alone
    QCOMPARE(f.bosses.watch().wins(), 1);
    QCOMPARE(f.bosses.watch().battles(), 3);
}

void TestBossWatch::failedAndForeignReplies()
{
    F f;
    // Five replies for five steps: a battle with boss 4, a failed request, a screen of another
    // kind, a result whose id is no number and one whose id is outside the known bosses.
    f.context.server().setReplySequence("getBoss",
        {F::battleScreen(4), "", "<screen>shop</screen>", F::bossScreen("x", "win"), F::bossScreen("17", "win")});
    f.bosses.getBoss();
    QCOMPARE(f.display.bossName, "Лютый");
    QCOMPARE(f.bosses.currentBossId(), 4);
    QVERIFY(f.context.logLines().isEmpty());
    // The display counts its calls. An equal count after two steps shows that nothing was redrawn,
    // not merely that the same values were written.
    const int calls = f.display.calls;
    f.bosses.getBoss(); // failed request: nothing changes, nothing logged
    f.bosses.getBoss(); // neither screen
    QCOMPARE(f.display.calls, calls);
    QCOMPARE(f.bosses.currentBossId(), 4);
    QVERIFY(f.context.logLines().isEmpty());
    f.bosses.getBoss(); // result id not a number: the panel is already cleared
    QCOMPARE(f.display.cleared, 1);
    QCOMPARE(f.display.bossName, "");
    QCOMPARE(f.bosses.currentBossId(), 0);
    QCOMPARE(f.context.logLines(), QStringList{"Ошибка обновления информации о боссах"});
    f.bosses.getBoss();
    // The log was not emptied in between, so id 17 has added one line to the earlier error.
    // Neither result counts as a battle.
    QCOMPARE(f.context.logLines().size(), 2);
    QCOMPARE(f.display.resultCaption, "Побед 0 из 0");
    QCOMPARE(f.bosses.watch().battles(), 0);
}

void TestBossWatch::resultReadInsideBattleResult_data()
{
    // The game's boss screen carries the player's own tags besides the result; their id, status
    // and mode are no result.
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("battles");
    QTest::addColumn<QString>("won"); // the history's detail of the win, empty for none
    // The player's tags come first and say that boss 7 was won. A reader that took the first id or
    // status it met would report the wrong boss and outcome.
    const QString screen = QStringLiteral("<screen>boss</screen><boss><id>7</id><status>win</status></boss>");
    const QString ready = QStringLiteral("Можно нападать на босса");
    QTest::newRow("lost, after tags of the screen")
        << screen + "<battle_result><id>3</id><status>lose</status></battle_result>"
        << QStringList{"Вы проиграли боссу - Махно", ready} << 1 << QString();
    // The reverse case: the player's tags say lost and simple, the result says won and epic. The
    // mode in the history has to come from the result too.
    QTest::newRow("won, after tags of the screen")
        << QStringLiteral("<screen>boss</screen><boss><id>7</id><status>lose</status><mode>simple</mode></boss>"
                          "<battle_result><id>16</id><status>win</status><mode>epic</mode></battle_result>")
        << QStringList{"Вы победили босса - Дядя Миша", ready} << 1 << QStringLiteral("Дядя Миша - Авторитетный");
    // "win" alone is a win: any other status, "Win" too, is a loss.
    QTest::newRow("status Win") << screen + "<battle_result><id>3</id><status>Win</status></battle_result>"
                                << QStringList{"Вы проиграли боссу - Махно", ready} << 1 << QString();
    QTest::newRow("status winner") << screen + "<battle_result><id>3</id><status>winner</status></battle_result>"
                                   << QStringList{"Вы проиграли боссу - Махно", ready} << 1 << QString();
    QTest::newRow("no result, only tags of the screen") << screen << QStringList{ready} << 0 << QString();
    // Without an id no battle is counted, and neither the id 7 nor the win from the other tags may
    // fill the gap.
    QTest::newRow("a result without id") << screen + "<battle_result><status>win</status></battle_result>"
                                         << QStringList{ready} << 0 << QString();
}

void TestBossWatch::resultReadInsideBattleResult()
{
    QFETCH(QString, reply);
    QFETCH(QStringList, lines);
    QFETCH(int, battles);
    QFETCH(QString, won);
    F f;
    f.context.server().setReply("getBoss", reply);
    f.bosses.getBoss();
    QCOMPARE(f.context.logLines(), lines);
    QCOMPARE(f.bosses.watch().battles(), battles);
    QCOMPARE(f.bosses.watch().wins(), won.isEmpty() ? 0 : 1);
    QStringList wins;
    // Picks out the wins, since other kinds of outcome may be recorded next to them.
    for (const TestGameContext::Outcome& outcome : f.context.outcomes()) {
        if (outcome.kind == HistoryKind::BossWon)
            wins << outcome.detail;
    }
    QCOMPARE(wins, won.isEmpty() ? QStringList() : QStringList{won});
}

// The id sent to the game is not the number of the button: "Дядя Миша" is button 8 in the window
// but boss 16 here. The digits 1, 2 and 3 stand for the modes simple, cool and epic.
void TestBossWatch::queuedBattle_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("bossId");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("name");
    QTest::newRow("Дядя Миша - 1") << "Дядя Миша - 1"
                                   << "16"
                                   << "simple"
                                   << "Дядя Миша";
    QTest::newRow("Борзов - 3") << "Борзов - 3"
                                << "10"
                                << "epic"
                                << "Борзов";
    QTest::newRow("Палёный - 2") << "Палёный - 2"
                                 << "9"
                                 << "cool"
                                 << "Палёный";
}

void TestBossWatch::queuedBattle()
{
    QFETCH(QString, line);
    QFETCH(QString, bossId);
    QFETCH(QString, mode);
    QFETCH(QString, name);
    F f;
    f.setQueue({line});
    f.attackOnQuietly();
    // The first step finds the boss screen and starts the battle; the step that follows it finds
    // the battle screen and fills the display.
    f.context.server().setReplySequence("getBoss", {F::bossScreen(), F::battleScreen(bossId.toInt())});
    f.context.server().setReply("startBattle", "<code>0</code>");
    f.bosses.getBoss();
    const auto starts = f.context.requests("startBattle");
    QCOMPARE(starts.size(), 1);
    // Fields are compared by position as well as by name, so their order in the request is held
    // fixed too.
    QCOMPARE(starts.first().fields.at(4), (QPair<QString, QString>("boss_id", bossId)));
    QCOMPARE(starts.first().fields.at(5), (QPair<QString, QString>("mode", mode)));
    QCOMPARE(f.context.logLines(), (QStringList{"Можно нападать на босса", "Успешно напали на босса - " + name}));
    QCOMPARE(f.display.bossName, name);
    QCOMPARE(f.bosses.currentBossId(), bossId.toInt());
}

// One click works through two lines. The first start is refused with code 6 and the next step
// takes the second line, which starts; the step after that shows the battle, the automatic hit is
// sent, and one more step follows the hit.
void TestBossWatch::walkCodes6Then0()
{
    F f;
    f.setQueue({queueLine("Кирпич", 0), queueLine("Сизый", 1)});
    f.bosses.hitButtons(4); // "Удар в пах" is the automatic hit
    // Three screens are prepared: one for the refused line, one for the started line and one that
    // shows the battle with boss 2.
    f.context.server().setReplySequence("getBoss", {F::bossScreen(), F::bossScreen(), F::battleScreen(2)});
    f.context.server().setReplySequence("startBattle", {"<code>6</code>", "<code>0</code>"});
    f.context.server().setReply("hitBoss", "<code>0</code><damage>120</damage>");
    f.bosses.BitBtn14Click();

    QCOMPARE(f.context.logLines(),
        (QStringList{"Атака на боссов включена", "Можно нападать на босса", "Лимит босса - Кирпич",
            "Можно нападать на босса", "Успешно напали на босса - Сизый", "Вы нанесли боссу 120 урона!"}));
    QCOMPARE(f.context.methods(),
        (QStringList{"getBoss", "startBattle", "getBoss", "startBattle", "getBoss", "hitBoss", "getBoss"}));
    const auto hit = f.context.requests("hitBoss").first();
    // The hit is aimed at the boss on the battle screen just read, id 2.
    QCOMPARE(hit.field("boss_id"), "2");
    QCOMPARE(hit.field("spell_id"), "7");
    QCOMPARE(hit.field("amount"), "1");
    QVERIFY(f.bosses.queue().isEmpty());
    // The queue is empty but the attack stays on: it is switched off by a step that finds a boss
    // screen and no line left to take.
    QVERIFY(f.bosses.bossAttackOn());
    QVERIFY(f.bosses.ticker().isActive());
    // The default interval of 60 seconds, in milliseconds.
    QCOMPARE(f.bosses.ticker().interval(), 60000);
    // The interval is locked while the attack runs. Both the boss battles and the display are
    // asked, as each keeps its own state.
    QVERIFY(!f.bosses.intervalEditable());
    QVERIFY(!f.display.intervalEditable);
}

void TestBossWatch::refusals_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("line");
    QTest::newRow("code 2") << "<code>2</code>"
                            << "Мало ключей для атаки на Бурят";
    QTest::newRow("code 1") << "<code>1</code>"
                            << "Нельзя напасть на Бурят";
    // An empty reply is a failed request and gives the same message as code 1.
    QTest::newRow("failed request") << ""
                                    << "Нельзя напасть на Бурят";
}

void TestBossWatch::refusals()
{
    QFETCH(QString, reply);
    QFETCH(QString, line);
    F f;
    f.setQueue({"Бурят - 3"});
    f.attackOnQuietly();
    // This reply is given to every getBoss, unlike a sequence, so the step after the refusal sees
    // the boss screen again.
    f.context.server().setReply("getBoss", F::bossScreen());
    f.context.server().setReply("startBattle", reply);
    f.bosses.getBoss();
    // The refused line is not put back. The next step finds the queue empty, reports that and
    // switches the attack off.
    QCOMPARE(f.context.logLines(),
        (QStringList{"Можно нападать на босса", line, "Можно нападать на босса", "Все боссы завалены!",
            "Атака на боссов выключена"}));
    QVERIFY(!f.bosses.bossAttackOn());
    QCOMPARE(f.display.attackOn, false);
}

void TestBossWatch::emptyQueueSwitchesOff()
{
    F f;
    f.context.server().setReply("getBoss", F::bossScreen());
    f.bosses.BitBtn14Click();
    QCOMPARE(f.context.logLines(),
        (QStringList{"Атака на боссов включена", "Можно нападать на босса", "Все боссы завалены!",
            "Атака на боссов выключена"}));
    // The event is raised next to the log lines, for listeners that do not read the log.
    QCOMPARE(f.context.events(), QList<SessionEvent>{SessionEvent::BossQueueEmpty});
    QVERIFY(!f.bosses.bossAttackOn());
    QCOMPARE(f.display.attackOn, false);
    QVERIFY(f.bosses.intervalEditable());
    QVERIFY(f.display.intervalEditable);
    // Switching off undoes what the click had set: the timer stops and the interval can be edited
    // again.
    QVERIFY(!f.bosses.ticker().isActive());
}

void TestBossWatch::badLinesEndTheStep_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("sentBossId"); // empty: nothing sent
    QTest::newRow("empty line") << ""
                                << "";
    QTest::newRow("mode digit 4") << "Кирпич - 4"
                                  << "";
    // The name is not checked before sending: an unknown one goes out in place of the id, and the
    // step fails afterwards, although the reply was code 0.
    QTest::newRow("unknown name") << "Вася - 1"
                                  << "Вася";
    // The second column is empty here too, but a request is sent, with an empty id. The test
    // therefore handles this line by its text.
    QTest::newRow("short line") << "ab1"
                                << "";
}

void TestBossWatch::badLinesEndTheStep()
{
    QFETCH(QString, line);
    QFETCH(QString, sentBossId);
    F f;
    // A good line follows the bad one, to show that the step ends and does not go on to it.
    f.setQueue({line, "Кирпич - 1"});
    f.attackOnQuietly();
    f.context.server().setReply("getBoss", F::bossScreen());
    f.context.server().setReply("startBattle", "<code>0</code>");
    f.bosses.getBoss();
    QCOMPARE(f.context.logLines(), (QStringList{"Можно нападать на босса", "Ошибка обновления информации о боссах"}));
    // The line is gone, the next one waits for the next tick.
    QCOMPARE(f.bosses.queue().lines(), QStringList{"Кирпич - 1"});
    const auto starts = f.context.requests("startBattle");
    if (line == "ab1") {
        QCOMPARE(starts.size(), 1); // name part empty, sent as it is, then the id fails
        QCOMPARE(starts.first().field("boss_id"), "");
    } else if (sentBossId.isEmpty()) {
        // An empty line and a mode digit outside 1 to 3 fail before anything is sent.
        QVERIFY(starts.isEmpty());
    } else {
        QCOMPARE(starts.size(), 1);
        QCOMPARE(starts.first().field("boss_id"), sentBossId);
    }
    // A bad line costs one step and leaves the attack on, so the timer goes on with the rest.
    QVERIFY(f.bosses.bossAttackOn());
}

void TestBossWatch::attackSwitch()
{
    F f;
    QCOMPARE(f.display.attackOn, false);
    QCOMPARE(f.display.intervalText, "60");
    QVERIFY(f.display.intervalEditable);
    f.bosses.setIntervalText("5");
    f.bosses.BitBtn14Click(); // the empty reply: the step does nothing
    QCOMPARE(f.context.logLines(), QStringList{"Атака на боссов включена"});
    QVERIFY(f.bosses.bossAttackOn());
    QCOMPARE(f.display.attackOn, true);
    // The text is in seconds and the timer in milliseconds, so "5" becomes 5000.
    QCOMPARE(f.bosses.ticker().interval(), 5000);
    QVERIFY(f.bosses.ticker().isActive());
    QVERIFY(!f.bosses.intervalEditable());
    QCOMPARE(f.display.intervalText, "5");
    QVERIFY(!f.display.intervalEditable);
    // Switching on takes one step at once and does not wait for the first interval.
    QCOMPARE(f.context.methods(), QStringList{"getBoss"});

    f.context.clear();
    f.bosses.BitBtn14Click();
    QCOMPARE(f.context.logLines(), QStringList{"Атака на боссов выключена"});
    QVERIFY(!f.bosses.bossAttackOn());
    QCOMPARE(f.display.attackOn, false);
    QVERIFY(!f.bosses.ticker().isActive());
    QVERIFY(f.bosses.intervalEditable());
    QVERIFY(f.display.intervalEditable);
    // Switching off sends no request.
    QVERIFY(f.context.methods().isEmpty());
}

// An empty interval and "0" both leave the timer stopped, but they differ otherwise. With an empty
// text there is no first step and the field stays open; with "0" the first step is taken and the
// field is locked.
void TestBossWatch::attackSwitchEmptyAndZeroInterval()
{
    F f;
    f.bosses.setIntervalText("");
    f.bosses.BitBtn14Click();
    QCOMPARE(f.context.logLines(), QStringList{"Атака на боссов включена"});
    QVERIFY(f.bosses.bossAttackOn());
    QVERIFY(!f.bosses.ticker().isActive());
    QVERIFY(f.bosses.intervalEditable());
    QVERIFY(f.display.intervalEditable);
    QVERIFY(f.context.methods().isEmpty());
    // A later step started by hand still starts queued battles.
    f.setQueue({"Шайба - 1"});
    f.context.server().setReply("getBoss", F::bossScreen());
    f.context.server().setReply("startBattle", "<code>6</code>");
    f.bosses.getBoss();
    // With the timer stopped, one call still takes the line, is refused and goes on to the empty
    // queue.
    QVERIFY(f.context.logLines().contains("Лимит босса - Шайба"));
    QVERIFY(f.context.logLines().endsWith("Атака на боссов выключена")); // the queue ran empty
    QVERIFY(!f.bosses.bossAttackOn());

    f.context.clear();
    // Removes the prepared replies, so the next step starts no battle and does not switch the
    // attack off.
    f.context.server().clearScripts();
    f.bosses.setIntervalText("0");
    f.bosses.BitBtn14Click();
    QVERIFY(f.bosses.bossAttackOn());
    QVERIFY(!f.bosses.ticker().isActive());
    QVERIFY(!f.bosses.intervalEditable());
    QCOMPARE(f.context.methods(), QStringList{"getBoss"});
}

void TestBossWatch::timerSteps()
{
    // Timer4: one watch step per interval while the attack is on, none after it went off.
    F f;
    f.bosses.setIntervalText("30");
    f.bosses.BitBtn14Click();
    QCOMPARE(f.context.methods(), QStringList{"getBoss"});
    // One millisecond short of the 30 seconds, so the count must still be the single step from the
    // click.
    f.ticker->advance(29999);
    QCOMPARE(f.context.methods().size(), 1);
    f.ticker->advance(1);
    QCOMPARE(f.context.methods().size(), 2);
    // Sixty seconds more make two further steps: 2 + 2 = 4.
    f.ticker->advance(60000);
    QCOMPARE(f.context.methods().size(), 4);
    f.bosses.BitBtn14Click();
    // Two more intervals pass after the switch went off, and the count stays at 4.
    f.ticker->advance(60000);
    QCOMPARE(f.context.methods().size(), 4);
}

void TestBossWatch::longRefusedQueue()
{
    // Every refusal is followed by a step that takes the next line; a long queue must not run the
    // stack out.
    F f;
    QStringList lines;
    for (int i = 0; i < 300; ++i)
        lines << "Кирпич - 1";
    f.setQueue(lines);
    f.attackOnQuietly();
    f.context.server().setReply("getBoss", F::bossScreen());
    f.context.server().setReply("startBattle", "<code>6</code>");
    f.bosses.getBoss();
    QVERIFY(f.bosses.queue().isEmpty());
    // One getBoss call sends all 300 requests; the timer has no part in it.
    QCOMPARE(f.context.requests("startBattle").size(), 300);
    QCOMPARE(f.context.logLines().count("Лимит босса - Кирпич"), 300);
    QVERIFY(f.context.logLines().endsWith("Атака на боссов выключена"));
}

void TestBossWatch::longStartedQueue()
{
    // A game that ends each battle as soon as it starts: every start is followed by a step that
    // starts the next one. The walk must not nest a level per battle, or a long queue runs the
    // stack out (here a small one, as the fault showed with a 20,000-line queue on the main one).
    constexpr int Lines = 20000;
    StartingGame game;
    BossQueue queue;
    for (int i = 0; i < Lines; ++i)
        queue.append(QStringLiteral("Кирпич - 1"));
    // Passed twice below, once as the switch and once as the display.
    SwitchOnly attack;
    BossWatch watch(game, queue, attack, attack);
    // A joined POSIX thread rather than a QThread, whose wait the thread sanitizer cannot see.
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // With 20,000 lines, 256 KB leaves about 13 bytes per battle, far too little for a nested
    // call. The test therefore passes only if the walk runs as a loop.
    pthread_attr_setstacksize(&attributes, 256 * 1024);
    pthread_t walker;
    // A lambda without captures converts to the plain function pointer POSIX expects, so the watch
    // has to travel through the void pointer.
    QCOMPARE(pthread_create(
                 &walker, &attributes,
                 [](void* target) -> void* {
                     static_cast<BossWatch*>(target)->getBoss();
                     return nullptr;
                 },
                 &watch),
        0);
    // The attributes are read when the thread is created and are not needed while it runs.
    pthread_attr_destroy(&attributes);
    // The walk changes queue, attack and game without a lock. Joining first means that they are
    // read here after the other thread has ended.
    QCOMPARE(pthread_join(walker, nullptr), 0);

    QVERIFY(queue.isEmpty());
    QVERIFY(!attack.attack);
    QCOMPARE(game.methods.count("startBattle"), Lines);
    // The first step, then per battle the step that shows it and the step after its hit.
    QCOMPARE(game.methods.count("getBoss"), 1 + 2 * Lines);
    QCOMPARE(attack.strikes, Lines);
    QCOMPARE(game.lines.count("Успешно напали на босса - Кирпич"), Lines);
    // Steps that follow once the queue has run empty must not report it again; by then the attack
    // is off.
    QCOMPARE(game.lines.count("Все боссы завалены!"), 1);
    // Each battle: its start, then the step that shows it; the hit after that step.
    QCOMPARE(game.methods.mid(0, 6),
        (QStringList{"getBoss", "startBattle", "getBoss", "startBattle", "getBoss", "startBattle"}));
}

QTEST_MAIN(TestBossWatch)
#include "TestBossWatch.moc"
