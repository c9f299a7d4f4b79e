// SPDX-License-Identifier: GPL-3.0-or-later
// The stored form of an account's authorisation key: never in clear on disk.
#pragma once

#include "shell/secrets/SealedStore.h"

#include <QString>

namespace vortak
{

/// Where a key may be kept.
enum class KeyStorage {
    KeyringOrSealed, ///< the user's keyring, else the sealed form (the per-user protection on Windows)
    SealedOnly,      ///< never the keyring: the demo leaves the user's keyring alone
};

/// The keyring entry of an account of one settings file: the folded account name (names match
/// without regard to case) and the canonical path of the file, so that two files never share one.
QString keyringEntry(const QString& configPath, const QString& account);

/// Turns a key into its stored form: a fixed marker, then the keyring reference or the sealed
/// form, on one line. entry names the keyring entry. The empty text when the key cannot be
/// protected anywhere (the caller reports the save as failed; the key is never stored in clear).
/// Blocks for about a second at most when no keyring answers, and only once per process.
QString protectAuth(const QString& entry, const QString& key, KeyStorage storage = KeyStorage::KeyringOrSealed);

/// Protects many keys as protectAuth(entry, key, KeyStorage::SealedOnly) does each, reading the key
/// file once: the headless start seals a whole file, and a copy of the file holds every key.
class AuthSealer final
{
public:
    /// The stored form; the empty text when the key is empty or cannot be protected.
    QString protect(const QString& key);

private:
    SealedStore::Sealer m_sealer;
};

struct UnprotectedAuth
{
    QString key;
    /// False when the key lives in a keyring that did not answer (not when the entry is gone): the
    /// key is unknown, not empty, and must not be replaced by an empty one.
    bool readable = true;
};
/// The key from its stored form. A value without the marker is an older clear key and is returned
/// unchanged; a marked value that cannot be unprotected gives the empty text.
UnprotectedAuth readAuth(const QString& stored);
/// readAuth's key alone.
QString unprotectAuth(const QString& stored);
/// True when the stored value already carries the marker.
bool isProtectedAuth(const QString& stored);
/// The keyring entry a stored form refers to; the empty text for every other form.
QString keyringEntryOf(const QString& stored);
/// Removes the keyring entry a stored form refers to; other forms need nothing removed.
void forgetProtectedAuth(const QString& stored);

} // namespace vortak
