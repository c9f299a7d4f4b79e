// SPDX-License-Identifier: GPL-3.0-or-later
#include "friends/Present.h"

#include "api/SignatureTable.h"
#include "friends/FriendRuns.h"
#include "game/Session.h"

namespace vortak
{

Present::Present(
    FriendRuns& owner, RunSetup setup, std::shared_ptr<const std::atomic<int>> target, std::chrono::milliseconds pause)
    : FriendWorker(std::move(setup))
    , m_owner(owner)
    , m_target(std::move(target))
    , m_pause(pause)
{ }

void Present::Execute()
{
    const bool started = synchronised([this] {
        pid = FriendRequests::presentId(m_owner.session().level);
        m_owner.enter(FriendRunKind::Presents, m_setup.friendCount);
        f.clear();
        j = 0;
        num = 0;
        sig = SigGen();
        m_owner.Log(
            QStringLiteral("Отправка подогревов ") + QString::number(m_target->load()) + QStringLiteral(" корешам..."));
        createHttp();
    });
    if (!started)
        return;

    bool going = true;
    while (going && j < m_setup.friendCount && num < m_target->load()) {
        ++j;
        f += m_setup.friends.id(j) + QLatin1Char(',');
        // A request goes out at every 50th friend, and earlier once the friends gathered in this
        // block of 50 could reach the target.
        const int r = j % 50;
        if (r != 0 && r + num < m_target->load())
            continue;
        // The stop is looked at before each request, once its friends are gathered.
        if (stopped())
            break;
        if (j >= m_target->load())
            f.chop(1);
        going = sendGathered();
    }
    // Friends gathered that the block rule never sent (some presents failed near the end of the
    // list) still get theirs, in one last request.
    if (stopped()) {
        // A stop drops the friends gathered for a request that has not gone out (each still
        // followed by its ","): they are not counted as sent either.
        j -= static_cast<int>(f.count(QLatin1Char(',')));
        f.clear();
    } else if (going && !f.isEmpty() && num < m_target->load()) {
        f.chop(1);
        sendGathered();
    }

    synchronised([this] {
        m_owner.Log(QStringLiteral("Подогревы отправлены (") + QString::number(num) + QStringLiteral(" из ")
            + QString::number(j) + QLatin1Char(')'));
        m_owner.noteRun(QStringLiteral("Подогревы"), num, j);
        m_owner.leave(FriendRunKind::Presents);
        releaseHttp();
    });
}

bool Present::sendGathered()
{
    Data = FriendRequests::presentsFields(credentials(), f, pid);
    const HttpReply reply = send(QStringLiteral("sendPresent"), Data);
    Output = reply.text;
    const bool failed = reply.failed();
    // Counted here rather than in the step: the user-interface thread only adds the figure.
    const int successes = FriendRequests::countPresentReplies(Output);
    const bool stepped = synchronised([&] {
        num += successes;
        f.clear();
        m_owner.progress(FriendRunKind::Presents, j);
    });
    Data.clear();
    if (!stepped || !pause(m_pause))
        return false;
    return !failed;
}

} // namespace vortak
