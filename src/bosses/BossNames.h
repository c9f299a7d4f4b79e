// SPDX-License-Identifier: GPL-3.0-or-later
// The sixteen bosses, the three battle modes and the window orders they appear in.
#pragma once

#include <QString>
#include <QStringList>

namespace vortak
{

inline constexpr int BossCount = 16;

/// The name of game boss id 1..16; throws ParseError for any other id.
QString bossName(int bossId);
/// The game boss id whose name is exactly name, 0 when none is.
int bossIdOfName(const QString& name);

/// "simple", "cool", "epic" for the mode digits 1..3; empty otherwise.
QString modeName(int modeDigit);
/// "Пацанский", "Блатной", "Авторитетный" for the mode digits 1..3; empty otherwise.
QString modeShownName(int modeDigit);

/// Inventory rows 1..16 are in window order, not in id order.
int inventoryRowOfBoss(int bossId); ///< throws ParseError for an id outside 1..16
int bossOfInventoryRow(int row);    ///< row 1..16

/// Captions of the queue section's boss buttons: the left column top to bottom, then the right one.
QStringList queueButtonNames();

} // namespace vortak
