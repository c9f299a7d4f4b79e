// SPDX-License-Identifier: GPL-3.0-or-later
// wholeNumber on any text: it must agree with the plain reading (a sign, ASCII digits, the value in
// 32 bits) and fail only with its own error.
#include "api/ReplyParsing.h"
#include "api/WholeNumber.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>

using namespace vortak;

namespace
{
std::optional<int> plainReading(const QString& text)
{
    qsizetype i = 0;
    const bool negative = text.startsWith(u'-');
    if (negative || text.startsWith(u'+'))
        i = 1;
    if (i == text.size())
        return std::nullopt;
    for (qsizetype k = i; k < text.size(); ++k) {
        if (text[k].unicode() < '0' || text[k].unicode() > '9')
            return std::nullopt;
    }
    while (i < text.size() - 1 && text[i] == u'0')
        ++i;
    // More than ten significant digits never fits.
    if (text.size() - i > 10)
        return std::nullopt;
    const qint64 magnitude = text.mid(i).toLongLong();
    const qint64 value = negative ? -magnitude : magnitude;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(value);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    std::optional<int> read;
    try {
        read = wholeNumber(text);
    } catch (const ParseError&) { }
    if (read != plainReading(text) || wholeNumberIfAny(text) != read)
        std::abort();
    return 0;
}
