// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/InfoRefresh.h"

#include "api/ReplyParsing.h"
#include "bosses/BossInventory.h"
#include "bosses/BossWatch.h"
#include "game/GameContext.h"
#include "game/RunLogged.h"
#include "session/InfoRefreshDisplay.h"
#include "session/PlayerInfo.h"

namespace vortak
{

// Fetches replies through the GameContext, has them parsed and hands the results to the display
// and the session. One getInfo reply feeds both the player panel and the boss inventory, so the
// two show the same moment. The public sequences run inside runLogged, where an exception skips
// the steps still to come.
InfoRefresh::InfoRefresh(GameContext& context, InfoRefreshDisplay& display, BossWatch& watch)
    : m_context(context)
    , m_display(display)
    , m_watch(watch)
{ }

void InfoRefresh::refreshInformation()
{
    runLogged(m_context, QStringLiteral("Ошибка обновления информации"), [this] {
        const QString getInfo = m_context.call(QStringLiteral("getInfo"));
        refresh(getInfo);
        bossRefresh(getInfo);
        getBoss();
        const QString rewards = m_context.call(QStringLiteral("getAllBuildingsRewardsInfo"));
        // A timetoprofit that is not a number throws here, after the other parts have been shown.
        m_display.showProfitCountdown(PlayerInfo::profitCountdown(Pars(rewards, QStringLiteral("timetoprofit"))));
    });
}

void InfoRefresh::refresh(const QString& getInfo)
{
    const PlayerInfo info = PlayerInfo::fromReply(getInfo);
    m_display.showPlayerInfo(info);
    Session& session = m_context.session();
    if (info.maxAttacks)
        session.maxAttacks = *info.maxAttacks;
    if (info.level)
        session.level = *info.level;
    if (info.complete) {
        m_context.Log(QStringLiteral("Информация обновлена"));
        m_context.noteEvent(SessionEvent::InformationRefreshed);
    }
}

void InfoRefresh::bossRefresh(const QString& getInfo)
{
    m_display.showBossInventory(bossInventoryFromReply(getInfo));
}

void InfoRefresh::getBoss()
{
    m_watch.getBoss();
}

void InfoRefresh::refreshAfterKeyBought()
{
    runLogged(m_context, QStringLiteral("Ошибка покупки ключей"), [this] {
        const QString getInfo = m_context.call(QStringLiteral("getInfo"));
        refresh(getInfo);
        bossRefresh(getInfo);
    });
}

} // namespace vortak
