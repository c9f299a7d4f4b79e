// SPDX-License-Identifier: GPL-3.0-or-later
// Windows keeps the key with the per-user data protection, which is already the system's own store
// bound to the login: no keyring is asked. A value that names a keyring entry (a config.ini brought
// from Linux) reads as a key nobody can tell, as with a keyring that does not answer.
#include "shell/secrets/KeyringStore.h"

namespace vortak
{

bool KeyringStore::mayAnswer()
{
    return false;
}

void KeyringStore::setTimeoutForTesting(int) { }

void KeyringStore::disable() { }

void KeyringStore::resetForTesting() { }

bool KeyringStore::store(const QString&, const QString&)
{
    return false;
}

KeyringStore::Lookup KeyringStore::read(const QString&)
{
    return {};
}

std::optional<QString> KeyringStore::load(const QString&)
{
    return std::nullopt;
}

void KeyringStore::remove(const QString&) { }

} // namespace vortak
