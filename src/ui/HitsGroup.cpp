// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/HitsGroup.h"

#include "bosses/BossBattle.h"
#include "ui/widgets/CaptionColour.h"
#include "ui/widgets/RightClickButton.h"

namespace vortak
{

HitsGroup::HitsGroup(BossBattle& bosses, QWidget* parent)
    : QGroupBox(QStringLiteral("Удары"), parent)
{
    for (int number = 1; number <= HitButtonCount; ++number) {
        auto* button = new RightClickButton(BossActions::hitCaption(number), this);
        button->setObjectName(QStringLiteral("BitBtn") + QString::number(9 + number));
        showCaptionState(*button, CaptionState::Plain);
        button->setToolTip(QStringLiteral("Правая кнопка — выбрать автоудар"));
        connect(button, &QPushButton::clicked, this, [&bosses, number] { bosses.strikeHit(number); });
        connect(button, &RightClickButton::rightPressed, this, [&bosses, number] { bosses.hitButtons(number); });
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

void HitsGroup::showAutomaticHit(int number)
{
    for (int i = 1; i <= HitButtonCount; ++i)
        showCaptionState(hitButton(i), i == number ? CaptionState::Marked : CaptionState::Plain);
}

} // namespace vortak
