// SPDX-License-Identifier: GPL-3.0-or-later
#include "bosses/QueueFile.h"

#include "shell/settings/FileWrite.h"

#include <QFile>
#include <QSet>

namespace vortak
{

namespace
{
// A queue file holds few different lines many times over (the same boss and mode again and again):
// equal lines share one string, so a line of the queue costs a list entry, not a string of its own.
class LineTable
{
public:
    QString line(QStringView text)
    {
        // The raw-data key points into the text being read: a look-up that copies nothing.
        const QString key = QString::fromRawData(text.data(), text.size());
        auto found = m_lines.constFind(key);
        if (found == m_lines.constEnd())
            found = m_lines.insert(text.toString());
        return *found;
    }

private:
    QSet<QString> m_lines;
};

QStringList splitLines(QStringView text)
{
    LineTable table;
    QStringList lines;
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            lines << table.line(text.mid(start, i - start));
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            start = ++i;
        } else {
            ++i;
        }
    }
    if (start < text.size())
        lines << table.line(text.mid(start));
    // The list grew by doubling; what is held afterwards is the lines alone.
    lines.squeeze();
    return lines;
}
} // namespace

QueueFileText readQueueLines(const QByteArray& bytes)
{
    const DecodedText decoded = decodeText(bytes, QueueFileReading);
    QueueFileText result;
    result.encoding = decoded.coding;
    result.lines = splitLines(decoded.text);
    return result;
}

QByteArray writeQueueLines(const QStringList& lines, TextCoding encoding)
{
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return encodeText(text, encoding);
}

std::optional<QueueFileText> loadQueueFile(const QString& path, QString* errorText)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (errorText)
            *errorText = file.errorString();
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (errorText)
            *errorText = file.errorString();
        return std::nullopt;
    }
    return readQueueLines(bytes);
}

bool saveQueueFile(const QString& path, const QStringList& lines, TextCoding encoding, QString* errorText)
{
    // A new file that replaces the old one: a failed write never leaves half a queue behind.
    WriteError error;
    if (writeFileAtomically(path, writeQueueLines(lines, encoding), &error))
        return true;
    if (errorText)
        *errorText = writeFailureText(error);
    return false;
}

} // namespace vortak
