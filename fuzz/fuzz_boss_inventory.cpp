// SPDX-License-Identifier: GPL-3.0-or-later
// bossRefresh's reading of a getInfo reply: the selectors always list every weapon and buff with a
// count cut out of the reply, and the boss rows are window rows whose win counts add up.
#include "api/WholeNumber.h"
#include "bosses/BossInventory.h"

#include <QSet>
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
    static const char* const pieces[] = {"<collected_spells>", "</collected_spells>", "<spell id=\"4\">",
        "<spell id=\"5\">", "</spell>", "<playerFlasks>", "</playerFlasks>", "<flask id=\"3\">", "<flask id=\"8\">",
        "</flask>", "<playerWins>", "</playerWins>", "<playerWin>", "</playerWin>", "<bossId>", "</bossId>",
        "<winCount>", "</winCount>", "<coolWinCount>", "</coolWinCount>", "<epicWinCount>", "</epicWinCount>",
        "<droppedKeys>", "</droppedKeys>", "1", "16", "-", "2147483647", "x"};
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

/// "Name xCount" with a count of "0" or one cut out of the reply.
void checkCounted(const QStringList& entries, const QStringList& names, const QString& reply)
{
    check(entries.size() == names.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString prefix = names[i] + QStringLiteral(" x");
        check(entries[i].startsWith(prefix));
        const QString count = entries[i].mid(prefix.size());
        check(count == u"0" || (!count.isEmpty() && reply.contains(count)));
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    const QString reply = replyOf(data, size);
    const BossInventory inventory = bossInventoryFromReply(reply);

    checkCounted(inventory.weapons, weaponNames(), reply);
    const QStringList buffs = buffNames();
    checkCounted(inventory.buffs.mid(0, buffs.size() - 1), buffs.mid(0, buffs.size() - 1), reply);
    check(inventory.buffs.size() == buffs.size() && inventory.buffs.last() == buffs.last());

    check(inventory.rows.size() <= 16);
    for (const BossInventory::Row& row : inventory.rows) {
        check(row.row >= 1 && row.row <= 16);
        check(row.keyCount == u"0" || (!row.keyCount.isEmpty() && reply.contains(row.keyCount)));
        // The simple wins are the wins less the cool and epic ones, in 64 bits.
        const QStringList hint = row.winHint.split(HintLineBreak);
        check(hint.size() == 3);
        const qint64 simple = hint[0].section(u' ', 1).toLongLong();
        const qint64 cool = wholeNumber(hint[1].section(u' ', 1));
        const qint64 epic = wholeNumber(hint[2].section(u' ', 1));
        check(simple + cool + epic == wholeNumber(row.winCount));
    }
    return 0;
}
