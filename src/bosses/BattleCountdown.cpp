// SPDX-License-Identifier: GPL-3.0-or-later
#include "bosses/BattleCountdown.h"

#include "shell/time/Countdown.h"

namespace vortak
{

// Moves the battle clock and its gauge down together, one second per call, and leaves both alone
// once the text is zero or unreadable.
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
    // Compared after the decrement: 21601 becomes 21600 and returns Green, the next call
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

} // namespace vortak
