// SPDX-License-Identifier: GPL-3.0-or-later
// The stored form of an account's authorisation key: never in clear on disk.
#pragma once

#include <QString>

namespace vortak
{

/// Turns a key into its stored form: a fixed marker, then the keyring reference or the sealed
/// form, on one line. account names the keyring entry. The empty text when the key cannot be
/// protected anywhere (the caller reports the save as failed; the key is never stored in clear).
/// Blocks for about a second at most when no keyring answers, and only once per process.
QString protectAuth(const QString& account, const QString& key);
/// The key from its stored form. A value without the marker is an older clear key and is returned
/// unchanged; a marked value that cannot be unprotected gives the empty text.
QString unprotectAuth(const QString& account, const QString& stored);
/// True when the stored value already carries the marker.
bool isProtectedAuth(const QString& stored);
/// Removes the keyring entry a stored form refers to (when an account is deleted); other forms
/// need nothing removed.
void forgetProtectedAuth(const QString& stored);

} // namespace vortak
