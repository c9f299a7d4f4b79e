// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <functional>

class QKeyEvent;
class QWidget;

namespace vortak
{

/// The keyboard's way to what the right button does on a widget: the Menu key and Shift+F10 call
/// the action while the widget has the focus. Some platforms also send a context-menu event for
/// the same press; that one is dropped, so the action runs once.
class KeyboardMenu final : public QObject
{
    Q_OBJECT

public:
    /// Watches widget, which owns this object; action runs on each press.
    KeyboardMenu(QWidget& widget, std::function<void()> action);

    static bool isMenuKey(const QKeyEvent& key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> m_action;
};

} // namespace vortak
