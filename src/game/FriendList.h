// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>
#include <memory>

namespace vortak
{

/// The player's friends who play the game: ids and ratings at positions 1..Capacity in the order
/// of the game's reply. Loaded on the user-interface thread (the session start, "Обновить" of the
/// attack window) while the friend workers may be reading it: every read sees one whole load,
/// never an entry that a load is still writing.
class FriendList final
{
public:
    static constexpr int Capacity = 10000;

    struct Entry
    {
        QString id;
        QString rating;
    };

    /// A handle on the list for a worker: it stays valid even if the list's owner goes first.
    class Reader final
    {
    public:
        QString id(int position) const;
        Entry entry(int position) const;

    private:
        friend class FriendList;
        struct Shared;
        explicit Reader(std::shared_ptr<const Shared> shared);
        std::shared_ptr<const Shared> m_shared;
    };

    FriendList();
    ~FriendList();
    FriendList(const FriendList&) = delete;
    FriendList& operator=(const FriendList&) = delete;

    /// Walks a getFriendRatings reply record by record and writes friends 1..n; entries behind n
    /// keep what an earlier load left. Returns n. Runs in time linear in the reply's length; the
    /// new entries replace the old ones at once when the walk is done.
    int load(QStringView reply);

    /// Position 1..Capacity; the empty text outside. Safe on any thread.
    QString id(int position) const;
    QString rating(int position) const;
    Entry entry(int position) const;

    Reader reader() const;

private:
    std::shared_ptr<Reader::Shared> m_shared;
};

} // namespace vortak
