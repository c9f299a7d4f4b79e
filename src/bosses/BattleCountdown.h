// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>

namespace vortak
{

/// The colours the battle time gauge takes as the battle runs down.
enum class GaugeColour {
    Unchanged,
    Green,  ///< (0, 128, 0) at 21600 seconds left
    Olive,  ///< (128, 128, 0) at 14400
    Maroon, ///< (128, 0, 0) at 7200
};

/// One second of the boss battle countdown: the battle time text and the time gauge's progress.
struct BattleCountdown
{
    QString text;
    int progress = 0;

    /// Counts one second down unless the text reads 0:00:00 (or is no time of day): text minus one
    /// second, progress minus one. Returns the colour the gauge takes now.
    GaugeColour tick();
};

} // namespace vortak
