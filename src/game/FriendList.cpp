// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/FriendList.h"

#include "api/ReplyParsing.h"

#include <mutex>
#include <vector>

namespace vortak
{

struct FriendList::Reader::Shared
{
    mutable std::mutex mutex;
    // As many as the longest load gave: a position never loaded reads as empty, and an account of a
    // hundred friends holds no room for the whole capacity (a service holds many accounts).
    std::vector<Entry> entries;

    Entry entry(int position) const
    {
        if (position < 1 || position > Capacity)
            return {};
        const std::lock_guard lock(mutex);
        const auto index = static_cast<size_t>(position - 1);
        return index < entries.size() ? entries[index] : Entry{};
    }
};

FriendList::Reader::Reader(std::shared_ptr<const Shared> shared)
    : m_shared(std::move(shared))
{ }

QString FriendList::Reader::id(int position) const
{
    return m_shared->entry(position).id;
}

FriendList::Entry FriendList::Reader::entry(int position) const
{
    return m_shared->entry(position);
}

FriendList::FriendList()
    : m_shared(std::make_shared<Reader::Shared>())
{ }

FriendList::~FriendList() = default;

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

    // The walk fills a copy, which then replaces the entries in one step under the lock: readers
    // see the old list or the new one, never a friend whose id is new and whose rating is old.
    std::vector<Entry> next;
    {
        const std::lock_guard lock(m_shared->mutex);
        next = m_shared->entries;
    }

    // The reply is never copied: rest is the part behind the records already taken, as an offset.
    int n = 0;
    qsizetype rest = 0;
    while (reply.size() - rest > 10 && n < Capacity) {
        const qsizetype end = nextRecordEnd.from(rest);
        if (end < 0)
            break; // a rest without "}" holds no further record
        const auto idText = cutBetween(reply, rest, nextUidBegin.from(rest), uidBegin.size(), nextUidEnd.from(rest));
        const auto ratingText =
            cutBetween(reply, rest, nextRatingBegin.from(rest), ratingBegin.size(), nextRatingEnd.from(rest));
        Entry entry{idText.toString(), ratingText.toString()};
        if (static_cast<size_t>(n) < next.size())
            next[static_cast<size_t>(n)] = std::move(entry);
        else
            next.push_back(std::move(entry));
        ++n;
        rest = end + 1;
    }
    if (n == 0)
        return 0;
    next.shrink_to_fit();
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->entries.swap(next);
    }
    return n; // the old entries are released here, outside the lock
}

QString FriendList::id(int position) const
{
    return m_shared->entry(position).id;
}

QString FriendList::rating(int position) const
{
    return m_shared->entry(position).rating;
}

FriendList::Entry FriendList::entry(int position) const
{
    return m_shared->entry(position);
}

FriendList::Reader FriendList::reader() const
{
    return Reader(m_shared);
}

} // namespace vortak
