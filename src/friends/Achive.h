// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "friends/FriendWorker.h"

namespace vortak
{

class FriendRuns;

/// "Харкнуть в баланду корешам": voteForFriend with vote 2 to every friend, back to back, whatever
/// the replies say; a failed request ends the run.
class Achive final : public FriendWorker
{
public:
    Achive(FriendRuns& owner, RunSetup setup);

private:
    void Execute() override;

    FriendRuns& m_owner;
    int j = 0;   ///< friends sent a request so far
    int num = 0; ///< replies whose code is "0"
    QStringList Data;
};

} // namespace vortak
