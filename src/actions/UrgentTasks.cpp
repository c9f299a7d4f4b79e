// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/UrgentTasks.h"

#include "actions/RoutineActions.h"
#include "api/ReplyParsing.h"
#include "api/WholeNumber.h"
#include "game/GameContext.h"
#include "shell/settings/ProgramSettings.h"

#include <algorithm>
#include <limits>

namespace vortak
{

namespace
{
// Fetches the urgent task list once and works through it in a fixed number of passes, each cutting
// one job off the front of the reply. Finished jobs are counted and the others go to performTask,
// which starts the matching action or a duel. A pass that finds no job compares the count with the
// full number of tasks and, when they match, clears the daily flag and runs the list once more in
// detail. doUserTasks turns a failure into one log line.
constexpr int Passes = 5;
// Must stay below Passes: four jobs use four passes, and the fifth finds none and gives the
// summary.
constexpr int TaskCount = 4;

// Turns a missing tag into a number that converts; an id of 0 then stands for "no job in this
// pass".
QString orZero(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("0") : text;
}
} // namespace

UrgentTasks::UrgentTasks(
    GameContext& context, UrgentTaskActions& actions, std::function<QString()> lastFriendId, QString configPath)
    : m_context(context)
    , m_actions(actions)
    , m_lastFriendId(std::move(lastFriendId))
    , m_configPath(std::move(configPath))
{ }

// An id without a name still gets its log line, with nothing before the dash.
QString UrgentTasks::taskName(int id)
{
    switch (id) {
    case 1:
        return QStringLiteral("Отправить подогрев");
    case 2:
        return QStringLiteral("Харкнуть в баланду");
    case 5:
        return QStringLiteral("Подняться");
    case 6:
        return QStringLiteral("Наехать на терпилу");
    case 7:
        return QStringLiteral("Повысить авторитет");
    case 10:
        return QStringLiteral("Завоевать уважение");
    case 12:
        return QStringLiteral("Собрать прибыль");
    default:
        return {};
    }
}

// A failure drops the remaining passes. The nested call from runPasses catches its own failures
// here, so the outer run goes on after it.
void UrgentTasks::doUserTasks(bool LogOn)
{
    try {
        runPasses(LogOn);
    } catch (const std::exception&) {
        m_context.Log(QStringLiteral("Ошибка при выполнении срочняков"));
    }
}

void UrgentTasks::runPasses(bool LogOn)
{
    int done = 0;
    QString reply = m_context.call(QStringLiteral("getUsersTasks"));
    if (LogOn)
        m_context.Log(QStringLiteral("Мои срочняки  на ") + Pars(reply, QStringLiteral("date")));
    for (int pass = 0; pass < Passes; ++pass) {
        const QString job = Pars(reply, QStringLiteral("job"));
        // The next pass finds the next job: cut up to and including the "<" of the first "</job>".
        if (const qsizetype end = reply.indexOf(QLatin1String("</job>")); end >= 0)
            reply.remove(0, end + 1);
        const QString count = orZero(Pars(job, QStringLiteral("count")));
        const QString amount = orZero(Pars(job, QStringLiteral("amount")));
        const int id = wholeNumber(orZero(Pars(job, QStringLiteral("id"))));

        if (id != 0) {
            if (LogOn)
                m_context.Log(taskName(id) + QLatin1String(" - ") + count + u'/' + amount);
            const int have = wholeNumber(count);
            const int need = wholeNumber(amount);
            // Shown done: the history keeps each task once a game day.
            if (LogOn && need > 0 && have >= need && !taskName(id).isEmpty())
                m_context.noteOutcome(HistoryKind::UrgentTask, taskName(id));
            if (need != 0 && have >= need)
                ++done;
            else
                // A negative count from the server must not wrap the difference round.
                performTask(id, int(std::min<qint64>(qint64(need) - have, std::numeric_limits<int>::max())));
            continue;
        }

        if (LogOn)
            m_context.Log(QStringLiteral("Выполнить всё - ") + QString::number(done) + QLatin1String("/4"));
        if (done != TaskCount)
            continue;
        bool& flag = m_context.session().flags.urgentTasks;
        if (flag) {
            flag = false;
            doUserTasks(true); // as a click of "Выполнить срочняки", finished before the pass goes on
        } else {
            m_context.Log(QStringLiteral("Срочняки выполнены"));
            m_context.noteEvent(SessionEvent::UrgentTasksDone);
        }
    }
}

// Only the presents and strength actions use the missing amount. The other known ids run their
// action once per unfinished job, and unknown ids do nothing.
void UrgentTasks::performTask(int id, int missing)
{
    switch (id) {
    case 1:
        m_actions.taskPresents(missing);
        break;
    case 2:
        m_actions.taskStrength(missing);
        break;
    case 5:
        m_actions.taskUp();
        break;
    case 6:
        taskDuel();
        break;
    case 7:
    case 10:
    case 12:
        m_actions.taskProfit();
        break;
    default:
        break;
    }
}

// Catches its own failures so that a failed duel does not end the passes of runPasses. The
// settings are opened anew for each call.
void UrgentTasks::taskDuel()
{
    try {
        const ProgramSettings settings{ConfigFile(m_configPath)};
        const QString duelAccount = settings.duelAccount();
        // The configured opponent applies only when the current user is the configured account.
        // The emptiness check keeps an unset account from matching an empty user id. Otherwise the
        // last friend is challenged, or an empty id is sent when no callback was given.
        const QString opponent = !duelAccount.isEmpty() && m_context.session().userId == duelAccount
            ? settings.duelOpponent()
            : (m_lastFriendId ? m_lastFriendId() : QString());
        const QStringList fields{QStringLiteral("enemy=") + opponent};
        m_context.call(QStringLiteral("challengeToDuel"), fields);
        m_context.call(QStringLiteral("challengeToDuel"), fields);
    } catch (const std::exception&) {
        // The duel task reports nothing, not even its failures.
    }
}

} // namespace vortak
