// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/KeyCountLabel.h"

#include "ui/widgets/AccessibleRenewal.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace vortak
{

KeyCountLabel::KeyCountLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    setCursor(Qt::PointingHandCursor);
    // Reached by Tab; a click buys without taking the focus, as before.
    setFocusPolicy(Qt::TabFocus);
    renewAccessibleInterface(*this);
}

void KeyCountLabel::click()
{
    Q_EMIT clicked();
}

// The underline is the label's only mark of a button, for the pointer and the focus alike.
void KeyCountLabel::showUnderline()
{
    QFont f = font();
    f.setUnderline(m_hovered || hasFocus());
    setFont(f);
}

void KeyCountLabel::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    showUnderline();
    QLabel::enterEvent(event);
}

void KeyCountLabel::leaveEvent(QEvent* event)
{
    m_hovered = false;
    showUnderline();
    QLabel::leaveEvent(event);
}

void KeyCountLabel::focusInEvent(QFocusEvent* event)
{
    QLabel::focusInEvent(event);
    showUnderline();
}

void KeyCountLabel::focusOutEvent(QFocusEvent* event)
{
    QLabel::focusOutEvent(event);
    showUnderline();
}

void KeyCountLabel::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
            event->accept();
            click();
            return;
        }
        break;
    default:
        break;
    }
    QLabel::keyPressEvent(event);
}

void KeyCountLabel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        click();
}

} // namespace vortak
