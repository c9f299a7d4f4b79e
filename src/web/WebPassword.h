// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <optional>

namespace vortak::web::WebPassword
{

/// Argon2id with 2 passes over 19 MiB (about 20 ms a check): libsodium's crypto_pwhash_str text.
/// Empty when the memory could not be had.
QByteArray hash(const QByteArray& password);
/// False for a wrong password and for a hash that is not one of libsodium's.
bool verify(const QByteArray& hash, const QByteArray& password);
/// 20 characters of [A-Za-z0-9] from libsodium's random source: the password of a start without
/// a stored one.
QByteArray randomPassword();

/// Overwrites the text's bytes (a password's) before it is freed.
void wipe(QByteArray& text);

/// One line of input without its end: from the terminal without echo when input is one, else
/// as it comes. Nullopt at the end of input.
std::optional<QByteArray> readSecretLine(std::FILE* input, std::FILE* prompt, const QString& question);

/// --set-web-password: asks twice, stores the hash as webPasswordHash in configPath's
/// [programmSettings]. Returns the exit code, having said why on standard error when it failed.
int setPassword(const QString& configPath, std::FILE* input = stdin);

} // namespace vortak::web::WebPassword
