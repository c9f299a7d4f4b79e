// SPDX-License-Identifier: GPL-3.0-or-later
#include "friends/FriendWorker.h"

#include "api/GameClient.h"

namespace vortak
{

namespace
{
std::atomic<int> g_unfinished{0};
}

FriendWorker::FriendWorker(RunSetup setup)
    : m_setup(std::move(setup))
{
    g_unfinished.fetch_add(1);
    // finished is emitted on the worker thread; the queued slot runs on the user-interface thread.
    connect(this, &QThread::finished, this, [this] {
        // Reads the worker's last store: everything the thread wrote happens before the delete.
        if (m_done.load(std::memory_order_acquire))
            deleteLater();
    });
}

FriendWorker::~FriendWorker() = default;

int FriendWorker::unfinished()
{
    return g_unfinished.load();
}

void FriendWorker::run()
{
    Execute();
    g_unfinished.fetch_sub(1);
    m_done.store(true, std::memory_order_release);
}

void FriendWorker::detach()
{
    m_detachedOnUi = true;
    m_detached.store(true, std::memory_order_release);
    if (Http)
        Http->abort();
    wakePause();
}

void FriendWorker::stop()
{
    m_stopped.store(true, std::memory_order_release);
    wakePause();
}

void FriendWorker::wakePause()
{
    // Under the mutex, so that a pause that has just checked its flags cannot miss the wake.
    {
        const std::lock_guard lock(m_pauseMutex);
    }
    m_pauseWake.notify_all();
}

bool FriendWorker::synchronised(const std::function<void()>& step)
{
    if (detached())
        return false;
    bool ran = false;
    m_step.run([&] {
        if (!m_detachedOnUi) {
            step();
            ran = true;
        }
    });
    return ran;
}

void FriendWorker::createHttp()
{
    // The same headers and connect and read time-outs as Func: a silent server ends the run.
    Http = std::make_unique<HttpClient>(m_setup.referer);
}

void FriendWorker::releaseHttp()
{
    Http.reset();
}

HttpReply FriendWorker::send(const QString& method, const QStringList& fields)
{
    if (!Http || detached())
        return {{}, HttpFailure::BrokenTransfer};
    return Http->post(GameClient::methodUrl(m_setup.address, method), fields);
}

bool FriendWorker::pause(std::chrono::milliseconds delay)
{
    std::unique_lock lock(m_pauseMutex);
    m_pauseWake.wait_for(lock, delay, [this] { return detached() || stopped(); });
    return !detached();
}

} // namespace vortak
