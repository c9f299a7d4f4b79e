// SPDX-License-Identifier: GPL-3.0-or-later
// refresh's reading of a getInfo reply: the steps stop at the first failure and every later one is
// absent, each value is cut out of the reply, and the level agrees with the thresholds summed anew.
#include "api/ReplyParsing.h"
#include "api/WholeNumber.h"
#include "session/PlayerInfo.h"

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
    static const char* const pieces[] = {"<name>", "</name>", "<rating>", "</rating>", "<money>", "</money>", "<beard>",
        "</beard>", "<timetoprofit>", "</timetoprofit>", "%D0%90", "%", "1", "9", "-", "0", "x"};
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

/// The rating the level starts above: 0 for level 2, then steps of 59, 77, 95, ...
qint64 levelStart(int level)
{
    const qint64 k = level - 2;
    return 59 * k + 9 * k * (k - 1);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    const QString reply = replyOf(data, size);
    const PlayerInfo info = PlayerInfo::fromReply(reply);

    check(!info.values || info.windowCaption);
    check(!info.maxAttacks || info.values);
    check(!info.level || info.maxAttacks);
    check(info.complete == info.level.has_value());
    if (info.values) {
        check(info.values->size() == PlayerInfo::rows().size());
        for (QString value : *info.values) {
            if (value.endsWith(QStringLiteral(" дней")))
                value.chop(5);
            check(reply.contains(value));
        }
    }
    if (info.level) {
        const qint64 rating = wholeNumber(info.values->at(0));
        check(*info.maxAttacks == wholeNumber(info.values->at(1)) / 50);
        // Level 1 up to a rating of 0; level n (n > 1) for ratings above its start up to the next one's.
        check(*info.level >= 1);
        check(
            *info.level == 1 ? rating <= 0 : rating > levelStart(*info.level) && rating <= levelStart(*info.level + 1));
    }

    try {
        const QString countdown = PlayerInfo::profitCountdown(Pars(reply, QStringLiteral("timetoprofit")));
        PlayerInfo::profitCountdownTick(countdown);
    } catch (const ParseError&) { }
    return 0;
}
