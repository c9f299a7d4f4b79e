// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/settings/AppPaths.h"

#include "shell/settings/GuardedText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace vortak
{

namespace
{

constexpr auto ConfigFileName = "config.ini";

// The portable zip, unpacked anywhere, keeps its files with it. On Linux a writable folder of the
// program is a build or an unpacked archive, deleted one day with the accounts in it: a config.ini
// already there is kept (portable use), a new one goes to the per-user folder.
#ifdef Q_OS_WIN
constexpr bool BesideWhenWritable = true;
#else
constexpr bool BesideWhenWritable = false;
#endif

GuardedText& chosenConfigPath()
{
    static GuardedText path;
    return path;
}

// Writable by us, found by writing: the permission bits are wrong for root, and on Windows Qt reads
// only the read-only attribute, so a folder under C:\Program Files would count as writable and
// every save in it would fail.
bool isWritableDir(const QString& dir)
{
    if (!QFileInfo(dir).isDir())
        return false;
    QTemporaryFile probe(QDir(dir).absoluteFilePath(QStringLiteral("vortak-probe-XXXXXX")));
    return probe.open();
}

} // namespace

namespace AppPaths
{

void setApplicationNames()
{
    // No organisation name: the per-user folders are then ~/.config/Vortak and ~/.local/share/Vortak
    // rather than Vortak/Vortak.
    QCoreApplication::setApplicationName(QStringLiteral("Vortak"));
}

QString chooseConfigPath(const QString& configOption, const QString& executableDir)
{
    if (!configOption.isEmpty())
        return QFileInfo(configOption).absoluteFilePath();
    if (!executableDir.isEmpty()) {
        QString beside = QDir(executableDir).absoluteFilePath(QLatin1String(ConfigFileName));
        if (QFileInfo::exists(beside) || (BesideWhenWritable && isWritableDir(executableDir)))
            return beside;
    }
    const QString dir = userConfigDir();
    QDir().mkpath(dir);
    return QDir(dir).absoluteFilePath(QLatin1String(ConfigFileName));
}

void setConfigPath(const QString& configOption)
{
    const QString path = chooseConfigPath(configOption, QCoreApplication::applicationDirPath());
    chosenConfigPath().set(path);
}

QString configPath()
{
    if (QString chosen = chosenConfigPath().get(); !chosen.isEmpty())
        return chosen;
    setConfigPath({});
    return chosenConfigPath().get();
}

QString logFilePath()
{
    return QFileInfo(configPath()).absoluteDir().absoluteFilePath(QStringLiteral("vortak.log"));
}

QString userConfigDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

QString userDataDir()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(dir);
    return dir;
}

QString demoConfigPath()
{
    const QString dir = QDir(userDataDir()).absoluteFilePath(QStringLiteral("demo"));
    QDir().mkpath(dir);
    return QDir(dir).absoluteFilePath(QLatin1String(ConfigFileName));
}

} // namespace AppPaths

} // namespace vortak
