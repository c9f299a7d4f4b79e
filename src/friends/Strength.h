// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "friends/FriendWorker.h"

namespace vortak
{

class FriendRuns;

/// "Прокачать бицуху корешам": voteForFriend with vote 5 to the friends in list order until the
/// strength target has that many successes, the list ends or a request fails.
class Strength final : public FriendWorker
{
public:
    Strength(FriendRuns& owner, RunSetup setup, std::shared_ptr<const std::atomic<int>> target,
        std::chrono::milliseconds pause);

private:
    void Execute() override;

    FriendRuns& m_owner;
    const std::shared_ptr<const std::atomic<int>> m_target;
    const std::chrono::milliseconds m_pause;
    int j = 0;   ///< friends sent a request so far
    int num = 0; ///< replies whose code is "0"
    QStringList Data;
};

} // namespace vortak
