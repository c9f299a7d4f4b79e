// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/Gauge.h"

#include "ui/widgets/AccessibleRenewal.h"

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
    painter.fillRect(rect(), Qt::black);
    painter.fillRect(inner, Qt::white);
    if (m_maximum > 0 && m_progress > 0) {
        const int filled = static_cast<int>(qint64(inner.width()) * m_progress / m_maximum);
        painter.fillRect(QRect(inner.left(), inner.top(), filled, inner.height()), m_foreColour);
    }
}

} // namespace vortak
