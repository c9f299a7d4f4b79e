// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bosses/BattleCountdown.h"
#include "bosses/BossWatchDisplay.h"

#include <QString>

namespace vortak
{

/// The window side of the boss battles: everything it does is show what BossBattle keeps. Called on
/// the user-interface thread only.
class BossBattleDisplay : public BossWatchDisplay
{
public:
    /// The caption of "Атаковать": on, or plain.
    virtual void showBossAttack(bool on) = 0;
    /// The box "Обновлять каждые": its text, and whether it can be edited (not while the attack
    /// watches with that interval).
    virtual void showInterval(const QString& text, bool editable) = 0;
    /// The automatic hit 1..4 marked, the others plain; 0: none marked.
    virtual void showAutomaticHit(int number) = 0;
    /// A second off the battle time: its text, the gauge's progress and the colour it takes now.
    virtual void showCountdown(const QString& text, int progress, GaugeColour colour) = 0;
};

} // namespace vortak
