// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "api/HttpClient.h"
#include "api/ServerTable.h"
#include "api/SignatureTable.h"

#include <QString>
#include <QStringList>

namespace vortak
{

/// Sends the windows' game requests. Func posts on a short-lived MyThread worker while the
/// calling (user-interface) thread waits in a nested QEventLoop, so windows, timers and clicks keep
/// running and may nest further calls; every call owns all of its state.
class GameClient final
{
public:
    /// limits bound every exchange (the defaults: connect 5100 ms, read 5000 ms, 30 s in all).
    GameClient(ServerTable servers, const SignatureTable& signatures, HttpLimits limits = {});

    void setServers(const ServerTable& servers);
    const ServerTable& servers() const { return m_servers; }
    void setServerNumber(int serverNumber) { m_serverNumber = serverNumber; }
    int serverNumber() const { return m_serverNumber; }

    /// X = user id, key, method, then "name=value" fields. Returns the reply or the empty text.
    QString Func(const QStringList& X);
    /// Func with the reason of a failed exchange; a server that is not configured is Refused.
    HttpReply send(const QStringList& X);

    /// "http://" + address + "/prison/universal.php?" + method
    static QString methodUrl(const QString& address, const QString& method);
    /// The field list user, key, sig, method, extras, in that order.
    static QStringList formFields(const QStringList& X, const SignatureTable& signatures);

private:
    ServerTable m_servers;
    const SignatureTable& m_signatures;
    HttpLimits m_limits;
    int m_serverNumber = 1;
};

} // namespace vortak
