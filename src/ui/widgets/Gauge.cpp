// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/Gauge.h"

#include "ui/widgets/AccessibleRenewal.h"
#include "ui/widgets/CaptionColour.h"

#include <QPainter>

namespace vortak
{

Gauge::Gauge(QWidget* parent)
    : QWidget(parent)
{
    renewAccessibleInterface(*this);
}

bool Gauge::setMaximum(int maximum)
{
    if (maximum < 0)
        return false;
    m_maximum = maximum;
    // With progress at 80, lowering the maximum to 50 leaves progress at 50.
    m_progress = qMin(m_progress, m_maximum);
    update();
    return true;
}

void Gauge::setProgress(int progress)
{
    const int bounded = qBound(0, progress, m_maximum);
    if (bounded == m_progress)
        return;
    m_progress = bounded;
    update();
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, m_progress);
        QAccessible::updateAccessibility(&event);
    }
}

void Gauge::setForeColour(const QColor& colour)
{
    m_foreColour = colour;
    update();
}

void Gauge::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    // Black and white under a light palette; a dark one's own, so that the text over it reads.
    painter.fillRect(rect(), palette().color(QPalette::WindowText));
    painter.fillRect(inner, palette().color(QPalette::Base));
    if (m_maximum > 0 && m_progress > 0) {
        const int filled = static_cast<int>(qint64(inner.width()) * m_progress / m_maximum);
        // A dark palette's light text over it needs a darker shade of the bright ones (lime).
        const QColor fill = isDarkPalette(palette())
            ? readableBehind(m_foreColour, palette().color(QPalette::WindowText))
            : m_foreColour;
        painter.fillRect(QRect(inner.left(), inner.top(), filled, inner.height()), fill);
    }
}

} // namespace vortak
