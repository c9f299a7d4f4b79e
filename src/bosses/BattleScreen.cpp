// SPDX-License-Identifier: GPL-3.0-or-later
#include "bosses/BattleScreen.h"

#include "api/ReplyParsing.h"
#include "api/WholeNumber.h"
#include "bosses/BossNames.h"

namespace vortak
{

// Turns a battle-screen reply into the values the panel shows. battleViewFromReply() reads the
// fields in display order, using shadeFor() for both the health and the time gauge and
// damageLines() for the friends' list. The first bad number throws ParseError, which keeps what is
// already filled in and marks the view failed.
GaugeShade shadeFor(qint64 part, qint64 whole)
{
    // Exact integer comparisons: the quarter marks must not wobble with floating point.
    if (4 * part >= 3 * whole)
        return GaugeShade::Lime;
    // Of 28800 seconds, 14400 is still Green and 14399 is Olive.
    if (2 * part >= whole)
        return GaugeShade::Green;
    if (4 * part >= whole)
        return GaugeShade::Olive;
    return GaugeShade::Maroon;
}

QStringList damageLines(const QString& friendsRating)
{
    static const QString EntryEnd = QStringLiteral("</friend>");
    QStringList lines;
    QString rest = friendsRating;
    for (int i = 0; i < MaxDamageLines; ++i) {
        const QString uid = Pars(rest, QStringLiteral("uid"));
        if (uid.isEmpty())
            break;
        lines << uid + QStringLiteral(" - ") + Pars(rest, QStringLiteral("damage"));
        const qsizetype end = rest.indexOf(EntryEnd);
        // Cutting behind the entry just read lets the next round find the following uid; without
        // an end tag the rest is emptied and the loop stops.
        rest = end < 0 ? QString() : rest.mid(end + EntryEnd.size());
    }
    return lines;
}

BattleScreen battleViewFromReply(const QString& reply)
{
    BattleScreen view;
    try {
        const int id = wholeNumber(Pars(reply, QStringLiteral("id")));
        // Looked up before bossId is set, so an id that has no name leaves bossId absent.
        view.bossName = bossName(id);
        view.bossId = id;

        const QString mode = Pars(reply, QStringLiteral("mode"));
        for (int digit = 1; digit <= 3; ++digit) {
            if (mode == modeName(digit))
                view.difficulty = modeShownName(digit);
        }

        const int full = wholeNumber(Pars(reply, QStringLiteral("h_full")));
        const int now = wholeNumber(Pars(reply, QStringLiteral("h_now")));
        if (full < 0)
            throw ParseError("negative full health");
        // qBound needs a maximum of at least 0, hence the check above. With 120 of 100 the gauge
        // stops at 100, while healthText still reads 120/100.
        view.health = BattleScreen::Health{full, qBound(0, now, full), std::nullopt};
        if (full == 0)
            throw ParseError("full health of 0");
        view.health->shade = shadeFor(now, full);
        view.healthText = QString::number(now) + u'/' + QString::number(full);

        const int seconds = wholeNumber(Pars(reply, QStringLiteral("battle_time")));
        view.time = BattleScreen::Time{seconds, shadeFor(seconds, BattleSeconds), SecToTime(QString::number(seconds))};

        view.damageLines = damageLines(Pars(reply, QStringLiteral("friends_rating")));
    } catch (const ParseError&) {
        view.failed = true;
    }
    return view;
}

} // namespace vortak
