// SPDX-License-Identifier: GPL-3.0-or-later
// Button caption colours: they show the state of a switch or a mark, which the logic keeps.
#pragma once

#include <QColor>
#include <optional>

class QAbstractButton;
class QPalette;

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

/// The contrast ratio of two colours as WCAG defines it, from 1 (the same) to 21 (black on white).
double contrastRatio(const QColor& first, const QColor& second);
/// Whether a palette is dark: its window background is darker than its middle grey.
bool isDarkPalette(const QPalette& palette);
/// The least contrast of a text against its background that reads well (WCAG's 4.5:1).
inline constexpr double ReadableContrast = 4.5;
/// colour for a text on background: itself, except on a dark background where it reads worse
/// than ReadableContrast, then the darkest lighter shade of its hue that reads well.
QColor readableOn(const QColor& colour, const QColor& background);
/// fill for what lies behind a light text of a dark palette: itself where text reads on it, else
/// the lightest darker shade of its hue on which it reads.
QColor readableBehind(const QColor& fill, const QColor& text);

} // namespace vortak
