// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

#include <deque>

namespace vortak::web
{

/// The last lines of an account's log, numbered from 1 in the order they were logged. The oldest
/// go when it is full: a reader asks from a number on and learns when that number has gone.
class LogRing final
{
public:
    static constexpr int DefaultCapacity = 2000;

    struct Line
    {
        qint64 n = 0;
        QString text;
    };

    explicit LogRing(int capacity = DefaultCapacity);

    /// Keeps the line under the next number; returns that number.
    qint64 append(const QString& text);
    /// The number the next line gets.
    qint64 next() const { return m_next; }
    /// The oldest number still kept (next() while none is).
    qint64 first() const { return m_next - qint64(m_lines.size()); }
    /// True when lines from n on are no longer all kept.
    bool gone(qint64 n) const { return n < first(); }
    /// The kept lines numbered n and on, at most limit of them (the oldest first).
    QList<Line> since(qint64 n, int limit) const;
    /// The last count lines kept.
    QList<Line> last(int count) const;

private:
    int m_capacity;
    qint64 m_next = 1;
    std::deque<QString> m_lines;
};

} // namespace vortak::web
