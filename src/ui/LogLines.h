// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

namespace vortak
{

/// The text of every log line, held compactly for a program that runs for weeks: UTF-8 in fixed
/// chunks that are never reallocated, and one small reference per line. Lines are only appended.
class LogLines final
{
public:
    /// Appends text as one or more lines: a line break inside it starts a new line, as a text
    /// editor would show it.
    void append(const QString& text);

    qsizetype size() const { return static_cast<qsizetype>(m_lines.size()); }
    bool isEmpty() const { return m_lines.empty(); }
    QString line(qsizetype index) const;
    /// Lines first to last (inclusive) joined by "\n".
    QString joined(qsizetype first, qsizetype last) const;

private:
    void appendOne(QStringView text);
    QByteArrayView bytes(qsizetype index) const;

    // Large enough that a chunk's header and its unused tail are small per line, small enough that
    // the last chunk's unused reserve is not noticed.
    static constexpr qsizetype ChunkBytes = 64 * 1024;

    struct LineRef
    {
        quint32 chunk;
        quint32 offset;
    };
    std::vector<QByteArray> m_chunks;
    std::vector<LineRef> m_lines;
};

} // namespace vortak
