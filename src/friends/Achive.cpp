// SPDX-License-Identifier: GPL-3.0-or-later
#include "friends/Achive.h"

#include "api/SignatureTable.h"
#include "friends/FriendRuns.h"

namespace vortak
{

// Sends one vote request per friend in list order and counts the accepted ones, reporting to the
// owner only inside synchronised blocks. If the opening block or a progress block returns false,
// the run ends there without its closing report. A stop or a failed request only leaves the loop
// and goes on to the closing block.
Achive::Achive(FriendRuns& owner, RunSetup setup)
    : FriendWorker(std::move(setup))
    , m_owner(owner)
{ }

void Achive::Execute()
{
    const bool started = synchronised([this] {
        m_owner.enter(FriendRunKind::Soup, -1); // the bar keeps the maximum the login gave it
        num = 0;
        sig = SigGen();
        m_owner.Log(QStringLiteral("Харчки в баланду..."));
        createHttp();
    });
    if (!started)
        return;

    bool failed = false;
    while (!failed && !stopped() && j < m_setup.friendCount) {
        // List positions start at 1, so j = 0 asks for id(1).
        Data = FriendRequests::soupFields(credentials(), m_setup.friends.id(j + 1));
        const HttpReply reply = send(QStringLiteral("voteForFriend"), Data);
        Output = reply.text;
        failed = reply.failed();
        const bool success = FriendRequests::voteSucceeded(Output);
        const bool stepped = synchronised([&] {
            if (success)
                ++num;
            // Failed requests advance j too, while num counts successes alone.
            ++j;
            m_owner.progress(FriendRunKind::Soup, j);
        });
        Data.clear();
        if (!stepped)
            return;
    }

    synchronised([this] {
        m_owner.Log(QStringLiteral("Харчки завершены: "));
        m_owner.Log(QStringLiteral("Харкнул (") + QString::number(num) + QStringLiteral(" из ")
            + QString::number(m_setup.friendCount) + QLatin1Char(')'));
        m_owner.noteRun(QStringLiteral("Харчки"), num, m_setup.friendCount);
        m_owner.leave(FriendRunKind::Soup);
        releaseHttp();
    });
}

} // namespace vortak
