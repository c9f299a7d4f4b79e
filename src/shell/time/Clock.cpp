// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/time/Clock.h"

#include <atomic>

namespace vortak
{

namespace
{
// Supplies the process-wide time through a replaceable pointer and formats times as text.
class SystemClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

SystemClock g_systemClock;
std::atomic<Clock*> g_clock{nullptr};
} // namespace

Clock& Clock::instance()
{
    // Loaded once, so the test and the use see the same clock even if another thread replaces it
    // in between.
    Clock* clock = g_clock.load();
    return clock ? *clock : g_systemClock;
}

void Clock::setInstance(Clock* clock)
{
    // The pointer is not owned; an installed clock must outlive its use.
    g_clock.store(clock);
}

QString timeText(const QTime& time)
{
    return QString::number(time.hour()) + QLatin1Char(':')
        + QStringLiteral("%1").arg(time.minute(), 2, 10, QLatin1Char('0')) + QLatin1Char(':')
        + QStringLiteral("%1").arg(time.second(), 2, 10, QLatin1Char('0'));
}

} // namespace vortak
