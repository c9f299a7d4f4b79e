// SPDX-License-Identifier: GPL-3.0-or-later
// The urgent tasks' reading of a getUsersTasks reply, with no network: any reply keeps the run to
// its five passes (and one nested run), no error escapes, and a task is started for exactly the
// missing count that its log line shows.
#include "actions/RoutineActions.h"
#include "actions/UrgentTasks.h"
#include "api/WholeNumber.h"
#include "game/GameContext.h"

#include <QStringList>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>

using namespace vortak;

namespace
{
void check(bool ok)
{
    if (!ok)
        std::abort();
}

class ReplyContext final : public GameContext
{
public:
    explicit ReplyContext(QString reply)
        : m_reply(std::move(reply))
    { }

    QString Func(const QStringList& X) override
    {
        if (X.value(2) == u"getUsersTasks")
            ++taskLists;
        else
            ++otherRequests;
        return m_reply;
    }
    void Log(const QString& Str) override { lines << Str; }
    void logRaw(const QString& line) override { lines << line; }
    Session& session() override { return m_session; }

    int taskLists = 0;
    int otherRequests = 0;
    QStringList lines;
    Session m_session;

private:
    QString m_reply;
};

/// Checks each started count against the job line logged just before it.
class Actions final : public UrgentTaskActions
{
public:
    explicit Actions(ReplyContext& context)
        : m_context(context)
    { }

    void taskPresents(int count) override { started(count); }
    void taskStrength(int count) override { started(count); }
    void taskUp() override { started(std::nullopt); }
    void taskProfit() override { started(std::nullopt); }

    bool detailed = false;
    int starts = 0;

private:
    void started(std::optional<int> count)
    {
        ++starts;
        if (!detailed || !count)
            return;
        // "name - count/amount": only a line that splits one way can be checked.
        const QString line = m_context.lines.value(m_context.lines.size() - 1);
        const QString numbers = line.section(QStringLiteral(" - "), 1);
        if (line.count(QStringLiteral(" - ")) != 1 || numbers.count(u'/') != 1)
            return;
        const qint64 have = wholeNumber(numbers.section(u'/', 0, 0));
        const qint64 need = wholeNumber(numbers.section(u'/', 1));
        const qint64 missing =
            std::clamp<qint64>(need - have, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        check(*count == missing);
    }

    ReplyContext& m_context;
};

// Replies rarely hold the tags by chance: an input whose first byte is odd is read as a sequence of
// the pieces the reading looks for instead of as text.
QString replyOf(const uint8_t* data, size_t size)
{
    if (data[0] % 2 == 0)
        return QString::fromUtf8(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    static const char* const pieces[] = {"<job>", "</job>", "<id>", "</id>", "<count>", "</count>", "<amount>",
        "</amount>", "<date>", "</date>", "1", "2", "6", "0", "-", "2147483647", "x"};
    QString reply;
    for (size_t i = 1; i < size; ++i)
        reply += QLatin1String(pieces[data[i] % (sizeof(pieces) / sizeof(pieces[0]))]);
    return reply;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 64 * 1024)
        return 0;
    ReplyContext context(replyOf(data, size));
    context.m_session.flags.urgentTasks = data[0] & 2;
    Actions actions(context);
    actions.detailed = data[0] & 4;
    // No config.ini: the duel task falls back to the last friend.
    UrgentTasks tasks(
        context, actions, [] { return QStringLiteral("1"); }, QStringLiteral("/nonexistent/config.ini"));
    tasks.doUserTasks(actions.detailed);

    // One list, and one more for the nested detailed run; at most two duel challenges a pass.
    check(context.taskLists >= 1 && context.taskLists <= 2);
    check(context.otherRequests <= 2 * 5 * context.taskLists);
    check(actions.starts <= 5 * context.taskLists);
    if (actions.detailed)
        check(context.lines.value(0).startsWith(QStringLiteral("Мои срочняки  на ")));
    return 0;
}
