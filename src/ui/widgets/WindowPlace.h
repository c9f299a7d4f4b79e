// SPDX-License-Identifier: GPL-3.0-or-later
// Where a window opens: over the window it belongs to and whole on that window's screen.
#pragma once

class QWidget;

namespace vortak
{

/// Moves window, before it is shown, so that its frame is centred over anchor's (over the screen's
/// work area without an anchor on screen) and lies inside the work area, shrinking a resizable window
/// that is larger than it.
void placeOver(QWidget& window, const QWidget* anchor);

} // namespace vortak
