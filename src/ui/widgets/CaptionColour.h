// SPDX-License-Identifier: GPL-3.0-or-later
// Button caption colours: for the switches and marks they are the only store of the state.
#pragma once

#include <QColor>

class QAbstractButton;

namespace vortak
{

/// The blue of a switch that is on.
inline const QColor SwitchOnColour{0, 0, 255};

QColor captionColour(const QAbstractButton& button);
void setCaptionColour(QAbstractButton& button, const QColor& colour);
/// The system's window-text and selection-highlight colours.
QColor windowTextColour();
QColor highlightColour();

} // namespace vortak
