// SPDX-License-Identifier: GPL-3.0-or-later
#include "api/MyThread.h"

#include "api/HttpClient.h"

#include <QAbstractEventDispatcher>
#include <QEventLoop>

namespace vortak
{

namespace
{

// The worker runs no event loop. Without a dispatcher of its own, Qt would build and tear down a
// full one (a glib main context) for every request, a good part of the cost of a short worker.
class NoLoopDispatcher final : public QAbstractEventDispatcher
{
public:
    bool processEvents(QEventLoop::ProcessEventsFlags) override { return false; }
    void registerSocketNotifier(QSocketNotifier*) override {}
    void unregisterSocketNotifier(QSocketNotifier*) override {}
    void registerTimer(int, qint64, Qt::TimerType, QObject*) override {}
    bool unregisterTimer(int) override { return false; }
    bool unregisterTimers(QObject*) override { return false; }
    QList<TimerInfo> registeredTimers(QObject*) const override { return {}; }
    int remainingTime(int) override { return -1; }
    void wakeUp() override {}
    void interrupt() override {}
};

} // namespace

MyThread::MyThread(GameRequest& request, QObject* parent)
    : QThread(parent)
    , m_request(request)
{
    setEventDispatcher(new NoLoopDispatcher);
}

void MyThread::run()
{
    // HttpClient never throws; a failed exchange leaves the reply empty.
    m_request.reply = m_request.client.post(m_request.url, m_request.fields);
}

void startAndWait(QThread& worker)
{
    QEventLoop wait;
    // Queued, and connected before the start: a worker that ends before exec() still posts the
    // quit, which exec() then handles at once. A wait nested into this one runs its own loop; this
    // one's quit is remembered and takes effect once the nested wait has returned.
    QObject::connect(&worker, &QThread::finished, &wait, &QEventLoop::quit, Qt::QueuedConnection);
    worker.start();
    if (!worker.isFinished())
        wait.exec();
    worker.wait();
}

} // namespace vortak
