// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "friends/FriendRunsDisplay.h"
#include "game/DisplayBinding.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <array>
#include <atomic>
#include <chrono>
#include <memory>

namespace vortak
{

class FriendWorker;
class SessionContext;
struct RunSetup;
struct Session;

/// The mass actions on all friends (strength, presents, soup): each start creates a worker run with
/// its own client and signature; the runs report through the display and the session's log. Runs of
/// one kind may overlap (the urgent tasks start them without looking at the buttons): the kind
/// stays on show as running until the last of them has ended.
class FriendRuns final
{
public:
    explicit FriendRuns(SessionContext& game);
    ~FriendRuns();
    FriendRuns(const FriendRuns&) = delete;
    FriendRuns& operator=(const FriendRuns&) = delete;

    /// Shows the runs while the binding lives.
    [[nodiscard]] DisplayBinding<FriendRunsDisplay> bindDisplay(FriendRunsDisplay& display);
    /// The pause after each strength and presents request (300 ms; the benchmark sets 0).
    void setPause(std::chrono::milliseconds pause) { m_pause = pause; }

    /// Sets the strength target, then starts a Strength run.
    void startStrength(int target);
    /// Sets the presents target, then starts a Present run.
    void startPresents(int target);
    /// Starts an Achive run (no target).
    void startSoup();

    /// The urgent tasks' entry points (their UrgentTaskActions forwards here): a run with the
    /// count as its target; they return at once while the run goes on.
    void taskStrength(int count) { startStrength(count); }
    void taskPresents(int count) { startPresents(count); }

    /// Stops every run of that kind that has not ended yet: each ends after the request under way
    /// and logs its end with the counts so far. Runs started later go as usual.
    void stop(FriendRunKind kind);

    /// Runs of that kind between their start and end steps.
    int running(FriendRunKind kind) const { return m_running[index(kind)]; }
    /// Where the kind's bar stands while it runs: friends done so far and of how many (0 when the
    /// run has not said yet).
    int done(FriendRunKind kind) const { return m_position[index(kind)]; }
    int total(FriendRunKind kind) const { return m_maximum[index(kind)]; }

    // The workers' synchronised steps (user-interface thread).
    void enter(FriendRunKind kind, int barMaximum);
    void progress(FriendRunKind kind, int position);
    void leave(FriendRunKind kind);
    void Log(const QString& Str);
    /// A run's end for the history: friends counted of how many; kind: "Подогревы", "Бицуха", "Харчки".
    void noteRun(const QString& kind, qint64 counted, qint64 of);
    const Session& session() const;

private:
    static size_t index(FriendRunKind kind) { return static_cast<size_t>(kind); }
    RunSetup setup() const;
    void launch(FriendRunKind kind, FriendWorker* worker);

    SessionContext& m_game;
    FriendRunsDisplay* m_display = nullptr;
    std::chrono::milliseconds m_pause{300};
    std::array<int, 3> m_running{};
    std::array<int, 3> m_maximum{};
    std::array<int, 3> m_position{};
    // Read by the runs before each pass of their loops, set here just before a run starts.
    std::shared_ptr<std::atomic<int>> m_strengthTarget = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<int>> m_presentsTarget = std::make_shared<std::atomic<int>>(0);
    struct Launched
    {
        FriendRunKind kind;
        QPointer<FriendWorker> worker;
    };
    QList<Launched> m_workers;
};

} // namespace vortak
