// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>

namespace vortak
{

/// Local time, injected so that tests can drive the daily reset and the countdowns.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    /// The process-wide clock (the system clock unless a test installed another).
    static Clock& instance();
    static void setInstance(Clock* clock); ///< nullptr restores the system clock
};

/// H:MM:SS of a local time, independent of regional settings.
QString timeText(const QTime& time);

} // namespace vortak
