// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "friends/FriendWorker.h"

namespace vortak
{

class FriendRuns;

/// "Отправить подогревы корешам": sendPresent to the friends in list order, up to 50 per request,
/// until the presents target has that many successes, the list ends or a request fails.
class Present final : public FriendWorker
{
public:
    Present(FriendRuns& owner, RunSetup setup, std::shared_ptr<const std::atomic<int>> target,
        std::chrono::milliseconds pause);

private:
    void Execute() override;
    /// Sends f, counts the reply into num, empties f and pauses; false when the run must end.
    bool sendGathered();

    FriendRuns& m_owner;
    const std::shared_ptr<const std::atomic<int>> m_target;
    const std::chrono::milliseconds m_pause;
    int j = 0;   ///< friends gathered into requests so far
    int num = 0; ///< response elements whose code is "0"
    int pid = 1; ///< the present id, from the player's level
    QString f;   ///< the ids gathered for the next request, each followed by ","
    QStringList Data;
};

} // namespace vortak
