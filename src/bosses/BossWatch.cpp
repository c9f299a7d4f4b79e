// SPDX-License-Identifier: GPL-3.0-or-later
#include "bosses/BossWatch.h"

#include "api/ReplyParsing.h"
#include "api/WholeNumber.h"
#include "bosses/BossNames.h"
#include "bosses/BossQueue.h"
#include "bosses/BossWatchDisplay.h"
#include "bosses/QueueLine.h"
#include "game/GameContext.h"
#include "game/RunLogged.h"

namespace vortak
{

namespace
{
/// "Кирпич - Блатной": the history's detail of a battle, modeKey as the game names the mode; a mode
/// the game did not name leaves the boss alone.
QString battleDetail(const QString& boss, const QString& modeKey)
{
    for (int digit = 1; digit <= 3; ++digit) {
        if (modeKey == modeName(digit))
            return boss + QLatin1String(" - ") + modeShownName(digit);
    }
    return boss;
}
} // namespace

BossWatch::BossWatch(GameContext& context, BossQueue& queue, BossAttack& attack, BossWatchDisplay& view)
    : m_context(context)
    , m_queue(queue)
    , m_attack(attack)
    , m_view(view)
{ }

QString BossWatch::resultCaption() const
{
    return QStringLiteral("Побед ") + QString::number(m_wins) + QStringLiteral(" из ") + QString::number(m_battles);
}

void BossWatch::getBoss()
{
    watchGuarded(0);
}

void BossWatch::watchGuarded(int started)
{
    // A refused start is followed by a watch step that takes the next line; a battle that starts
    // is followed by a watch step of its own, its automatic hit and then the step that goes on
    // down the queue. Both are done in this loop, started counting the battles whose own step is
    // still to end, rather than by recursion: a game that ends each battle at once would otherwise
    // nest one level per queue line and run the stack out on a long queue.
    const QString errorText = QStringLiteral("Ошибка обновления информации о боссах");
    for (;;) {
        Next next = Next::Done;
        runLogged(m_context, errorText, [this, &next] { next = watchOnce(); });
        if (next == Next::Started)
            ++started;
        if (next != Next::Done)
            continue;
        // The battle whose step this was gets its hit, and the step that started it goes on; a hit
        // that fails ends that step too, as a failure of its own part would.
        do {
            if (started == 0)
                return;
            --started;
        } while (!runLogged(m_context, errorText, [this] { m_attack.strikeAutomaticHit(); }));
    }
}

BossWatch::Next BossWatch::watchOnce()
{
    const QString reply = m_context.call(QStringLiteral("getBoss"));
    const QString screen = Pars(reply, QStringLiteral("screen"));
    if (screen == u"boss") {
        m_view.clearBattle();
        const QString result = Pars(reply, QStringLiteral("battle_result"));
        const QString id = Pars(result, QStringLiteral("id"));
        if (!id.isEmpty()) {
            const QString name = bossName(wholeNumber(id));
            if (Pars(result, QStringLiteral("status")) == u"win") {
                m_context.Log(QStringLiteral("Вы победили босса - ") + name);
                m_context.noteOutcome(HistoryKind::BossWon, battleDetail(name, Pars(result, QStringLiteral("mode"))));
                ++m_wins;
                ++m_battles;
            } else {
                m_context.Log(QStringLiteral("Вы проиграли боссу - ") + name);
                ++m_battles;
            }
            m_view.setResultCaption(resultCaption());
        }
        m_context.Log(QStringLiteral("Можно нападать на босса"));
        if (m_attack.bossAttackOn()) {
            if (m_queue.isEmpty()) {
                m_context.Log(QStringLiteral("Все боссы завалены!"));
                m_context.noteEvent(SessionEvent::BossQueueEmpty);
                m_attack.switchBossAttackOff();
            } else {
                const QueuedBattle battle = queuedBattle(m_queue.takeFirst());
                return tryStart(battle.bossId, battle.mode) ? Next::Started : Next::WatchAgain;
            }
        }
    } else if (screen == u"battle") {
        const BattleScreen view = battleViewFromReply(reply);
        m_view.showBattle(view);
        if (view.failed)
            throw ParseError("battle screen");
    }
    return Next::Done;
}

void BossWatch::startBattle(const QString& bossId, const QString& mode)
{
    watchGuarded(tryStart(bossId, mode) ? 1 : 0);
}

bool BossWatch::tryStart(const QString& bossId, const QString& mode)
{
    const int digit = mode == u"1" ? 1 : mode == u"2" ? 2 : mode == u"3" ? 3 : 0;
    if (digit == 0)
        throw ParseError("mode digit");
    const QString reply = m_context.call(QStringLiteral("startBattle"),
        {QStringLiteral("boss_id=") + bossId, QStringLiteral("mode=") + modeName(digit)});
    const QString code = Pars(reply, QStringLiteral("code"));
    const QString name = bossName(wholeNumber(bossId));
    if (code == u"0") {
        m_context.Log(QStringLiteral("Успешно напали на босса - ") + name);
        m_context.noteOutcome(HistoryKind::BossStarted, battleDetail(name, modeName(digit)));
        return true;
    }
    if (code == u"6") {
        m_context.Log(QStringLiteral("Лимит босса - ") + name);
    } else if (code == u"2") {
        m_context.Log(QStringLiteral("Мало ключей для атаки на ") + name);
    } else {
        m_context.Log(QStringLiteral("Нельзя напасть на ") + name);
    }
    return false;
}

} // namespace vortak
