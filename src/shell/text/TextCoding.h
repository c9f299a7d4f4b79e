// SPDX-License-Identifier: GPL-3.0-or-later
// How a text file's bytes are read and written back: which coding they are in, found from the
// bytes themselves, and the text they hold. config.ini and queue files are read by this one unit;
// where their readers differ, the difference is an option of TextReading.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace vortak
{

enum class TextCoding {
    Utf8,         ///< without a byte-order mark, as Linux editors write it
    Utf8WithMark, ///< with its byte-order mark
    Utf16LE,      ///< always with its mark
    Utf16BE,      ///< always with its mark
    Windows1251,  ///< no mark: the code page of files written by the Windows program
};

/// The system's own 8-bit coding, for text that came from no file: Windows-1251 on Windows, UTF-8
/// without a mark elsewhere.
TextCoding systemTextCoding();

/// How a reader takes the bytes. Every option off is how config.ini is read.
struct TextReading
{
    /// The text ends at its first zero character; without a mark, the bytes after the first zero
    /// byte decide nothing about the coding either.
    bool endAtZero = false;
    /// A U+FEFF right after the byte-order mark (or at the start of the bytes given to
    /// decodeTextBody) stays the first character of the text instead of being taken for a second mark.
    bool keepLeadingFeff = false;
    /// Bytes without a mark that are all ASCII are in systemTextCoding(), not UTF-8.
    bool asciiIsSystemCoding = false;
    /// Half a UTF-16 character at the end is dropped instead of read as U+FFFD.
    bool dropHalfCharacter = false;
};

struct DecodedText
{
    QString text;
    TextCoding coding = TextCoding::Utf8;
};

/// The bytes that begin a file in the coding (empty for Utf8 and Windows1251).
QByteArrayView byteOrderMark(TextCoding coding);
/// Bytes per code unit: 2 for UTF-16, else 1.
qsizetype codeUnitSize(TextCoding coding);

/// A leading byte-order mark selects UTF-8 or UTF-16. Without one, bytes that are valid UTF-8 are
/// UTF-8 and any others Windows-1251: Cyrillic letters in the code page are the bytes C0..FF, and
/// no two of them in a row are valid UTF-8.
TextCoding detectTextCoding(QByteArrayView bytes, const TextReading& reading = {});
/// The coding as detectTextCoding finds it, and the text after the mark.
DecodedText decodeText(QByteArrayView bytes, const TextReading& reading = {});
/// Bytes in the coding without its mark (a part of a file, such as one line), as text.
QString decodeTextBody(QByteArrayView body, TextCoding coding, const TextReading& reading = {});

/// The text in the coding, its mark first. Characters that Windows-1251 cannot hold become "?".
QByteArray encodeText(QStringView text, TextCoding coding);
/// The same without the mark.
QByteArray encodeTextBody(QStringView text, TextCoding coding);

} // namespace vortak
