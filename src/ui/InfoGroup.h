// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QGroupBox>
#include <QList>

class QLabel;

namespace vortak
{

class BossBattleGroup;
class BossInventoryGroup;
class GameContext;

/// "Основная информация": the player's resources, and the sequence of "Обновить информацию".
class InfoGroup final : public QGroupBox
{
    Q_OBJECT

public:
    explicit InfoGroup(GameContext& context, QWidget* parent = nullptr);

    /// The parts that "Обновить информацию" fills after the panel.
    void setBossParts(BossInventoryGroup* inventory, BossBattleGroup* battle);

    /// "Обновить информацию": getInfo, refresh, bossRefresh, getBoss, getAllBuildingsRewardsInfo and
    /// the profit countdown; a failure logs "Ошибка обновления информации".
    void refreshInformation();
    /// Fills the panel from a getInfo reply (also after a key was bought).
    void refresh(const QString& getInfo);

    /// The value label of the row with that caption ("Авторитет", "Собрано сиг", "До прибыли" ...).
    QLabel& value(const QString& caption) const;
    QLabel& profitCountdown() const;
    /// Clock step 2: the profit countdown loses one second unless it stands at 0:00:00.
    void countdownTick();

private:
    struct Row
    {
        QString caption;
        QLabel* value = nullptr;
    };

    GameContext& m_context;
    BossInventoryGroup* m_inventory = nullptr;
    BossBattleGroup* m_battle = nullptr;
    QList<Row> m_rows;
};

} // namespace vortak
