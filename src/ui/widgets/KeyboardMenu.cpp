// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/KeyboardMenu.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QWidget>

namespace vortak
{

KeyboardMenu::KeyboardMenu(QWidget& widget, std::function<void()> action)
    : QObject(&widget)
    , m_action(std::move(action))
{
    widget.installEventFilter(this);
}

bool KeyboardMenu::isMenuKey(const QKeyEvent& key)
{
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    return (key.key() == Qt::Key_Menu && modifiers == Qt::NoModifier)
        || (key.key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier);
}

bool KeyboardMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && isMenuKey(*static_cast<QKeyEvent*>(event))) {
        event->accept();
        m_action();
        return true;
    }
    // The platform's own event for the key above (X11 for the Menu key, Windows for both).
    if (event->type() == QEvent::ContextMenu
        && static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
        event->accept();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vortak
