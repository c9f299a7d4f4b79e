// SPDX-License-Identifier: GPL-3.0-or-later
#include "friends/TextCut.h"

#include <algorithm>

namespace vortak
{

// Searches a text for markers and cuts out what lies between two of them, on views without
// copying.
NextOccurrence::NextOccurrence(QStringView text, QStringView needle)
    : m_text(text)
    , m_needle(needle)
{ }

qsizetype NextOccurrence::from(qsizetype from)
{
    // -1 is final and a hit at or behind from is reused, so callers must never pass a smaller from
    // than before.
    if (m_found == -2 || (m_found != -1 && m_found < from))
        m_found = m_text.indexOf(m_needle, from);
    return m_found;
}

QStringView cutBetween(QStringView reply, qsizetype restStart, qsizetype begAt, qsizetype begLength, qsizetype finAt)
{
    // Positions 1-based within the rest, 0 = not found, as Pars1 counts them.
    const qsizetype restLength = reply.size() - restStart;
    const qsizetype b = begAt < 0 ? 0 : begAt - restStart + 1;
    const qsizetype e = finAt < 0 ? 0 : finAt - restStart + 1;
    qsizetype start = b + begLength;
    // A missing end marker makes this negative, hence an empty result; a missing begin marker
    // leaves b at 0, so the cut starts at position begLength.
    const qsizetype count = e - b - begLength;
    if (start < 1)
        start = 1;
    if (start > restLength || count < 0)
        return {};
    const qsizetype length = std::min(count, restLength - start + 1);
    return reply.mid(restStart + start - 1, length);
}

} // namespace vortak
