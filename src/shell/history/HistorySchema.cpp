// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/history/HistorySchema.h"

#include <limits>

namespace vortak::history
{

namespace
{
// Parses a shown value into a 64-bit integer, accepting a sign and digits grouped in threes by
// several kinds of space. Text that breaks the grouping or does not fit gives nullopt, not a
// partial number.
bool isGroupSpace(QChar c)
{
    return c == u' ' || c == QChar(0x00A0) || c == QChar(0x202F) || c == QChar(0x2009);
}
} // namespace

std::optional<qint64> wholeNumber(const QString& text)
{
    const QString trimmed = text.trimmed();
    qsizetype at = 0;
    bool negative = false;
    if (at < trimmed.size() && (trimmed[at] == u'-' || trimmed[at] == u'+' || trimmed[at] == QChar(0x2212))) {
        negative = trimmed[at] != u'+';
        ++at;
    }
    // Digits in groups: the first of one to three digits when spaces follow, every later one of three.
    qint64 number = 0;
    int inGroup = 0;
    bool grouped = false;
    bool any = false;
    for (; at < trimmed.size(); ++at) {
        const QChar c = trimmed[at];
        if (isGroupSpace(c)) {
            // "12 345" passes; "1234 567" fails on its first group and two spaces in a row fail on
            // an empty one.
            if (inGroup == 0 || (grouped && inGroup != 3) || (!grouped && inGroup > 3))
                return std::nullopt;
            grouped = true;
            inGroup = 0;
            continue;
        }
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c.unicode() - u'0';
        // Tested before multiplying, so number never overflows. The sign is applied last, so the
        // smallest qint64 is refused too.
        if (number > (std::numeric_limits<qint64>::max() - digit) / 10)
            return std::nullopt;
        number = number * 10 + digit;
        ++inGroup;
        any = true;
    }
    // The last group has no space after it to check it, so "1 23" is refused here, as is a lone
    // sign.
    if (!any || (grouped && inGroup != 3))
        return std::nullopt;
    return negative ? -number : number;
}

} // namespace vortak::history
