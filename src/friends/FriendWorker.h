// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "api/HttpClient.h"
#include "friends/FriendRequests.h"
#include "friends/SynchronisedStep.h"
#include "game/FriendList.h"

#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace vortak
{

/// What a worker run takes from the session when it is created: the values that the login fixed
/// and a reader of the shared friend list.
struct RunSetup
{
    QString user;
    QString key;
    QString address; ///< the session server's host or host:port
    QString referer;
    int friendCount = 0;
    FriendList::Reader friends;
};

/// The frame of a friend worker run: a thread of its own whose synchronised steps run on the
/// user-interface thread while it waits, one HTTP client for all requests of the run, and its end.
/// The worker deletes itself once its thread has finished. Created on the user-interface thread.
class FriendWorker : public QThread
{
    // No Q_OBJECT: the thread's end reads the object's meta-object on the worker thread, and only
    // Qt's own (uninstrumented) one keeps that out of the thread sanitizer's view of the delete.
public:
    ~FriendWorker() override;

    /// Worker threads not yet finished, in the whole process (tests wait for 0 before tearing down).
    static int unfinished();

    /// The owner goes away: no further step touches it, the request under way gives up and the
    /// worker's loop and pause end at once. User-interface thread only.
    void detach();
    /// The player stops the run: the request under way finishes, the pause after it is cut short
    /// and the run logs its end as after its last friend. User-interface thread only.
    void stop();

protected:
    explicit FriendWorker(RunSetup setup);

    /// Runs step on the user-interface thread and waits for it. False when the run was detached
    /// (the step did not run): the worker then ends without further steps.
    bool synchronised(const std::function<void()>& step);
    /// Creates Http with the headers and time-outs of Func (at the run's start).
    void createHttp();
    /// Releases Http (end step).
    void releaseHttp();
    /// One POST to the game method with the run's client. Only a failed exchange ends a run: an
    /// empty body is a reply like any other that does not count as a success.
    HttpReply send(const QString& method, const QStringList& fields);
    /// Waits delay unless the run is detached or stopped. False when the pause ended because the
    /// run was detached; a stop ends it early with true (the run still logs its end).
    bool pause(std::chrono::milliseconds delay);
    bool detached() const { return m_detached.load(std::memory_order_acquire); }
    /// Checked by the loops before each request.
    bool stopped() const { return m_stopped.load(std::memory_order_acquire); }
    RunCredentials credentials() const { return {m_setup.user, m_setup.key, sig}; }
    /// True on the user-interface thread while the owner is still there (steps only).
    bool attached() const { return !m_detachedOnUi; }

    const RunSetup m_setup;
    QString sig;
    std::unique_ptr<HttpClient> Http;
    QString Output;

    /// The run's own steps, on the worker thread.
    virtual void Execute() = 0;

private:
    void run() final;
    void wakePause();

    SynchronisedStep m_step;
    std::atomic<bool> m_detached{false};
    std::atomic<bool> m_stopped{false};
    std::atomic<bool> m_done{false};
    bool m_detachedOnUi = false;
    std::mutex m_pauseMutex;
    std::condition_variable m_pauseWake;
};

} // namespace vortak
