// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace vortak
{

class BossWatch;
class GameContext;
class InfoRefreshDisplay;

/// "Обновить информацию" and its parts: the player information, the boss inventory, a boss watch
/// step and the profit countdown, in that order. The groups that need a refresh ask for it; this is
/// the only place that knows the order.
class InfoRefresh final
{
public:
    InfoRefresh(GameContext& context, InfoRefreshDisplay& display, BossWatch& watch);

    /// "Обновить информацию": getInfo, refresh and bossRefresh with its reply, getBoss, then
    /// getAllBuildingsRewardsInfo and the profit countdown. A failure ends the sequence and logs
    /// "Ошибка обновления информации"; what was already shown stays.
    void refreshInformation();
    /// Fills the panel from a getInfo reply and sets the level and the largest attack count. A step
    /// that fails ends it silently; "Информация обновлена" only when every step ran.
    void refresh(const QString& getInfo);
    /// Fills the boss inventory and the selectors from a getInfo reply.
    void bossRefresh(const QString& getInfo);
    /// One boss watch step; reports through the log and the battle panel, never throws.
    void getBoss();
    /// After a bought key: getInfo, then refresh and bossRefresh with its reply. A failure logs the
    /// purchase's own text, "Ошибка покупки ключей".
    void refreshAfterKeyBought();

private:
    GameContext& m_context;
    InfoRefreshDisplay& m_display;
    BossWatch& m_watch;
};

} // namespace vortak
