// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace vortak
{

/// How the urgent tasks start the strength and presents runs: they set the run's target to count
/// and start a run, and return at once while it goes on.
class FriendTasks
{
public:
    virtual ~FriendTasks() = default;

    virtual void taskStrength(int count) = 0;
    virtual void taskPresents(int count) = 0;
};

} // namespace vortak
