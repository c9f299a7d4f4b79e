// SPDX-License-Identifier: GPL-3.0-or-later
#include "friends/FriendRequests.h"

#include "shell/settings/AppPaths.h"

#include "api/ReplyParsing.h"

namespace vortak
{

namespace
{
// Builds the form fields that the friend workers post, as key=value strings, and reads the code
// values of the replies. Each field list repeats the run's user, key and sig, so a caller hands in
// the credentials of its own run. The two vote requests share one builder and differ only in vote
// and username. The functions keep no state between calls: Present asks for its present id in a
// synchronised step, but counts replies directly on its worker thread.
QStringList voteFields(const RunCredentials& run, const QString& friendId, QLatin1StringView vote, const QString& name)
{
    return {QLatin1String("user=") + run.user, QLatin1String("key=") + run.key, QLatin1String("sig=") + run.sig,
        QStringLiteral("method=voteForFriend"), QStringLiteral("sex=0"), QLatin1String("friend_uid=") + friendId,
        QLatin1String("vote=") + vote, QStringLiteral("model_id=1"), QLatin1String("username=") + name};
}

// Pars on a view: the value between the first "<code>" and the first "</code>".
QStringView codeOf(QStringView element)
{
    static constexpr QStringView open = u"<code>";
    static constexpr QStringView close = u"</code>";
    // An empty element is taken to hold neither tag: both positions become -1, the same value
    // indexOf gives for not found.
    const qsizetype begAt = element.isEmpty() ? -1 : element.indexOf(open);
    const qsizetype finAt = element.isEmpty() ? -1 : element.indexOf(close);
    return cutBetween(element, 0, begAt, open.size(), finAt);
}
} // namespace

QStringList FriendRequests::strengthFields(const RunCredentials& run, const QString& friendId)
{
    return voteFields(run, friendId, QLatin1StringView("5"), QStringLiteral("Vortak_by_Ostrel"));
}

QStringList FriendRequests::soupFields(const RunCredentials& run, const QString& friendId)
{
    return voteFields(run, friendId, QLatin1StringView("2"), AppPaths::programCaption());
}

QStringList FriendRequests::presentsFields(const RunCredentials& run, const QString& recipients, int presentId)
{
    // The recipients arrive as one text of ids that Present has joined with commas; it goes into
    // the field unchanged.
    return {QLatin1String("user=") + run.user, QLatin1String("key=") + run.key, QLatin1String("sig=") + run.sig,
        QStringLiteral("method=sendPresent"), QLatin1String("recipients=") + recipients,
        QLatin1String("present_id=") + QString::number(presentId)};
}

QStringList FriendRequests::duelFields(const RunCredentials& run, const QString& enemy)
{
    return {QLatin1String("user=") + run.user, QLatin1String("key=") + run.key, QLatin1String("sig=") + run.sig,
        QStringLiteral("method=challengeToDuel"), QLatin1String("enemy=") + enemy};
}

int FriendRequests::presentId(int level)
{
    static constexpr int thresholds[] = {1, 10, 30, 50};
    // The first threshold not below the level decides: level 10 stops at the second entry and
    // gives 2, level 11 passes it and gives 3. A level of 0 or less gives 1.
    for (int k = 0; k < 4; ++k) {
        if (thresholds[k] >= level)
            return k + 1;
    }
    return 5;
}

bool FriendRequests::voteSucceeded(const QString& reply)
{
    return Pars(reply, QStringLiteral("code")) == u"0";
}

int FriendRequests::countPresentReplies(QStringView reply)
{
    static constexpr QStringView open = u"<response>";
    static constexpr QStringView close = u"</response>";
    NextOccurrence nextOpen(reply, open);
    NextOccurrence nextClose(reply, close);
    int successes = 0;
    qsizetype rest = 0;
    while (rest < reply.size()) {
        const qsizetype finAt = nextClose.from(rest);
        const QStringView element = cutBetween(reply, rest, nextOpen.from(rest), open.size(), finAt);
        // The first empty element ends the count, and successes behind it no longer add to it.
        // Leaving here also keeps a finAt of -1 out of the step forward below.
        if (element.isEmpty())
            break;
        if (codeOf(element) == u"0")
            ++successes;
        // A non-empty element needs a closing tag, so the rest always shrinks.
        rest = finAt + close.size();
    }
    return successes;
}

} // namespace vortak
