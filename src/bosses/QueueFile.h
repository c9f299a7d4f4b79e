// SPDX-License-Identifier: GPL-3.0-or-later
// Boss queue files: one queue line per line, CR LF after every line.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace vortak
{

enum class QueueFileEncoding {
    Windows1251, ///< no byte-order mark
    Utf8,        ///< with its byte-order mark
    Utf16LE,
    Utf16BE,
    Utf8NoMark, ///< as Linux editors write it
};

/// The system's own 8-bit code page for a queue that came from no file: Windows-1251 on Windows,
/// UTF-8 without a mark elsewhere.
QueueFileEncoding systemQueueEncoding();

struct QueueFileText
{
    QStringList lines;
    QueueFileEncoding encoding = systemQueueEncoding();
};

/// A leading byte-order mark selects UTF-8 or UTF-16. Without one, text whose bytes beyond ASCII
/// are valid UTF-8 is UTF-8, any other text Windows-1251, and plain ASCII the system's code page.
/// Lines end at CR, LF or CR LF; a break at the very end adds no line; a zero character ends the
/// text.
QueueFileText readQueueLines(const QByteArray& bytes);
/// Every line followed by CR LF, in the encoding given (with its mark, except Windows-1251).
QByteArray writeQueueLines(const QStringList& lines, QueueFileEncoding encoding);

/// The file's lines, or nullopt with the system's error text.
std::optional<QueueFileText> loadQueueFile(const QString& path, QString* errorText);
/// Replaces the file as a whole; false with the reason (writeFailureText).
bool saveQueueFile(const QString& path, const QStringList& lines, QueueFileEncoding encoding, QString* errorText);

} // namespace vortak
