// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bosses/BossActions.h"
#include "bosses/BossNames.h"

#include <QGroupBox>
#include <array>

class QLabel;

namespace vortak
{

class KeyCountLabel;
struct BossInventory;

/// "Боссы      Побед    Ключей": sixteen boss rows in window order with wins and keys; a key count
/// buys a key for its boss.
class BossInventoryGroup final : public QGroupBox
{
    Q_OBJECT

public:
    explicit BossInventoryGroup(GameContext& context, QWidget* parent = nullptr);

    /// bossRefresh's rows: every row reset to no wins, then the inventory's rows applied.
    void showRows(const BossInventory& inventory);
    /// Buys one key for game boss key_id (asking first for four of them); keyBought follows a sale.
    void buyBossKey(int key_id);

    // Rows 1..16 in window order.
    QLabel& nameLabel(int row) const;
    QLabel& winLabel(int row) const;
    KeyCountLabel& keyLabel(int row) const;
    /// The win hint as the game client keeps it: three lines separated by CR.
    QString winHint(int row) const;

Q_SIGNALS:
    /// A key was bought: refresh and bossRefresh with a fresh getInfo are due.
    void keyBought();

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
    BossActions m_actions;
    std::array<Row, BossCount> m_rows{};
};

} // namespace vortak
