// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/LogLines.h"

namespace vortak
{

// Packs log text as UTF-8 into chunks: append() splits it at line breaks, appendOne() stores each
// piece with its chunk and offset, and the readers find a line's end by searching for its '\n'.
// That search relies on the splitting, which leaves no '\n' inside a stored line.
void LogLines::append(const QString& text)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\n' && c != u'\r' && c != QChar::ParagraphSeparator)
            continue;
        appendOne(QStringView(text).mid(start, i - start));
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    // The rest is stored even when empty: "a\n" gives "a" and an empty line, and empty text gives
    // one empty line.
    appendOne(QStringView(text).mid(start));
}

void LogLines::appendOne(QStringView text)
{
    const QByteArray utf8 = text.toUtf8();
    // Each line ends in '\n' inside its chunk, so that its length needs no field of its own.
    const qsizetype needed = utf8.size() + 1;
    // A chunk is never filled past its reserve; a line longer than ChunkBytes gets a chunk
    // reserved to its own size.
    if (m_chunks.empty() || m_chunks.back().size() + needed > m_chunks.back().capacity()) {
        QByteArray chunk;
        chunk.reserve(std::max(ChunkBytes, needed));
        m_chunks.push_back(std::move(chunk));
    }
    QByteArray& chunk = m_chunks.back();
    m_lines.push_back({static_cast<quint32>(m_chunks.size() - 1), static_cast<quint32>(chunk.size())});
    chunk.append(utf8);
    chunk.append('\n');
}

QByteArrayView LogLines::bytes(qsizetype index) const
{
    const LineRef ref = m_lines[static_cast<size_t>(index)];
    const QByteArray& chunk = m_chunks[ref.chunk];
    const qsizetype end = chunk.indexOf('\n', ref.offset);
    return {chunk.constData() + ref.offset, end - ref.offset};
}

QString LogLines::line(qsizetype index) const
{
    return QString::fromUtf8(bytes(index));
}

QString LogLines::joined(qsizetype first, qsizetype last) const
{
    QByteArray all;
    for (qsizetype i = first; i <= last; ++i) {
        if (i > first)
            all.append('\n');
        all.append(bytes(i));
    }
    return QString::fromUtf8(all);
}

} // namespace vortak
