// SPDX-License-Identifier: GPL-3.0-or-later
// bossRefresh's reading of a getInfo reply: the weapon and buff selectors and the sixteen boss rows.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace vortak
{

inline constexpr QChar HintLineBreak = u'\r';

struct BossInventory
{
    struct Row
    {
        int row = 0; ///< 1..16, window order
        QString winCount;
        QString winHint; ///< three lines separated by CR
        QString keyCount;
    };

    QStringList weapons; ///< "Финка x3", "Самопал x0", "Яд x12"
    QStringList buffs;   ///< six flasks with their counts, then "Заныканый шмот"
    QList<Row> rows;     ///< the entries applied, in reply order, after every row was reset
    bool failed = false; ///< an entry failed: it and the ones after it are not applied
};

BossInventory bossInventoryFromReply(const QString& reply);

/// The hint of a row that the reply did not fill.
QString zeroWinHint();
QString winHint(const QString& simple, const QString& cool, const QString& epic);

/// The weapons are the game's spells from this id on, in selector order.
inline constexpr int FirstWeaponSpell = 4;

/// Names without counts, as the selectors read before the first refresh.
QStringList weaponNames();
QStringList buffNames();

} // namespace vortak
