// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/TrayIcon.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

// The icon lives in a static library's resource, which the linker keeps only when asked for it.
static void initIconResource()
{
    Q_INIT_RESOURCE(icons);
}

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
    initIconResource();
    // Drawn here from the SVG at the sizes desktops ask for, so no image plug-in is needed for it.
    QSvgRenderer renderer(QStringLiteral(":/icons/vortak.svg"));
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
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
