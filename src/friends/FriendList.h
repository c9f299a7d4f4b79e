// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>
#include <vector>

namespace vortak
{

/// The player's friends who play the game: ids and ratings at positions 1..Capacity in the order
/// of the game's reply. Owned by the main window and written only by its load on the
/// user-interface thread; the friend workers read it.
class FriendList final
{
public:
    static constexpr int Capacity = 10000;

    FriendList();

    /// Walks a getFriendRatings reply record by record and writes friends 1..n; entries behind n
    /// keep what an earlier load left. Returns n. Runs in time linear in the reply's length.
    int load(QStringView reply);

    /// Position 1..Capacity; the empty text outside.
    const QString& id(int position) const;
    const QString& rating(int position) const;

private:
    std::vector<QString> m_ids;
    std::vector<QString> m_ratings;
};

} // namespace vortak
