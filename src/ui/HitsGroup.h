// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bosses/BossActions.h"

#include <QGroupBox>
#include <array>
#include <functional>

namespace vortak
{

class RightClickButton;

/// "Удары": four hits; the right mouse button chooses the automatic hit, shown by the caption in the
/// selection-highlight colour.
class HitsGroup final : public QGroupBox
{
    Q_OBJECT

public:
    /// currentBossId gives the id of the battle on show (0 when none).
    HitsGroup(GameContext& context, std::function<int()> currentBossId, QWidget* parent = nullptr);

    RightClickButton& hitButton(int number) const; ///< 1..4
    /// The number 1..4 of the chosen automatic hit; 0 when none.
    int automaticHit() const { return m_automaticHit; }
    /// Shows hit number as the only chosen one (as a right click on an unchosen button does);
    /// numbers outside 1..4 change nothing.
    void setAutomaticHit(int number);
    /// hitButtons: a right click on button num.
    void hitButtons(int num);
    /// Clicks the chosen hit button, if any.
    void strikeAutomaticHit();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void hitBoss(const QString& spellId, const QString& amount);
    void chooseAutomaticHit(int number);

    BossActions m_actions;
    std::function<int()> m_currentBossId;
    std::array<RightClickButton*, HitButtonCount> m_buttons{};
    int m_automaticHit = 0;
};

} // namespace vortak
