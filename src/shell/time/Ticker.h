// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>

namespace vortak
{

/// A repeating timer behind an interface, so that tests drive a 12-minute interval in
/// milliseconds instead of waiting for it.
class Ticker
{
public:
    virtual ~Ticker() = default;

    virtual void start(int intervalMs) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    virtual int interval() const = 0;
    /// Milliseconds until the next tick; -1 while stopped.
    virtual int remainingTime() const = 0;
    void onTick(std::function<void()> tick) { m_tick = std::move(tick); }

    /// A QTimer on the calling thread, named objectName.
    static std::unique_ptr<Ticker> create(const char* objectName);

protected:
    void fire()
    {
        if (m_tick)
            m_tick();
    }

private:
    std::function<void()> m_tick;
};

} // namespace vortak
