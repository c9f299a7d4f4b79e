// SPDX-License-Identifier: GPL-3.0-or-later
#include "api/GameClient.h"

#include "api/HttpClient.h"
#include "api/MyThread.h"

#include <utility>

namespace vortak
{

GameClient::GameClient(ServerTable servers, const SignatureTable& signatures, HttpLimits limits)
    : m_servers(std::move(servers))
    , m_signatures(signatures)
    , m_limits(limits)
{ }

void GameClient::setServers(const ServerTable& servers)
{
    m_servers = servers;
}

QString GameClient::methodUrl(const QString& address, const QString& method)
{
    return QLatin1String("http://") + address + QLatin1String("/prison/universal.php?") + method;
}

QStringList GameClient::formFields(const QStringList& X, const SignatureTable& signatures)
{
    const QString method = X.value(2);
    QStringList fields{
        QLatin1String("user=") + X.value(0),
        QLatin1String("key=") + X.value(1),
        QLatin1String("sig=") + signatures.getSig(method),
        QLatin1String("method=") + method,
    };
    // Extras are passed on unchanged, so a list of exactly three entries yields just the four
    // fixed fields.
    for (qsizetype i = 3; i < X.size(); ++i)
        fields.append(X[i]);
    return fields;
}

QString GameClient::Func(const QStringList& X)
{
    return send(X).text;
}

HttpReply GameClient::send(const QStringList& X)
{
    try {
        if (X.size() < 3)
            return {QString(), HttpFailure::Refused};
        // Captured now: a call nested into this one's wait may see other settings.
        const QString method = X[2]; // NOLINT(performance-unnecessary-copy-initialization)
        const QString address = m_servers.address(m_serverNumber);
        if (address.isEmpty())
            return {QString(), HttpFailure::Refused};

        HttpClient client(m_servers.referer, m_limits);
        GameRequest request{client, methodUrl(address, method), formFields(X, m_signatures), {}};
        MyThread worker(request);
        worker.startAndWait();
        return {request.reply, request.failure};
    } catch (...) {
        return {QString(), HttpFailure::BrokenTransfer};
    }
}

} // namespace vortak
