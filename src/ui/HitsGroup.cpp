// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/HitsGroup.h"

#include "ui/widgets/CaptionColour.h"
#include "ui/widgets/RightClickButton.h"

namespace vortak
{

// Sends hits at the current boss and remembers which one is automatic. A left click goes through
// hitBoss, which asks the callback for the boss id at that moment; a right press toggles the
// automatic choice, and strikeAutomaticHit replays it as an ordinary click. Hits are numbered from
// 1, leaving 0 to mean that none is chosen.
HitsGroup::HitsGroup(GameContext& context, std::function<int()> currentBossId, QWidget* parent)
    : QGroupBox(QStringLiteral("Удары"), parent)
    , m_actions(context)
    , m_currentBossId(std::move(currentBossId))
{
    for (int number = 1; number <= HitButtonCount; ++number) {
        auto* button = new RightClickButton(BossActions::hitCaption(number), this);
        // Hits 1 to 4 become BitBtn10 to BitBtn13.
        button->setObjectName(QStringLiteral("BitBtn") + QString::number(9 + number));
        showCaptionState(*button, CaptionState::Plain);
        connect(button, &QPushButton::clicked, this,
            [this, number] { hitBoss(QString::number(BossActions::hitSpellId(number)), QStringLiteral("1")); });
        connect(button, &RightClickButton::rightPressed, this, [this, number] { hitButtons(number); });
        m_buttons[number - 1] = button;
    }
}

void HitsGroup::resizeEvent(QResizeEvent* event)
{
    QGroupBox::resizeEvent(event);
    // Buttons get their places here, not in the constructor, so they follow the group's width: at
    // 131 they are 123 wide, with tops at 18, 47, 76 and 105.
    for (int i = 0; i < HitButtonCount; ++i)
        m_buttons[i]->setGeometry(4, 18 + i * 29, width() - 8, 25);
}

RightClickButton& HitsGroup::hitButton(int number) const
{
    return *m_buttons.at(number - 1);
}

void HitsGroup::hitBoss(const QString& spellId, const QString& amount)
{
    // An empty callback counts as no battle and gives id 0.
    m_actions.hitBoss(m_currentBossId ? m_currentBossId() : 0, spellId, amount);
}

void HitsGroup::hitButtons(int num)
{
    // A right press on the chosen button switches the choice off; on another button it moves the
    // choice there.
    chooseAutomaticHit(m_automaticHit == num ? 0 : num);
}

void HitsGroup::setAutomaticHit(int number)
{
    if (number >= 1 && number <= HitButtonCount)
        chooseAutomaticHit(number);
}

void HitsGroup::chooseAutomaticHit(int number)
{
    m_automaticHit = number;
    // Repaints all the captions so the old mark disappears; number 0 matches none and leaves them
    // plain.
    for (int i = 1; i <= HitButtonCount; ++i)
        showCaptionState(hitButton(i), i == number ? CaptionState::Marked : CaptionState::Plain);
}

void HitsGroup::strikeAutomaticHit()
{
    // Going through click() reuses the left-click connection, and Qt ignores it while the button
    // is disabled.
    if (const int number = automaticHit())
        hitButton(number).click();
}

} // namespace vortak
