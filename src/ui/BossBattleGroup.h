// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bosses/BossBattleDisplay.h"
#include "game/DisplayBinding.h"

#include <QGroupBox>

namespace vortak
{

class BossBattle;
class BossQueuePanel;
class CurrentBattleGroup;

/// "Бой с боссами": the boss queue on the left and the battle panel on the rest, showing the boss
/// battle. The caption of the switch "Атаковать" shows its state.
class BossBattleGroup final : public QGroupBox, private BossBattleDisplay
{
    Q_OBJECT

public:
    /// Shows bosses from now on; bosses must outlive the group.
    explicit BossBattleGroup(BossBattle& bosses, QWidget* parent = nullptr);

    BossBattle& bosses() const { return m_bosses; }
    CurrentBattleGroup& currentBattle() const { return *m_battle; }
    BossQueuePanel& queuePanel() const { return *m_queue; }

private:
    // BossBattleDisplay
    void clearBattle() override;
    void showBattle(const BattleScreen& view) override;
    void setResultCaption(const QString& caption) override;
    void showBossAttack(bool on) override;
    void showInterval(const QString& text, bool editable) override;
    void showAutomaticHit(int number) override;
    void showCountdown(const QString& text, int progress, GaugeColour colour) override;

    BossBattle& m_bosses;
    BossQueuePanel* m_queue = nullptr;
    CurrentBattleGroup* m_battle = nullptr;
    DisplayBinding<BossBattleDisplay> m_binding;
};

} // namespace vortak
