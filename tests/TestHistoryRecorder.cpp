// SPDX-License-Identifier: GPL-3.0-or-later
// The local history as the session feeds it: which log lines are outcomes, and a session played
// against the stand-in server's demo game, checked against what the game and the panel say.
#include "SteppingClock.h"
#include "TestGameContext.h"
#include "actions/MissionTable.h"
#include "api/ReplyParsing.h"
#include "api/WholeNumber.h"
#include "bosses/BossActions.h"
#include "friends/FriendAttack.h"
#include "friends/FriendWorker.h"
#include "session/GameRun.h"
#include "session/GameSession.h"
#include "session/HistoryLines.h"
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
        const std::lock_guard lock(m_mutex);
        m_events.append(event);
    }
    void record(const HistoryValue& value) override
    {
        const std::lock_guard lock(m_mutex);
        m_values.append(value);
    }
    QList<HistoryEvent> events() const
    {
        const std::lock_guard lock(m_mutex);
        return m_events;
    }
    QList<HistoryEvent> events(HistoryKind kind) const
    {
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
    mutable std::mutex m_mutex;
    QList<HistoryEvent> m_events;
    QList<HistoryValue> m_values;
};

void writeConfig(TestGameContext& context)
{
    QFile file(context.game().configPath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[Test]\nid=1001\n");
}

int completedSteps(TestGameContext& context, int city)
{
    int completed = 0;
    for (const MissionSteps& steps :
        missionTable(context.call(QStringLiteral("getCityInfo"), {QStringLiteral("city=") + QString::number(city)})))
        completed += wholeNumber(steps.completed);
    return completed;
}

qsizetype linesStartingWith(TestGameContext& context, const QString& start)
{
    qsizetype n = 0;
    for (const QString& line : context.logLines())
        n += line.startsWith(start) ? 1 : 0;
    return n;
}
} // namespace

class TestHistoryRecorder final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lineOutcomes_data();
    void lineOutcomes();
    void stampedWithTimeAndAccount();
    void urgentTaskOncePerGameDay();
    void demoSession();
    void duelRatingAsTheAttackWindowCountsIt_data();
    void duelRatingAsTheAttackWindowCountsIt();
};

void TestHistoryRecorder::lineOutcomes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("outcome");
    QTest::addColumn<HistoryKind>("kind");
    QTest::addColumn<qint64>("amount");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QString>("detail");
    const auto none = [](const char* name, const QString& text) {
        QTest::newRow(name) << text << false << HistoryKind::Cigarettes << qint64(0) << qint64(0) << QString();
    };
    const auto event = [](const char* name, const QString& text, HistoryKind kind, qint64 amount = 1, qint64 total = 0,
                           const QString& detail = {}) {
        QTest::newRow(name) << text << true << kind << amount << total << detail;
    };
    event("cigarettes", "Собрано 20 папирос", HistoryKind::Cigarettes, 20);
    none("empty yard", "Нет папирос во дворе");
    none("cigarette limit", "Достигнут лимит сбора папирос!");
    none("profit's first line", "Прибыль собрана: ");
    event("profit's amount", "120 папирос", HistoryKind::Profit, 120);
    event("profit without an amount", " папирос", HistoryKind::Profit, 0);
    none("profit's rating", "15 авторитета");
    none("profit's respect", "3 уважения");
    event("toilet paper", "Туалетка успешно собрана", HistoryKind::ToiletPaper);
    none("toilet paper refused", "Нельзя собрать туалетку");
    event("shave", "Вы успешно побрились", HistoryKind::Shave);
    event("free cards", "Вы бесплатно сыграли в карты", HistoryKind::FreeCards);
    none("free cards played already", "Вы уже играли бесплатно сегодня");
    event("paid cards", "Вы платно сыграли в карты", HistoryKind::PaidCards);
    none("paid cards refused", "Мало рублей для игры в карты");
    event("presents eaten", "Вы съели подогревы", HistoryKind::PresentsEaten);
    none("present limit", "Исчерпан лимит подогревов");
    none("no presents", "У вас нет подогревов");
    event("stash", "Найдена нычка на зоне Красная пресня!", HistoryKind::StashFound, 1, 0, "Красная пресня");
    event("key", "Вы купили ключ для босса Кирпич", HistoryKind::KeyBought, 1, 0, "Кирпич");
    none("key refused", "Нельзя купить ключ от босса Кирпич");
    none("no money for a key", "Нет денег для покупки ключа");
    event("presents sent", "Подогревы отправлены (48 из 50)", HistoryKind::FriendRun, 48, 50, "Подогревы");
    event("strength", "Качнул бицуху (7 из 90)", HistoryKind::FriendRun, 7, 90, "Бицуха");
    event("soup", "Харкнул (90 из 92)", HistoryKind::FriendRun, 90, 92, "Харчки");
    none("presents starting", "Отправка подогревов 50 корешам...");
    none("strength's first end line", "Прокачка бицух завершена: ");
    none("attack summary", "Выиграл раз (3 из 5)");
    none("attack rating", "Поднял авторитета: 12");
    event("urgent task done", "Отправить подогрев - 3/3", HistoryKind::UrgentTask, 1, 0, "Отправить подогрев");
    event("urgent task past its goal", "Подняться - 5/3", HistoryKind::UrgentTask, 1, 0, "Подняться");
    none("urgent task under way", "Харкнуть в баланду - 2/3");
    none("urgent task without a goal", "Собрать прибыль - 0/0");
    none("not an urgent task", "Отправить письмо - 3/3");
    none("all urgent tasks counted", "Выполнить всё - 4/4");
    none("urgent tasks' date", "Мои срочняки  на 02.01.2027");
    none("urgent tasks done (their notice)", "Срочняки выполнены");
    // These come from the features with what their lines leave out.
    none("battle started", "Успешно напали на босса - Кирпич");
    none("battle won", "Вы победили босса - Кирпич");
    none("hit", "Вы нанесли боссу 30 урона!");
    none("buff", "Вы активировали усиление!");
    none("stash buff", "Заныканый шмот активирован");
    none("stamped line", "[12:00:00] Собрано 20 папирос");
}

void TestHistoryRecorder::lineOutcomes()
{
    QFETCH(QString, text);
    QFETCH(bool, outcome);
    const std::optional<HistoryLine> found = HistoryLines::forText(text);
    QCOMPARE(found.has_value(), outcome);
    if (!found)
        return;
    QFETCH(HistoryKind, kind);
    QFETCH(qint64, amount);
    QFETCH(qint64, total);
    QFETCH(QString, detail);
    QCOMPARE(int(found->kind), int(kind));
    QCOMPARE(found->amount, amount);
    QCOMPARE(found->total, total);
    QCOMPARE(found->detail, detail);
}

void TestHistoryRecorder::stampedWithTimeAndAccount()
{
    const QDateTime start(QDate(2027, 1, 2), QTime(14, 5, 6));
    test::SteppingClock clock(start);
    TestGameContext context;
    GameSession& game = context.game();
    game.clockTimer().stop();
    FakeHistory history;

    // No history yet: nothing is kept.
    game.Log(QStringLiteral("Собрано 20 папирос"));
    game.noteOutcome(HistoryKind::Hit, QStringLiteral("Удар в пах"));

    game.setHistory(&history);
    game.Log(QStringLiteral("Собрано 20 папирос"));
    clock.advance(5);
    game.noteOutcome(HistoryKind::WeaponUsed, QStringLiteral("Яд"), 3);
    // A line without the time stamp (the friend count of the start) is no outcome.
    game.logRaw(QStringLiteral("Собрано 5 папирос"));
    game.Log(QStringLiteral("Нет папирос во дворе"));
    context.session().accountName = QStringLiteral("Второй");
    game.Log(QStringLiteral("Вы успешно побрились"));

    const QList<HistoryEvent> events = history.events();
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
    game.run().refreshInformation();
    QVERIFY(history.values().isEmpty());

    game.setHistory(nullptr);
    game.Log(QStringLiteral("Собрано 20 папирос"));
    game.noteOutcome(HistoryKind::Hit, QStringLiteral("Удар в пах"));
    QCOMPARE(history.events().size(), 3);
}

void TestHistoryRecorder::urgentTaskOncePerGameDay()
{
    test::SteppingClock clock(QDateTime(QDate(2027, 1, 2), QTime(3, 29, 58)));
    TestGameContext context;
    GameSession& game = context.game();
    game.clockTimer().stop();
    FakeHistory history;
    game.setHistory(&history);

    // Each click of "Выполнить срочняки" logs the tasks done again.
    for (int click = 0; click < 2; ++click) {
        game.Log(QStringLiteral("Отправить подогрев - 3/3"));
        game.Log(QStringLiteral("Подняться - 1/3"));
    }
    game.Log(QStringLiteral("Подняться - 3/3"));
    QCOMPARE(history.events(HistoryKind::UrgentTask).size(), 2);

    // The game's day turns at 3:30:00: the same tasks are new ones.
    for (int second = 0; second < 3; ++second) {
        clock.advance(1);
        game.uptimeClock().tick();
    }
    game.Log(QStringLiteral("Отправить подогрев - 3/3"));
    const QList<HistoryEvent> tasks = history.events(HistoryKind::UrgentTask);
    QCOMPARE(tasks.size(), 3);
    QCOMPARE(tasks[0].detail, "Отправить подогрев");
    QCOMPARE(tasks[1].detail, "Подняться");
    QCOMPARE(tasks[2].detail, "Отправить подогрев");
    QCOMPARE(tasks[2].when, QDateTime(QDate(2027, 1, 2), QTime(3, 30, 1)));
}

void TestHistoryRecorder::demoSession()
{
    const QDateTime now(QDate(2027, 1, 2), QTime(12, 0, 0));
    test::SteppingClock clock(now);
    TestGameContext context;
    writeConfig(context);
    context.server().enableDemoGame(true);
    GameSession& game = context.game();
    GameRun& run = game.run();
    game.clockTimer().stop();
    FakeHistory history;
    game.setHistory(&history);

    // The session start's refresh: every value of the panel, then the level, as the game gave them.
    game.startSession();
    const QString getInfo = context.call(QStringLiteral("getInfo"));
    QList<HistoryValue> values = history.values();
    QCOMPARE(values.size(), PlayerInfo::rows().size() + 1);
    for (qsizetype i = 0; i < PlayerInfo::rows().size(); ++i) {
        const PlayerInfo::Row& row = PlayerInfo::rows().at(i);
        QCOMPARE(values[i].name, QString::fromUtf16(row.caption));
        QCOMPARE(values[i].account, "Test");
        QCOMPARE(values[i].when, now);
        if (QStringView(row.tag) != u"beard")
            QCOMPARE(values[i].text, Pars(getInfo, QString::fromUtf16(row.tag)));
    }
    QCOMPARE(values.last().name, "Уровень");
    QCOMPARE(values.last().text,
        QString::number(PlayerInfo::levelForRating(wholeNumber(Pars(getInfo, QStringLiteral("rating"))))));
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
    const int before = completedSteps(context, 1);
    for (int tick = 0; tick < 40 && history.events(HistoryKind::PresentsEaten).isEmpty(); ++tick)
        run.missionWalk().Timer1Timer();
    const QList<HistoryEvent> steps = history.events(HistoryKind::MissionStep);
    QVERIFY(!steps.isEmpty());
    QCOMPARE(steps.size(), completedSteps(context, 1) - before);
    for (const HistoryEvent& step : steps)
        QCOMPARE(step.detail, "Бутырка");
    QCOMPARE(history.events(HistoryKind::PresentsEaten).size(), 1);
    const QList<HistoryEvent> stashes = history.events(HistoryKind::StashFound);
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
    QCOMPARE(history.events(HistoryKind::WeaponUsed).size(), 1);
    QCOMPARE(history.events(HistoryKind::WeaponUsed)[0].detail, BossActions::weaponName(0));
    QCOMPARE(history.events(HistoryKind::WeaponUsed)[0].amount, 2);
    bosses.buyBuff(1);
    bosses.activateBuff(1);
    QCOMPARE(history.events(HistoryKind::BuffUsed).size(), 1);
    QCOMPARE(history.events(HistoryKind::BuffUsed)[0].detail, BossActions::buffName(1));
    bosses.buyBossKey(1);
    QCOMPARE(history.events(HistoryKind::KeyBought).size(), 1);
    QCOMPARE(history.events(HistoryKind::KeyBought)[0].detail, "Кирпич");
    const qsizetype weaponLines = linesStartingWith(context, QStringLiteral("Вы нанесли боссу "));
    QCOMPARE(weaponLines, 1);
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
    for (int duel = 0; duel < 6; ++duel) {
        const FriendAttack::Outcome outcome =
            FriendAttack::outcomeOf(context.call(QStringLiteral("challengeToDuel"), {enemy}));
        won += outcome.win ? 1 : 0;
        rating += outcome.rating.value_or(0);
        run.attack().countAttack(outcome, int(won));
    }
    QVERIFY(won > 0 && won < 6);
    QCOMPARE(history.events(HistoryKind::DuelWon).size(), won);
    QCOMPARE(history.events(HistoryKind::DuelLost).size(), 6 - won);
    // The rating of the duels won and lost, as the attack window's "Авторитет" sums it.
    qint64 gained = 0;
    for (const HistoryEvent& duel : history.events(HistoryKind::DuelWon) + history.events(HistoryKind::DuelLost))
        gained += duel.amount;
    QCOMPARE(gained, rating);
    QCOMPARE(gained, run.attack().statistics().rating);

    // A friend run: the soup over every friend.
    run.friendRuns().setPause(std::chrono::milliseconds(0));
    run.friendRuns().startSoup();
    QTRY_VERIFY_WITH_TIMEOUT(!history.events(HistoryKind::FriendRun).isEmpty(), 20000);
    QTRY_COMPARE(FriendWorker::unfinished(), 0);
    const QList<HistoryEvent> runs = history.events(HistoryKind::FriendRun);
    QCOMPARE(runs.size(), 1);
    QCOMPARE(runs[0].detail, "Харчки");
    QCOMPARE(runs[0].total, game.session().friendCount);
    QVERIFY(runs[0].amount > 0 && runs[0].amount <= runs[0].total);
    QVERIFY(linesStartingWith(context, QStringLiteral("Харкнул (") + QString::number(runs[0].amount) + " из ") == 1);

    for (const HistoryEvent& event : history.events())
        QCOMPARE(event.account, "Test");
}

void TestHistoryRecorder::duelRatingAsTheAttackWindowCountsIt_data()
{
    QTest::addColumn<QStringList>("replies"); // of challengeToDuel, one a duel
    QTest::addColumn<qint64>("rating");
    const auto duel = [](int win, const char* rating) -> QString {
        return QStringLiteral("<code>0</code><win>%1</win>").arg(win)
            + (rating != nullptr ? QStringLiteral("<rating>%1</rating>").arg(QLatin1String(rating)) : QString());
    };
    QTest::newRow("a loss that costs") << QStringList{duel(1, "4"), duel(0, "-2"), duel(1, "3")} << qint64(5);
    QTest::newRow("losses alone") << QStringList{duel(0, "-1"), duel(0, "-3")} << qint64(-4);
    QTest::newRow("a loss without rating") << QStringList{duel(0, nullptr), duel(1, "2")} << qint64(2);
}

void TestHistoryRecorder::duelRatingAsTheAttackWindowCountsIt()
{
    QFETCH(QStringList, replies);
    QFETCH(qint64, rating);
    TestGameContext context;
    writeConfig(context);
    GameSession& game = context.game();
    FakeHistory history;
    game.setHistory(&history);
    FriendAttack& attack = game.run().attack();
    int wins = 0;
    for (const QString& reply : replies) {
        const FriendAttack::Outcome outcome = FriendAttack::outcomeOf(reply);
        wins += outcome.win ? 1 : 0;
        attack.countAttack(outcome, wins);
    }
    QCOMPARE(attack.statistics().rating, rating);
    qint64 recorded = 0;
    for (const HistoryEvent& duel : history.events(HistoryKind::DuelWon) + history.events(HistoryKind::DuelLost))
        recorded += duel.amount;
    QCOMPARE(recorded, rating);
    QCOMPARE(history.events(HistoryKind::DuelWon).size(), wins);
    QCOMPARE(history.events(HistoryKind::DuelLost).size(), replies.size() - wins);
}

QTEST_GUILESS_MAIN(TestHistoryRecorder)
#include "TestHistoryRecorder.moc"
