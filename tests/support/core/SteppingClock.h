// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/time/Clock.h"

#include <QDateTime>
#include <mutex>

namespace vortak::test
{

/// A clock the test sets; installs itself as the process clock for its lifetime.
class SteppingClock final : public Clock
{
public:
    explicit SteppingClock(QDateTime start = QDateTime(QDate(2026, 1, 1), QTime(12, 0, 0)));
    ~SteppingClock() override;

    QDateTime now() const override;
    void set(const QDateTime& time);
    void setTime(const QTime& time);
    void advance(int seconds);

private:
    mutable std::mutex m_mutex;
    QDateTime m_now;
};

} // namespace vortak::test
