// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <algorithm>
#include <deque>

namespace vortak::web
{

/// The last lines of an account's log, numbered from 1 in the order they were logged. The oldest
/// go when it holds more lines or more text than it keeps: a reader asks from a number on and
/// learns when that number has gone. The text lies in one buffer (UTF-8), so that a line costs its
/// bytes and one offset.
class LogRing final
{
public:
    static constexpr int DefaultLines = 1000;
    /// About 400 lines of the usual length; 50 accounts' full rings stay under 4 MiB.
    static constexpr int DefaultBytes = 32 * 1024;

    struct Line
    {
        qint64 n = 0;
        QString text;
    };

    explicit LogRing(int maxLines = DefaultLines, int maxBytes = DefaultBytes);

    /// Keeps the line under the next number (the newest line always, however long); returns that
    /// number.
    qint64 append(const QString& text);
    /// The number the next line gets.
    qint64 next() const { return m_next; }
    /// The oldest number still kept (next() while none is).
    qint64 first() const { return m_next - qint64(m_offsets.size()); }
    /// True when lines from n on are no longer all kept (0 and 1 both ask from the very first).
    bool gone(qint64 n) const { return std::max<qint64>(n, 1) < first(); }
    /// The kept lines numbered n and on, at most limit of them (the oldest first).
    QList<Line> since(qint64 n, int limit) const;
    /// The last count lines kept.
    QList<Line> last(int count) const;

private:
    void dropFirst();

    int m_maxLines;
    int m_maxBytes;
    qint64 m_next = 1;
    QByteArray m_text;               // the kept lines from m_start on, back to back
    qsizetype m_start = 0;           // where the oldest kept line begins in m_text
    std::deque<qsizetype> m_offsets; // where each kept line begins in m_text
};

} // namespace vortak::web
