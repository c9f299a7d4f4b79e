// SPDX-License-Identifier: GPL-3.0-or-later
// The local history as the session feeds it: the outcomes each feature notes, and a session played
// against the stand-in server's demo game, checked against what the game and the panel say.
#include "SteppingClock.h"
#include "TestGameContext.h"
#include "actions/MissionTable.h"
#include "api/ReplyParsing.h"
#include "api/WholeNumber.h"
#include "bosses/BossActions.h"
#include "friends/FriendAttack.h"
#include "friends/FriendWorker.h"
#include "session/Game.h"
#include "session/HistoryRecorder.h"
#include "session/PlayerInfo.h"

#include <QFile>
#include <QTest>
#include <QTimer>

#include <mutex>

using namespace vortak;

Q_DECLARE_METATYPE(vortak::HistoryKind)

namespace
{
/// What the history got, in order; the friend runs' lines may come from their threads' steps.
class FakeHistory final : public HistorySink
{
public:
    void record(const HistoryEvent& event) override
    {
        // Guards against a friend run's thread appending while the test reads.
        const std::lock_guard lock(m_mutex);
        m_events.append(event);
    }
    void record(const HistoryValue& value) override
    {
        const std::lock_guard lock(m_mutex);
        m_values.append(value);
    }
    // Hands out a copy taken under the lock, so a caller can walk the list while further events
    // arrive.
    QList<HistoryEvent> events() const
    {
        const std::lock_guard lock(m_mutex);
        return m_events;
    }
    QList<HistoryEvent> events(HistoryKind kind) const
    {
        // Goes through events(), which takes and releases the lock itself. Locking here as well
        // would deadlock, since std::mutex cannot be taken twice by one thread.
        QList<HistoryEvent> found;
        for (const HistoryEvent& event : events()) {
            if (event.kind == kind)
                found.append(event);
        }
        return found;
    }
    QList<HistoryValue> values() const
    {
        const std::lock_guard lock(m_mutex);
        return m_values;
    }
    void clear()
    {
        const std::lock_guard lock(m_mutex);
        m_events.clear();
        m_values.clear();
    }

private:
    // Mutable because the const readers lock it too.
    mutable std::mutex m_mutex;
    QList<HistoryEvent> m_events;
    QList<HistoryValue> m_values;
};

// Replaces the whole config with one section for the account Test. The file is closed, and so
// written out, when the QFile goes out of scope on return.
void writeConfig(TestGameContext& context)
{
    QFile file(context.game().configPath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[Test]\nid=1001\n");
}

// Asks the server itself for the city's missions and adds up the completed steps. The total covers
// everything done so far, so a caller takes it before and after a walk and compares the
// difference.
int completedSteps(TestGameContext& context, int city)
{
    int completed = 0;
    for (const MissionSteps& steps :
        missionTable(context.call(QStringLiteral("getCityInfo"), {QStringLiteral("city=") + QString::number(city)})))
        completed += wholeNumber(steps.completed);
    return completed;
}

// Counts log lines by their beginning, because the rest of a line carries figures that vary from
// one to the next.
qsizetype linesStartingWith(TestGameContext& context, const QString& start)
{
    qsizetype n = 0;
    for (const QString& line : context.logLines())
        n += line.startsWith(start) ? 1 : 0;
    return n;
}
} // namespace

// Each test builds its own game context and its own FakeHistory, so nothing recorded in one is
// seen by another and their order does not matter.
class TestHistoryRecorder final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void featureOutcomes_data();
    void featureOutcomes();
    void stampedWithTimeAndAccount();
    void urgentTaskOncePerGameDay();
    void demoSession();
    void duelRatingAsTheAttackWindowCountsIt_data();
    void duelRatingAsTheAttackWindowCountsIt();
};

void TestHistoryRecorder::featureOutcomes_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("replies"); // method, reply, …; a method named twice gets a sequence
    QTest::addColumn<QStringList>("events");  // "key amount total detail", in order
    const QString info = QStringLiteral("getAllBuildingsRewardsInfo");
    const QString collect = QStringLiteral("getAllBuildingsRewards");
    const QString ready = QStringLiteral("<timetoprofit>28800</timetoprofit>");
    // The method "office" is listed twice: the first call gets the count, the second the result of
    // collecting. A count of 4 is expected as an amount of 20. The expected text ends in a space
    // because the detail after it is empty.
    QTest::newRow("cigarettes") << "cigarettes"
                                << QStringList{"office", "<ideascount>4</ideascount>", "office", "<result>1</result>"}
                                << QStringList{"cigarettes 20 0 "};
    // With nothing to collect there is no second reply scripted and no event expected, not an
    // event with amount 0.
    QTest::newRow("empty yard") << "cigarettes" << QStringList{"office", "<ideascount>0</ideascount>"} << QStringList{};
    QTest::newRow("cigarette limit") << "cigarettes" << QStringList{"office", "<ideascount>-1</ideascount>"}
                                     << QStringList{};
    // The amount is the money, 120. The rating of 15 in the same reply is not part of the event.
    QTest::newRow("profit") << "profit"
                            << QStringList{info, ready, collect, "<code>0</code><money>120</money><rating>15</rating>"}
                            << QStringList{"profit 120 0 "};
    // A success that names no money is still an event, with amount 0. That differs from the next
    // row, where money is present but reads -3 and no event is expected.
    QTest::newRow("profit without an amount")
        << "profit" << QStringList{info, ready, collect, "<code>0</code>"} << QStringList{"profit 0 0 "};
    QTest::newRow("profit's amount not a number")
        << "profit" << QStringList{info, ready, collect, "<code>0</code><money>-3</money>"} << QStringList{};
    QTest::newRow("profit refused") << "profit" << QStringList{info, ready, collect, "<code>1</code>"} << QStringList{};
    QTest::newRow("toilet paper") << "toilet" << QStringList{"collectToiletPaper", "<code>0</code>"}
                                  << QStringList{"toilet_paper 1 0 "};
    QTest::newRow("toilet paper refused")
        << "toilet" << QStringList{"collectToiletPaper", "<code>1</code>"} << QStringList{};
    QTest::newRow("shave") << "shave" << QStringList{"shaveBeard", "<code>0</code>"} << QStringList{"shave 1 0 "};
    QTest::newRow("shave refused") << "shave" << QStringList{"shaveBeard", "<code>1</code>"} << QStringList{};
    // The event needs both steps: leave to play from the first reply and a result of 0 from the
    // second.
    QTest::newRow("free cards") << "free cards"
                                << QStringList{"cardGameInit", "<canPlay>1</canPlay>", "cardGameFinish",
                                       "<result>0</result>"}
                                << QStringList{"free_cards 1 0 "};
    QTest::newRow("free cards played already")
        << "free cards" << QStringList{"cardGameInit", "<canPlay>0</canPlay>"} << QStringList{};
    // Paid cards begin with buying the game instead of asking whether one may be played. A refused
    // purchase, in the next row, ends it without an event.
    QTest::newRow("paid cards") << "paid cards"
                                << QStringList{"cardGameBuy", "<result>0</result>", "cardGameFinish",
                                       "<result>0</result>"}
                                << QStringList{"paid_cards 1 0 "};
    QTest::newRow("paid cards refused") << "paid cards" << QStringList{"cardGameBuy", "<result>1</result>"}
                                        << QStringList{};
    // The detail is the boss's name, not the number 1 that the action passes.
    QTest::newRow("key") << "key" << QStringList{"buyKey", "<code>0</code>"} << QStringList{"key_bought 1 0 Кирпич"};
    QTest::newRow("key refused") << "key" << QStringList{"buyKey", "<code>1</code>"} << QStringList{};
    // Only the tasks shown done, and each once a game day however often shown.
    const QString tasks = QStringLiteral("<date>02.01.2027</date>"
                                         "<job><id>1</id><count>3</count><amount>3</amount></job>"
                                         "<job><id>5</id><count>5</count><amount>3</amount></job>"
                                         "<job><id>3</id><count>3</count><amount>3</amount></job>"
                                         "<job><id>1</id><count>4</count><amount>3</amount></job>");
    // Job 1 is listed twice, at 3 of 3 and again at 4 of 3, yet each task name is expected only
    // once.
    QTest::newRow("urgent tasks") << "urgent tasks" << QStringList{"getUsersTasks", tasks}
                                  << QStringList{"urgent_task 1 0 Отправить подогрев", "urgent_task 1 0 Подняться"};
}

void TestHistoryRecorder::featureOutcomes()
{
    QFETCH(QString, action);
    QFETCH(QStringList, replies);
    TestGameContext context;
    writeConfig(context);
    Game& game = context.game();
    // Stopped so that no timed tick calls the server and uses up a scripted reply; from here the
    // test alone drives the game.
    game.clockTimer().stop();
    QMap<QString, QStringList> scripted;
    // Turns the flat list of pairs into one sequence per method. For "cigarettes", "office" ends
    // up with two replies in the order written. Order between different methods is not kept and
    // need not be.
    for (qsizetype i = 0; i + 1 < replies.size(); i += 2)
        scripted[replies[i]] << replies[i + 1];
    for (auto it = scripted.cbegin(); it != scripted.cend(); ++it)
        context.server().setReplySequence(it.key(), it.value());
    FakeHistory history;
    // Set after the replies are scripted and before the action runs, so the history holds just
    // what that action notes.
    game.setHistory(&history);
    Game& run = game;
    // The names match the "action" column. A name that no branch knows falls through to the urgent
    // tasks, so a new action needs its own branch here.
    if (action == u"cigarettes")
        run.actions().collectCigarettes();
    else if (action == u"profit")
        run.actions().collectProfit();
    else if (action == u"toilet")
        run.actions().stealToiletPaper();
    else if (action == u"shave")
        run.actions().shave();
    else if (action == u"free cards")
        run.actions().playCardsFree();
    else if (action == u"paid cards")
        run.actions().playCardsPaid();
    else if (action == u"key")
        run.bosses().buyBossKey(1);
    else
        run.urgentTasks().doUserTasks(true);
    QStringList events;
    for (const HistoryEvent& event : history.events()) {
        QCOMPARE(event.account, "Test");
        // Writes an event in the form of the "events" column, for example "profit 120 0 " for a
        // kind, an amount, a total and an empty detail. An empty detail still leaves the space
        // before it.
        events << historyKey(event.kind) + u' ' + QString::number(event.amount) + u' ' + QString::number(event.total)
                + u' ' + event.detail;
    }
    // QTEST compares with the column of that name directly, which is why it is not fetched above.
    QTEST(events, "events");
}

void TestHistoryRecorder::stampedWithTimeAndAccount()
{
    const QDateTime start(QDate(2027, 1, 2), QTime(14, 5, 6));
    // Time moves only when the test advances it, so the stamps can be compared exactly: 14:05:06
    // for the first event and 14:05:11 after the advance of 5 seconds.
    test::SteppingClock clock(start);
    TestGameContext context;
    Game& game = context.game();
    game.clockTimer().stop();
    FakeHistory history;

    // No history yet: nothing is kept.
    game.noteOutcome(HistoryKind::Cigarettes, {}, 20);
    game.noteOutcome(HistoryKind::Hit, QStringLiteral("Удар в пах"));

    game.setHistory(&history);
    game.noteOutcome(HistoryKind::Cigarettes, {}, 20);
    clock.advance(5);
    game.noteOutcome(HistoryKind::WeaponUsed, QStringLiteral("Яд"), 3);
    // A log line alone is no outcome, whatever it says: the history never reads the log.
    game.Log(QStringLiteral("Собрано 5 папирос"));
    game.logRaw(QStringLiteral("[12:00:00] Вы успешно побрились"));
    // The account is changed between two notes to show that an event carries the name current when
    // it is noted. The earlier events must keep "Test".
    context.session().accountName = QStringLiteral("Второй");
    game.noteOutcome(HistoryKind::Shave);

    const QList<HistoryEvent> events = history.events();
    // Three of the five notes so far: the two made before the history was set are not delivered
    // later, and the two log lines add nothing.
    QCOMPARE(events.size(), 3);
    QCOMPARE(int(events[0].kind), int(HistoryKind::Cigarettes));
    QCOMPARE(events[0].amount, 20);
    QCOMPARE(events[0].when, start);
    QCOMPARE(events[0].account, "Test");
    QCOMPARE(int(events[1].kind), int(HistoryKind::WeaponUsed));
    QCOMPARE(events[1].detail, "Яд");
    QCOMPARE(events[1].amount, 3);
    QCOMPARE(events[1].when, start.addSecs(5));
    QCOMPARE(int(events[2].kind), int(HistoryKind::Shave));
    QCOMPARE(events[2].account, "Второй");
    // A refresh that the game does not answer leaves the panel as it was: no values.
    game.refreshInformation();
    QVERIFY(history.values().isEmpty());

    // Taking the history away must be as harmless as never having set one: both notes below are
    // dropped and the count stays at 3.
    game.setHistory(nullptr);
    game.noteOutcome(HistoryKind::Cigarettes, {}, 20);
    game.noteOutcome(HistoryKind::Hit, QStringLiteral("Удар в пах"));
    QCOMPARE(history.events().size(), 3);
}

void TestHistoryRecorder::urgentTaskOncePerGameDay()
{
    // Two seconds before the game's day turns, so a few single steps are enough to cross it.
    test::SteppingClock clock(QDateTime(QDate(2027, 1, 2), QTime(3, 29, 58)));
    TestGameContext context;
    Game& game = context.game();
    game.clockTimer().stop();
    FakeHistory history;
    game.setHistory(&history);

    // Each click of "Выполнить срочняки" shows the tasks done again.
    for (int click = 0; click < 2; ++click)
        game.noteOutcome(HistoryKind::UrgentTask, QStringLiteral("Отправить подогрев"));
    game.noteOutcome(HistoryKind::UrgentTask, QStringLiteral("Подняться"));
    // Three notes but two events: the repeated task is dropped, while a different task on the same
    // day is kept.
    QCOMPARE(history.events(HistoryKind::UrgentTask).size(), 2);

    // The game's day turns at 3:30:00: the same tasks are new ones.
    for (int second = 0; second < 3; ++second) {
        // The time is advanced before the tick, so that the tick sees the new second. The steps go
        // through 3:29:59, 3:30:00 and 3:30:01; with the clock timer stopped, the ticks have to be
        // given by hand.
        clock.advance(1);
        game.uptimeClock().tick();
    }
    game.noteOutcome(HistoryKind::UrgentTask, QStringLiteral("Отправить подогрев"));
    const QList<HistoryEvent> tasks = history.events(HistoryKind::UrgentTask);
    QCOMPARE(tasks.size(), 3);
    QCOMPARE(tasks[0].detail, "Отправить подогрев");
    QCOMPARE(tasks[1].detail, "Подняться");
    QCOMPARE(tasks[2].detail, "Отправить подогрев");
    // Three steps of one second from 3:29:58, so the repeated task belongs to the new day.
    QCOMPARE(tasks[2].when, QDateTime(QDate(2027, 1, 2), QTime(3, 30, 1)));
}

void TestHistoryRecorder::demoSession()
{
    const QDateTime now(QDate(2027, 1, 2), QTime(12, 0, 0));
    test::SteppingClock clock(now);
    TestGameContext context;
    writeConfig(context);
    // Switched on before the session starts, so that the very first refresh is already answered by
    // the demo game.
    context.server().enableDemoGame(true);
    Game& game = context.game();
    Game& run = game;
    game.clockTimer().stop();
    FakeHistory history;
    game.setHistory(&history);

    // The session start's refresh: every value of the panel, then the level, as the game gave them.
    game.startSession();
    // Asked again directly, to have the raw reply the panel's values are checked against. Nothing
    // has been played in between, so the figures still agree.
    const QString getInfo = context.call(QStringLiteral("getInfo"));
    QList<HistoryValue> values = history.values();
    // One value for each row of the panel, plus one for the level, which is no row of its own and
    // comes last.
    QCOMPARE(values.size(), PlayerInfo::rows().size() + 1);
    for (qsizetype i = 0; i < PlayerInfo::rows().size(); ++i) {
        const PlayerInfo::Row& row = PlayerInfo::rows().at(i);
        QCOMPARE(values[i].name, QString::fromUtf16(row.caption));
        QCOMPARE(values[i].account, "Test");
        QCOMPARE(values[i].when, now);
        // For this row the name, account and time are checked, but its text is not held against
        // the raw tag.
        if (QStringView(row.tag) != u"beard")
            QCOMPARE(values[i].text, Pars(getInfo, QString::fromUtf16(row.tag)));
    }
    QCOMPARE(values.last().name, "Уровень");
    // The game's reply is not searched for a level: the expected one is worked out from the rating
    // in it.
    QCOMPARE(values.last().text,
        QString::number(PlayerInfo::levelForRating(wholeNumber(Pars(getInfo, QStringLiteral("rating"))))));
    // Values and events are separate: starting a session fills the first and leaves the second
    // empty.
    QVERIFY(history.events().isEmpty());

    // The yard: the amount is what the panel counts as collected.
    clock.advance(60);
    run.actions().collectCigarettes();
    const QList<HistoryEvent> cigarettes = history.events(HistoryKind::Cigarettes);
    QCOMPARE(cigarettes.size(), 1);
    QVERIFY(cigarettes[0].amount > 0);
    QCOMPARE(QString::number(cigarettes[0].amount), run.information().value(InfoCaption::CollectedCigarettes));
    QCOMPARE(cigarettes[0].when, now.addSecs(60));
    QCOMPARE(cigarettes[0].account, "Test");

    // The mission walk in Бутырка until the energy runs out and the presents are eaten: a step for
    // each one the game counts.
    run.missionWalk().setPrison(0);
    run.missionWalk().setEatPresents(true);
    // Taken before the first tick; the server's total may already include steps that this walk did
    // not make.
    const int before = completedSteps(context, 1);
    // The timer's handler is called directly instead of waiting for it. The loop ends with the
    // first presents eaten, and 40 ticks bound it, in which case the check for exactly one such
    // event fails.
    for (int tick = 0; tick < 40 && history.events(HistoryKind::PresentsEaten).isEmpty(); ++tick)
        run.missionWalk().Timer1Timer();
    const QList<HistoryEvent> steps = history.events(HistoryKind::MissionStep);
    QVERIFY(!steps.isEmpty());
    QCOMPARE(steps.size(), completedSteps(context, 1) - before);
    for (const HistoryEvent& step : steps)
        QCOMPARE(step.detail, "Бутырка");
    QCOMPARE(history.events(HistoryKind::PresentsEaten).size(), 1);
    const QList<HistoryEvent> stashes = history.events(HistoryKind::StashFound);
    // How many stashes turn up is left to the game, and none is allowed, so the count is held
    // against the log and not against a fixed number.
    QCOMPARE(stashes.size(), linesStartingWith(context, QStringLiteral("Найдена нычка на зоне ")));
    for (const HistoryEvent& stash : stashes)
        QCOMPARE(stash.detail, "Бутырка");

    // A battle with Кирпич in the first mode, a weapon, a buff and a key, then hits until it is won.
    BossBattle& bosses = run.bosses();
    // No battle yet: the game refuses the hit.
    bosses.strikeHit(2);
    QCOMPARE(linesStartingWith(context, QStringLiteral("Нельзя ударить босса")), 1);
    bosses.watch().startBattle(QStringLiteral("1"), QStringLiteral("1"));
    QCOMPARE(history.events(HistoryKind::BossStarted).size(), 1);
    QCOMPARE(history.events(HistoryKind::BossStarted)[0].detail, "Кирпич - Пацанский");
    bosses.buyWeapon(0, QStringLiteral("2"));
    bosses.useWeapon(0, QStringLiteral("2"));
    // One event after both calls, so buying a weapon does not count as using it. The amount is the
    // 2 that were used.
    QCOMPARE(history.events(HistoryKind::WeaponUsed).size(), 1);
    QCOMPARE(history.events(HistoryKind::WeaponUsed)[0].detail, BossActions::weaponName(0));
    QCOMPARE(history.events(HistoryKind::WeaponUsed)[0].amount, 2);
    bosses.buyBuff(1);
    bosses.activateBuff(1);
    // As with the weapon, only the activation counts and not the purchase.
    QCOMPARE(history.events(HistoryKind::BuffUsed).size(), 1);
    QCOMPARE(history.events(HistoryKind::BuffUsed)[0].detail, BossActions::buffName(1));
    bosses.buyBossKey(1);
    QCOMPARE(history.events(HistoryKind::KeyBought).size(), 1);
    QCOMPARE(history.events(HistoryKind::KeyBought)[0].detail, "Кирпич");
    // The weapon's blow is logged with the same beginning as a hit. Its one line is remembered
    // here so it can be taken off when the hits are counted.
    const qsizetype weaponLines = linesStartingWith(context, QStringLiteral("Вы нанесли боссу "));
    QCOMPARE(weaponLines, 1);
    // The battle is fetched again after each hit, and the loop ends as soon as the win is
    // recorded. If 30 hits do not bring it, the check for one BossWon below fails.
    for (int hit = 0; hit < 30 && history.events(HistoryKind::BossWon).isEmpty(); ++hit) {
        bosses.strikeHit(2);
        bosses.getBoss();
    }
    const QList<HistoryEvent> hits = history.events(HistoryKind::Hit);
    QVERIFY(!hits.isEmpty());
    // Only the hits the game took.
    QCOMPARE(hits.size(), linesStartingWith(context, QStringLiteral("Вы нанесли боссу ")) - weaponLines);
    for (const HistoryEvent& hit : hits)
        QCOMPARE(hit.detail, BossActions::hitCaption(2));
    QCOMPARE(history.events(HistoryKind::BossWon).size(), 1);
    QCOMPARE(history.events(HistoryKind::BossWon)[0].detail, "Кирпич - Пацанский");

    // Duels of the attack window, each as the game answered it.
    const QString enemy = QStringLiteral("enemy=") + game.friends().id(1);
    qsizetype won = 0;
    qint64 rating = 0;
    // The duels are asked of the server directly and their outcomes handed to the attack window,
    // which is what records them. It also gets the number of wins so far, this duel included.
    for (int duel = 0; duel < 6; ++duel) {
        const FriendAttack::Outcome outcome =
            FriendAttack::outcomeOf(context.call(QStringLiteral("challengeToDuel"), {enemy}));
        won += outcome.win ? 1 : 0;
        // A reply without a rating adds nothing to the sum.
        rating += outcome.rating.value_or(0);
        run.attack().countAttack(outcome, int(won));
    }
    // With six wins or six losses, one of the two kinds would go untested, so the mix is required
    // first.
    QVERIFY(won > 0 && won < 6);
    QCOMPARE(history.events(HistoryKind::DuelWon).size(), won);
    QCOMPARE(history.events(HistoryKind::DuelLost).size(), 6 - won);
    // The rating of the duels won and lost, as the attack window's "Авторитет" sums it.
    qint64 gained = 0;
    // Amounts are signed, so a lost duel can lower the sum. Both kinds have to be added to reach
    // the window's figure.
    for (const HistoryEvent& duel : history.events(HistoryKind::DuelWon) + history.events(HistoryKind::DuelLost))
        gained += duel.amount;
    QCOMPARE(gained, rating);
    QCOMPARE(gained, run.attack().statistics().rating);

    // A friend run: the soup over every friend.
    run.friendRuns().setPause(std::chrono::milliseconds(0));
    run.friendRuns().startSoup();
    // The run goes on outside this call, so the macro keeps the event loop turning until its event
    // arrives, for up to 20 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!history.events(HistoryKind::FriendRun).isEmpty(), 20000);
    // The event alone does not mean that the workers have ended. Waiting for them keeps late ones
    // from touching the game and the history once the test returns.
    QTRY_COMPARE(FriendWorker::unfinished(), 0);
    const QList<HistoryEvent> runs = history.events(HistoryKind::FriendRun);
    QCOMPARE(runs.size(), 1);
    QCOMPARE(runs[0].detail, "Харчки");
    // The total is the number of friends gone over and the amount is how many of them it worked
    // for, so the amount may be smaller but not zero.
    QCOMPARE(runs[0].total, game.session().friendCount);
    QVERIFY(runs[0].amount > 0 && runs[0].amount <= runs[0].total);
    // The amount has to match the run's own summary line, which must appear exactly once.
    QVERIFY(linesStartingWith(context, QStringLiteral("Харкнул (") + QString::number(runs[0].amount) + " из ") == 1);

    // A last pass over everything recorded, including what the friend run's threads added.
    for (const HistoryEvent& event : history.events())
        QCOMPARE(event.account, "Test");
}

void TestHistoryRecorder::duelRatingAsTheAttackWindowCountsIt_data()
{
    QTest::addColumn<QStringList>("replies"); // of challengeToDuel, one a duel
    QTest::addColumn<qint64>("rating");
    // Builds one duel's reply. A null rating leaves the tag out altogether, which is not the same
    // reply as a rating of 0.
    const auto duel = [](int win, const char* rating) -> QString {
        return QStringLiteral("<code>0</code><win>%1</win>").arg(win)
            + (rating != nullptr ? QStringLiteral("<rating>%1</rating>").arg(QLatin1String(rating)) : QString());
    };
    // 4 - 2 + 3 = 5: the loss is subtracted. Counting the wins alone would give 7.
    QTest::newRow("a loss that costs") << QStringList{duel(1, "4"), duel(0, "-2"), duel(1, "3")} << qint64(5);
    // The sum may fall below zero: -1 - 3 = -4, with no win to offset it.
    QTest::newRow("losses alone") << QStringList{duel(0, "-1"), duel(0, "-3")} << qint64(-4);
    // The loss adds 0 and the win 2, and the loss must still be recorded as a duel.
    QTest::newRow("a loss without rating") << QStringList{duel(0, nullptr), duel(1, "2")} << qint64(2);
}

void TestHistoryRecorder::duelRatingAsTheAttackWindowCountsIt()
{
    QFETCH(QStringList, replies);
    QFETCH(qint64, rating);
    TestGameContext context;
    writeConfig(context);
    Game& game = context.game();
    FakeHistory history;
    game.setHistory(&history);
    FriendAttack& attack = game.attack();
    int wins = 0;
    // The replies are parsed here without a server, then counted one at a time with the running
    // number of wins, as in the demo session.
    for (const QString& reply : replies) {
        const FriendAttack::Outcome outcome = FriendAttack::outcomeOf(reply);
        wins += outcome.win ? 1 : 0;
        attack.countAttack(outcome, wins);
    }
    // Two sums are held against the same expected figure: first the window's own, then the one
    // added up from the history. Either could drift without the other.
    QCOMPARE(attack.statistics().rating, rating);
    qint64 recorded = 0;
    for (const HistoryEvent& duel : history.events(HistoryKind::DuelWon) + history.events(HistoryKind::DuelLost))
        recorded += duel.amount;
    QCOMPARE(recorded, rating);
    QCOMPARE(history.events(HistoryKind::DuelWon).size(), wins);
    // Whatever was not won is a loss, so no duel goes unrecorded or is recorded as both.
    QCOMPARE(history.events(HistoryKind::DuelLost).size(), replies.size() - wins);
}

QTEST_GUILESS_MAIN(TestHistoryRecorder)
#include "TestHistoryRecorder.moc"
