// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bosses/BossNames.h"

#include <QGroupBox>
#include <array>

class QLabel;

namespace vortak
{

class BossBattle;
class KeyCountLabel;
struct BossInventory;

/// "Боссы      Побед    Ключей": sixteen boss rows in window order with wins and keys; a key count
/// buys a key for its boss.
class BossInventoryGroup final : public QGroupBox
{
    Q_OBJECT

public:
    /// bosses must outlive the group.
    explicit BossInventoryGroup(BossBattle& bosses, QWidget* parent = nullptr);

    /// bossRefresh's rows: every row reset to no wins, then the inventory's rows applied.
    void showRows(const BossInventory& inventory);
    /// A click on a key count: asks first for four of the keys, then the boss battle buys one key
    /// for game boss key_id.
    void buyBossKey(int key_id);

    // Rows 1..16 in window order.
    QLabel& nameLabel(int row) const;
    QLabel& winLabel(int row) const;
    KeyCountLabel& keyLabel(int row) const;
    /// The win hint: three lines separated by CR.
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

    BossBattle& m_bosses;
    std::array<Row, BossCount> m_rows{};
};

} // namespace vortak
