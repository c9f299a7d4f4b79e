// SPDX-License-Identifier: GPL-3.0-or-later
// The short-lived worker of one game request: it does the blocking exchange and ends.
#pragma once

#include <QString>
#include <QStringList>
#include <QThread>

namespace vortak
{

class HttpClient;

/// Everything one Func call owns; the worker writes only reply, and the caller reads it only after
/// the worker has finished.
struct GameRequest
{
    HttpClient& client;
    QString url;
    QStringList fields;
    QString reply;
};

class MyThread final : public QThread
{
    Q_OBJECT

public:
    explicit MyThread(GameRequest& request, QObject* parent = nullptr);

protected:
    void run() override;

private:
    GameRequest& m_request;
};

/// Starts worker and waits for its end in a nested event loop on the calling thread: events keep
/// being handled (and may nest further waits), the wait sleeps while none is pending and ends as soon
/// as the worker has finished. Returns after the thread has fully ended.
void startAndWait(QThread& worker);

} // namespace vortak
