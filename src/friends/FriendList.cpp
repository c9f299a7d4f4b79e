// SPDX-License-Identifier: GPL-3.0-or-later
#include "friends/FriendList.h"

#include <algorithm>

namespace vortak
{

namespace
{
const QString g_empty;

/// The next occurrence of a needle at or after a position of the whole reply. The search position
/// only moves forward, so all searches for one needle together read the reply once.
class NextOccurrence final
{
public:
    NextOccurrence(QStringView text, QStringView needle)
        : m_text(text)
        , m_needle(needle)
    { }

    /// Absolute index of the first occurrence at or after from, or -1.
    qsizetype from(qsizetype from)
    {
        if (m_found == -2 || (m_found != -1 && m_found < from))
            m_found = m_text.indexOf(m_needle, from);
        return m_found;
    }

private:
    QStringView m_text;
    QStringView m_needle;
    qsizetype m_found = -2; // -2: not searched yet; -1: no further occurrence
};

/// The text between the first beg and the first fin of the rest, with the cutting rules of Pars1
/// (positions 1-based, 0 = not found) applied to the rest text that starts at restStart.
QStringView pars1(QStringView reply, qsizetype restStart, qsizetype begAt, qsizetype begLength, qsizetype finAt)
{
    const qsizetype restLength = reply.size() - restStart;
    const qsizetype b = begAt < 0 ? 0 : begAt - restStart + 1;
    const qsizetype e = finAt < 0 ? 0 : finAt - restStart + 1;
    qsizetype start = b + begLength;
    const qsizetype count = e - b - begLength;
    if (start < 1)
        start = 1;
    if (start > restLength || count < 0)
        return {};
    const qsizetype length = std::min(count, restLength - start + 1);
    return reply.mid(restStart + start - 1, length);
}
} // namespace

FriendList::FriendList()
    : m_ids(Capacity)
    , m_ratings(Capacity)
{ }

int FriendList::load(QStringView reply)
{
    static constexpr QStringView uidBegin = u"\"uid\":\"";
    static constexpr QStringView uidEnd = u"\",\"rating\"";
    static constexpr QStringView ratingBegin = u"\"rating\":\"";
    static constexpr QStringView ratingEnd = u"\"}";
    static constexpr QStringView recordEnd = u"}";

    NextOccurrence nextUidBegin(reply, uidBegin);
    NextOccurrence nextUidEnd(reply, uidEnd);
    NextOccurrence nextRatingBegin(reply, ratingBegin);
    NextOccurrence nextRatingEnd(reply, ratingEnd);
    NextOccurrence nextRecordEnd(reply, recordEnd);

    // The reply is never copied: rest is the part behind the records already taken, as an offset.
    int n = 0;
    qsizetype rest = 0;
    while (reply.size() - rest > 10 && n < Capacity) {
        const qsizetype end = nextRecordEnd.from(rest);
        if (end < 0)
            break; // a rest without "}" holds no further record
        const auto idText = pars1(reply, rest, nextUidBegin.from(rest), uidBegin.size(), nextUidEnd.from(rest));
        const auto ratingText =
            pars1(reply, rest, nextRatingBegin.from(rest), ratingBegin.size(), nextRatingEnd.from(rest));
        m_ids[static_cast<size_t>(n)] = idText.toString();
        m_ratings[static_cast<size_t>(n)] = ratingText.toString();
        ++n;
        rest = end + 1;
    }
    return n;
}

const QString& FriendList::id(int position) const
{
    if (position < 1 || position > Capacity)
        return g_empty;
    return m_ids[static_cast<size_t>(position - 1)];
}

const QString& FriendList::rating(int position) const
{
    if (position < 1 || position > Capacity)
        return g_empty;
    return m_ratings[static_cast<size_t>(position - 1)];
}

} // namespace vortak
