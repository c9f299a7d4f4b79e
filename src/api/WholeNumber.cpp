// SPDX-License-Identifier: GPL-3.0-or-later
#include "api/WholeNumber.h"

#include "api/ReplyParsing.h"

#include <limits>

namespace vortak
{

// Builds the value digit by digit in 64 bits and narrows it at the end; wholeNumberIfAny turns a
// ParseError into nullopt.
int wholeNumber(const QString& text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    // Catches both the empty text and a lone sign.
    if (i == text.size())
        throw ParseError("not a whole number");
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c < u'0' || c > u'9')
            throw ParseError("not a whole number");
        value = value * 10 + (c.unicode() - u'0');
        // Checked after each digit, so even a very long text cannot overflow qint64. The extra 1
        // lets 2147483648 through, which is valid after a minus; without one, the last range check
        // rejects it.
        if (value > qint64(std::numeric_limits<int>::max()) + 1)
            throw ParseError("whole number out of range");
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        throw ParseError("whole number out of range");
    return static_cast<int>(value);
}

std::optional<int> wholeNumberIfAny(const QString& text)
{
    try {
        return wholeNumber(text);
    } catch (const ParseError&) {
        return std::nullopt;
    }
}

} // namespace vortak
