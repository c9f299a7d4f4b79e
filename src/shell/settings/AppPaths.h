// SPDX-License-Identifier: GPL-3.0-or-later
// Where the program keeps its files: config.ini, the log, the sealed key, the demo config.
#pragma once

#include <QString>

namespace vortak::AppPaths
{
/// The product's caption: window titles, the first log line, the tray hint, the autostart entry,
/// the default credit line.
inline constexpr char ProgramCaption[] = "Vortak by Ostrel";
inline QString programCaption()
{
    return QString::fromLatin1(ProgramCaption);
}

/// Sets the organisation and application name "Vortak" that the per-user folders are named after.
/// main() calls it before anything asks for a path.
void setApplicationNames();

/// The config.ini to use: configOption (from --config) when given, else config.ini in
/// executableDir when that folder already holds one (or, on Windows, is one where a file can be
/// made), else config.ini in the per-user config folder (%LOCALAPPDATA%\Vortak on Windows).
QString chooseConfigPath(const QString& configOption, const QString& executableDir);

/// Fixes the config.ini of this process (main() passes the --config value, possibly empty).
void setConfigPath(const QString& configOption);
/// The config.ini of this process; without setConfigPath, the choice for no --config.
QString configPath();
/// vortak.log in the folder of the config.ini in use.
QString logFilePath();

/// The per-user config folder (QStandardPaths::AppConfigLocation).
QString userConfigDir();
/// The per-user data folder (QStandardPaths::AppDataLocation), created when missing.
QString userDataDir();
/// The config.ini of --demo, in the per-user data folder.
QString demoConfigPath();
} // namespace vortak::AppPaths
