// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/HitsGroup.h"

#include "ui/widgets/CaptionColour.h"
#include "ui/widgets/RightClickButton.h"

namespace vortak
{

HitsGroup::HitsGroup(GameContext& context, std::function<int()> currentBossId, QWidget* parent)
    : QGroupBox(QStringLiteral("Удары"), parent)
    , m_actions(context)
    , m_currentBossId(std::move(currentBossId))
{
    for (int number = 1; number <= HitButtonCount; ++number) {
        auto* button = new RightClickButton(BossActions::hitCaption(number), this);
        button->setObjectName(QStringLiteral("BitBtn") + QString::number(9 + number));
        setCaptionColour(*button, windowTextColour());
        connect(button, &QPushButton::clicked, this,
            [this, number] { hitBoss(QString::number(BossActions::hitSpellId(number)), QStringLiteral("1")); });
        connect(button, &RightClickButton::rightPressed, this, [this, number] { hitButtons(number); });
        m_buttons[number - 1] = button;
    }
}

void HitsGroup::resizeEvent(QResizeEvent* event)
{
    QGroupBox::resizeEvent(event);
    for (int i = 0; i < HitButtonCount; ++i)
        m_buttons[i]->setGeometry(4, 18 + i * 29, width() - 8, 25);
}

RightClickButton& HitsGroup::hitButton(int number) const
{
    return *m_buttons.at(number - 1);
}

void HitsGroup::hitBoss(const QString& spellId, const QString& amount)
{
    m_actions.hitBoss(m_currentBossId ? m_currentBossId() : 0, spellId, amount);
}

int HitsGroup::automaticHit() const
{
    for (int number = 1; number <= HitButtonCount; ++number) {
        if (captionColour(hitButton(number)) == highlightColour())
            return number;
    }
    return 0;
}

void HitsGroup::hitButtons(int num)
{
    const bool chosen = captionColour(hitButton(num)) == windowTextColour();
    for (RightClickButton* button : m_buttons)
        setCaptionColour(*button, windowTextColour());
    if (chosen)
        setCaptionColour(hitButton(num), highlightColour());
}

void HitsGroup::setAutomaticHit(int number)
{
    if (number < 1 || number > HitButtonCount)
        return;
    for (RightClickButton* button : m_buttons)
        setCaptionColour(*button, windowTextColour());
    setCaptionColour(hitButton(number), highlightColour());
}

void HitsGroup::strikeAutomaticHit()
{
    // In button order, the first one showing the highlight colour.
    if (const int number = automaticHit())
        hitButton(number).click();
}

} // namespace vortak
