// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/settings/ProgramSettings.h"

#include "shell/settings/AppPaths.h"

#include <QHash>

#include <algorithm>

namespace vortak
{

namespace
{

// The game's real addresses are not known to us; .invalid never resolves, so an unconfigured
// program fails its login at once instead of talking to a stranger's host.
const QHash<QString, QString>& defaults()
{
    // The table is built on the first call and kept for the life of the process, so the program
    // caption is also asked for just that once.
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> values;
        values.insert(QLatin1String(AccountKey::Actions), QStringLiteral("0000000"));
        values.insert(QLatin1String(AccountKey::Prison), QStringLiteral("0"));
        values.insert(QLatin1String(AccountKey::DoPrison), QStringLiteral("000"));
        values.insert(QLatin1String(AccountKey::SaveLoadSettings), QStringLiteral("0"));
        values.insert(QLatin1String(AccountKey::LoadBossList), QStringLiteral("0"));
        values.insert(QLatin1String(AccountKey::AutoHit), QStringLiteral("0"));
        values.insert(QLatin1String(ProgramKey::Load), QLatin1String(LoadManual));
        values.insert(QLatin1String(ProgramKey::AutoStart), QStringLiteral("0"));
        // These bounds must agree with ProgramKey::server, which gives the empty text outside
        // 1..6; a longer loop would insert values under an empty key.
        for (int number = 1; number <= 6; ++number)
            values.insert(ProgramKey::server(number), QStringLiteral("prison%1.example.invalid").arg(number));
        values.insert(QLatin1String(ProgramKey::Referer), QStringLiteral("http://prison.example.invalid/client/"));
        values.insert(QLatin1String(ProgramKey::ProfileUrl), QStringLiteral("https://vk.com/id"));
        values.insert(QLatin1String(ProgramKey::CreditText), AppPaths::programCaption());
        values.insert(QLatin1String(ProgramKey::CreditUrl), QStringLiteral("https://vk.com/ostrel"));
        // Folded to lower case: config keys match without regard to case.
        QHash<QString, QString> folded;
        // settingDefault folds the key it looks up in the same way, so both sides have to change
        // together: "doPrison" is stored as "doprison" and would not be found unfolded. Two keys
        // that differ in case alone would end up as one entry.
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            folded.insert(it.key().toCaseFolded(), it.value());
        return folded;
    }();
    return table;
}

} // namespace

QString ProgramKey::server(int serverNumber)
{
    if (serverNumber < 1 || serverNumber > 6)
        return {};
    return QStringLiteral("server%1").arg(serverNumber);
}

QString settingDefault(const QString& key)
{
    // A key without an entry gives QHash's default, an empty QString. Spaces around the key do not
    // count: " Load " finds the entry for "load".
    return defaults().value(key.trimmed().toCaseFolded());
}

AccountSettings::AccountSettings(ConfigFile file, QString account)
    : m_file(std::move(file))
    , m_account(std::move(account))
{ }

QString AccountSettings::value(const char* key) const
{
    const QString name = QLatin1String(key);
    // The default goes along with the read, so callers get it without testing for a missing key.
    // id, auth and bossListPath have no entry in the table and therefore default to the empty
    // text.
    return m_file.read(m_account, name, settingDefault(name));
}

bool AccountSettings::setValue(const char* key, const QString& value)
{
    return m_file.write(m_account, QLatin1String(key), value);
}

ProgramSettings::ProgramSettings(ConfigFile file)
    : m_file(std::move(file))
{ }

QString ProgramSettings::value(const QString& key) const
{
    return m_file.read(QLatin1String(ProgramSection), key, settingDefault(key));
}

bool ProgramSettings::setValue(const QString& key, const QString& value)
{
    return m_file.write(QLatin1String(ProgramSection), key, value);
}

QStringList ProgramSettings::serverValues() const
{
    // The two lists run in parallel: defaults[i] belongs to keys[i], with the servers at 0..5 and
    // the Referer at 6. The second list is filled from the first, so a key added there gets its
    // default at the right index.
    QStringList keys;
    for (int number = 1; number <= 6; ++number)
        keys << ProgramKey::server(number);
    keys << QLatin1String(ProgramKey::Referer);
    QStringList defaults;
    for (const QString& key : keys)
        defaults << settingDefault(key);
    return m_file.read(QLatin1String(ProgramSection), keys, defaults);
}

bool ProgramSettings::isPlaceholderServer(int number, const QString& address)
{
    // The comparison is with the built-in default, not with the file. For server 1, "
    // PRISON1.example.invalid " still counts as the placeholder, since outer spaces and case are
    // ignored.
    return address.trimmed().compare(settingDefault(ProgramKey::server(number)), Qt::CaseInsensitive) == 0;
}

QString ProgramSettings::updateHost() const
{
    // This key has no entry in the defaults table, so an unset host comes back as the empty text.
    return value(QLatin1String(ProgramKey::UpdateHost));
}

QString ProgramSettings::profileUrl() const
{
    return value(QLatin1String(ProgramKey::ProfileUrl));
}

QString ProgramSettings::profileAddress(const QString& userId) const
{
    // Nothing is put between the two parts. The default ends in "id", so user 123 gives an address
    // ending in "id123"; a configured profileUrl has to bring its own last slash or prefix.
    return profileUrl() + userId;
}

QString ProgramSettings::duelAccount() const
{
    return value(QLatin1String(ProgramKey::DuelAccount));
}

QString ProgramSettings::duelOpponent() const
{
    return value(QLatin1String(ProgramKey::DuelOpponent));
}

QString ProgramSettings::creditText() const
{
    return value(QLatin1String(ProgramKey::CreditText));
}

QString ProgramSettings::creditUrl() const
{
    return value(QLatin1String(ProgramKey::CreditUrl));
}

QString ProgramSettings::lastLogin() const
{
    return value(QLatin1String(ProgramKey::LastLogin));
}

bool ProgramSettings::autoLogin() const
{
    // Case counts in the value, though not in the key: "Auto" does not switch the automatic login
    // on.
    return value(QLatin1String(ProgramKey::Load)) == QLatin1String(LoadAuto);
}

int ProgramSettings::loginSpacingMs() const
{
    constexpr int DefaultMs = 2000;
    constexpr double MostSeconds = 3600;
    bool ok = false;
    const double seconds = value(QLatin1String(ProgramKey::LoginSpacing)).trimmed().toDouble(&ok);
    // Written as a negated >= because "nan" converts successfully and compares false with
    // everything; a plain seconds < 0 would let it through to the cast.
    if (!ok || !(seconds >= 0))
        return DefaultMs;
    // The cap comes before the multiplication and the cast, so even "inf" stays within int: at
    // most 3600 * 1000 = 3600000. "1.5" gives 1500, and "0" gives 0, no wait at all.
    return static_cast<int>(std::min(seconds, MostSeconds) * 1000);
}

bool ProgramSettings::autoStart() const
{
    // Just the text "1" switches it on; "true" or "yes" reads as off.
    return value(QLatin1String(ProgramKey::AutoStart)) == QLatin1String("1");
}

} // namespace vortak
