// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/text/TextCoding.h"

#include "shell/text/Windows1251.h"

#include <QStringDecoder>

#include <algorithm>
#include <optional>

namespace vortak
{

namespace
{
constexpr QByteArrayView Utf8Mark("\xEF\xBB\xBF");
constexpr QByteArrayView Utf16LEMark("\xFF\xFE");
constexpr QByteArrayView Utf16BEMark("\xFE\xFF");
constexpr char16_t Feff = 0xFEFF;

// The three marks differ in their first byte, so the order of the tests does not matter. nullopt
// means that the content has to decide.
std::optional<TextCoding> markedCoding(QByteArrayView bytes)
{
    if (bytes.startsWith(Utf8Mark))
        return TextCoding::Utf8WithMark;
    if (bytes.startsWith(Utf16LEMark))
        return TextCoding::Utf16LE;
    if (bytes.startsWith(Utf16BEMark))
        return TextCoding::Utf16BE;
    return std::nullopt;
}

// The bytes of a text without a mark that decide its coding.
QByteArrayView unmarkedBody(QByteArrayView bytes, const TextReading& reading)
{
    if (reading.endAtZero) {
        // With endAtZero, the bytes "ab", 00, FF are judged as "ab" alone; the FF after the zero
        // cannot turn the coding into Windows-1251.
        if (const qsizetype zero = bytes.indexOf('\0'); zero >= 0)
            return bytes.first(zero);
    }
    return bytes;
}

bool isAscii(QByteArrayView bytes)
{
    // char may be signed, and then a byte such as E0 would be negative and pass as less than 0x80;
    // hence the cast. Empty input counts as ASCII.
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Every pair of bytes one code unit as it is: a lone surrogate stays, as it was in the file.
QString decodeUtf16(QByteArrayView bytes, bool bigEndian, const TextReading& reading)
{
    // The division leaves an odd last byte out: 5 bytes are 2 units and a half, 1 byte is no unit
    // at all.
    const qsizetype units = bytes.size() / 2;
    // Half a character after a whole one reads as U+FFFD, a lone byte as nothing, as Qt's own
    // decoder has it.
    const bool half = bytes.size() % 2 != 0 && units > 0 && !reading.dropHalfCharacter;
    // The memory starts uninitialised, so each place must be written below: the loop fills the
    // whole units, and the extra place exists exactly when half is true.
    QString text(units + (half ? 1 : 0), Qt::Uninitialized);
    auto* out = reinterpret_cast<char16_t*>(text.data());
    for (qsizetype i = 0; i < units; ++i) {
        const auto a = static_cast<unsigned char>(bytes[2 * i]);
        const auto b = static_cast<unsigned char>(bytes[2 * i + 1]);
        // The bytes 1F 04 are U+041F in little-endian order and U+1F04 in big-endian order. The
        // casts to unsigned char above keep bytes from 80 up from spreading their sign into the
        // other half.
        out[i] = bigEndian ? char16_t(a << 8 | b) : char16_t(b << 8 | a);
    }
    if (half)
        out[units] = QChar::ReplacementCharacter;
    // At most one U+FEFF goes; another one behind it stays in the text.
    if (!reading.keepLeadingFeff && text.startsWith(QChar(Feff)))
        text.remove(0, 1);
    return text;
}

QByteArray encodeUtf16(QStringView text, bool bigEndian)
{
    // Two bytes for each code unit and no mark. Surrogates are not checked, so what decodeUtf16
    // kept as a lone one is written back unchanged.
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const char hi = char(c >> 8);
        const char lo = char(c & 0xFF);
        bytes[2 * i] = bigEndian ? hi : lo;
        bytes[2 * i + 1] = bigEndian ? lo : hi;
    }
    return bytes;
}

QString decodeUtf8(QByteArrayView bytes, const TextReading& reading)
{
    // Qt's decoders take a leading U+FEFF for a mark and drop it unless told otherwise.
    if (!reading.keepLeadingFeff)
        return QString::fromUtf8(bytes);
    // ConvertInitialBom is what keeps a leading U+FEFF as a character. Stateless makes the call
    // complete in itself: a sequence cut off at the end is an error, not something held back for a
    // next call.
    QStringDecoder utf8(
        QStringConverter::Utf8, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return utf8(bytes);
}

void endAtZero(QString& text, const TextReading& reading)
{
    // This works on the decoded text and not on the bytes, because in UTF-16 a zero byte is half
    // of an ordinary letter: "A" is 41 00 in little-endian order, and a cut at the first zero byte
    // would end the text there.
    if (!reading.endAtZero)
        return;
    if (const qsizetype zero = text.indexOf(QChar(0)); zero >= 0)
        text.truncate(zero);
}
} // namespace

TextCoding systemTextCoding()
{
#ifdef _WIN32
    return TextCoding::Windows1251;
#else
    return TextCoding::Utf8;
#endif
}

QByteArrayView byteOrderMark(TextCoding coding)
{
    // The views returned here point at string literals, so they stay valid for the whole run and
    // the caller owns nothing.
    switch (coding) {
    case TextCoding::Utf8WithMark:
        return Utf8Mark;
    case TextCoding::Utf16LE:
        return Utf16LEMark;
    case TextCoding::Utf16BE:
        return Utf16BEMark;
    case TextCoding::Utf8:
    case TextCoding::Windows1251:
        break;
    }
    return {};
}

qsizetype codeUnitSize(TextCoding coding)
{
    return coding == TextCoding::Utf16LE || coding == TextCoding::Utf16BE ? 2 : 1;
}

TextCoding detectTextCoding(QByteArrayView bytes, const TextReading& reading)
{
    if (const std::optional<TextCoding> marked = markedCoding(bytes))
        return *marked;
    const QByteArrayView body = unmarkedBody(bytes, reading);
    // This has to come before the UTF-8 test: ASCII is valid UTF-8 as well, so the option would
    // otherwise have no effect where the system coding is Windows-1251.
    if (reading.asciiIsSystemCoding && isAscii(body))
        return systemTextCoding();
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8(body); // the decoder works only when its result becomes text
    // One invalid sequence anywhere decides for the whole body. "Да" in Windows-1251 is C4 E0: C4
    // opens a two-byte sequence, E0 cannot continue it, and the decoder reports an error.
    return utf8.hasError() ? TextCoding::Windows1251 : TextCoding::Utf8;
}

DecodedText decodeText(QByteArrayView bytes, const TextReading& reading)
{
    DecodedText result;
    if (const std::optional<TextCoding> marked = markedCoding(bytes)) {
        result.coding = *marked;
        // The mark is cut off by its own length, 3 bytes for UTF-8 and 2 for UTF-16, so a U+FEFF
        // still in front is a second one, which keepLeadingFeff decides about. endAtZero is
        // applied inside decodeTextBody.
        result.text = decodeTextBody(bytes.sliced(byteOrderMark(*marked).size()), *marked, reading);
        return result;
    }
    // One pass decides and decodes: the text of valid UTF-8 is the decoder's result.
    const QByteArrayView body = unmarkedBody(bytes, reading);
    if (reading.asciiIsSystemCoding && isAscii(body)) {
        result.coding = systemTextCoding();
        // Bytes below 0x80 mean the same characters in Latin-1, UTF-8 and Windows-1251, so this
        // holds for either system coding.
        result.text = QString::fromLatin1(body);
        return result;
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    result.text = utf8(body);
    // hasError may be asked only after the line above has turned the result into text. Without an
    // error the coding stays at DecodedText's initial Utf8; with one, the text with its
    // replacement characters is thrown away and the same bytes are decoded again.
    if (utf8.hasError()) {
        result.coding = TextCoding::Windows1251;
        result.text = decodeWindows1251(body);
    }
    return result;
}

QString decodeTextBody(QByteArrayView body, TextCoding coding, const TextReading& reading)
{
    QString text;
    switch (coding) {
    case TextCoding::Utf8:
    case TextCoding::Utf8WithMark:
        text = decodeUtf8(body, reading);
        break;
    case TextCoding::Utf16LE:
    case TextCoding::Utf16BE:
        text = decodeUtf16(body, coding == TextCoding::Utf16BE, reading);
        break;
    case TextCoding::Windows1251:
        text = decodeWindows1251(body);
        break;
    }
    // For unmarked bytes from decodeText the cut was made before decoding; here it serves marked
    // files and direct callers.
    endAtZero(text, reading);
    return text;
}

QByteArray encodeText(QStringView text, TextCoding coding)
{
    const QByteArrayView mark = byteOrderMark(coding);
    if (mark.isEmpty())
        return encodeTextBody(text, coding);
    // "Да" in Utf16LE becomes FF FE 14 04 30 04. An empty text still gets its mark, so the coding
    // is found again at the next reading.
    return mark.toByteArray() + encodeTextBody(text, coding);
}

QByteArray encodeTextBody(QStringView text, TextCoding coding)
{
    switch (coding) {
    case TextCoding::Utf8:
    case TextCoding::Utf8WithMark:
        // A lone surrogate has no form in UTF-8 and is replaced here, unlike in the UTF-16 branch.
        return text.toUtf8();
    case TextCoding::Utf16LE:
    case TextCoding::Utf16BE:
        return encodeUtf16(text, coding == TextCoding::Utf16BE);
    case TextCoding::Windows1251:
        break;
    }
    return encodeWindows1251(text);
}

} // namespace vortak
