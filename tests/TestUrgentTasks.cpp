// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestGameContext.h"
#include "actions/RoutineActions.h"
#include "actions/UrgentTasks.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace vortak;

namespace
{
// Feeds UrgentTasks with task lists from the test server and checks what it logs, which actions it
// calls and when it takes the list for done. The recorder stands in for the real actions and
// writes each call down as text. A run makes five passes: each takes the next job, logs its state
// and calls the action for what is left, and when the jobs are used up the passes fall to the
// entry for all, "Выполнить всё". BitBtn6Click() logs the details, doUserTasks(false) only how the
// run ended.
struct TaskRecorder final : UrgentTaskActions
{
    QStringList calls;
    void taskPresents(int count) override { calls << QStringLiteral("подогревы %1").arg(count); }
    void taskStrength(int count) override { calls << QStringLiteral("бицуха %1").arg(count); }
    void taskUp() override { calls << "сиги"; }
    void taskProfit() override { calls << "прибыль"; }
};

QString job(const QString& id, const QString& count, const QString& amount)
{
    return "<job><count>" + count + "</count><amount>" + amount + "</amount><id>" + id + "</id></job>";
}

// Puts the date in front and closes the list with id 0, the entry for all, whose line shows how
// many of the 4 tasks are done.
QString tasks(const QStringList& jobs)
{
    return "<date>22.12.2026</date>" + jobs.join(QString()) + "<job><id>0</id></job>";
}

// The members are built in this order, and tasks comes last because it uses the others. Its lambda
// reads lastFriend at the time of the call, so a test can still change the friend after
// construction.
struct Fixture
{
    TestGameContext context;
    TaskRecorder actions;
    QTemporaryDir dir;
    QString lastFriend = QStringLiteral("777");
    UrgentTasks tasks{context, actions, [this] { return lastFriend; }, dir.filePath(QStringLiteral("config.ini"))};

    // The reply stays in place for repeated requests, so a nested run gets the same list as the
    // run around it.
    void reply(const QString& text) { context.server().setReply("getUsersTasks", text); }
};
} // namespace

class TestUrgentTasks final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void jobs_data();
    void jobs();
    void allDone_data();
    void allDone();
    void automaticFormLogsOnlyItsEndLines();
    void failedRequestFindsOnlyTheEntryForAll();
    void notAWholeNumberEndsTheRun();
    void duelOpponent_data();
    void duelOpponent();
};

// With five passes, a list of one job gives one job line and four lines of the entry for all, and
// a list of two gives two and three. The action gets amount minus count as its target: 3/10 leaves
// 7.
void TestUrgentTasks::jobs_data()
{
    QTest::addColumn<QStringList>("jobs");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("presents 3/10: target 7") << QStringList{job("1", "3", "10")}
                                             << QStringList{"Отправить подогрев - 3/10", "Выполнить всё - 0/4",
                                                    "Выполнить всё - 0/4", "Выполнить всё - 0/4", "Выполнить всё - 0/4"}
                                             << QStringList{"подогревы 7"};
    QTest::newRow("9/10 is not done, 10/9 is")
        << QStringList{job("2", "9", "10"), job("7", "10", "9")}
        << QStringList{"Харкнуть в баланду - 9/10", "Повысить авторитет - 10/9", "Выполнить всё - 1/4",
               "Выполнить всё - 1/4", "Выполнить всё - 1/4"}
        << QStringList{"бицуха 1"};
    // 5/0 would be done if only count and amount were compared, but a zero amount rules that out.
    // The action is therefore still called, with 0 - 5 = -5.
    QTest::newRow("amount 0 is never done") << QStringList{job("1", "5", "0"), job("12", "0", "0")}
                                            << QStringList{"Отправить подогрев - 5/0", "Собрать прибыль - 0/0",
                                                   "Выполнить всё - 0/4", "Выполнить всё - 0/4", "Выполнить всё - 0/4"}
                                            << QStringList{"подогревы -5", "прибыль"};
    QTest::newRow("id 3 has no name and no action")
        << QStringList{job("3", "1", "5"), job("5", "0", "1")}
        << QStringList{" - 1/5", "Подняться - 0/1", "Выполнить всё - 0/4", "Выполнить всё - 0/4", "Выполнить всё - 0/4"}
        << QStringList{"сиги"};
    // 1 + 2147483647 and 0 + 2147483648 both come to 2147483648, one more than an int holds. The
    // target is held at 2147483647 and must not wrap to a negative number.
    QTest::newRow("a negative count: the target stops at the largest whole number")
        << QStringList{job("1", "-2147483647", "1"), job("2", "-2147483648", "0")}
        << QStringList{"Отправить подогрев - -2147483647/1", "Харкнуть в баланду - -2147483648/0",
               "Выполнить всё - 0/4", "Выполнить всё - 0/4", "Выполнить всё - 0/4"}
        << QStringList{"подогревы 2147483647", "бицуха 2147483647"};
    QTest::newRow("missing values count as 0")
        << QStringList{"<job><id>10</id></job>"}
        << QStringList{"Завоевать уважение - 0/0", "Выполнить всё - 0/4", "Выполнить всё - 0/4", "Выполнить всё - 0/4",
               "Выполнить всё - 0/4"}
        << QStringList{"прибыль"};
}

void TestUrgentTasks::jobs()
{
    QFETCH(QStringList, jobs);
    QFETCH(QStringList, log);
    QFETCH(QStringList, calls);
    Fixture f;
    f.reply(tasks(jobs));
    f.tasks.BitBtn6Click();
    QCOMPARE(f.context.logLines(), QStringList{"Мои срочняки  на 22.12.2026"} + log);
    QCOMPARE(f.actions.calls, calls);
}

void TestUrgentTasks::allDone_data()
{
    QTest::addColumn<bool>("flag");
    QTest::addColumn<QStringList>("log");
    const QStringList list{"Мои срочняки  на 22.12.2026", "Отправить подогрев - 10/10", "Харкнуть в баланду - 5/5",
        "Подняться - 1/1", "Собрать прибыль - 3/1", "Выполнить всё - 4/4"};
    // The five list lines come twice because the finished outer run starts a detailed one while
    // the flag is up. The closing line still comes only once.
    QTest::newRow("flag true: a nested detailed run") << true << list + list + QStringList{"Срочняки выполнены"};
    QTest::newRow("flag false: no nested run") << false << list + QStringList{"Срочняки выполнены"};
}

void TestUrgentTasks::allDone()
{
    QFETCH(bool, flag);
    QFETCH(QStringList, log);
    Fixture f;
    f.reply("<date>22.12.2026</date>" + job("1", "10", "10") + job("2", "5", "5") + job("5", "1", "1")
        + job("12", "3", "1") + "<job><id>0</id></job>");
    f.context.session().flags.urgentTasks = flag;
    f.tasks.BitBtn6Click();
    QCOMPARE(f.context.logLines(), log);
    // The tray's notice once; each task line shown done is noted for the history (which keeps one a day).
    QCOMPARE(f.context.events(), QList<SessionEvent>{SessionEvent::UrgentTasksDone});
    QStringList noted;
    for (const TestGameContext::Outcome& outcome : f.context.outcomes()) {
        QCOMPARE(int(outcome.kind), int(HistoryKind::UrgentTask));
        noted << outcome.detail;
    }
    const QStringList shown{"Отправить подогрев", "Харкнуть в баланду", "Подняться", "Собрать прибыль"};
    // Each detailed pass over a done job notes an outcome, so the nested run doubles the four to
    // eight.
    QCOMPARE(noted, flag ? shown + shown : shown);
    QVERIFY(!f.context.session().flags.urgentTasks);
    QCOMPARE(f.actions.calls, QStringList());
    // The nested run asks the server again instead of reusing the first reply.
    QCOMPARE(f.context.requests("getUsersTasks").size(), flag ? 2 : 1);
}

void TestUrgentTasks::automaticFormLogsOnlyItsEndLines()
{
    Fixture f;
    f.reply(tasks({job("1", "2", "10")}));
    f.tasks.doUserTasks(false);
    QCOMPARE(f.context.logLines(), QStringList());
    QCOMPARE(f.actions.calls, QStringList{"подогревы 8"});

    // Four done jobs without the entry for all: the fifth pass finds none and reports through one
    // nested detailed run, which ends with the done line.
    f.context.clear();
    f.reply(job("1", "1", "1") + job("2", "1", "1") + job("5", "1", "1") + job("7", "1", "1"));
    f.tasks.doUserTasks(false);
    QCOMPARE(f.context.logLines().first(), QStringLiteral("Мои срочняки  на "));
    // The header and the four job lines take places 0 to 4, so the end lines start at 5.
    QCOMPARE(f.context.logLines().mid(5), (QStringList{"Выполнить всё - 4/4", "Срочняки выполнены"}));
    QVERIFY(!f.context.session().flags.urgentTasks);
    // Clearing the context must leave the session's flag alone: the lowered flag is all that makes
    // the next run differ from the last one.
    f.context.clear();
    f.tasks.doUserTasks(false); // the flag is down now: no nested run
    QCOMPARE(f.context.logLines(), QStringList{"Срочняки выполнены"});
}

// Without a reply there is no job to read, so all five passes fall to the entry for all. The date
// stays empty, nothing counts as done and no action is called.
void TestUrgentTasks::failedRequestFindsOnlyTheEntryForAll()
{
    Fixture f;
    f.context.server().setFault("getUsersTasks", sim::Fault::Refused);
    f.tasks.BitBtn6Click();
    QCOMPARE(f.context.logLines(),
        (QStringList{"Мои срочняки  на ", "Выполнить всё - 0/4", "Выполнить всё - 0/4", "Выполнить всё - 0/4",
            "Выполнить всё - 0/4", "Выполнить всё - 0/4"}));
    QCOMPARE(f.actions.calls, QStringList());
}

void TestUrgentTasks::notAWholeNumberEndsTheRun()
{
    Fixture f;
    // The first job is handled before the bad id is met, so its action has already run with 3 - 1
    // = 2. The third job is never reached.
    f.reply(tasks({job("1", "1", "3"), job("abc", "1", "3"), job("2", "1", "3")}));
    f.tasks.BitBtn6Click();
    QCOMPARE(f.context.logLines(),
        (QStringList{"Мои срочняки  на 22.12.2026", "Отправить подогрев - 1/3", "Ошибка при выполнении срочняков"}));
    QCOMPARE(f.actions.calls, QStringList{"подогревы 2"});

    f.context.clear();
    f.reply(tasks({job("1", "x", "3")}));
    // The error is logged in the automatic form as well, and a bad count ends the run before the
    // job's action is called.
    f.tasks.doUserTasks(false);
    QCOMPARE(f.context.logLines(), QStringList{"Ошибка при выполнении срочняков"});
}

// The configured opponent is used only when duelAccount matches the session's player, as 1001
// does. With an empty or another account the last friend is challenged, and without friends the
// field is sent empty.
void TestUrgentTasks::duelOpponent_data()
{
    QTest::addColumn<QString>("duelAccount");
    QTest::addColumn<QString>("lastFriend");
    QTest::addColumn<QString>("enemy");
    QTest::newRow("ordinary account: the last friend") << ""
                                                       << "777"
                                                       << "777";
    QTest::newRow("no friends: empty") << ""
                                       << ""
                                       << "";
    QTest::newRow("the special account: its opponent") << "1001"
                                                       << "777"
                                                       << "424242";
    QTest::newRow("another special account") << "9"
                                             << "777"
                                             << "777";
}

void TestUrgentTasks::duelOpponent()
{
    QFETCH(QString, duelAccount);
    QFETCH(QString, lastFriend);
    QFETCH(QString, enemy);
    Fixture f;
    // The file appears after UrgentTasks was built, so the duel settings have to be read during
    // the run, not in the constructor.
    QFile config(f.dir.filePath(QStringLiteral("config.ini")));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write("[programmSettings]\nduelAccount=" + duelAccount.toUtf8() + "\nduelOpponent=424242\n");
    // Closing flushes the text to disk before the run reads it.
    config.close();
    f.lastFriend = lastFriend;
    f.reply(tasks({job("6", "0", "2")}));
    f.tasks.doUserTasks(false);
    const auto duels = f.context.requests("challengeToDuel");
    // The job stands at 0/2, so two challenges are left, and each must name the same enemy.
    QCOMPARE(duels.size(), 2);
    for (const auto& duel : duels)
        QCOMPARE(duel.fields.last(), qMakePair(QStringLiteral("enemy"), enemy));
    QCOMPARE(f.context.logLines(), QStringList());
}

QTEST_GUILESS_MAIN(TestUrgentTasks)
#include "TestUrgentTasks.moc"
