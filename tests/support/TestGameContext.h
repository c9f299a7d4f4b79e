// SPDX-License-Identifier: GPL-3.0-or-later
// A GameContext over the stand-in server, for tests of the groups outside the main window.
#pragma once

#include "SimServer.h"
#include "api/GameClient.h"
#include "api/SignatureTable.h"
#include "session/GameContext.h"

#include <QStringList>

namespace vortak
{

class TestGameContext final : public GameContext
{
public:
    /// Starts the stand-in server on a free loopback port; every request goes to it.
    TestGameContext();

    QString Func(const QStringList& X) override;
    /// Recorded without the time stamp, for exact comparisons.
    void Log(const QString& Str) override;
    void logRaw(const QString& line) override;
    Session& session() override { return m_session; }

    sim::SimServer& server() { return m_server; }
    QStringList& logLines() { return m_log; }
    /// The requests of one game method, in order.
    QList<sim::RecordedRequest> requests(const QString& method) const;
    /// Every method requested, in order.
    QStringList methods() const;
    /// Every request as its method followed by its own fields ("office getidea=3"), in order.
    QStringList sent() const;
    /// Forgets the log and the request record.
    void clear();

private:
    sim::SimServer m_server;
    SignatureTable m_signatures;
    GameClient m_client;
    Session m_session;
    QStringList m_log;
};

} // namespace vortak
