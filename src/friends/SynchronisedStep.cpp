// SPDX-License-Identifier: GPL-3.0-or-later
#include "friends/SynchronisedStep.h"

#include <QMetaObject>

namespace vortak
{

void SynchronisedStep::run(const std::function<void()>& step)
{
    // Called by name, so that the queued call carries nothing of ours: Qt hands it over through its
    // own uninstrumented locks, and this pair of atomics makes the hand-over of the step and of
    // everything the worker wrote before it visible to the thread sanitizer as well.
    m_step = &step;
    m_handOver.fetch_add(1, std::memory_order_release);
    QMetaObject::invokeMethod(this, "runStep", Qt::BlockingQueuedConnection);
    m_handOver.load(std::memory_order_acquire);
    m_step = nullptr;
}

void SynchronisedStep::runStep()
{
    m_handOver.load(std::memory_order_acquire);
    (*m_step)();
    m_handOver.fetch_add(1, std::memory_order_release);
}

} // namespace vortak
