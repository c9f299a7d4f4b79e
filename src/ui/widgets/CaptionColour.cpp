// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/CaptionColour.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QPalette>
#include <QPointer>
#include <cmath>

namespace vortak
{

// Colours button captions by state and does the contrast arithmetic that keeps them readable.
// showCaptionState() stores the state in a property of the button, and paint() works out the
// colour from that property and the application palette, so a repaint needs nothing but the
// button. One shared event filter calls paint() again after palette changes. The two readable
// functions move a colour's HSL lightness one step at a time until its contrast reaches
// ReadableContrast.
QColor captionColour(const QAbstractButton& button)
{
    return button.palette().color(QPalette::ButtonText);
}

void setCaptionColour(QAbstractButton& button, const QColor& colour)
{
    // Only the enabled look: a disabled button keeps the desktop's greyed caption.
    QPalette palette = button.palette();
    palette.setColor(QPalette::Active, QPalette::ButtonText, colour);
    palette.setColor(QPalette::Inactive, QPalette::ButtonText, colour);
    button.setPalette(palette);
}

namespace
{
// A dynamic property: while it is missing, the button has never shown a state, which differs from
// showing Plain.
constexpr auto StateProperty = "vortakCaptionState";

QColor colourFor(CaptionState state)
{
    // Without a default label a compiler can warn about a state that has no case. Plain ends at
    // the window text colour below.
    switch (state) {
    case CaptionState::On:
        return SwitchOnColour;
    case CaptionState::Marked:
        return highlightColour();
    case CaptionState::Plain:
        break;
    }
    return windowTextColour();
}

void paint(QAbstractButton& button)
{
    const auto state = static_cast<CaptionState>(button.property(StateProperty).toInt());
    // Only a dark palette changes them: the blue of a switch turns light blue on dark grey. Styles
    // draw a button lighter than its palette colour in places (Fusion's gradient, a hover).
    const QColor background = QApplication::palette().color(QPalette::Button).lighter(140);
    // The background tested is 1.4 times as bright as the button colour, grey 50 becoming 70, so a
    // light caption that reads on it reads even better on the plain button.
    const QColor colour =
        isDarkPalette(QApplication::palette()) ? readableOn(colourFor(state), background) : colourFor(state);
    // Setting the palette sends a palette change of its own: only a real change is painted.
    if (captionColour(button) != colour)
        setCaptionColour(button, colour);
}

/// Repaints the buttons that show a state when the application's palette changes.
class PaletteWatcher final : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The button's own palette change counts too: a caption colour set from elsewhere is put
        // back to the one its state calls for.
        if (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::PaletteChange) {
            if (auto* button = qobject_cast<QAbstractButton*>(watched))
                paint(*button);
        }
        // False lets the button still handle the event itself.
        return false;
    }
};

PaletteWatcher& watcher()
{
    // The application object owns the watcher and deletes it. QPointer then turns null, so a later
    // application object in the same process gets a new watcher.
    static QPointer<PaletteWatcher> instance;
    if (!instance)
        instance = new PaletteWatcher(QCoreApplication::instance());
    return *instance;
}
} // namespace

void showCaptionState(QAbstractButton& button, CaptionState state)
{
    if (!button.property(StateProperty).isValid())
        button.installEventFilter(&watcher());
    // Must be read before the property is overwritten. On and Marked both count as checked, so
    // going from Plain to On is announced and from On to Marked is not.
    const bool wasSet = shownCaptionState(button).value_or(CaptionState::Plain) != CaptionState::Plain;
    button.setProperty(StateProperty, static_cast<int>(state));
    paint(button);
    // A screen reader hears the colour as the button's checked state.
    if (wasSet != (state != CaptionState::Plain) && QAccessible::isActive()) {
        QAccessible::State changed;
        // Names the flag that changed, not its new value, so it is true on the way back to Plain
        // as well.
        changed.checked = true;
        QAccessibleStateChangeEvent event(&button, changed);
        QAccessible::updateAccessibility(&event);
    }
}

std::optional<CaptionState> shownCaptionState(const QAbstractButton& button)
{
    const QVariant state = button.property(StateProperty);
    if (!state.isValid())
        return std::nullopt;
    return static_cast<CaptionState>(state.toInt());
}

QColor windowTextColour()
{
    return QApplication::palette().color(QPalette::WindowText);
}

QColor highlightColour()
{
    return QApplication::palette().color(QPalette::Highlight);
}

namespace
{
double luminance(const QColor& colour)
{
    // Turns an sRGB channel into linear light: 0.5 becomes about 0.214. The weights below add up
    // to 1, so white gives 1 and black 0.
    const auto channel = [](float value) {
        return value <= 0.04045F ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}
} // namespace

double contrastRatio(const QColor& first, const QColor& second)
{
    const double a = luminance(first);
    const double b = luminance(second);
    return (qMax(a, b) + 0.05) / (qMin(a, b) + 0.05);
}

bool isDarkPalette(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightnessF() < 0.5;
}

QColor readableOn(const QColor& colour, const QColor& background)
{
    // At a background luminance of 0.18 white still reaches 1.05 / 0.23, about 4.57, just above
    // ReadableContrast. On lighter backgrounds lightening may never get there, so the colour
    // stays. A higher ReadableContrast would need a lower limit here.
    if (contrastRatio(colour, background) >= ReadableContrast || luminance(background) > 0.18)
        return colour;
    const QColor hsl = colour.toHsl();
    // Starting at the colour's own lightness finds the smallest change that is enough.
    // SwitchOnColour on grey 70 starts at a contrast of about 1.1 and is lightened until its
    // luminance is about 0.45. A grey has hue -1, which fromHsl() accepts.
    for (int lightness = hsl.lightness(); lightness < 255; ++lightness) {
        const QColor lighter = QColor::fromHsl(hsl.hslHue(), hsl.hslSaturation(), lightness).toRgb();
        if (contrastRatio(lighter, background) >= ReadableContrast)
            return lighter;
    }
    return Qt::white;
}

QColor readableBehind(const QColor& fill, const QColor& text)
{
    if (contrastRatio(fill, text) >= ReadableContrast)
        return fill;
    const QColor hsl = fill.toHsl();
    // The mirror of readableOn(): darkening the fill raises the contrast only against a lighter
    // text, so text has to be light. Black is the end of the scale.
    for (int lightness = hsl.lightness(); lightness > 0; --lightness) {
        const QColor darker = QColor::fromHsl(hsl.hslHue(), hsl.hslSaturation(), lightness).toRgb();
        if (contrastRatio(darker, text) >= ReadableContrast)
            return darker;
    }
    return Qt::black;
}

} // namespace vortak
