// SPDX-License-Identifier: GPL-3.0-or-later
#include "bosses/BossBattle.h"

#include "api/WholeNumber.h"
#include "bosses/BossBattleDisplay.h"
#include "game/GameContext.h"
#include "game/RunLogged.h"

namespace vortak
{

// Holds the state of a session's boss battles and connects timer, watch, actions and display. A
// tick or a click runs getBoss on the watch, which is given this object both as its attack switch
// and as its display. Screens coming back update the current boss id and the countdown first and
// are then passed to the bound display, if there is one; hits use that stored id. m_queue is
// declared before m_watch, which takes a reference to it, and that order must stay.
BossBattle::BossBattle(GameContext& context, std::unique_ptr<Ticker> ticker)
    : m_context(context)
    , m_actions(context)
    , m_watch(context, m_queue, *this, *this)
    , m_ticker(ticker ? std::move(ticker) : Ticker::create("Timer4"))
{
    m_ticker->onTick([this] { getBoss(); });
}

BossBattle::~BossBattle() = default;

DisplayBinding<BossBattleDisplay> BossBattle::bindDisplay(BossBattleDisplay& display)
{
    // Bound before the calls below because showInterval draws only through m_display.
    DisplayBinding binding(m_display, display);
    display.showBossAttack(m_attackOn);
    showInterval();
    display.showAutomaticHit(m_automaticHit);
    display.setResultCaption(m_watch.resultCaption());
    return binding;
}

void BossBattle::getBoss()
{
    m_watch.getBoss();
}

void BossBattle::BitBtn14Click()
{
    if (m_attackOn) {
        switchBossAttackOff();
        return;
    }
    m_context.Log(QStringLiteral("Атака на боссов включена"));
    m_attackOn = true;
    if (m_display)
        m_display->showBossAttack(true);
    const std::optional<int> seconds = wholeNumberIfAny(m_interval);
    // Without a number the attack stays switched on, but no timer starts, no step runs and the box
    // remains editable.
    if (!seconds)
        return;
    // A zero interval starts no periodic steps (a zero timer would fire without pause).
    if (*seconds > 0)
        m_ticker->start(*seconds * 1000);
    // The box is locked before the first step: if that step switches the attack off,
    // switchBossAttackOff unlocks it again, and locking afterwards would undo that.
    m_intervalEditable = false;
    showInterval();
    getBoss();
}

void BossBattle::switchBossAttackOff()
{
    // There is no check for an attack that is already off, so each call writes the log line.
    m_attackOn = false;
    m_ticker->stop();
    m_intervalEditable = true;
    if (m_display) {
        m_display->showBossAttack(false);
        showInterval();
    }
    m_context.Log(QStringLiteral("Атака на боссов выключена"));
}

void BossBattle::setIntervalText(const QString& text)
{
    // Six digits give at most 999999 seconds, or 999999000 ms, which still fits an int when
    // BitBtn14Click multiplies by 1000.
    const QString interval = text.left(IntervalDigits);
    if (!m_intervalEditable || interval == m_interval) {
        // The box shows the interval in use, whatever was typed.
        showInterval();
        return;
    }
    m_interval = interval;
    showInterval();
}

void BossBattle::showInterval()
{
    if (m_display)
        m_display->showInterval(m_interval, m_intervalEditable);
}

void BossBattle::setAutomaticHit(int number)
{
    // 0 is ignored too, so this cannot clear the choice; hitButtons does that.
    if (number >= 1 && number <= HitButtonCount)
        chooseAutomaticHit(number);
}

void BossBattle::hitButtons(int num)
{
    // With hit 2 chosen, another 2 clears the choice to 0, while 3 replaces it.
    if (num >= 1 && num <= HitButtonCount)
        chooseAutomaticHit(m_automaticHit == num ? 0 : num);
}

void BossBattle::chooseAutomaticHit(int number)
{
    m_automaticHit = number;
    if (m_display)
        m_display->showAutomaticHit(number);
}

void BossBattle::strikeHit(int number)
{
    // The range test must come first: hitSpellId throws outside 1..4. It also makes 0, no
    // automatic hit chosen, a silent no-op for strikeAutomaticHit. History records only hits that
    // the game took.
    if (number >= 1 && number <= HitButtonCount
        && hitBoss(QString::number(BossActions::hitSpellId(number)), QStringLiteral("1")))
        m_context.noteOutcome(HistoryKind::Hit, BossActions::hitCaption(number));
}

void BossBattle::strikeAutomaticHit()
{
    strikeHit(m_automaticHit);
}

bool BossBattle::hitBoss(const QString& spellId, const QString& amount)
{
    return m_actions.hitBoss(m_currentBossId, spellId, amount);
}

void BossBattle::clearBattle()
{
    // Later hits are sent with boss id 0 until a new battle is shown.
    m_currentBossId = 0;
    m_countdown = {QStringLiteral("0:00:00"), 0};
    if (m_display)
        m_display->clearBattle();
}

void BossBattle::showBattle(const BattleScreen& view)
{
    // A view without the boss shows nothing; the fields it has are applied in order.
    if (view.bossId) {
        m_currentBossId = *view.bossId;
        // A view with a boss but no time leaves the old countdown running. The gauge's progress is
        // held to 0..28800, while the text is kept as it came.
        if (view.time)
            m_countdown = {view.time->text, qBound(0, view.time->seconds, BattleSeconds)};
    }
    if (m_display)
        m_display->showBattle(view);
}

void BossBattle::setResultCaption(const QString& caption)
{
    if (m_display)
        m_display->setResultCaption(caption);
}

void BossBattle::countdownTick()
{
    // Counts down even with no display bound, so one bound later gets the right time.
    const GaugeColour colour = m_countdown.tick();
    if (m_display)
        m_display->showCountdown(m_countdown.text, m_countdown.progress, colour);
}

void BossBattle::useWeapon(int position, const QString& amount)
{
    runLogged(m_context, QStringLiteral("Ошибка использования оружия"), [&] {
        if (position < 0 || position >= WeaponCount)
            return;
        // An accepted hit is recorded with its amount, or 1 if the text is no whole number. The
        // refresh below follows a refused hit as well, but not a position out of range.
        if (hitBoss(QString::number(BossActions::weaponSpellId(position)), amount))
            m_context.noteOutcome(
                HistoryKind::WeaponUsed, BossActions::weaponName(position), wholeNumberIfAny(amount).value_or(1));
        Q_EMIT refreshRequested();
    });
}

void BossBattle::buyWeapon(int position, const QString& amount)
{
    runLogged(m_context, QStringLiteral("Ошибка при покупке оружия"), [&] {
        if (position < 0 || position >= WeaponCount)
            return;
        // A bad amount throws inside this call, before any request, and runLogged turns that into
        // the error line. Only a completed purchase asks for a refresh.
        if (m_actions.buyWeapon(position, amount))
            Q_EMIT refreshRequested();
    });
}

void BossBattle::activateBuff(int position)
{
    // The range is checked here because BossActions would turn any position but the stash into a
    // buff id.
    if (position >= 0 && position < BuffCount)
        m_actions.activateBuff(position);
}

void BossBattle::buyBuff(int position)
{
    // A purchase that fails says nothing: the player sees the flask not bought.
    runQuietly([&] {
        // The stash passes this check and is refused, with its log line, in BossActions::buyBuff.
        if (position < 0 || position >= BuffCount)
            return;
        if (m_actions.buyBuff(position))
            Q_EMIT refreshRequested();
    });
}

void BossBattle::buyBossKey(int key_id)
{
    runLogged(m_context, QStringLiteral("Ошибка покупки ключей"), [&] {
        // An invalid key id throws in buyKey and ends as the logged error, without the signal.
        if (m_actions.buyKey(key_id))
            Q_EMIT keyBought();
    });
}

} // namespace vortak
