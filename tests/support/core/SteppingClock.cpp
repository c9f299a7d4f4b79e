// SPDX-License-Identifier: GPL-3.0-or-later
#include "SteppingClock.h"

namespace vortak::test
{

SteppingClock::SteppingClock(QDateTime start)
    : m_now(std::move(start))
{
    // Done in the body, once m_now is set, so code that asks the process clock gets a valid time.
    Clock::setInstance(this);
}

SteppingClock::~SteppingClock()
{
    Clock::setInstance(nullptr);
}

QDateTime SteppingClock::now() const
{
    std::lock_guard lock(m_mutex);
    return m_now;
}

void SteppingClock::set(const QDateTime& time)
{
    std::lock_guard lock(m_mutex);
    m_now = time;
}

void SteppingClock::setTime(const QTime& time)
{
    std::lock_guard lock(m_mutex);
    // Keeps the date: setting 00:01 after 23:59 goes back within the same day, while advance(120)
    // crosses into the next.
    m_now.setTime(time);
}

void SteppingClock::advance(int seconds)
{
    std::lock_guard lock(m_mutex);
    m_now = m_now.addSecs(seconds);
}

} // namespace vortak::test
