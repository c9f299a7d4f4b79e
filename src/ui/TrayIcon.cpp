// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/TrayIcon.h"

#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QPixmap>

namespace vortak
{

namespace
{
std::optional<bool> g_availableForTesting;
}

TrayIcon::TrayIcon(QObject* parent)
    : QObject(parent)
{
    m_icon = new QSystemTrayIcon(programIcon(), this);
    connect(m_icon, &QSystemTrayIcon::activated, this, &TrayIcon::activated);
}

void TrayIcon::activated(QSystemTrayIcon::ActivationReason reason)
{
    if (reason == QSystemTrayIcon::Trigger) {
        m_sinceTrigger.start();
        Q_EMIT clicked();
        return;
    }
    if (reason != QSystemTrayIcon::DoubleClick)
        return;
    // The first click of a double click came as a click of its own: a second toggle would undo
    // it. A double click with no click before it still counts once.
    if (m_sinceTrigger.isValid() && m_sinceTrigger.elapsed() <= 2 * QApplication::doubleClickInterval())
        return;
    Q_EMIT clicked();
}

TrayIcon::~TrayIcon() = default;

bool TrayIcon::isAvailable()
{
    if (g_availableForTesting)
        return *g_availableForTesting;
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayIcon::setAvailableForTesting(std::optional<bool> available)
{
    g_availableForTesting = available;
}

QIcon TrayIcon::programIcon()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(128, 0, 0));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(24);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("V"));
    painter.end();
    return QIcon(pixmap);
}

void TrayIcon::setVisible(bool visible)
{
    m_visible = visible;
    // Only a desktop with a notification area gets the real icon; Qt would warn otherwise.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        m_icon->setVisible(visible);
}

void TrayIcon::setHint(const QString& hint)
{
    m_hint = hint;
    // The hint's lines are joined by carriage returns; tool tips here break lines at line feeds.
    QString shown = hint;
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    m_icon->setToolTip(shown);
}

} // namespace vortak
