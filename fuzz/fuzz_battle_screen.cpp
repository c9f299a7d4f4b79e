// SPDX-License-Identifier: GPL-3.0-or-later
// bossBattle's reading of a battle-screen reply: fields stop at the first failure, the gauges stay in
// range, and the damage lines agree with a walk over the reply split at each "</friend>".
#include "api/ReplyParsing.h"
#include "bosses/BattleScreen.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace vortak;

namespace
{
// Replies rarely hold the tags by chance: an input that starts with an odd byte is read as a
// sequence of the pieces the reading looks for instead of as text.
QString replyOf(const uint8_t* data, size_t size)
{
    if (size == 0 || data[0] % 2 == 0)
        return QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    static const char* const pieces[] = {"<id>", "</id>", "<mode>", "</mode>", "cool", "<h_full>", "</h_full>",
        "<h_now>", "</h_now>", "<battle_time>", "</battle_time>", "<friends_rating>", "</friends_rating>", "<friend>",
        "</friend>", "<uid>", "</uid>", "<damage>", "</damage>", "1", "7", "0", "-", "28800"};
    QString reply;
    for (size_t i = 1; i < size; ++i)
        reply += QLatin1String(pieces[data[i] % (sizeof(pieces) / sizeof(pieces[0]))]);
    return reply;
}

void check(bool ok)
{
    if (!ok)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    const QString reply = replyOf(data, size);
    const BattleScreen view = battleViewFromReply(reply);

    check(!view.health || view.bossId);
    check(!view.healthText || (view.health && view.health->shade));
    check(!view.time || view.healthText);
    check(!view.damageLines || view.time);
    check(view.failed != view.damageLines.has_value());
    if (view.bossId)
        check(*view.bossId >= 1 && *view.bossId <= 16 && !view.bossName.isEmpty());
    if (view.health) {
        check(view.health->maximum >= 0 && view.health->progress >= 0 && view.health->progress <= view.health->maximum);
        check(view.health->shade.has_value() == (view.health->maximum > 0));
    }
    if (view.time)
        check(view.time->text == SecToTime(QString::number(view.time->seconds)));

    const QString rating = Pars(reply, QStringLiteral("friends_rating"));
    const QStringList lines = damageLines(rating);
    check(!view.damageLines || *view.damageLines == lines);
    // Entry k is read from the text behind the k-th "</friend>".
    const QString entryEnd = QStringLiteral("</friend>");
    const QStringList parts = rating.split(entryEnd);
    QStringList expected;
    for (qsizetype k = 0; k < parts.size() && expected.size() < MaxDamageLines; ++k) {
        const QString rest = parts.mid(k).join(entryEnd);
        const QString uid = Pars(rest, QStringLiteral("uid"));
        if (uid.isEmpty())
            break;
        expected << uid + QStringLiteral(" - ") + Pars(rest, QStringLiteral("damage"));
    }
    check(lines == expected);
    return 0;
}
