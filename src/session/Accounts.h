// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/secrets/KeyProtection.h"
#include "shell/settings/ConfigFile.h"
#include "shell/settings/FileWrite.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace vortak
{

/// The accounts of one config.ini: every section but programmSettings, each with its user id and
/// its key in the protected stored form, and the account last logged in.
class Accounts final
{
public:
    explicit Accounts(QString configPath, KeyStorage storage = KeyStorage::KeyringOrSealed);

    const QString& configPath() const { return m_configPath; }
    KeyStorage keyStorage() const { return m_storage; }

    /// The name as the file keeps it (blanks at either end dropped).
    static QString storedName(const QString& name);
    /// True when the name can be a section of its own that is not the program's: not empty, not
    /// programmSettings in any case or with blanks, no "]" or line break.
    static bool isAccountName(const QString& name);

    /// True when the id names a player: not empty, not blanks only.
    static bool isUserId(const QString& id);
    /// What the player is told when the id names no player.
    static QString noUserIdText();

    /// The account names in file order.
    QStringList names() const;
    QString lastLogin() const;
    bool setLastLogin(const QString& name);

    struct Entry
    {
        QString id;
        QString key;
        /// The key lives in a keyring that did not answer: it is unknown, not empty.
        bool keyUnreadable = false;
    };
    /// The stored id and key of an account (empty when it has none or is no account).
    Entry load(const QString& name) const;

    enum class SaveResult {
        Saved,
        BadName,
        NoUserId,        ///< the id names no player; nothing was written
        KeyNotProtected, ///< no store could protect the key; nothing was written
        WriteFailed,     ///< the file could not be written; file and keyring are as they were
    };
    /// Writes id and key under the name (stored form). key nullopt keeps the stored key as it
    /// stands: a key the keyring could not give is never replaced by an empty one. error says why
    /// a write failed.
    SaveResult save(
        const QString& name, const QString& id, const std::optional<QString>& key, WriteError* error = nullptr);
    /// Removes the account's section, and its keyring entry when the entry is this file's own (an
    /// entry of the older naming may belong to another file too and stays). error says why a write
    /// failed.
    bool remove(const QString& name, WriteError* error = nullptr);

    /// What sealClearKeys did.
    struct SealReport
    {
        QStringList sealed;    ///< accounts whose key in clear is sealed now
        QStringList notSealed; ///< accounts whose key stays in clear; result and error say why
        SaveResult result = SaveResult::Saved;
        WriteError error;
        QStringList inKeyring;           ///< accounts whose key a keyring keeps, not asked for here
        std::optional<QString> copyLine; ///< what sealKeysInCopy reported
    };
    /// Seals every key written in clear, never into a keyring, from one reading of the file and in
    /// one write, and those of the copy an older version kept (sealKeysInCopy): at a start,
    /// where nobody saves the accounts one by one and the file may hold 100,000 of them.
    SealReport sealClearKeys();
    /// The report as log lines, one for each outcome, naming the accounts.
    QStringList sealReportLines(const SealReport& report) const;
    /// What every start does before anything reads the accounts: sealClearKeys, and the log lines
    /// that say what it did. A key that a keyring keeps is named only when this store cannot reach
    /// a keyring.
    QStringList sealAtStart();
    /// Seals the keys in clear of the copy config.ini.bak that an older version kept; the log line
    /// that says so, or nullopt when it held none.
    std::optional<QString> sealKeysInCopy() const;

    /// The message for a failed save: what failed and how to mend it (for a failed write, the
    /// reason from error).
    static QString saveFailureText(const QString& name, SaveResult result, const WriteError& error = {});
    /// The message for a failed removal: the reason from error.
    static QString removeFailureText(const QString& name, const WriteError& error = {});
    /// The message for a key that the keyring did not give.
    static QString unreadableKeyText(const QString& name);

private:
    QString entryFor(const QString& name) const;

    QString m_configPath;
    KeyStorage m_storage;
};

} // namespace vortak
