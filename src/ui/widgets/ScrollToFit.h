// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace vortak
{

/// A window of a fixed client size that does not fit into the screen's available area, its frame
/// included (a small screen at a large scaling), gets its content into a scroll area inside and
/// the size that fits; the content keeps its own size. Content once moved there stays: a later
/// call, as on a larger screen, only sizes the window anew (to the client size when it fits).
/// Returns whether the content is in a scroll area now.
bool scrollToFit(QWidget& window, const QSize& client, const QRect& available, const QMargins& frame);

} // namespace vortak
