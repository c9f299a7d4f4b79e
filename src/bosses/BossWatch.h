// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace vortak
{

class BossQueue;
class BossWatchDisplay;
class GameContext;

/// What the watch asks of the boss attack at the moment it decides: the switch "Атаковать" and the
/// automatic hit.
class BossAttack
{
public:
    virtual ~BossAttack() = default;

    virtual bool bossAttackOn() const = 0;
    /// The off transition of the switch, with its log line.
    virtual void switchBossAttackOff() = 0;
    /// The chosen automatic hit on the battle on show, if a hit is chosen.
    virtual void strikeAutomaticHit() = 0;
};

/// The boss watch step (getBoss), the result counters and the start of queued battles.
class BossWatch final
{
public:
    BossWatch(GameContext& context, BossQueue& queue, BossAttack& attack, BossWatchDisplay& view);

    /// One watch step; reports through the log and the view, never throws.
    void getBoss();
    /// One start attempt and its report, then a watch step (which walks on down the queue).
    /// Throws ParseError for a mode other than "1".."3" (before any request) or a boss id that is
    /// not 1..16 (after it); the watch step that took the line reports that.
    void startBattle(const QString& bossId, const QString& mode);

    int wins() const { return m_wins; }
    int battles() const { return m_battles; }
    /// "Побед 1 из 3", as the result caption shows the counters.
    QString resultCaption() const;

private:
    enum class Next { Done, WatchAgain, Started };

    /// A step without its error report; WatchAgain when it took a queue line and the start was
    /// refused, Started when the battle started.
    Next watchOnce();
    /// The start attempt and its report, without the watch steps that follow; true when the battle
    /// started.
    bool tryStart(const QString& bossId, const QString& mode);
    /// Watch steps until one ends the walk; started: the battles whose own step comes first (each
    /// then gets its automatic hit and a further step).
    void watchGuarded(int started);

    GameContext& m_context;
    BossQueue& m_queue;
    BossAttack& m_attack;
    BossWatchDisplay& m_view;
    int m_wins = 0;
    int m_battles = 0;
};

} // namespace vortak
