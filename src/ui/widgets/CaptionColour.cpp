// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/CaptionColour.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QPalette>
#include <QPointer>

namespace vortak
{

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
constexpr auto StateProperty = "vortakCaptionState";

QColor colourFor(CaptionState state)
{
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
    const QColor colour = colourFor(state);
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
        if (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::PaletteChange) {
            if (auto* button = qobject_cast<QAbstractButton*>(watched))
                paint(*button);
        }
        return false;
    }
};

PaletteWatcher& watcher()
{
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
    const bool wasSet = shownCaptionState(button).value_or(CaptionState::Plain) != CaptionState::Plain;
    button.setProperty(StateProperty, static_cast<int>(state));
    paint(button);
    // A screen reader hears the colour as the button's checked state.
    if (wasSet != (state != CaptionState::Plain) && QAccessible::isActive()) {
        QAccessible::State changed;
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

} // namespace vortak
