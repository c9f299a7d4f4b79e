// SPDX-License-Identifier: GPL-3.0-or-later
#include "friends/beatFriend.h"

#include "api/ReplyParsing.h"
#include "api/SignatureTable.h"
#include "api/WholeNumber.h"
#include "friends/FriendAttack.h"

#include <cstdlib>

namespace vortak
{

namespace
{
std::optional<int> wholeNumberOrNone(const QString& text)
{
    try {
        return wholeNumber(text);
    } catch (const ParseError&) {
        return std::nullopt;
    }
}

FriendAttack::Outcome outcomeOf(const QString& reply)
{
    FriendAttack::Outcome outcome;
    outcome.win = Pars(reply, QStringLiteral("win")) == u"1";
    outcome.rating = wholeNumberOrNone(Pars(reply, QStringLiteral("rating")));
    // A missing element is the empty text, which is no number; "0" is one.
    for (const char* item : {"collectionItem", "itemId"}) {
        if (wholeNumberOrNone(Pars(reply, QString::fromLatin1(item))))
            ++outcome.items;
    }
    return outcome;
}
} // namespace

beatFriend::beatFriend(FriendAttack& owner, RunSetup setup)
    : FriendWorker(std::move(setup))
    , m_owner(owner)
{ }

void beatFriend::Execute()
{
    const bool started = synchronised([this] {
        FriendAttackDisplay& view = m_owner.view();
        const auto count = wholeNumberOrNone(view.countText());
        num = count ? std::abs(*count) : 0;
        enemy = view.friendIdText();
        // Read once: the box cannot change while the run goes on, and once a stop has returned
        // the window to idle it is the next run's.
        m_delayMs = wholeNumberOrNone(view.delayText());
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
        Output = send(QStringLiteral("challengeToDuel"), Data);
        Data.clear();
        const bool failed = Output.isEmpty();
        const FriendAttack::Outcome outcome = outcomeOf(Output);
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
