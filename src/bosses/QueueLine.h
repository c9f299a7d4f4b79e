// SPDX-License-Identifier: GPL-3.0-or-later
// A queue line is a boss name, " - " and the mode digit: "Кирпич - 1".
#pragma once

#include <QString>

namespace vortak
{

/// The line that a boss button appends for the difficulty selector's position.
QString queueLine(const QString& bossName, int selectorPosition);

/// What startBattle receives for a queue line: the boss id text (the name part itself when it
/// names no boss) and the mode digit text (the line's last character).
struct QueuedBattle
{
    QString bossId;
    QString mode;
};
QueuedBattle queuedBattle(const QString& line);

} // namespace vortak
