// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace vortak
{

/// The process holds the player's keys in its memory: no core file of it is written, and other
/// processes of the same user cannot attach to it or read its memory, as ssh-agent does it. Linux
/// only (the process's dumpable flag); Windows keeps another user's processes out by itself.
void makeProcessUndumpable();

} // namespace vortak
