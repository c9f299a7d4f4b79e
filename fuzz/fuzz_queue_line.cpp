// SPDX-License-Identifier: GPL-3.0-or-later
// The queue line as the battle start takes it: any line of a queue file (which is unchecked) gives
// a boss id and a mode, and a line that a boss button wrote gives that boss and that mode back.
#include "bosses/BossNames.h"
#include "bosses/QueueFile.h"
#include "bosses/QueueLine.h"

#include <cstdint>
#include <cstdlib>

using namespace vortak;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const QString& line : readQueueLines(bytes).lines) {
        const QueuedBattle battle = queuedBattle(line);
        if (battle.mode != (line.isEmpty() ? QString() : line.right(1)))
            std::abort();
        const QString name = line.size() > 4 ? line.chopped(4) : QString();
        const int id = bossIdOfName(name);
        if (id > 0 ? battle.bossId != QString::number(id) : battle.bossId != name)
            std::abort();
        if (id > 0 && bossName(id) != name)
            std::abort();
    }
    // A line that a button wrote names its boss and the selector's digit.
    if (size >= 2) {
        const int bossId = 1 + data[0] % 16;
        const int position = data[1] % 3;
        const QueuedBattle battle = queuedBattle(queueLine(bossName(bossId), position));
        if (battle.bossId != QString::number(bossId) || battle.mode != QString::number(position + 1))
            std::abort();
    }
    return 0;
}
