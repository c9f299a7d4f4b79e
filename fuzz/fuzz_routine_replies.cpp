// SPDX-License-Identifier: GPL-3.0-or-later
// The routine actions and one mission tick on any replies: nothing escapes their guards, and no
// reply makes them send more requests than their fixed exchanges allow.
#include "actions/InfoLabels.h"
#include "actions/MissionWalk.h"
#include "actions/SingleActions.h"
#include "game/GameContext.h"

#include <QMap>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace vortak;

namespace
{
/// Hands out the input's replies in turn, and counts the requests.
class ScriptedContext final : public GameContext
{
public:
    explicit ScriptedContext(QStringList replies)
        : m_replies(std::move(replies))
    { }

    QString Func(const QStringList&) override
    {
        ++requests;
        return m_replies.isEmpty() ? QString() : m_replies[m_next++ % m_replies.size()];
    }
    void Log(const QString&) override { }
    void logRaw(const QString&) override { }
    Session& session() override { return m_session; }

    int requests = 0;

private:
    QStringList m_replies;
    qsizetype m_next = 0;
    Session m_session;
};

class Labels final : public InfoLabels
{
public:
    QString value(const QString& caption) const override { return m_values.value(caption, QStringLiteral("0")); }
    void setValue(const QString& caption, const QString& text) override { m_values[caption] = text; }

private:
    QMap<QString, QString> m_values;
};

void atMost(int requests, int limit)
{
    if (requests > limit)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 64 * 1024)
        return 0;
    // The first byte chooses the prison and the options; the rest are replies split at 0x01.
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    ScriptedContext context(text.split(QChar(1)));
    Labels labels;

    SingleActions actions(context, labels);
    const auto run = [&](void (SingleActions::*action)(), int limit) {
        context.requests = 0;
        (actions.*action)();
        atMost(context.requests, limit);
    };
    run(&SingleActions::collectCigarettes, 2);
    run(&SingleActions::collectProfit, 2);
    run(&SingleActions::stealToiletPaper, 1);
    run(&SingleActions::shave, 1);
    run(&SingleActions::playCardsFree, 3);
    run(&SingleActions::playCardsPaid, 3);

    MissionWalk walk(context, labels);
    walk.setPrison(data[0] % 25 - 1); // -1 and 23 are out of the list
    walk.setNightMissions(data[0] & 0x40);
    walk.setEatPresents(data[0] & 0x80);
    context.requests = 0;
    walk.Timer1Timer();
    // getCityInfo, then for each of seven missions a step and at most two present requests.
    atMost(context.requests, 1 + 7 * 3);
    return 0;
}
