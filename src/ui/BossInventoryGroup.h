// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bosses/BossActions.h"
#include "bosses/BossNames.h"

#include <QGroupBox>
#include <array>

class QLabel;

namespace vortak
{

class InfoGroup;
class KeyCountLabel;
class WeaponsGroup;

/// "Боссы      Побед    Ключей": sixteen boss rows in window order with wins and keys; a key count
/// buys a key for its boss.
class BossInventoryGroup final : public QGroupBox
{
    Q_OBJECT

public:
    BossInventoryGroup(GameContext& context, InfoGroup& info, WeaponsGroup& weapons, QWidget* parent = nullptr);

    /// Fills the rows and the weapon and buff selectors from a getInfo reply.
    void bossRefresh(const QString& getInfo);
    /// Buys one key for game boss key_id (asking first for four of them), then refreshes.
    void buyBossKey(int key_id);

    // Rows 1..16 in window order.
    QLabel& nameLabel(int row) const;
    QLabel& winLabel(int row) const;
    KeyCountLabel& keyLabel(int row) const;
    /// The win hint as the game client keeps it: three lines separated by CR.
    QString winHint(int row) const;

private:
    struct Row
    {
        QLabel* name = nullptr;
        QLabel* wins = nullptr;
        KeyCountLabel* keys = nullptr;
        QString winHint;
    };
    void setWinHint(Row& row, const QString& hint);

    GameContext& m_context;
    InfoGroup& m_info;
    WeaponsGroup& m_weapons;
    BossActions m_actions;
    std::array<Row, BossCount> m_rows{};
};

} // namespace vortak
