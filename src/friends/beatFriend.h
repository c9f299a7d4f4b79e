// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "friends/FriendWorker.h"

#include <optional>

namespace vortak
{

class FriendAttack;

/// The attack on one friend: challengeToDuel again and again, with the window's pause after each,
/// until the count is reached or a stop is asked for (checked before each attack) or a request fails.
class beatFriend final : public FriendWorker
{
public:
    beatFriend(FriendAttack& owner, RunSetup setup);

    /// The stop request: the attack under way and its pause are finished first.
    void stop() { requestInterruption(); }

private:
    void Execute() override;

    FriendAttack& m_owner;
    int i = 0;                    ///< attacks sent so far
    int num = 0;                  ///< attacks planned
    int wins = 0;                 ///< replies with win "1"
    int collect = 0;              ///< items found
    qint64 rating = 0;            ///< sum of the replies' rating values (64 bits: no overflow)
    QString enemy;                ///< the friend id when the run started
    std::optional<int> m_delayMs; ///< the pause; none when the delay box held no whole number
    QStringList Data;
};

} // namespace vortak
