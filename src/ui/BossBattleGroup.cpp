// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/BossBattleGroup.h"

#include "api/WholeNumber.h"
#include "game/GameContext.h"
#include "ui/BossQueuePanel.h"
#include "ui/CurrentBattleGroup.h"
#include "ui/HitsGroup.h"
#include "ui/widgets/CaptionColour.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace vortak
{

BossBattleGroup::BossBattleGroup(GameContext& context, QWidget* parent)
    : QGroupBox(QStringLiteral("Бой с боссами"), parent)
    , m_context(context)
    , m_watch(context, m_bossQueue, *this)
{
    resize(758, 318);
    // The sixteen boss buttons, the hits and the queue buttons are many controls in little room:
    // the small face of the game client's own window keeps their captions whole.
    QFont small = font();
    small.setPointSize(8);
    setFont(small);
    m_queue = new BossQueuePanel(m_bossQueue, this);
    m_queue->move(4, 14);
    m_battle = new CurrentBattleGroup(context, this);
    m_battle->move(252, 14);

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer4"));
    connect(m_timer, &QTimer::timeout, this, &BossBattleGroup::Timer4Timer);
    connect(&m_battle->attackButton(), &QPushButton::clicked, this, &BossBattleGroup::BitBtn14Click);
    connect(&m_battle->refreshButton(), &QPushButton::clicked, this, &BossBattleGroup::getBoss);
}

BossBattleGroup::~BossBattleGroup()
{
    // The queue list shows m_bossQueue: it goes first, while the model it shows is still there.
    delete m_queue;
}

void BossBattleGroup::getBoss()
{
    m_watch.getBoss();
}

void BossBattleGroup::Timer4Timer()
{
    getBoss();
}

bool BossBattleGroup::bossAttackOn() const
{
    return m_attackOn;
}

void BossBattleGroup::BitBtn14Click()
{
    if (bossAttackOn()) {
        switchBossAttackOff();
        return;
    }
    m_context.Log(QStringLiteral("Атака на боссов включена"));
    m_attackOn = true;
    showCaptionState(m_battle->attackButton(), CaptionState::On);
    const std::optional<int> seconds = wholeNumberIfAny(m_battle->intervalBox().text());
    // An empty box: the attack counts as on, but nothing watches on a timer.
    if (!seconds)
        return;
    m_timer->setInterval(*seconds * 1000);
    // A zero interval starts no periodic steps (a zero QTimer would fire without pause).
    if (*seconds > 0)
        m_timer->start();
    m_battle->intervalBox().setEnabled(false);
    getBoss();
}

void BossBattleGroup::switchBossAttackOff()
{
    m_attackOn = false;
    showCaptionState(m_battle->attackButton(), CaptionState::Plain);
    m_timer->stop();
    m_battle->intervalBox().setEnabled(true);
    m_context.Log(QStringLiteral("Атака на боссов выключена"));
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

void BossBattleGroup::strikeAutomaticHit()
{
    m_battle->hits().strikeAutomaticHit();
}

} // namespace vortak
