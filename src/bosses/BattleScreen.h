// SPDX-License-Identifier: GPL-3.0-or-later
// What the battle panel shows for a battle-screen reply of getBoss.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace vortak
{

/// Gauge fore colours by the share left: 3/4 or more, 1/2 or more, 1/4 or more, less.
enum class GaugeShade { Lime, Green, Olive, Maroon };

/// part / whole against the three quarter marks; whole must be positive.
GaugeShade shadeFor(qint64 part, qint64 whole);

inline constexpr int BattleSeconds = 28800;
inline constexpr int MaxDamageLines = 8;

/// The display is applied field by field in this order; a field that failed and every field after
/// it are absent, and failed is set (the watch step then reports the error).
struct BattleScreen
{
    struct Health
    {
        int maximum = 0;
        int progress = 0;
        std::optional<GaugeShade> shade; ///< absent when the full health is 0
    };
    struct Time
    {
        int seconds = 0;
        GaugeShade shade = GaugeShade::Lime;
        QString text;
    };

    std::optional<int> bossId; ///< with bossName
    QString bossName;
    std::optional<QString> difficulty; ///< absent when the mode matches none: the label keeps its text
    std::optional<Health> health;
    std::optional<QString> healthText;
    std::optional<Time> time;
    std::optional<QStringList> damageLines;
    bool failed = false;
};

/// bossBattle's reading of a battle-screen reply.
BattleScreen battleViewFromReply(const QString& reply);

/// Up to eight "uid - damage" lines of a friends_rating value, in reply order.
QStringList damageLines(const QString& friendsRating);

} // namespace vortak
