// SPDX-License-Identifier: GPL-3.0-or-later
#include "BossFixture.h"
#include "bosses/BossQueue.h"
#include "bosses/BossWatch.h"
#include "bosses/BossWatchDisplay.h"
#include "bosses/QueueLine.h"
#include "ui/HitsGroup.h"
#include "ui/widgets/CaptionColour.h"
#include "ui/widgets/RightClickButton.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <pthread.h>

using namespace vortak;

namespace
{
QString bossScreen(const QString& resultId = {}, const QString& status = {})
{
    QString reply = "<screen>boss</screen>";
    if (!resultId.isEmpty())
        reply += "<battle_result><id>" + resultId + "</id><status>" + status + "</status></battle_result>";
    return reply;
}

QString battleScreen(int id)
{
    return "<screen>battle</screen><id>" + QString::number(id)
        + "</id><mode>cool</mode><h_full>100</h_full><h_now>80</h_now><battle_time>20000</battle_time>";
}

void setQueue(BossFixture& f, const QStringList& lines)
{
    f.queue().bossQueue().clear();
    for (const QString& line : lines)
        f.queue().bossQueue().append(line);
}

/// Switches the attack on without its first watch step running into the test's scripts.
void attackOnQuietly(BossFixture& f)
{
    // Without an interval the switch goes on with no watch step of its own.
    QLineEdit& interval = f.panel().intervalBox();
    const QString seconds = interval.text();
    interval.clear();
    f.battle->BitBtn14Click();
    interval.setText(seconds);
    f.context.clear();
}

/// A game that starts every battle and at once shows the boss screen again, without a server.
class StartingGame final : public GameContext
{
public:
    QString Func(const QStringList& X) override
    {
        const QString method = X.value(2);
        methods << method;
        return method == u"getBoss" ? bossScreen() : QStringLiteral("<code>0</code>");
    }
    void Log(const QString& Str) override { lines << Str; }
    void logRaw(const QString& line) override { lines << line; }
    Session& session() override { return m_session; }

    QStringList methods;
    QStringList lines;

private:
    Session m_session;
};

/// The switch of the watch, without the window.
class SwitchOnly final : public BossWatchDisplay
{
public:
    bool bossAttackOn() const override { return attack; }
    void switchBossAttackOff() override { attack = false; }
    void clearBattle() override { }
    void showBattle(const BattleScreen&) override { }
    void setResultCaption(const QString&) override { }
    void strikeAutomaticHit() override { ++strikes; }

    bool attack = true;
    int strikes = 0;
};
} // namespace

class TestBossWatch final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void results();
    void failedAndForeignReplies();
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
    void longRefusedQueue();
    void longStartedQueue();
};

void TestBossWatch::results()
{
    BossFixture f;
    f.context.server().setReplySequence(
        "getBoss", {bossScreen("3", "win"), bossScreen("3", "lose"), bossScreen("5", ""), bossScreen()});
    f.battle->getBoss();
    QCOMPARE(f.context.logLines(), (QStringList{"Вы победили босса - Махно", "Можно нападать на босса"}));
    QCOMPARE(f.queue().resultCaption().text(), "Побед 1 из 1");
    f.context.clear();
    f.battle->getBoss();
    QCOMPARE(f.context.logLines(), (QStringList{"Вы проиграли боссу - Махно", "Можно нападать на босса"}));
    QCOMPARE(f.queue().resultCaption().text(), "Побед 1 из 2");
    f.battle->getBoss();
    QCOMPARE(f.queue().resultCaption().text(), "Побед 1 из 3");
    f.context.clear();
    f.battle->getBoss();
    QCOMPARE(f.context.logLines(), QStringList{"Можно нападать на босса"});
    QCOMPARE(f.queue().resultCaption().text(), "Побед 1 из 3");
    QVERIFY(!f.queue().resultCaption().isEnabled());
}

void TestBossWatch::failedAndForeignReplies()
{
    BossFixture f;
    f.context.server().setReplySequence(
        "getBoss", {battleScreen(4), "", "<screen>shop</screen>", bossScreen("x", "win"), bossScreen("17", "win")});
    f.battle->getBoss();
    QCOMPARE(f.panel().bossNameLabel().text(), "Лютый");
    QVERIFY(f.context.logLines().isEmpty());
    f.battle->getBoss(); // failed request: nothing changes, nothing logged
    f.battle->getBoss(); // neither screen
    QCOMPARE(f.panel().bossNameLabel().text(), "Лютый");
    QVERIFY(f.context.logLines().isEmpty());
    f.battle->getBoss(); // result id not a number: the panel is already cleared
    QCOMPARE(f.panel().bossNameLabel().text(), "Имя босса");
    QCOMPARE(f.context.logLines(), QStringList{"Ошибка обновления информации о боссах"});
    f.battle->getBoss();
    QCOMPARE(f.context.logLines().size(), 2);
    QCOMPARE(f.queue().resultCaption().text(), "Побед 0 из 0");
    QCOMPARE(f.battle->watch().battles(), 0);
}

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
    BossFixture f;
    setQueue(f, {line});
    attackOnQuietly(f);
    f.context.server().setReplySequence("getBoss", {bossScreen(), battleScreen(bossId.toInt())});
    f.context.server().setReply("startBattle", "<code>0</code>");
    f.battle->getBoss();
    const auto starts = f.context.requests("startBattle");
    QCOMPARE(starts.size(), 1);
    QCOMPARE(starts.first().fields.at(4), (QPair<QString, QString>("boss_id", bossId)));
    QCOMPARE(starts.first().fields.at(5), (QPair<QString, QString>("mode", mode)));
    QCOMPARE(f.context.logLines(), (QStringList{"Можно нападать на босса", "Успешно напали на босса - " + name}));
    QCOMPARE(f.panel().bossNameLabel().text(), name);
}

void TestBossWatch::walkCodes6Then0()
{
    BossFixture f;
    f.queue().difficultySelector().setCurrentIndex(0);
    QTest::mouseClick(&f.queue().bossButton(1), Qt::LeftButton); // Кирпич
    f.queue().difficultySelector().setCurrentIndex(1);
    QTest::mouseClick(&f.queue().bossButton(2), Qt::LeftButton); // Сизый
    QCOMPARE(f.queue().lines(), (QStringList{"Кирпич - 1", "Сизый - 2"}));

    f.panel().hits().hitButtons(4); // "Удар в пах" is the automatic hit
    f.context.server().setReplySequence("getBoss", {bossScreen(), bossScreen(), battleScreen(2)});
    f.context.server().setReplySequence("startBattle", {"<code>6</code>", "<code>0</code>"});
    f.context.server().setReply("hitBoss", "<code>0</code><damage>120</damage>");
    QTest::mouseClick(&f.panel().attackButton(), Qt::LeftButton);

    QCOMPARE(f.context.logLines(),
        (QStringList{"Атака на боссов включена", "Можно нападать на босса", "Лимит босса - Кирпич",
            "Можно нападать на босса", "Успешно напали на босса - Сизый", "Вы нанесли боссу 120 урона!"}));
    QCOMPARE(f.context.methods(),
        (QStringList{"getBoss", "startBattle", "getBoss", "startBattle", "getBoss", "hitBoss", "getBoss"}));
    const auto hit = f.context.requests("hitBoss").first();
    QCOMPARE(hit.field("boss_id"), "2");
    QCOMPARE(hit.field("spell_id"), "7");
    QCOMPARE(hit.field("amount"), "1");
    QVERIFY(f.queue().isEmpty());
    QVERIFY(f.battle->bossAttackOn());
    QVERIFY(f.battle->bossWatchTimer().isActive());
    QCOMPARE(f.battle->bossWatchTimer().interval(), 60000);
    QVERIFY(!f.panel().intervalBox().isEnabled());
}

void TestBossWatch::refusals_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("line");
    QTest::newRow("code 2") << "<code>2</code>"
                            << "Мало ключей для атаки на Бурят";
    QTest::newRow("code 1") << "<code>1</code>"
                            << "Нельзя напасть на Бурят";
    QTest::newRow("failed request") << ""
                                    << "Нельзя напасть на Бурят";
}

void TestBossWatch::refusals()
{
    QFETCH(QString, reply);
    QFETCH(QString, line);
    BossFixture f;
    setQueue(f, {"Бурят - 3"});
    attackOnQuietly(f);
    f.context.server().setReply("getBoss", bossScreen());
    f.context.server().setReply("startBattle", reply);
    f.battle->getBoss();
    QCOMPARE(f.context.logLines(),
        (QStringList{"Можно нападать на босса", line, "Можно нападать на босса", "Все боссы завалены!",
            "Атака на боссов выключена"}));
    QVERIFY(!f.battle->bossAttackOn());
}

void TestBossWatch::emptyQueueSwitchesOff()
{
    BossFixture f;
    f.context.server().setReply("getBoss", bossScreen());
    f.battle->BitBtn14Click();
    QCOMPARE(f.context.logLines(),
        (QStringList{"Атака на боссов включена", "Можно нападать на босса", "Все боссы завалены!",
            "Атака на боссов выключена"}));
    QVERIFY(!f.battle->bossAttackOn());
    QCOMPARE(captionColour(f.panel().attackButton()), windowTextColour());
    QVERIFY(f.panel().intervalBox().isEnabled());
    QVERIFY(!f.battle->bossWatchTimer().isActive());
}

void TestBossWatch::badLinesEndTheStep_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("sentBossId"); // empty: nothing sent
    QTest::newRow("empty line") << ""
                                << "";
    QTest::newRow("mode digit 4") << "Кирпич - 4"
                                  << "";
    QTest::newRow("unknown name") << "Вася - 1"
                                  << "Вася";
    QTest::newRow("short line") << "ab1"
                                << "";
}

void TestBossWatch::badLinesEndTheStep()
{
    QFETCH(QString, line);
    QFETCH(QString, sentBossId);
    BossFixture f;
    setQueue(f, {line, "Кирпич - 1"});
    attackOnQuietly(f);
    f.context.server().setReply("getBoss", bossScreen());
    f.context.server().setReply("startBattle", "<code>0</code>");
    f.battle->getBoss();
    QCOMPARE(f.context.logLines(), (QStringList{"Можно нападать на босса", "Ошибка обновления информации о боссах"}));
    // The line is gone, the next one waits for the next tick.
    QCOMPARE(f.queue().lines(), QStringList{"Кирпич - 1"});
    const auto starts = f.context.requests("startBattle");
    if (line == "ab1") {
        QCOMPARE(starts.size(), 1); // name part empty, sent as it is, then the id fails
        QCOMPARE(starts.first().field("boss_id"), "");
    } else if (sentBossId.isEmpty()) {
        QVERIFY(starts.isEmpty());
    } else {
        QCOMPARE(starts.size(), 1);
        QCOMPARE(starts.first().field("boss_id"), sentBossId);
    }
    QVERIFY(f.battle->bossAttackOn());
}

void TestBossWatch::attackSwitch()
{
    BossFixture f;
    f.panel().intervalBox().setText("5");
    QTest::mouseClick(&f.panel().attackButton(), Qt::LeftButton); // the empty reply: the step does nothing
    QCOMPARE(f.context.logLines(), QStringList{"Атака на боссов включена"});
    QCOMPARE(captionColour(f.panel().attackButton()), SwitchOnColour);
    QCOMPARE(f.battle->bossWatchTimer().interval(), 5000);
    QVERIFY(f.battle->bossWatchTimer().isActive());
    QVERIFY(!f.panel().intervalBox().isEnabled());
    QCOMPARE(f.context.methods(), QStringList{"getBoss"});

    // "Обновить" is one watch step.
    QTest::mouseClick(&f.panel().refreshButton(), Qt::LeftButton);
    QCOMPARE(f.context.methods().size(), 2);

    f.context.clear();
    QTest::mouseClick(&f.panel().attackButton(), Qt::LeftButton);
    QCOMPARE(f.context.logLines(), QStringList{"Атака на боссов выключена"});
    QVERIFY(!f.battle->bossAttackOn());
    QVERIFY(!f.battle->bossWatchTimer().isActive());
    QVERIFY(f.panel().intervalBox().isEnabled());
    QVERIFY(f.context.methods().isEmpty());
}

void TestBossWatch::attackSwitchEmptyAndZeroInterval()
{
    BossFixture f;
    f.panel().intervalBox().setText("");
    f.battle->BitBtn14Click();
    QCOMPARE(f.context.logLines(), QStringList{"Атака на боссов включена"});
    QVERIFY(f.battle->bossAttackOn());
    QVERIFY(!f.battle->bossWatchTimer().isActive());
    QVERIFY(f.panel().intervalBox().isEnabled());
    QVERIFY(f.context.methods().isEmpty());
    // A later step started by hand still starts queued battles.
    setQueue(f, {"Шайба - 1"});
    f.context.server().setReply("getBoss", bossScreen());
    f.context.server().setReply("startBattle", "<code>6</code>");
    f.battle->getBoss();
    QVERIFY(f.context.logLines().contains("Лимит босса - Шайба"));
    QVERIFY(f.context.logLines().endsWith("Атака на боссов выключена")); // the queue ran empty
    QVERIFY(!f.battle->bossAttackOn());

    f.context.clear();
    f.context.server().clearScripts();
    f.panel().intervalBox().setText("0");
    f.battle->BitBtn14Click();
    QVERIFY(f.battle->bossAttackOn());
    QVERIFY(!f.battle->bossWatchTimer().isActive());
    QVERIFY(!f.panel().intervalBox().isEnabled());
    QCOMPARE(f.context.methods(), QStringList{"getBoss"});
}

void TestBossWatch::longRefusedQueue()
{
    // Every refusal is followed by a step that takes the next line; a long queue must not run the
    // stack out.
    BossFixture f;
    QStringList lines;
    for (int i = 0; i < 300; ++i)
        lines << "Кирпич - 1";
    setQueue(f, lines);
    attackOnQuietly(f);
    f.context.server().setReply("getBoss", bossScreen());
    f.context.server().setReply("startBattle", "<code>6</code>");
    f.battle->getBoss();
    QVERIFY(f.queue().isEmpty());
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
    SwitchOnly display;
    BossWatch watch(game, queue, display);
    // A joined POSIX thread rather than a QThread, whose wait the thread sanitizer cannot see.
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 256 * 1024);
    pthread_t walker;
    QCOMPARE(pthread_create(
                 &walker, &attributes,
                 [](void* target) -> void* {
                     static_cast<BossWatch*>(target)->getBoss();
                     return nullptr;
                 },
                 &watch),
        0);
    pthread_attr_destroy(&attributes);
    QCOMPARE(pthread_join(walker, nullptr), 0);

    QVERIFY(queue.isEmpty());
    QVERIFY(!display.attack);
    QCOMPARE(game.methods.count("startBattle"), Lines);
    // The first step, then per battle the step that shows it and the step after its hit.
    QCOMPARE(game.methods.count("getBoss"), 1 + 2 * Lines);
    QCOMPARE(display.strikes, Lines);
    QCOMPARE(game.lines.count("Успешно напали на босса - Кирпич"), Lines);
    QCOMPARE(game.lines.count("Все боссы завалены!"), 1);
    // Each battle: its start, then the step that shows it; the hit after that step.
    QCOMPARE(game.methods.mid(0, 6),
        (QStringList{"getBoss", "startBattle", "getBoss", "startBattle", "getBoss", "startBattle"}));
}

QTEST_MAIN(TestBossWatch)
#include "TestBossWatch.moc"
