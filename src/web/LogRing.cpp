// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/LogRing.h"

#include <algorithm>

namespace vortak::web
{

// Stores appended lines back to back in one buffer and evicts from the front until both limits
// hold or one line is left. A line's number minus first() is its index in the offsets, so numbers
// outlive eviction. Limits below 1 count as 1.
LogRing::LogRing(int maxLines, int maxBytes)
    : m_maxLines(std::max(1, maxLines))
    , m_maxBytes(std::max(1, maxBytes))
{ }

qint64 LogRing::append(const QString& text)
{
    m_offsets.push_back(m_text.size());
    m_text += text.toUtf8();
    while (m_offsets.size() > 1 && (int(m_offsets.size()) > m_maxLines || m_text.size() - m_start > m_maxBytes))
        dropFirst();
    return m_next++;
}

void LogRing::dropFirst()
{
    // Needs two kept lines, as append() ensures: the next offset is read right after the pop.
    m_offsets.pop_front();
    m_start = m_offsets.front();
    // The dropped text goes once it is as long as what is kept: each byte is moved about once.
    if (m_start >= m_text.size() - m_start) {
        m_text.remove(0, m_start);
        for (qsizetype& offset : m_offsets)
            offset -= m_start;
        m_start = 0;
    }
}

QList<LogRing::Line> LogRing::since(qint64 n, int limit) const
{
    QList<Line> lines;
    const qint64 from = std::max(n, first());
    for (qint64 i = from; i < m_next && lines.size() < limit; ++i) {
        const auto index = size_t(i - first());
        const qsizetype begin = m_offsets[index];
        // The newest line has no successor, so the buffer's end closes it.
        const qsizetype end = index + 1 < m_offsets.size() ? m_offsets[index + 1] : m_text.size();
        lines.append({i, QString::fromUtf8(m_text.constData() + begin, end - begin)});
    }
    return lines;
}

QList<LogRing::Line> LogRing::last(int count) const
{
    return since(std::max(first(), m_next - count), count);
}

} // namespace vortak::web
