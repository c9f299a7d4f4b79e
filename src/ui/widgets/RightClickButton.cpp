// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/RightClickButton.h"

#include "ui/widgets/KeyboardMenu.h"

#include <QMouseEvent>

namespace vortak
{

// Turns a right press of the mouse, and the call from KeyboardMenu, into one signal, rightPressed.
RightClickButton::RightClickButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
{
    new KeyboardMenu(*this, [this] { Q_EMIT rightPressed(); });
}

void RightClickButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        // The right press ends here; the other buttons keep the usual handling of QPushButton.
        event->accept();
        Q_EMIT rightPressed();
        return;
    }
    QPushButton::mousePressEvent(event);
}

} // namespace vortak
