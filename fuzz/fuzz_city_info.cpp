// SPDX-License-Identifier: GPL-3.0-or-later
// The mission table of a getCityInfo reply: any reply gives fourteen entries cut out of it, and an
// entry only comes from a block that a "</mission>" ends.
#include "actions/MissionTable.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace vortak;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    const QString reply = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const MissionTable table = missionTable(reply);
    const qsizetype blocks = reply.count(QStringLiteral("</mission>"));
    for (size_t i = 0; i < table.size(); ++i) {
        const MissionSteps& entry = table[i];
        if (!reply.contains(entry.completed) || !reply.contains(entry.total))
            std::abort();
        // Entry i is taken from the text after the i-th closing tag, which needs one more to end it.
        if (qsizetype(i) >= blocks && !(entry.completed.isEmpty() && entry.total.isEmpty()))
            std::abort();
    }
    return 0;
}
