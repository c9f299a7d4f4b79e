// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/WindowPlace.h"

#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QWidget>

namespace vortak
{

namespace
{
// A window not yet mapped has no frame: a shown window's frame is the same window manager's, else
// a usual title bar and border.
QMargins frameOf(const QWidget& window, const QWidget* anchor)
{
    for (const QWidget* shown : {&window, anchor}) {
        if (shown == nullptr || !shown->isVisible())
            continue;
        const QRect frame = shown->frameGeometry();
        const QRect inner = shown->geometry();
        const QMargins margins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom());
        if (margins != QMargins())
            return margins;
    }
    return {4, 28, 4, 4};
}
} // namespace

void placeOver(QWidget& window, const QWidget* anchor)
{
    const bool anchored = anchor != nullptr && anchor->isVisible();
    QScreen* screen = anchored ? anchor->screen() : window.screen();
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    const QRect area = screen->availableGeometry();
    const QMargins frame = frameOf(window, anchor);
    if (window.minimumSize() != window.maximumSize()) {
        const QSize room = area.size().shrunkBy(frame);
        window.resize(window.size().boundedTo(room).expandedTo(window.minimumSize()));
    }
    QRect placed(QPoint(), window.size().grownBy(frame));
    placed.moveCenter(anchored ? anchor->frameGeometry().center() : area.center());
    // Inside the work area, the title bar first where the window is larger still.
    placed.moveRight(qMin(placed.right(), area.right()));
    placed.moveBottom(qMin(placed.bottom(), area.bottom()));
    placed.moveLeft(qMax(placed.left(), area.left()));
    placed.moveTop(qMax(placed.top(), area.top()));
    window.move(placed.topLeft());
}

} // namespace vortak
