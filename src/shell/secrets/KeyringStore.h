// SPDX-License-Identifier: GPL-3.0-or-later
// The OS credential store (Secret Service, Credential Manager) through QtKeychain, every call
// bounded in time so that a keyring that never answers cannot hang the user interface.
#pragma once

#include <QString>

#include <optional>

namespace vortak::KeyringStore
{
/// Stores secret under entry; true only when the keyring confirmed it by giving it back.
/// False at once when no keyring answered before in this process.
bool store(const QString& entry, const QString& secret);
/// What a read of an entry found.
struct Lookup
{
    enum class Status {
        Found,
        Missing,  ///< the keyring answered that there is no such entry
        NoAnswer, ///< no keyring, a time-out, a refusal: nothing is known about the entry
    };
    Status status = Status::NoAnswer;
    QString secret; ///< when Found
};
/// The entry as the keyring gives it.
Lookup read(const QString& entry);
/// The secret of entry; nullopt when it cannot be had (no keyring, entry gone, time-out).
std::optional<QString> load(const QString& entry);
/// Removes entry; a missing entry or no keyring is no failure worth reporting.
void remove(const QString& entry);

/// False once a keyring failed to answer in this process (then nobody waits for it again).
bool mayAnswer();
/// Never asks the keyring in this process (a user service's keyring is locked and nobody could
/// unlock it): keys are then sealed.
void disable();
/// The time bound of one keyring job (1000 ms unless a test changes it).
void setTimeoutForTesting(int milliseconds);
/// Forgets that no keyring answered.
void resetForTesting();
} // namespace vortak::KeyringStore
