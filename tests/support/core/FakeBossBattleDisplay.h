// SPDX-License-Identifier: GPL-3.0-or-later
// A boss battle display that writes down what it was last shown.
#pragma once

#include "bosses/BossBattleDisplay.h"

#include <QList>
#include <QString>
#include <optional>

namespace vortak
{

class FakeBossBattleDisplay final : public BossBattleDisplay
{
public:
    void clearBattle() override
    {
        ++calls;
        ++cleared;
        bossName.clear();
    }
    void showBattle(const BattleScreen& view) override
    {
        ++calls;
        screens << view;
        if (view.bossId)
            bossName = view.bossName;
    }
    void setResultCaption(const QString& caption) override
    {
        ++calls;
        resultCaption = caption;
    }
    void showBossAttack(bool on) override
    {
        ++calls;
        attackOn = on;
    }
    void showInterval(const QString& text, bool editable) override
    {
        ++calls;
        intervalText = text;
        intervalEditable = editable;
    }
    void showAutomaticHit(int number) override
    {
        ++calls;
        automaticHit = number;
    }
    void showCountdown(const QString& text, int progress, GaugeColour colour) override
    {
        ++calls;
        countdownText = text;
        countdownProgress = progress;
        countdownColour = colour;
    }

    int calls = 0;
    int cleared = 0;
    QList<BattleScreen> screens;
    QString bossName; ///< of the battle on show; empty after a clear
    QString resultCaption;
    std::optional<bool> attackOn;
    QString intervalText;
    bool intervalEditable = false;
    int automaticHit = -1;
    QString countdownText;
    int countdownProgress = -1;
    GaugeColour countdownColour = GaugeColour::Unchanged;
};

} // namespace vortak
