// SPDX-License-Identifier: GPL-3.0-or-later
#include "api/MyThread.h"

#include "api/HttpClient.h"

#include <QEventLoop>

namespace vortak
{

MyThread::MyThread(GameRequest& request, QObject* parent)
    : QThread(parent)
    , m_request(request)
{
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
