// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QSocketNotifier;

namespace vortak
{

/// SIGTERM and SIGINT (a desktop logout, systemctl stop, Ctrl+C; on Windows a log-off or shut-down,
/// a closed console, Ctrl+C) as a Qt signal on the thread that created this object, so that the program ends as closing
/// its main window does instead of dying in the middle of its work. One object per process.
class TerminationSignals final : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    /// Restores the default handling.
    ~TerminationSignals() override;

    /// False when the handlers could not be installed (the defaults then stay).
    bool isInstalled() const { return m_installed; }

Q_SIGNALS:
    void received(int signalNumber);

private:
    void readPipe();

    QSocketNotifier* m_notifier = nullptr;
    bool m_installed = false;
};

} // namespace vortak
