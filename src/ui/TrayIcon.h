// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QSystemTrayIcon>
#include <memory>
#include <optional>
#include <utility>

class QAction;
class QMenu;
class QTimer;

namespace vortak
{

class Game;

/// The notification-area icon: hidden until the login, its hint set by the session start, and the
/// balloons of the session's moments while it is shown. A click
/// and the menu's "Показать"/"Скрыть" report clicked(), its "Статистика" statisticsRequested(); the
/// menu's "Выход" closes the window the icon belongs to (its parent), which ends the program. A notification area that
/// appears only after the login still gets the icon.
class TrayIcon final : public QObject
{
    Q_OBJECT

public:
    explicit TrayIcon(QObject* parent = nullptr);
    ~TrayIcon() override;

    /// False where the desktop has no notification area: the main window must then stay reachable
    /// without it.
    static bool isAvailable();
    /// Tests decide availability; nullopt asks the desktop again.
    static void setAvailableForTesting(std::optional<bool> available);
    /// The program's icon at every size it is built in, drawn from the SVG the installation also puts
    /// in the icon theme.
    static QIcon programIcon();

    void setVisible(bool visible);
    /// Whether the program wants the icon; isShownInTray() whether the desktop has it.
    bool isVisible() const { return m_visible; }
    bool isShownInTray() const;
    /// A balloon message, shown only while the icon is in a notification area.
    void notify(const QString& title, const QString& text);
    /// The texts of the balloons shown so far (for tests).
    const QStringList& notices() const { return m_notices; }
    /// Whether balloons wait for the notification area to place the icon, and where the icon was
    /// when the last one went out.
    bool hasPendingNotices() const { return !m_pending.isEmpty(); }
    QRect lastNoticePlace() const { return m_noticePlace; }

    QMenu& menu() { return *m_menu; }
    /// Looks for a notification area that appeared after the program started.
    QTimer& trayWatch() { return *m_trayWatch; }
    void setHint(const QString& hint);
    const QString& hint() const { return m_hint; }
    /// From now on the moments of game that the player is told of (TrayNotices) come as balloons,
    /// titled with the account. game must outlive the icon.
    void notifyMomentsOf(const Game& game);

Q_SIGNALS:
    /// Once per click, and once per double click.
    void clicked();
    /// The menu's "Статистика".
    void statisticsRequested();

private:
    void activated(QSystemTrayIcon::ActivationReason reason);
    void updateMenu();
    void closeWindow();
    void lookForTray();
    void sendPending();

    static constexpr qint64 PlaceWaitMs = 3000;

    QSystemTrayIcon* m_icon = nullptr;
    std::unique_ptr<QMenu> m_menu; // a QMenu takes only a widget for a parent
    QAction* m_toggleAction = nullptr;
    QTimer* m_trayWatch = nullptr;
    QTimer* m_placeWatch = nullptr;
    QList<std::pair<QString, QString>> m_pending; // title, text
    QElapsedTimer m_sincePending;
    QRect m_noticePlace;
    QStringList m_notices;
    QElapsedTimer m_sinceTrigger;
    QString m_hint;
    bool m_visible = false;
};

} // namespace vortak
