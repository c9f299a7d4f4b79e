// SPDX-License-Identifier: GPL-3.0-or-later
// What every benchmark that starts the program sets before the application object exists, and the
// memory figure they report.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

namespace vortak::bench
{

/// Offscreen unless a platform was asked for, per-user folders inside home (the demo's config and
/// the autostart entry stay out of the user's own), and no session bus (no keyring prompt).
inline void isolateFromTheUser(const QTemporaryDir& home)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}

/// The process's resident memory in KiB, -1 where /proc tells none.
inline long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

} // namespace vortak::bench
