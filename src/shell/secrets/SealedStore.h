// SPDX-License-Identifier: GPL-3.0-or-later
// A secret sealed (XSalsa20-Poly1305) under a random per-user key kept in a 0600 file.
#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>

namespace vortak::SealedStore
{
/// The sealed form of secret (nonce and box), or nullopt when the key file cannot be made.
std::optional<QByteArray> seal(const QString& secret);
/// The secret; nullopt when the key file is missing or another one, or the form was changed.
std::optional<QString> open(const QByteArray& sealed);
/// Seals many secrets with one reading of the key file (made when missing), as seal does each.
class Sealer final
{
public:
    Sealer() = default;
    ~Sealer();
    Sealer(const Sealer&) = delete;
    Sealer& operator=(const Sealer&) = delete;

    std::optional<QByteArray> seal(const QString& secret);

private:
    enum class State { Unread, Ready, Failed } m_state = State::Unread;
    std::array<unsigned char, 32> m_key{};
};
/// The key file: auth.key in the per-user data folder unless a test points elsewhere.
QString keyFilePath();
void setKeyFileForTesting(const QString& path);
} // namespace vortak::SealedStore
