// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/text/Windows1251.h"

#include <array>

namespace vortak
{

namespace
{
// 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F.
constexpr std::array<char16_t, 64> High = {0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC,
    0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013,
    0x2014, 0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4,
    0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406,
    0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

char16_t decodeByte(unsigned char b)
{
    if (b < 0x80)
        return b;
    // The two tests leave 0x80..0xBF, so the index is within 0..63, the size of the table.
    if (b < 0xC0)
        return High[b - 0x80];
    // The letters lie in one unbroken run: 0xCF gives 0x0410 + 0x0F = U+041F, and 0xFF gives
    // U+044F.
    return char16_t(0x0410 + (b - 0xC0));
}

// The byte of c, or -1 when the code page has no such character.
int encodeChar(char16_t c)
{
    if (c < 0x80)
        return c;
    if (c >= 0x0410 && c <= 0x044F)
        return 0xC0 + (c - 0x0410);
    // No table entry repeats or falls into the two ranges handled above, so the first match is the
    // one byte that decodeByte turns back into c. U+0401 stands at index 40 and gives 0xA8.
    for (std::size_t i = 0; i < High.size(); ++i) {
        if (High[i] == c)
            return int(0x80 + i);
    }
    return -1;
}
} // namespace

QString decodeWindows1251(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    // One byte is always one UTF-16 unit here, so the text has the length of the input and each
    // place gets written.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        text[i] = QChar(decodeByte(static_cast<unsigned char>(bytes[i])));
    return text;
}

QByteArray encodeWindows1251(QStringView text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int byte = encodeChar(text[i].unicode());
        bytes[i] = byte < 0 ? '?' : char(byte);
    }
    return bytes;
}

std::optional<QByteArray> encodeWindows1251Exactly(QStringView text)
{
    // An empty text gives an empty array, not nullopt; callers must test the optional and not the
    // size.
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int byte = encodeChar(text[i].unicode());
        if (byte < 0)
            return std::nullopt;
        bytes[i] = char(byte);
    }
    return bytes;
}

} // namespace vortak
