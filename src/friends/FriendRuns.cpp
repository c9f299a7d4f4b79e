// SPDX-License-Identifier: GPL-3.0-or-later
#include "friends/FriendRuns.h"

#include "friends/Achive.h"
#include "friends/Present.h"
#include "friends/Strength.h"
#include "game/FriendList.h"
#include "game/GameContext.h"

namespace vortak
{

// Starts, stops and tracks the worker runs that act on all friends. A start stores the target if
// the kind has one, gathers the session's values into a RunSetup and launches a worker, which
// reports back through enter, progress and leave in its synchronised steps. These keep the figures
// per kind and pass them to the display while one is bound. All of this happens on the
// user-interface thread, so the figures and the worker list need no lock.
FriendRuns::FriendRuns(SessionContext& game)
    : m_game(game)
{ }

FriendRuns::~FriendRuns()
{
    // The program ends by ending the process; this only runs when the session itself goes first
    // (tests). Runs still going then end quietly on their own.
    for (const Launched& launched : std::as_const(m_workers)) {
        // The workers refer back to this object; once detached, they run no further step that
        // would touch it.
        if (launched.worker)
            launched.worker->detach();
    }
}

DisplayBinding<FriendRunsDisplay> FriendRuns::bindDisplay(FriendRunsDisplay& display)
{
    return {m_display, display};
}

void FriendRuns::startStrength(int target)
{
    m_strengthTarget->store(target);
    launch(FriendRunKind::Strength, new Strength(*this, setup(), m_strengthTarget, m_pause));
}

void FriendRuns::startPresents(int target)
{
    // All presents runs share this one target, so storing 200 while a run started with 100 is
    // still going lets that run go on towards 200 as well.
    m_presentsTarget->store(target);
    launch(FriendRunKind::Presents, new Present(*this, setup(), m_presentsTarget, m_pause));
}

void FriendRuns::startSoup()
{
    launch(FriendRunKind::Soup, new Achive(*this, setup()));
}

RunSetup FriendRuns::setup() const
{
    // The run gets its own copies of these values, so its thread need not read the session for
    // them.
    const Session& values = m_game.session();
    const ServerTable& servers = m_game.servers();
    return RunSetup{values.userId, values.authKey, servers.address(values.serverNumber), servers.referer,
        values.friendCount, m_game.friends().reader()};
}

void FriendRuns::launch(FriendRunKind kind, FriendWorker* worker)
{
    // A worker deletes itself after its thread ends, which nulls its QPointer. Dropping those
    // entries at each launch keeps the list from growing with every run.
    m_workers.removeIf([](const Launched& launched) { return launched.worker.isNull(); });
    m_workers.append({kind, worker});
    worker->start();
}

void FriendRuns::stop(FriendRunKind kind)
{
    for (const Launched& launched : std::as_const(m_workers)) {
        if (launched.kind == kind && launched.worker)
            launched.worker->stop();
    }
}

void FriendRuns::enter(FriendRunKind kind, int barMaximum)
{
    ++m_running[index(kind)];
    // A negative barMaximum leaves the maximum as it stands, here and on the bar.
    if (barMaximum >= 0)
        m_maximum[index(kind)] = barMaximum;
    if (!m_display)
        return;
    m_display->showRunning(kind, true);
    if (barMaximum >= 0)
        m_display->setBarMaximum(kind, barMaximum);
}

void FriendRuns::progress(FriendRunKind kind, int position)
{
    // Runs of one kind share this slot, so with two going it holds whichever position was reported
    // last.
    m_position[index(kind)] = position;
    if (m_display)
        m_display->setBarPosition(kind, position);
}

void FriendRuns::leave(FriendRunKind kind)
{
    // A second run of the kind may still be going: the button comes back with the last one.
    if (--m_running[index(kind)] > 0)
        return;
    m_maximum[index(kind)] = 0;
    m_position[index(kind)] = 0;
    if (m_display)
        m_display->showRunning(kind, false);
}

void FriendRuns::Log(const QString& Str)
{
    m_game.Log(Str);
}

void FriendRuns::noteRun(const QString& kind, qint64 counted, qint64 of)
{
    m_game.noteOutcome(HistoryKind::FriendRun, kind, counted, of);
}

const Session& FriendRuns::session() const
{
    return m_game.session();
}

} // namespace vortak
