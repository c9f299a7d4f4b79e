// SPDX-License-Identifier: GPL-3.0-or-later
// The form fields of the friend workers' requests and the reading of their replies.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace vortak
{

/// What every request of one run carries: the session's user id and key and the run's signature.
struct RunCredentials
{
    QString user;
    QString key;
    QString sig;
};

namespace FriendRequests
{
/// voteForFriend with vote 5 ("username" with underscores).
QStringList strengthFields(const RunCredentials& run, const QString& friendId);
/// voteForFriend with vote 2 ("username" with spaces).
QStringList soupFields(const RunCredentials& run, const QString& friendId);
/// sendPresent to the gathered recipients.
QStringList presentsFields(const RunCredentials& run, const QString& recipients, int presentId);
/// challengeToDuel against enemy.
QStringList duelFields(const RunCredentials& run, const QString& enemy);

/// The present id for the player's level: 1 up to level 1, 2 up to 10, 3 up to 30, 4 up to 50, else 5.
int presentId(int level);
/// A vote reply is a success when its code is "0".
bool voteSucceeded(const QString& reply);
/// The response elements of a sendPresent reply whose code is "0", read element by element as
/// Pars reads them (each element then cut off up to its first "</response>"), in time linear in the
/// reply's length.
int countPresentReplies(QStringView reply);
} // namespace FriendRequests

} // namespace vortak
