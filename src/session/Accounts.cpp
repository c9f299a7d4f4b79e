// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/Accounts.h"

#include "shell/secrets/KeyringStore.h"
#include "shell/secrets/SealedStore.h"
#include "shell/settings/ConfigFile.h"
#include "shell/settings/IniDocument.h"
#include "shell/settings/ProgramSettings.h"

namespace vortak
{

namespace
{
QString key(const char* name)
{
    return QString::fromLatin1(name);
}

// Puts the keyring entry back as it was before a save that did not finish.
void restoreEntry(const QString& entry, const KeyringStore::Lookup& before)
{
    switch (before.status) {
    case KeyringStore::Lookup::Status::Found:
        KeyringStore::store(entry, before.secret);
        break;
    case KeyringStore::Lookup::Status::Missing:
        KeyringStore::remove(entry);
        break;
    case KeyringStore::Lookup::Status::NoAnswer:
        break; // nothing was stored either
    }
}
} // namespace

Accounts::Accounts(QString configPath, KeyStorage storage)
    : m_configPath(std::move(configPath))
    , m_storage(storage)
{ }

QString Accounts::storedName(const QString& name)
{
    return IniDocument::storedName(name);
}

bool Accounts::isAccountName(const QString& name)
{
    // The file trims names: " programmSettings" is the program's section, not an account.
    const QString stored = storedName(name);
    return !stored.isEmpty() && stored.compare(QLatin1String(ProgramSection), Qt::CaseInsensitive) != 0
        && IniDocument::canStore(stored, key(AccountKey::Id), QString());
}

QStringList Accounts::names() const
{
    // The file gives its section names as it keeps them (trimmed, no "]" or line break), so only
    // the program's own section is left out; the full check of every name cost as much as the
    // reading with 100,000 accounts.
    QStringList names = ConfigFile(m_configPath).sections();
    names.removeIf([](const QString& section) {
        return section.compare(QLatin1String(ProgramSection), Qt::CaseInsensitive) == 0;
    });
    return names;
}

QString Accounts::lastLogin() const
{
    return ProgramSettings(ConfigFile(m_configPath)).lastLogin();
}

bool Accounts::setLastLogin(const QString& name)
{
    return ProgramSettings(ConfigFile(m_configPath)).setValue(key(ProgramKey::LastLogin), storedName(name));
}

QString Accounts::entryFor(const QString& name) const
{
    return keyringEntry(m_configPath, storedName(name));
}

Accounts::Entry Accounts::load(const QString& name) const
{
    if (!isAccountName(name))
        return {};
    const QString section = storedName(name);
    // One reading of the file for both: with 100,000 accounts each reading counts.
    const QStringList stored = ConfigFile(m_configPath).read(section, {key(AccountKey::Id), key(AccountKey::Auth)});
    UnprotectedAuth auth = readAuth(stored.at(1));
    return {stored.at(0), std::move(auth.key), !auth.readable};
}

Accounts::SaveResult Accounts::save(
    const QString& name, const QString& id, const std::optional<QString>& newKey, WriteError* error)
{
    if (!isAccountName(name))
        return SaveResult::BadName;
    const QString section = storedName(name);
    ConfigFile file(m_configPath);
    const QString previous = file.read(section, key(AccountKey::Auth));
    const QString entry = entryFor(section);

    QString stored = previous;
    std::optional<KeyringStore::Lookup> before;
    if (newKey) {
        // The keyring is written before the file (the file must name the form that took the key),
        // so what it held is kept to be put back should the file write fail.
        if (!newKey->isEmpty() && m_storage == KeyStorage::KeyringOrSealed && KeyringStore::mayAnswer())
            before = KeyringStore::read(entry);
        stored = protectAuth(entry, *newKey, m_storage);
        if (!newKey->isEmpty() && stored.isEmpty()) {
            if (before)
                restoreEntry(entry, *before);
            return SaveResult::KeyNotProtected;
        }
    }
    const bool inKeyring = keyringEntryOf(stored) == entry;
    if (!file.write(section, {{key(AccountKey::Id), id}, {key(AccountKey::Auth), stored}}, error)) {
        if (before)
            restoreEntry(entry, *before);
        return SaveResult::WriteFailed;
    }
    if (before && !inKeyring)
        restoreEntry(entry, *before); // a keyring that took the key but failed its check
    // The account's own entry is no longer referred to (an empty key, or the sealed form now).
    if (newKey && !inKeyring && keyringEntryOf(previous) == entry && m_storage == KeyStorage::KeyringOrSealed)
        KeyringStore::remove(entry);
    return SaveResult::Saved;
}

bool Accounts::remove(const QString& name)
{
    if (!isAccountName(name))
        return false;
    const QString section = storedName(name);
    ConfigFile file(m_configPath);
    const QString stored = file.read(section, key(AccountKey::Auth));
    if (!file.eraseSection(section))
        return false;
    // Only this file's own entry: a copy of the file, or a reference of the older naming that
    // every file with this account name shared, may still be used elsewhere.
    if (m_storage == KeyStorage::KeyringOrSealed && keyringEntryOf(stored) == entryFor(section))
        KeyringStore::remove(entryFor(section));
    return true;
}

QString Accounts::saveFailureText(const QString& name, SaveResult result, const WriteError& error)
{
    QString text = QStringLiteral("Не удалось сохранить аккаунт ") + name;
    switch (result) {
    case SaveResult::BadName:
        return text
            + QStringLiteral("\nИмя аккаунта не может быть пустым, называться programmSettings, содержать «]» "
                             "или перенос строки.");
    case SaveResult::KeyNotProtected:
        return text + QStringLiteral("\nКлюч негде сохранить защищённым: хранилище паролей не отвечает, а файл ключа ")
            + SealedStore::keyFilePath() + QStringLiteral(" повреждён или недоступен.");
    case SaveResult::WriteFailed:
        return text + u'\n'
            + (error.failure == WriteFailure::None ? QStringLiteral("Не удалось записать файл настроек.")
                                                   : writeFailureText(error));
    case SaveResult::Saved:
        break;
    }
    return text;
}

QString Accounts::unreadableKeyText(const QString& name)
{
    return QStringLiteral("Не удалось прочитать ключ аккаунта ") + name
        + QStringLiteral(" из хранилища паролей. Разблокируйте хранилище паролей и перезапустите программу "
                         "или введите ключ заново.");
}

} // namespace vortak
