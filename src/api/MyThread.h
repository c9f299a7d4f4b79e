// SPDX-License-Identifier: GPL-3.0-or-later
// The short-lived worker of one game request: it does the blocking exchange and ends.
#pragma once

#include "api/HttpClient.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace vortak
{

class HttpClient;

/// Everything one Func call owns; the worker writes only reply, and the caller reads it only after
/// the worker has been joined.
struct GameRequest
{
    HttpClient& client;
    QString url;
    QStringList fields;
    QString reply;
    HttpFailure failure = HttpFailure::None;
};

class MyThread final
{
public:
    explicit MyThread(GameRequest& request);

    /// Runs Execute on a thread of its own and returns once it has ended (see runAndWait).
    void startAndWait();

private:
    void Execute();

    GameRequest& m_request;
};

/// Runs work on a fresh thread and waits for its end in a nested event loop on the calling thread:
/// events keep being handled (and may nest further waits), the wait sleeps while none is pending
/// and ends as soon as the work has finished. Returns after the thread has been joined, so all
/// that the work wrote is visible to the caller.
void runAndWait(const std::function<void()>& work);

} // namespace vortak
