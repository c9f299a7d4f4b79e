// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <mutex>

namespace vortak
{

/// A process-wide text (a chosen path, a test's override) that any thread may read or set.
/// A std::mutex rather than QMutex: the thread sanitizer sees its locking, not Qt's futex code.
class GuardedText final
{
public:
    QString get() const
    {
        const std::lock_guard lock(m_mutex);
        return m_text;
    }
    void set(const QString& text)
    {
        const std::lock_guard lock(m_mutex);
        m_text = text;
    }

private:
    mutable std::mutex m_mutex;
    QString m_text;
};

} // namespace vortak
