// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/LogRing.h"

#include <algorithm>

namespace vortak::web
{

LogRing::LogRing(int capacity)
    : m_capacity(std::max(1, capacity))
{ }

qint64 LogRing::append(const QString& text)
{
    if (int(m_lines.size()) >= m_capacity)
        m_lines.pop_front();
    m_lines.push_back(text);
    return m_next++;
}

QList<LogRing::Line> LogRing::since(qint64 n, int limit) const
{
    QList<Line> lines;
    const qint64 from = std::max(n, first());
    for (qint64 i = from; i < m_next && lines.size() < limit; ++i)
        lines.append({i, m_lines[size_t(i - first())]});
    return lines;
}

QList<LogRing::Line> LogRing::last(int count) const
{
    return since(std::max(first(), m_next - count), count);
}

} // namespace vortak::web
