// SPDX-License-Identifier: GPL-3.0-or-later
#include "api/MyThread.h"

#include "api/HttpClient.h"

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

} // namespace vortak
