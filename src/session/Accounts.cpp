// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/Accounts.h"

#include "shell/secrets/KeyringStore.h"
#include "shell/secrets/SealedStore.h"
#include "shell/settings/ConfigFile.h"
#include "shell/settings/IniDocument.h"
#include "shell/settings/ProgramSettings.h"

#include <QDir>
#include <QHash>

#include <vector>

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

// A list of names for one log line: the first ten, and how many more.
QString namesText(const QStringList& names)
{
    constexpr qsizetype Shown = 10;
    QString text = names.mid(0, Shown).join(QStringLiteral(", "));
    if (names.size() > Shown)
        text += QStringLiteral(" и ещё ") + QString::number(names.size() - Shown);
    return text;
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

bool Accounts::isUserId(const QString& id)
{
    return !id.trimmed().isEmpty();
}

QString Accounts::noUserIdText()
{
    return QStringLiteral("Не указан ID игрока");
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
    // Whichever road the save takes: an empty id would replace the account's good one.
    if (!isUserId(id))
        return SaveResult::NoUserId;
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

bool Accounts::remove(const QString& name, WriteError* error)
{
    if (!isAccountName(name))
        return false;
    const QString section = storedName(name);
    ConfigFile file(m_configPath);
    const QString stored = file.read(section, key(AccountKey::Auth));
    if (!file.eraseSection(section, error))
        return false;
    // Only this file's own entry: a copy of the file, or a reference of the older naming that
    // every file with this account name shared, may still be used elsewhere.
    if (m_storage == KeyStorage::KeyringOrSealed && keyringEntryOf(stored) == entryFor(section))
        KeyringStore::remove(entryFor(section));
    return true;
}

Accounts::SealReport Accounts::sealClearKeys()
{
    SealReport report;
    report.copyLine = sealKeysInCopy();

    // The last value of each section is the one the reader takes; sections named alike are one.
    struct Stored
    {
        QString name;
        QString value;
        bool sealed = false;
    };
    std::vector<Stored> accounts;
    QHash<QString, size_t> byName;
    AuthSealer sealer;
    bool cannotSeal = false;
    ConfigFile file(m_configPath);
    const bool written = file.replaceValues(
        key(AccountKey::Auth),
        [&](const QString& section, const QString& value) -> std::optional<QString> {
            Stored* account = nullptr;
            if (isAccountName(section)) {
                const QString folded = section.toCaseFolded();
                auto it = byName.constFind(folded);
                if (it == byName.cend()) {
                    it = byName.insert(folded, accounts.size());
                    accounts.push_back({section, {}});
                }
                account = &accounts[*it];
                *account = {account->name, value};
            }
            // Every key in clear, an account's or not: the file is never to hold one.
            if (value.isEmpty() || isProtectedAuth(value) || cannotSeal)
                return std::nullopt;
            QString sealed = sealer.protect(value);
            if (sealed.isEmpty()) {
                cannotSeal = true;
                return std::nullopt;
            }
            if (account)
                account->sealed = true;
            return sealed;
        },
        &report.error);

    for (const Stored& account : accounts) {
        if (!keyringEntryOf(account.value).isEmpty())
            report.inKeyring << account.name;
        else if (account.sealed && written)
            report.sealed << account.name;
        else if (!account.value.isEmpty() && !isProtectedAuth(account.value))
            report.notSealed << account.name;
    }
    if (!report.notSealed.isEmpty())
        report.result = written ? SaveResult::KeyNotProtected : SaveResult::WriteFailed;
    return report;
}

QStringList Accounts::sealReportLines(const SealReport& report) const
{
    QStringList lines;
    if (report.copyLine)
        lines << *report.copyLine;
    const qsizetype sealed = report.sealed.size();
    if (sealed == 1)
        lines << QStringLiteral("Ключ аккаунта ") + report.sealed.constFirst()
                + QStringLiteral(" зашифрован в config.ini");
    else if (sealed > 1)
        lines << QStringLiteral("Ключи ") + QString::number(sealed) + QStringLiteral(" аккаунтов (")
                + namesText(report.sealed) + QStringLiteral(") зашифрованы в config.ini");
    if (!report.notSealed.isEmpty()) {
        const bool one = report.notSealed.size() == 1;
        lines << saveFailureText(namesText(report.notSealed), report.result, report.error)
                     .replace(u'\n', QStringLiteral(". "))
                + (one ? QStringLiteral(" Ключ остался в ") : QStringLiteral(" Ключи остались в ")) + m_configPath
                + (one ? QStringLiteral(" незашифрованным.") : QStringLiteral(" незашифрованными."));
    }
    if (report.inKeyring.size() == 1)
        lines << QStringLiteral("Ключ аккаунта ") + report.inKeyring.constFirst()
                + QStringLiteral(" хранится в связке ключей, недоступной без рабочего стола: впишите его в ")
                + m_configPath + QStringLiteral(" заново (auth=ключ), при запуске он будет зашифрован");
    else if (report.inKeyring.size() > 1)
        lines << QStringLiteral("Ключи аккаунтов ") + namesText(report.inKeyring)
                + QStringLiteral(" хранятся в связке ключей, недоступной без рабочего стола: впишите их в ")
                + m_configPath + QStringLiteral(" заново (auth=ключ), при запуске они будут зашифрованы");
    return lines;
}

QStringList Accounts::sealAtStart()
{
    SealReport report = sealClearKeys();
    if (m_storage == KeyStorage::KeyringOrSealed)
        report.inKeyring.clear();
    return sealReportLines(report);
}

std::optional<QString> Accounts::sealKeysInCopy() const
{
    const ConfigFile file(m_configPath);
    WriteError error;
    const ConfigFile::CopyCheck check = file.sealKeysInCopy(&error);
    const QString copy = QStringLiteral("В копии настроек ") + QDir::toNativeSeparators(file.copyPath())
        + QStringLiteral(" ключи были записаны открытым текстом");
    const QString remedy = QStringLiteral(" Удалите эту копию, если она не нужна.");
    switch (check) {
    case ConfigFile::CopyCheck::Clean:
        return std::nullopt;
    case ConfigFile::CopyCheck::Sealed:
        return copy + QStringLiteral(": теперь они в ней зашифрованы");
    case ConfigFile::CopyCheck::NotSealed:
        return copy + QStringLiteral(", и зашифровать их не удалось: файл ключа ") + SealedStore::keyFilePath()
            + QStringLiteral(" повреждён или недоступен.") + remedy;
    case ConfigFile::CopyCheck::WriteFailed:
        break;
    }
    return copy + QStringLiteral(", и переписать её не удалось. ") + writeFailureText(error) + remedy;
}

QString Accounts::saveFailureText(const QString& name, SaveResult result, const WriteError& error)
{
    QString text = QStringLiteral("Не удалось сохранить аккаунт ") + name;
    switch (result) {
    case SaveResult::BadName:
        return text
            + QStringLiteral("\nИмя аккаунта не может быть пустым, называться programmSettings, содержать «]» "
                             "или перенос строки.");
    case SaveResult::NoUserId:
        return text + u'\n' + noUserIdText() + u'.';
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

QString Accounts::removeFailureText(const QString& name, const WriteError& error)
{
    return QStringLiteral("Не удалось удалить аккаунт ") + name + u'\n'
        + (error.failure == WriteFailure::None ? QStringLiteral("Не удалось записать файл настроек.")
                                               : writeFailureText(error));
}

QString Accounts::unreadableKeyText(const QString& name)
{
    return QStringLiteral("Не удалось прочитать ключ аккаунта ") + name
        + QStringLiteral(" из хранилища паролей. Разблокируйте хранилище паролей и перезапустите программу "
                         "или введите ключ заново.");
}

} // namespace vortak
