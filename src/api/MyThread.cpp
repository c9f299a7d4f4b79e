// SPDX-License-Identifier: GPL-3.0-or-later
#include "api/MyThread.h"

#include "api/HttpClient.h"

#include <QEventLoop>
#include <QMetaObject>

#include <atomic>
#include <thread>

namespace vortak
{

MyThread::MyThread(GameRequest& request)
    : m_request(request)
{ }

void MyThread::startAndWait()
{
    runAndWait([this] { Execute(); });
}

void MyThread::Execute()
{
    // HttpClient never throws; a failed exchange leaves the reply empty.
    const HttpReply reply = m_request.client.post(m_request.url, m_request.fields);
    m_request.reply = reply.text;
    m_request.failure = reply.failure;
}

void runAndWait(const std::function<void()>& work)
{
    // A plain std::thread rather than a QThread: the worker runs no event loop, so it needs no Qt
    // thread data, and joining it gives the caller (and the thread sanitizer, which cannot see
    // Qt's own futex-based synchronisation) a clear hand-over of everything the work wrote.
    QEventLoop wait;
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        work();
        finished.store(true, std::memory_order_release);
        // Queued by name: the event is built inside Qt and handled by the waiting thread's loop.
        // Posted before exec() starts, it is handled as soon as exec() runs. A wait nested into this
        // one runs its own loop; this one's quit takes effect once the nested wait has returned.
        QMetaObject::invokeMethod(&wait, "quit", Qt::QueuedConnection);
    });
    if (!finished.load(std::memory_order_acquire))
        wait.exec();
    worker.join();
}

} // namespace vortak
