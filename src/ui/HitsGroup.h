// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bosses/BossActions.h"

#include <QGroupBox>
#include <array>

namespace vortak
{

class BossBattle;
class RightClickButton;

/// "Удары": four hits; the right mouse button chooses the automatic hit, shown by the caption in the
/// selection-highlight colour. The boss battle keeps the choice and strikes the hits.
class HitsGroup final : public QGroupBox
{
    Q_OBJECT

public:
    /// bosses must outlive the group.
    explicit HitsGroup(BossBattle& bosses, QWidget* parent = nullptr);

    RightClickButton& hitButton(int number) const; ///< 1..4
    /// Hit number marked as the automatic hit, the others plain; 0: none marked.
    void showAutomaticHit(int number);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::array<RightClickButton*, HitButtonCount> m_buttons{};
};

} // namespace vortak
