// SPDX-License-Identifier: GPL-3.0-or-later
#include "friends/Strength.h"

#include "api/SignatureTable.h"
#include "friends/FriendRuns.h"

namespace vortak
{

// Sends one voteForFriend request per friend, in list order, while the owner's calls, the writes
// to the counters and the creation and release of the HTTP client run inside synchronised steps.
// The target is a shared atomic that is read again before each request, so changing it affects a
// run already under way.
Strength::Strength(
    FriendRuns& owner, RunSetup setup, std::shared_ptr<const std::atomic<int>> target, std::chrono::milliseconds pause)
    : FriendWorker(std::move(setup))
    , m_owner(owner)
    , m_target(std::move(target))
    , m_pause(pause)
{ }

void Strength::Execute()
{
    const bool started = synchronised([this] {
        m_owner.enter(FriendRunKind::Strength, m_setup.friendCount);
        sig = SigGen();
        m_owner.Log(
            QStringLiteral("Прокачка бицухи ") + QString::number(m_target->load()) + QStringLiteral(" корешам..."));
        num = 0;
        j = 0;
        createHttp();
    });
    if (!started)
        return;

    bool failed = false;
    while (!failed && !stopped() && j < m_setup.friendCount && num < m_target->load()) {
        // Positions in the friend list start at 1, so j = 0 asks for friend 1.
        Data = FriendRequests::strengthFields(credentials(), m_setup.friends.id(j + 1));
        const HttpReply reply = send(QStringLiteral("voteForFriend"), Data);
        Output = reply.text;
        failed = reply.failed();
        const bool success = FriendRequests::voteSucceeded(Output);
        // A failed request still counts in j and takes its pause; the loop condition ends the run
        // after that.
        const bool stepped = synchronised([&] {
            if (success)
                ++num;
            ++j;
            m_owner.progress(FriendRunKind::Strength, j);
        });
        Data.clear();
        // Leaving here skips the summary, noteRun and leave below.
        if (!stepped || !pause(m_pause))
            return;
    }

    synchronised([this] {
        m_owner.Log(QStringLiteral("Прокачка бицух завершена: "));
        m_owner.Log(QStringLiteral("Качнул бицуху (") + QString::number(num) + QStringLiteral(" из ")
            + QString::number(j) + QLatin1Char(')'));
        m_owner.noteRun(QStringLiteral("Бицуха"), num, j);
        m_owner.leave(FriendRunKind::Strength);
        releaseHttp();
    });
}

} // namespace vortak
