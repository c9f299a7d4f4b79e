// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QIcon>
#include <QObject>
#include <QString>
#include <QSystemTrayIcon>
#include <optional>

namespace vortak
{

/// The notification-area icon: hidden until the login, its hint set by the session start; a click
/// is the only thing it reports.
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
    /// The program's icon, from the SVG the installation also puts in the icon theme.
    static QIcon programIcon();

    void setVisible(bool visible);
    bool isVisible() const { return m_visible; }
    void setHint(const QString& hint);
    const QString& hint() const { return m_hint; }

Q_SIGNALS:
    /// Once per click, and once per double click.
    void clicked();

private:
    void activated(QSystemTrayIcon::ActivationReason reason);

    QSystemTrayIcon* m_icon = nullptr;
    QElapsedTimer m_sinceTrigger;
    QString m_hint;
    bool m_visible = false;
};

} // namespace vortak
