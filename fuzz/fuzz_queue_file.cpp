// SPDX-License-Identifier: GPL-3.0-or-later
// Queue files come from anywhere on disk: reading must never crash, and what was read must survive
// being written back in the file's own encoding and read again.
#include "bosses/QueueFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const vortak::QueueFileText text = vortak::readQueueLines(bytes);
    for (const QString& line : text.lines) {
        if (line.contains(u'\r') || line.contains(u'\n') || line.contains(QChar(0)))
            std::abort();
    }
    const vortak::QueueFileText again = vortak::readQueueLines(vortak::writeQueueLines(text.lines, text.encoding));
    if (again.encoding != text.encoding || again.lines != text.lines)
        std::abort();
    return 0;
}
