// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bosses/BossQueue.h"
#include "bosses/BossWatch.h"
#include "bosses/BossWatchDisplay.h"

#include <QGroupBox>

class QTimer;

namespace vortak
{

class CurrentBattleGroup;
class BossQueuePanel;
class GameContext;

/// "Бой с боссами": the boss queue on the left, the battle panel on the rest, and the boss watch
/// that joins them. The caption of the switch "Атаковать" shows its state.
class BossBattleGroup final : public QGroupBox, private BossWatchDisplay
{
    Q_OBJECT

public:
    explicit BossBattleGroup(GameContext& context, QWidget* parent = nullptr);
    ~BossBattleGroup() override;

    CurrentBattleGroup& currentBattle() const { return *m_battle; }
    BossQueuePanel& queuePanel() const { return *m_queue; }
    BossQueue& bossQueue() { return m_bossQueue; }
    BossWatch& watch() { return m_watch; }
    QTimer& bossWatchTimer() const { return *m_timer; }

    /// One watch step.
    void getBoss();
    /// "Атаковать": switches the boss attack on or off (also used by the daily reset and the
    /// settings load).
    void BitBtn14Click();
    bool bossAttackOn() const override;

private:
    void Timer4Timer();

    // BossWatchDisplay
    void switchBossAttackOff() override;
    void clearBattle() override;
    void showBattle(const BattleScreen& view) override;
    void setResultCaption(const QString& caption) override;
    void strikeAutomaticHit() override;

    GameContext& m_context;
    BossQueuePanel* m_queue = nullptr;
    CurrentBattleGroup* m_battle = nullptr;
    QTimer* m_timer = nullptr;
    BossQueue m_bossQueue;
    BossWatch m_watch;
    bool m_attackOn = false;
};

} // namespace vortak
