// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/BossBattleGroup.h"

#include "bosses/BossBattle.h"
#include "ui/BossQueuePanel.h"
#include "ui/CurrentBattleGroup.h"
#include "ui/HitsGroup.h"

#include <QPushButton>

namespace vortak
{

// Places the queue panel beside the battle panel and passes each display call from the boss battle
// to the panel holding the widget. The result caption belongs to the queue panel, an automatic hit
// goes to the hits inside the battle panel, and the remaining calls go to the battle panel itself.
BossBattleGroup::BossBattleGroup(BossBattle& bosses, QWidget* parent)
    : QGroupBox(QStringLiteral("Бой с боссами"), parent)
    , m_bosses(bosses)
{
    setObjectName(QStringLiteral("bossBattleGroup"));
    resize(758, 318);
    // The sixteen boss buttons, the hits and the queue buttons are many controls in little room:
    // a small face keeps their captions whole.
    QFont small = font();
    small.setPointSize(8);
    setFont(small);
    m_queue = new BossQueuePanel(bosses, this);
    m_queue->move(4, 14);
    m_battle = new CurrentBattleGroup(bosses, this);
    // The queue panel is 246 wide, so from x = 4 it ends at 250, two pixels before this one.
    m_battle->move(252, 14);
    // Needs both panels in place, since the overrides dereference them without a check.
    m_binding = m_bosses.bindDisplay(*this);
}

void BossBattleGroup::clearBattle()
{
    m_battle->BossClear();
}

void BossBattleGroup::showBattle(const BattleScreen& view)
{
    m_battle->showBattle(view);
}

void BossBattleGroup::setResultCaption(const QString& caption)
{
    m_queue->resultCaption().setText(caption);
}

void BossBattleGroup::showBossAttack(bool on)
{
    m_battle->showBossAttack(on);
}

void BossBattleGroup::showInterval(const QString& text, bool editable)
{
    m_battle->showInterval(text, editable);
}

void BossBattleGroup::showAutomaticHit(int number)
{
    m_battle->hits().showAutomaticHit(number);
}

void BossBattleGroup::showCountdown(const QString& text, int progress, GaugeColour colour)
{
    m_battle->showCountdown(text, progress, colour);
}

} // namespace vortak
