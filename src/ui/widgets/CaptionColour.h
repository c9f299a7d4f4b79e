// SPDX-License-Identifier: GPL-3.0-or-later
// Button caption colours: they show the state of a switch or a mark, which the logic keeps.
#pragma once

#include <QColor>
#include <optional>

class QAbstractButton;

namespace vortak
{

/// The blue of a switch that is on.
inline const QColor SwitchOnColour{0, 0, 255};

QColor captionColour(const QAbstractButton& button);
void setCaptionColour(QAbstractButton& button, const QColor& colour);

/// What a caption shows: nothing, a switch that is on (blue), a mark (the selection highlight).
enum class CaptionState { Plain, On, Marked };
/// Paints the caption for state, and again whenever the desktop's colours change while the program
/// runs, so that a theme switch never changes what the caption says.
void showCaptionState(QAbstractButton& button, CaptionState state);
/// The state the caption shows; none for a button that never showed one.
std::optional<CaptionState> shownCaptionState(const QAbstractButton& button);
/// The system's window-text and selection-highlight colours.
QColor windowTextColour();
QColor highlightColour();

} // namespace vortak
