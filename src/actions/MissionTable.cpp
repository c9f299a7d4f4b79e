// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/MissionTable.h"

#include "api/ReplyParsing.h"

namespace vortak
{

// Cuts the reply into a fixed number of entries, reading one mission block per round and then
// dropping the text through its closing tag.
MissionTable missionTable(const QString& cityInfo)
{
    static const QString Close = QStringLiteral("</mission>");
    MissionTable table;
    QString rest = cityInfo;
    for (MissionSteps& entry : table) {
        const QString block = Pars(rest, QStringLiteral("mission"));
        const qsizetype close = rest.indexOf(Close);
        // Without a closing tag nothing is left to scan, so the same text is not read again for
        // the next entry.
        rest = close < 0 ? QString() : rest.mid(close + Close.size());
        entry.completed = Pars(block, QStringLiteral("completeTick"));
        entry.total = Pars(block, QStringLiteral("allTick"));
    }
    return table;
}

} // namespace vortak
