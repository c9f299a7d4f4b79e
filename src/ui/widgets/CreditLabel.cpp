// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/CreditLabel.h"

#include "ui/widgets/CaptionColour.h"
#include "ui/widgets/UrlOpener.h"

#include <QMouseEvent>

namespace vortak
{

// Shows link behaviour on a plain label: entering and leaving switch the look through
// setHighlighted, and a left release hands the stored address to UrlOpener.
CreditLabel::CreditLabel(QWidget* parent)
    : QLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void CreditLabel::setCredit(const QString& text, const QUrl& url)
{
    setText(text);
    m_url = url;
}

void CreditLabel::enterEvent(QEnterEvent* event)
{
    setHighlighted(true);
    QLabel::enterEvent(event);
}

void CreditLabel::leaveEvent(QEvent* event)
{
    setHighlighted(false);
    QLabel::leaveEvent(event);
}

void CreditLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // The button may be released elsewhere after a press here; that cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        UrlOpener::open(m_url);
    QLabel::mouseReleaseEvent(event);
}

void CreditLabel::setHighlighted(bool on)
{
    m_highlighted = on;
    QFont f = font();
    f.setUnderline(on);
    setFont(f);
    QPalette p = palette();
    const QPalette desktop;
    const QColor link = isDarkPalette(desktop) ? readableOn(Qt::blue, desktop.color(QPalette::Window)) : Qt::blue;
    p.setColor(QPalette::WindowText, on ? link : desktop.color(QPalette::WindowText));
    setPalette(p);
}

} // namespace vortak
