// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/BattleCountdown.h"

#include "shell/Countdown.h"

namespace vortak
{

// Moves a text clock and its gauge on by one second per call; at "0:00:00", or when the text
// yields no next value, both stay as they are.
GaugeColour BattleCountdown::tick()
{
    if (text == QLatin1String("0:00:00"))
        return GaugeColour::Unchanged;
    const auto next = subtractOneSecond(text);
    if (!next)
        return GaugeColour::Unchanged;
    text = *next;
    if (progress > 0) // the gauge never goes below empty
        --progress;
    // Exact matches report each colour on one tick: 21601 to 21600 gives Green, the next tick
    // Unchanged.
    switch (progress) {
    case 21600:
        return GaugeColour::Green;
    case 14400:
        return GaugeColour::Olive;
    case 7200:
        return GaugeColour::Maroon;
    default:
        return GaugeColour::Unchanged;
    }
}

std::optional<QString> profitCountdownTick(const QString& text)
{
    if (text == QLatin1String("0:00:00"))
        return std::nullopt;
    return subtractOneSecond(text);
}

} // namespace vortak
