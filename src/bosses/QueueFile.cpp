// SPDX-License-Identifier: GPL-3.0-or-later
#include "bosses/QueueFile.h"

#include "shell/settings/FileWrite.h"
#include "shell/text/Windows1251.h"

#include <QFile>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>

namespace vortak
{

namespace
{
QString decodeUtf16(QByteArrayView bytes, bool bigEndian)
{
    QString text(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto a = static_cast<unsigned char>(bytes[2 * i]);
        const auto b = static_cast<unsigned char>(bytes[2 * i + 1]);
        text[i] = QChar(bigEndian ? char16_t(a << 8 | b) : char16_t(b << 8 | a));
    }
    return text;
}

QByteArray encodeUtf16(const QString& text, bool bigEndian)
{
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (const QChar c : text) {
        const char hi = char(c.unicode() >> 8);
        const char lo = char(c.unicode() & 0xFF);
        bytes.append(bigEndian ? hi : lo);
        bytes.append(bigEndian ? lo : hi);
    }
    return bytes;
}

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
    const qsizetype zero = text.indexOf(QChar(0));
    if (zero >= 0)
        text = text.left(zero);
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

bool isAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Text without a mark. Cyrillic letters in Windows-1251 are the bytes C0..FF, and no two of them
// in a row are valid UTF-8, so bytes beyond ASCII that are valid UTF-8 come from an editor that
// writes UTF-8.
QString decodeWithoutMark(QByteArrayView bytes, QueueFileEncoding& encoding)
{
    // The text ends at the first zero byte: what follows it decides nothing.
    if (const qsizetype zero = bytes.indexOf('\0'); zero >= 0)
        bytes = bytes.first(zero);
    if (isAscii(bytes)) {
        encoding = systemQueueEncoding();
        return QString::fromLatin1(bytes);
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError()) {
        encoding = QueueFileEncoding::Utf8NoMark;
        return text;
    }
    encoding = QueueFileEncoding::Windows1251;
    return decodeWindows1251(bytes);
}
} // namespace

QueueFileEncoding systemQueueEncoding()
{
#ifdef _WIN32
    return QueueFileEncoding::Windows1251;
#else
    return QueueFileEncoding::Utf8NoMark;
#endif
}

QueueFileText readQueueLines(const QByteArray& bytes)
{
    QueueFileText result;
    QString text;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        result.encoding = QueueFileEncoding::Utf8;
        // fromUtf8 drops one leading mark itself: given the bytes after the mark, it would also
        // drop a U+FEFF that begins the first line, and the next save would lose another.
        text = QString::fromUtf8(bytes);
    } else if (bytes.startsWith("\xFF\xFE")) {
        result.encoding = QueueFileEncoding::Utf16LE;
        text = decodeUtf16(QByteArrayView(bytes).sliced(2), false);
    } else if (bytes.startsWith("\xFE\xFF")) {
        result.encoding = QueueFileEncoding::Utf16BE;
        text = decodeUtf16(QByteArrayView(bytes).sliced(2), true);
    } else {
        text = decodeWithoutMark(bytes, result.encoding);
    }
    result.lines = splitLines(text);
    return result;
}

QByteArray writeQueueLines(const QStringList& lines, QueueFileEncoding encoding)
{
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    switch (encoding) {
    case QueueFileEncoding::Utf8:
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case QueueFileEncoding::Utf16LE:
        return QByteArray("\xFF\xFE") + encodeUtf16(text, false);
    case QueueFileEncoding::Utf16BE:
        return QByteArray("\xFE\xFF") + encodeUtf16(text, true);
    case QueueFileEncoding::Utf8NoMark:
        return text.toUtf8();
    case QueueFileEncoding::Windows1251:
        break;
    }
    return encodeWindows1251(text);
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

bool saveQueueFile(const QString& path, const QStringList& lines, QueueFileEncoding encoding, QString* errorText)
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
