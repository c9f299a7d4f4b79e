// SPDX-License-Identifier: GPL-3.0-or-later
// A secret sealed (XSalsa20-Poly1305) under a random per-user key kept in a 0600 file.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vortak
{

namespace SealedStore
{
/// The sealed form of secret (nonce and box), or nullopt when the key file cannot be made.
std::optional<QByteArray> seal(const QString& secret);
/// The secret; nullopt when the key file is missing or another one, or the form was changed.
std::optional<QString> open(const QByteArray& sealed);
/// The key file: auth.key in the per-user data folder unless a test points elsewhere.
QString keyFilePath();
void setKeyFileForTesting(const QString& path);
} // namespace SealedStore

} // namespace vortak
