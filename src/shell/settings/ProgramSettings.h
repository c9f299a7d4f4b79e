// SPDX-License-Identifier: GPL-3.0-or-later
// The keys of config.ini with their built-in defaults, and the program's own settings.
#pragma once

#include "shell/settings/ConfigFile.h"

#include <QString>
#include <QStringList>

namespace vortak
{

/// Keys of an account section.
namespace AccountKey
{
inline constexpr auto Id = "id";
inline constexpr auto Auth = "auth";
inline constexpr auto Actions = "actions";
inline constexpr auto Prison = "prison";
inline constexpr auto DoPrison = "doPrison";
inline constexpr auto SaveLoadSettings = "saveLoadSettings";
inline constexpr auto LoadBossList = "loadBossList";
inline constexpr auto BossListPath = "bossListPath";
inline constexpr auto AutoHit = "autoHit";
} // namespace AccountKey

/// Keys of the section programmSettings.
namespace ProgramKey
{
inline constexpr auto LastLogin = "lastLogin";
inline constexpr auto Load = "load";
inline constexpr auto AutoStart = "autoStart";
inline constexpr auto Referer = "referer";
inline constexpr auto UpdateHost = "updateHost";
inline constexpr auto ProfileUrl = "profileUrl";
inline constexpr auto DuelAccount = "duelAccount";
inline constexpr auto DuelOpponent = "duelOpponent";
inline constexpr auto CreditText = "creditText";
inline constexpr auto CreditUrl = "creditUrl";
/// The control page's password (its Argon2id hash) and the further names its Host header may give.
inline constexpr auto WebPasswordHash = "webPasswordHash";
inline constexpr auto WebHosts = "webHosts";
/// Seconds between the logins of a service's accounts.
inline constexpr auto LoginSpacing = "loginSpacing";
/// "server1" … "server6"; the empty text outside 1..6.
QString server(int serverNumber);
} // namespace ProgramKey

/// Values of the key load.
inline constexpr auto LoadManual = "manual";
inline constexpr auto LoadAuto = "auto";

/// The built-in default of an account key or a programmSettings key (the empty text for keys
/// whose default is empty and for unknown keys).
QString settingDefault(const QString& key);

/// One account's section; a missing key reads as its default.
class AccountSettings final
{
public:
    AccountSettings(ConfigFile file, QString account);

    const QString& account() const { return m_account; }
    QString value(const char* key) const;
    bool setValue(const char* key, const QString& value);

private:
    ConfigFile m_file;
    QString m_account;
};

/// The section programmSettings. Read at the moment of each call: nothing is cached.
class ProgramSettings final
{
public:
    explicit ProgramSettings(ConfigFile file);

    QString value(const QString& key) const;
    bool setValue(const QString& key, const QString& value);

    /// server1 … server6, then the Referer, in one reading of the file: they belong together.
    QStringList serverValues() const;
    /// True while address is still the placeholder of a fresh config.ini for server 1..6.
    static bool isPlaceholderServer(int number, const QString& address);
    QString updateHost() const;
    QString profileUrl() const;
    /// The profile page of a game user id: profileUrl followed by the id.
    QString profileAddress(const QString& userId) const;
    QString duelAccount() const;
    QString duelOpponent() const;
    QString creditText() const;
    QString creditUrl() const;

    QString lastLogin() const;
    /// True only when load is "auto"; any other value means manual login.
    bool autoLogin() const;
    bool autoStart() const;
    /// loginSpacing: seconds, a fraction allowed; missing, not a number or below 0 is the default
    /// of 2 s, more than an hour is an hour.
    int loginSpacingMs() const;

private:
    ConfigFile m_file;
};

} // namespace vortak
