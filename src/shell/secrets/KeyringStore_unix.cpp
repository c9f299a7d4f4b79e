// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/secrets/KeyringStore.h"

#include <QEventLoop>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <atomic>

namespace vortak
{

namespace
{

constexpr auto ServiceName = "Vortak";

std::atomic<bool> g_keyringSilent{false};
std::atomic<int> g_timeoutMs{1000};

enum class Outcome {
    Done,
    NotFound,
    Failed,
};

// Runs the job with a local event loop and a time bound. A job that does not end in time stays
// alive and deletes itself whenever it ends: QtKeychain has no way to abort one, and destroying it
// while D-Bus still holds its call would crash.
Outcome run(QKeychain::Job* job)
{
    job->setAutoDelete(false);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&finished, &loop] {
        finished = true;
        loop.quit();
    });
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(g_timeoutMs.load());
    job->start();
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!finished) {
        job->setAutoDelete(true);
        g_keyringSilent = true;
        return Outcome::Failed;
    }
    const QKeychain::Error error = job->error();
    job->deleteLater();
    switch (error) {
    case QKeychain::NoError:
        return Outcome::Done;
    case QKeychain::EntryNotFound:
        // Only the keyring's own word that the entry is missing; says nothing of whether a
        // keyring is there, so the process does not give up on it.
        return Outcome::NotFound;
    case QKeychain::CouldNotDeleteEntry:
        return Outcome::Failed;
    default:
        // No backend, a locked keyring, a refusal, OtherError: treat as no keyring at all.
        g_keyringSilent = true;
        return Outcome::Failed;
    }
}

} // namespace

bool KeyringStore::mayAnswer()
{
    return !g_keyringSilent.load();
}

void KeyringStore::setTimeoutForTesting(int milliseconds)
{
    g_timeoutMs = milliseconds > 0 ? milliseconds : 1000;
}

void KeyringStore::disable()
{
    g_keyringSilent = true;
}

void KeyringStore::resetForTesting()
{
    g_keyringSilent = false;
}

bool KeyringStore::store(const QString& entry, const QString& secret)
{
    if (!mayAnswer())
        return false;
    auto* write = new QKeychain::WritePasswordJob(QLatin1String(ServiceName));
    write->setInsecureFallback(false);
    write->setKey(entry);
    write->setTextData(secret);
    if (run(write) != Outcome::Done)
        return false;
    // A keyring that says yes but gives nothing back (a stub backend, a collection that does not
    // persist) would lose the key: only a read of the same secret proves the entry.
    return load(entry) == secret;
}

KeyringStore::Lookup KeyringStore::read(const QString& entry)
{
    Lookup lookup;
    if (!mayAnswer())
        return lookup;
    auto* job = new QKeychain::ReadPasswordJob(QLatin1String(ServiceName));
    job->setInsecureFallback(false);
    job->setKey(entry);
    // Take the data as the job ends; the local context drops the connection should the job end
    // only after the time-out, when lookup is gone.
    QObject context;
    QObject::connect(job, &QKeychain::Job::finished, &context, [job, &lookup] {
        if (job->error() == QKeychain::NoError)
            lookup.secret = job->textData();
    });
    switch (run(job)) {
    case Outcome::Done:
        lookup.status = Lookup::Status::Found;
        break;
    case Outcome::NotFound:
        lookup.status = Lookup::Status::Missing;
        break;
    case Outcome::Failed:
        lookup.secret.clear();
        break;
    }
    return lookup;
}

std::optional<QString> KeyringStore::load(const QString& entry)
{
    Lookup lookup = read(entry);
    if (lookup.status != Lookup::Status::Found)
        return std::nullopt;
    return std::move(lookup.secret);
}

void KeyringStore::remove(const QString& entry)
{
    if (!mayAnswer())
        return;
    auto* erase = new QKeychain::DeletePasswordJob(QLatin1String(ServiceName));
    erase->setInsecureFallback(false);
    erase->setKey(entry);
    run(erase);
}

} // namespace vortak
