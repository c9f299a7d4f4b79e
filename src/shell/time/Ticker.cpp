// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/time/Ticker.h"

#include <QTimer>

namespace vortak
{

namespace
{
class QtTicker final : public Ticker
{
public:
    explicit QtTicker(const char* objectName)
    {
        m_timer.setObjectName(QString::fromLatin1(objectName));
        // The timer is its own context object, so the connection ends with it. fire() looks up the
        // callback at each tick, so onTick may be called before or after start.
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { fire(); });
    }

    void start(int intervalMs) override
    {
        m_timer.setInterval(intervalMs);
        m_timer.start();
    }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }
    int interval() const override { return m_timer.interval(); }
    int remainingTime() const override { return m_timer.remainingTime(); }

private:
    QTimer m_timer;
};
} // namespace

std::unique_ptr<Ticker> Ticker::create(const char* objectName)
{
    // The timer has no parent: the returned pointer alone owns it and should be released on the
    // thread that created it.
    return std::make_unique<QtTicker>(objectName);
}

} // namespace vortak
