// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/TrayIcon.h"

#include "session/Game.h"
#include "session/TrayNotices.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QTimer>
#include <utility>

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

    m_menu = std::make_unique<QMenu>();
    m_toggleAction = m_menu->addAction(QStringLiteral("Показать"));
    connect(m_toggleAction, &QAction::triggered, this, &TrayIcon::clicked);
    QAction* statistics = m_menu->addAction(QStringLiteral("Статистика"));
    connect(statistics, &QAction::triggered, this, &TrayIcon::statisticsRequested);
    QAction* quit = m_menu->addAction(QStringLiteral("Выход"));
    connect(quit, &QAction::triggered, this, &TrayIcon::closeWindow);
    connect(m_menu.get(), &QMenu::aboutToShow, this, &TrayIcon::updateMenu);
    m_icon->setContextMenu(m_menu.get());

    m_placeWatch = new QTimer(this);
    m_placeWatch->setInterval(50);
    m_placeWatch->setSingleShot(true);
    connect(m_placeWatch, &QTimer::timeout, this, &TrayIcon::sendPending);

    m_trayWatch = new QTimer(this);
    m_trayWatch->setInterval(5000);
    connect(m_trayWatch, &QTimer::timeout, this, &TrayIcon::lookForTray);
}

void TrayIcon::updateMenu()
{
    const auto* window = qobject_cast<QWidget*>(parent());
    m_toggleAction->setText(window && window->isVisible() ? QStringLiteral("Скрыть") : QStringLiteral("Показать"));
}

void TrayIcon::closeWindow()
{
    if (auto* window = qobject_cast<QWidget*>(parent()))
        window->close();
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
    // The build draws the SVG into one PNG per size that desktops ask for: QtGui reads PNG by
    // itself, where the SVG would need Qt Svg, which the Windows build's Qt does not have.
    const QDir pictures(QStringLiteral(":/icons"));
    QIcon icon;
    for (const QString& name : pictures.entryList(QDir::Files))
        icon.addFile(pictures.filePath(name));
    return icon;
}

void TrayIcon::setVisible(bool visible)
{
    m_visible = visible;
    m_trayWatch->stop();
    // Only a desktop with a notification area gets the real icon; Qt would warn otherwise. A panel
    // often starts after the programs of the session, so a missing one is looked for again.
    if (isAvailable())
        m_icon->setVisible(visible);
    else if (visible)
        m_trayWatch->start();
}

void TrayIcon::lookForTray()
{
    if (!isAvailable())
        return;
    m_trayWatch->stop();
    m_icon->setVisible(m_visible);
}

bool TrayIcon::isShownInTray() const
{
    return m_icon->isVisible();
}

void TrayIcon::notify(const QString& title, const QString& text)
{
    if (!m_icon->isVisible())
        return;
    m_notices.append(text);
    if (m_pending.isEmpty())
        m_sincePending.start();
    m_pending.append({title, text});
    sendPending();
}

void TrayIcon::sendPending()
{
    // A balloon sent before the notification area placed the icon points at the screen's corner,
    // where the icon stands until then. A tray that never tells where its icons are (one on D-Bus),
    // or one that really is in that corner, gets them after a short wait.
    const QRect place = m_icon->geometry();
    const bool placed = !place.isEmpty() && place.topLeft() != QPoint(0, 0);
    if (!placed && m_sincePending.elapsed() < PlaceWaitMs) {
        m_placeWatch->start();
        return;
    }
    m_placeWatch->stop();
    if (!m_icon->isVisible()) {
        m_pending.clear();
        return;
    }
    for (const auto& [title, text] : std::exchange(m_pending, {})) {
        m_noticePlace = m_icon->geometry();
        m_icon->showMessage(title, text, QSystemTrayIcon::Information, 10000);
    }
}

void TrayIcon::notifyMomentsOf(const Game& game)
{
    // Shown only while the icon is in the tray, which it is from the login on.
    connect(&game, &Game::eventNoted, this, [this, &game](SessionEvent event) {
        if (const std::optional<QString> notice = TrayNotices::forEvent(event))
            notify(QStringLiteral("Vortak - ") + game.session().accountName, *notice);
    });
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
