// SPDX-License-Identifier: GPL-3.0-or-later
#include "friends/beatFriend.h"

#include "api/SignatureTable.h"
#include "api/WholeNumber.h"
#include "friends/FriendAttack.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace vortak
{

beatFriend::beatFriend(FriendAttack& owner, RunSetup setup)
    : FriendWorker(std::move(setup))
    , m_owner(owner)
{ }

void beatFriend::Execute()
{
    const bool started = synchronised([this] {
        FriendAttackDisplay& view = m_owner.view();
        const auto count = wholeNumberIfAny(view.countText());
        // The count in 64 bits: the absolute value of the smallest int does not fit an int.
        num = count ? static_cast<int>(std::min<qint64>(std::abs(static_cast<qint64>(*count)), INT_MAX)) : 0;
        enemy = view.friendIdText();
        // Read once: the box cannot change while the run goes on, and once a stop has returned
        // the window to idle it is the next run's.
        m_delayMs = wholeNumberIfAny(view.delayText());
        wins = 0;
        collect = 0;
        rating = 0;
        sig = SigGen();
        createHttp();
    });
    if (!started)
        return;

    i = 0;
    while (i < num && !isInterruptionRequested()) {
        ++i;
        Data = FriendRequests::duelFields(credentials(), enemy);
        const HttpReply reply = send(QStringLiteral("challengeToDuel"), Data);
        Output = reply.text;
        Data.clear();
        const bool failed = reply.failed();
        const FriendAttack::Outcome outcome = FriendAttack::outcomeOf(Output);
        if (outcome.win)
            ++wins;
        if (outcome.rating)
            rating += *outcome.rating;
        collect += outcome.items;
        if (!synchronised([&] { m_owner.countAttack(outcome, wins); }))
            return;
        // An empty delay box makes the pause fail, which ends the run like a failed request.
        if (!m_delayMs || *m_delayMs < 0 || !pause(std::chrono::milliseconds(*m_delayMs)) || failed)
            break;
    }

    synchronised([this] {
        m_owner.runEnded(this, wins, i, rating, collect);
        releaseHttp();
    });
}

} // namespace vortak
