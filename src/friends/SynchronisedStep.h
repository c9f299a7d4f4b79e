// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <atomic>
#include <functional>

namespace vortak
{

/// Runs a worker's step on the thread this object lives in (the user-interface thread) and blocks
/// the worker until it has run: a blocking queued call.
class SynchronisedStep final : public QObject
{
    Q_OBJECT

public:
    SynchronisedStep() = default;

    /// From the worker thread only.
    void run(const std::function<void()>& step);

private Q_SLOTS:
    void runStep();

private:
    std::atomic<int> m_handOver{0};
    const std::function<void()>* m_step = nullptr;
};

} // namespace vortak
