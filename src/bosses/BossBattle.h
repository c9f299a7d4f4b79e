// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bosses/BattleCountdown.h"
#include "bosses/BossActions.h"
#include "bosses/BossQueue.h"
#include "bosses/BossWatch.h"
#include "bosses/BossWatchDisplay.h"
#include "game/DisplayBinding.h"
#include "shell/time/Ticker.h"

#include <QObject>
#include <QString>
#include <memory>

namespace vortak
{

class BossBattleDisplay;
class GameContext;

/// The boss battles of one session, without a widget: the queue, the watch with its switch
/// "Атаковать" and interval, the automatic hit, the battle on show with its countdown, and the hits,
/// weapons, buffs and keys. A window shows it through a BossBattleDisplay and forwards its clicks
/// here, after asking the player's confirmation where one is due; without a window everything runs
/// and logs the same.
class BossBattle final : public QObject, private BossAttack, private BossWatchDisplay
{
    Q_OBJECT

public:
    /// Six digits: the interval in milliseconds must still fit a timer.
    static constexpr int IntervalDigits = 6;

    /// ticker null: a QTimer named "Timer4".
    explicit BossBattle(GameContext& context, std::unique_ptr<Ticker> ticker = {});
    ~BossBattle() override;

    /// Shows the battles while the binding lives: the switch, the interval, the automatic hit and
    /// the result caption at once; the battle panel from the next watch step.
    [[nodiscard]] DisplayBinding<BossBattleDisplay> bindDisplay(BossBattleDisplay& display);

    BossQueue& queue() { return m_queue; }
    const BossQueue& queue() const { return m_queue; }
    BossWatch& watch() { return m_watch; }
    /// The boss watch's timer (Timer4).
    const Ticker& ticker() const { return *m_ticker; }

    /// One watch step ("Обновить", Timer4).
    void getBoss();
    /// "Атаковать": switches the boss attack on or off (also used by the daily reset and the
    /// settings load). On: the interval's seconds start the timer and a watch step; an interval of 0
    /// starts no timer, and with no number the attack is on without timer nor step, the interval
    /// still editable.
    void BitBtn14Click();
    bool bossAttackOn() const override { return m_attackOn; }
    /// The off transition, with its log line.
    void switchBossAttackOff() override;

    /// The text of "Обновлять каждые", in seconds; "60" at the start.
    const QString& intervalText() const { return m_interval; }
    /// An edit of the box: its first IntervalDigits characters; ignored while not editable.
    void setIntervalText(const QString& text);
    bool intervalEditable() const { return m_intervalEditable; }

    /// The number 1..4 of the chosen automatic hit; 0 when none.
    int automaticHit() const { return m_automaticHit; }
    /// Chooses hit number as the only one (as a right click on an unchosen hit does); numbers
    /// outside 1..4 change nothing.
    void setAutomaticHit(int number);
    /// hitButtons: a right click on hit num 1..4 chooses it, or unchooses it when it is chosen.
    void hitButtons(int num);
    /// A left click on hit number 1..4: one hit with its spell.
    void strikeHit(int number);
    /// The chosen automatic hit, as its left click, if one is chosen.
    void strikeAutomaticHit() override;
    /// hitBoss: one hit on the battle on show (boss id 0 when none is) and its log line; true when
    /// the game took it.
    bool hitBoss(const QString& spellId, const QString& amount);

    /// The game boss id of the battle on show, 0 when none.
    int currentBossId() const { return m_currentBossId; }
    /// The battle time on show and its gauge's progress.
    const BattleCountdown& countdown() const { return m_countdown; }
    /// Each clock second: one second off the battle time, with the gauge's colour marks.
    void countdownTick();

    // The player has confirmed what the window asked before each of these.
    /// "Ударить": amount of the weapon at position 0..2 on the battle on show; then refreshRequested.
    void useWeapon(int position, const QString& amount);
    /// "Купить" weapon; refreshRequested when bought. An amount that is no number is refused with
    /// "Ошибка при покупке оружия".
    void buyWeapon(int position, const QString& amount);
    /// "Активировать": the buff at position 0..6.
    void activateBuff(int position);
    /// "Купить" buff; refreshRequested when bought. The stash is refused with its line.
    void buyBuff(int position);
    /// One key for game boss key_id; keyBought when bought.
    void buyBossKey(int key_id);

Q_SIGNALS:
    /// A weapon was used or a weapon or buff bought: "Обновить информацию" is due.
    void refreshRequested();
    /// A key was bought: refresh and bossRefresh with a fresh getInfo are due.
    void keyBought();

private:
    // BossWatchDisplay: the watch's screens pass here, which keeps the battle on show.
    void clearBattle() override;
    void showBattle(const BattleScreen& view) override;
    void setResultCaption(const QString& caption) override;

    void chooseAutomaticHit(int number);
    void showInterval();

    GameContext& m_context;
    BossActions m_actions;
    BossQueue m_queue;
    BossWatch m_watch;
    std::unique_ptr<Ticker> m_ticker;
    BossBattleDisplay* m_display = nullptr;
    bool m_attackOn = false;
    QString m_interval = QStringLiteral("60");
    bool m_intervalEditable = true;
    int m_automaticHit = 0;
    int m_currentBossId = 0;
    BattleCountdown m_countdown{QStringLiteral("0:00:00"), 0};
};

} // namespace vortak
