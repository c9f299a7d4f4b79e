// SPDX-License-Identifier: GPL-3.0-or-later
// A timer the test advances by hand.
#pragma once

#include "shell/time/Ticker.h"

#include <QtGlobal>

namespace vortak
{

class FakeTicker final : public Ticker
{
public:
    void start(int intervalMs) override
    {
        m_interval = intervalMs;
        m_active = true;
        m_elapsed = 0;
    }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }
    int interval() const override { return m_interval; }
    int remainingTime() const override { return m_active ? static_cast<int>(m_interval - m_elapsed) : -1; }
    /// Fires once for every whole interval that passes while it is active.
    void advance(qint64 ms)
    {
        for (m_elapsed += ms; m_active && m_elapsed >= m_interval; m_elapsed -= m_interval)
            fire();
    }

private:
    int m_interval = 0;
    bool m_active = false;
    qint64 m_elapsed = 0;
};

} // namespace vortak
