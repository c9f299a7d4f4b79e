// SPDX-License-Identifier: GPL-3.0-or-later
// Boss queue files: one queue line per line, CR LF after every line.
#pragma once

#include "shell/text/TextCoding.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace vortak
{

/// A queue is a list of lines, not a document: a zero character ends it, a U+FEFF that begins its
/// first line is a character of that line (written back after the mark), plain ASCII is in the
/// system's own coding, and half a UTF-16 character at the end is nothing.
inline constexpr TextReading QueueFileReading{
    .endAtZero = true, .keepLeadingFeff = true, .asciiIsSystemCoding = true, .dropHalfCharacter = true};

struct QueueFileText
{
    QStringList lines;
    TextCoding encoding = systemTextCoding();
};

/// The coding as detectTextCoding finds it with QueueFileReading. Lines end at CR, LF or CR LF; a
/// break at the very end adds no line.
QueueFileText readQueueLines(const QByteArray& bytes);
/// Every line followed by CR LF, in the coding given (with its mark, if it has one).
QByteArray writeQueueLines(const QStringList& lines, TextCoding encoding);

/// The file's lines, or nullopt with the system's error text.
std::optional<QueueFileText> loadQueueFile(const QString& path, QString* errorText);
/// Replaces the file as a whole; false with the reason (writeFailureText).
bool saveQueueFile(const QString& path, const QStringList& lines, TextCoding encoding, QString* errorText);

} // namespace vortak
