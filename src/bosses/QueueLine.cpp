// SPDX-License-Identifier: GPL-3.0-or-later
#include "bosses/QueueLine.h"

#include "bosses/BossNames.h"

namespace vortak
{

// Builds queue lines and splits them by position alone, without looking for the separator.
QString queueLine(const QString& bossName, int selectorPosition)
{
    return bossName + QStringLiteral(" - ") + QString::number(selectorPosition + 1);
}

QueuedBattle queuedBattle(const QString& line)
{
    // The last four characters are " - " and the digit: "Кирпич - 1" gives id "1" and mode "1".
    const QString name = line.size() > 4 ? line.left(line.size() - 4) : QString();
    const QString digit = line.isEmpty() ? QString() : line.right(1);
    const int id = bossIdOfName(name);
    return {id > 0 ? QString::number(id) : name, digit};
}

} // namespace vortak
