// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace vortak
{

/// The three mass actions on all friends, in the order of their buttons.
enum class FriendRunKind { Strength, Presents, Soup };

/// The window side of the mass actions: each kind's button with the progress bar that lies over it.
/// Called on the user-interface thread only.
class FriendRunsDisplay
{
public:
    virtual ~FriendRunsDisplay() = default;

    /// Running: the button hidden, the bar shown. Idle: the button shown, the bar at 0 and hidden.
    virtual void showRunning(FriendRunKind kind, bool running) = 0;
    virtual void setBarMaximum(FriendRunKind kind, int maximum) = 0;
    virtual void setBarPosition(FriendRunKind kind, int position) = 0;
};

} // namespace vortak
