// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/UptimeClock.h"

#include "shell/time/Clock.h"
#include "shell/time/Countdown.h"

#include <cstdint>

namespace vortak
{

// Keeps the uptime and the day count as display texts and advances them from tick(), which the
// code expects once per second. The order within a tick is fixed: uptime, countdowns, daily reset.
UptimeClock::UptimeClock(DailyFlags& flags, QObject* parent)
    : QObject(parent)
    , m_flags(flags)
{ }

void UptimeClock::tick()
{
    if (const auto next = addOneSecond(m_clockText)) {
        m_clockText = *next;
        // The day count changes before the signal, so listeners get a clock and a day that match.
        if (m_clockText == QLatin1String("0:00:00"))
            IncDay();
        Q_EMIT uptimeChanged(m_clockText, m_dayText);
    }

    Q_EMIT countdownsTick();

    if (timeText(Clock::instance().now().time()) == QLatin1String(ResetTime)) {
        // Set before dailyReset(), so its listeners already see the flags raised.
        m_flags.setAll();
        Q_EMIT dailyReset();
    }
}

// The number is parsed back out of the text: "4 дня" becomes "5 дней".
void UptimeClock::IncDay()
{
    // The count is one byte: the day after 255 is 0.
    const int current = m_dayText.section(QLatin1Char(' '), 0, 0).toInt();
    const auto next = static_cast<std::uint8_t>(current + 1);
    m_dayText = dayCountText(next);
}

QString UptimeClock::dayCountText(int count)
{
    // Only the last digit decides, so 11 takes " день" and 12 " дня".
    const int last = count % 10;
    const char16_t* word = u" дней";
    if (last == 1)
        word = u" день";
    else if (last >= 2 && last <= 4)
        word = u" дня";
    return QString::number(count) + QString::fromUtf16(word);
}

} // namespace vortak
