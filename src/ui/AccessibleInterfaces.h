// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace vortak
{

/// Gives a screen reader what Qt's own accessible interfaces leave out on these windows: the log's
/// text, a named box announced by its name rather than its current entry, the checked state of a
/// button whose caption colour shows a mark or a switch, the gauges' values, the key counts as
/// buttons, the boss queue as a list, a group by its own title and a chart as a chart. Each window calls it; the first
/// call installs.
void installAccessibleInterfaces();

} // namespace vortak
