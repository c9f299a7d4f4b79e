// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/process/Autostart.h"

#include "shell/settings/AppPaths.h"
#include "shell/settings/GuardedText.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <algorithm>

namespace vortak
{

namespace
{

constexpr auto EntryName = AppPaths::ProgramCaption;

GuardedText& placeOverride()
{
    static GuardedText place;
    return place;
}

#ifdef _WIN32

constexpr auto RunKey = "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";

QString runKeyPath()
{
    // A test's own key, named after its folder: tests running side by side, and the player's own
    // Run value, never meet.
    if (const QString place = placeOverride().get(); !place.isEmpty())
        return QStringLiteral("HKEY_CURRENT_USER\\Software\\Vortak tests\\")
            + QString::fromLatin1(QCryptographicHash::hash(place.toUtf8(), QCryptographicHash::Sha1).toHex().left(16))
            + QStringLiteral("\\Run");
    return QLatin1String(RunKey);
}

QSettings runKey()
{
    return QSettings(runKeyPath(), QSettings::NativeFormat);
}

#else

QString autostartDir()
{
    if (QString dir = placeOverride().get(); !dir.isEmpty())
        return dir;
    // $XDG_CONFIG_HOME/autostart, ~/.config/autostart when it is not set.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
}

QString entryFile()
{
    return QDir(autostartDir()).absoluteFilePath(QLatin1String(EntryName) + QStringLiteral(".desktop"));
}

// One argument of the Exec value, quoted (inside quotes ", `, $ and \ take a backslash), % doubled
// for the field codes, then the desktop file's own escaping of \ in string values.
QString quotedArgument(const QString& argument)
{
    QString quoted;
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted.append(u'\\');
        quoted.append(c);
    }
    quoted.replace(QLatin1String("%"), QLatin1String("%%"));
    quoted = u'"' + quoted + u'"';
    return quoted.replace(QLatin1String("\\"), QLatin1String("\\\\"));
}

QString execValue(const QString& executablePath, const QStringList& arguments)
{
    QStringList parts{quotedArgument(executablePath)};
    for (const QString& argument : arguments)
        parts << quotedArgument(argument);
    return parts.join(u' ');
}

#endif

} // namespace

void Autostart::setAutostartPlaceForTesting(const QString& place)
{
    placeOverride().set(place);
}

bool Autostart::isEnabled()
{
#ifdef _WIN32
    // Only the entry's presence counts, not its command: an entry that names an old path still
    // reads as enabled until enable() rewrites it.
    return runKey().contains(QLatin1String(EntryName));
#else
    return QFile::exists(entryFile());
#endif
}

QString Autostart::entryLocation()
{
#ifdef _WIN32
    return runKeyPath() + u'\\' + QLatin1String(EntryName);
#else
    return QDir::toNativeSeparators(entryFile());
#endif
}

bool Autostart::enable(const QString& executablePath, const QStringList& arguments, WriteError* error)
{
    const auto fail = [error](const QString& detail) {
        if (error)
            *error = {WriteFailure::Other, detail};
        return false;
    };
    // A line break would end the entry's line and start another one of our choosing.
    const auto unsafe = [](const QString& text) {
        return text.contains(u'\n') || text.contains(u'\r') || text.contains(QChar(0));
    };
    if (executablePath.isEmpty())
        return fail(QStringLiteral("путь программы неизвестен"));
    if (unsafe(executablePath) || std::any_of(arguments.begin(), arguments.end(), unsafe))
        return fail(QStringLiteral("путь программы или её параметры содержат перевод строки"));
#ifdef _WIN32
    QSettings key = runKey();
    // Quoted, so that a path with blanks cannot be taken for a shorter program path plus arguments.
    QString command = u'"' + QDir::toNativeSeparators(executablePath) + u'"';
    for (const QString& argument : arguments)
        command += QLatin1String(" \"") + QString(argument).replace(u'"', QLatin1String("\\\"")) + u'"';
    key.setValue(QLatin1String(EntryName), command);
    key.sync();
    return key.status() == QSettings::NoError
        || fail(QStringLiteral("нет доступа к разделу реестра %1").arg(runKeyPath()));
#else
    const QByteArray entry = QStringLiteral("[Desktop Entry]\n"
                                            "Type=Application\n"
                                            "Name=%1\n"
                                            "Exec=%2\n"
                                            "Icon=" VORTAK_APP_ID "\n"
                                            "Terminal=false\n"
                                            "X-GNOME-Autostart-enabled=true\n")
                                 .arg(QLatin1String(EntryName), execValue(executablePath, arguments))
                                 .toUtf8();
    return writeFileAtomically(entryFile(), entry, error);
#endif
}

bool Autostart::disable(WriteError* error)
{
#ifdef _WIN32
    QSettings key = runKey();
    key.remove(QLatin1String(EntryName));
    key.sync();
    if (key.status() == QSettings::NoError)
        return true;
    if (error)
        *error = {WriteFailure::Other, QStringLiteral("нет доступа к разделу реестра %1").arg(runKeyPath())};
    return false;
#else
    return removeFile(entryFile(), error);
#endif
}

} // namespace vortak
