// SPDX-License-Identifier: GPL-3.0-or-later
// The boss battles over the stand-in server with a recording display and a timer moved by hand.
#pragma once

#include "FakeBossBattleDisplay.h"
#include "FakeTicker.h"
#include "TestGameContext.h"
#include "bosses/BossBattle.h"

#include <memory>

namespace vortak
{

struct BossBattleFixture
{
    TestGameContext context;
    FakeBossBattleDisplay display;
    FakeTicker* ticker = new FakeTicker;
    BossBattle bosses{context, std::unique_ptr<Ticker>(ticker)};
    DisplayBinding<BossBattleDisplay> binding = bosses.bindDisplay(display);

    static QString bossScreen(const QString& resultId = {}, const QString& status = {})
    {
        QString reply = QStringLiteral("<screen>boss</screen>");
        if (!resultId.isEmpty())
            reply += QStringLiteral("<battle_result><id>") + resultId + QStringLiteral("</id><status>") + status
                + QStringLiteral("</status></battle_result>");
        return reply;
    }

    static QString battleScreen(int bossId, int seconds = 20000)
    {
        return QStringLiteral("<screen>battle</screen><id>") + QString::number(bossId)
            + QStringLiteral("</id><mode>cool</mode><h_full>100</h_full><h_now>80</h_now><battle_time>")
            + QString::number(seconds) + QStringLiteral("</battle_time>");
    }

    void setQueue(const QStringList& lines)
    {
        bosses.queue().clear();
        for (const QString& line : lines)
            bosses.queue().append(line);
    }

    /// Switches the attack on without its first watch step running into the test's scripts:
    /// without an interval the switch goes on with no watch step of its own.
    void attackOnQuietly()
    {
        const QString seconds = bosses.intervalText();
        bosses.setIntervalText({});
        bosses.BitBtn14Click();
        bosses.setIntervalText(seconds);
        context.clear();
    }

    /// A watch step that puts the battle with bossId on show, its requests and lines forgotten.
    void showBattleOf(int bossId, int seconds = 20000)
    {
        context.server().setReply(QStringLiteral("getBoss"), battleScreen(bossId, seconds));
        bosses.getBoss();
        context.clear();
    }
};

} // namespace vortak
