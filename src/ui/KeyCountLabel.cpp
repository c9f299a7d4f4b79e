// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/KeyCountLabel.h"

#include <QMouseEvent>

namespace vortak
{

// Turns a text label into a link-like button: entering and leaving it switch the font's underline
// on and off, and a left release emits clicked().
KeyCountLabel::KeyCountLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    setCursor(Qt::PointingHandCursor);
}

void KeyCountLabel::setUnderline(bool on)
{
    QFont f = font();
    f.setUnderline(on);
    setFont(f);
}

void KeyCountLabel::enterEvent(QEnterEvent* event)
{
    setUnderline(true);
    QLabel::enterEvent(event);
}

void KeyCountLabel::leaveEvent(QEvent* event)
{
    setUnderline(false);
    QLabel::leaveEvent(event);
}

void KeyCountLabel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    // A release outside the label emits nothing, so dragging away abandons the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

} // namespace vortak
