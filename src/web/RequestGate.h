// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "web/WebTypes.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <functional>
#include <optional>

namespace vortak::web
{

/// What the control server decides about a request once it has arrived, apart from the sockets:
/// the Host and the Origin, the session cookie, the login's lockout, which calls it answers itself
/// and the page's files. One thread uses it (the Qt thread); the clock is injected.
class RequestGate final
{
public:
    static constexpr int MaxFailures = 5;
    static constexpr qint64 BarSeconds = 60 * 60;
    static constexpr qint64 IdleSeconds = 60 * 60;
    static constexpr qsizetype MaxHeader = 8 * 1024;
    static constexpr qsizetype MaxBody = 64 * 1024;
    static constexpr auto CookieName = "vortak_session";

    using Now = std::function<QDateTime()>;

    /// boundHost: the address the server listens on, as a Host header names it; hosts: webHosts.
    RequestGate(const QString& boundHost, const QStringList& hosts, Now now = {});

    enum class Route {
        Reply,   ///< answered by response
        Login,   ///< the password is to be checked (off this thread), then loginChecked()
        Logout,  ///< the session of `session` has ended: its streams close; answered by response
        Events,  ///< an authenticated event stream for `session`
        Forward, ///< an authenticated call for the handler
    };
    struct Decision
    {
        Route route = Route::Reply;
        Response response;
        QByteArray password;
        QByteArray session;
    };

    /// busy: a password check runs now.
    Decision admit(const Request& request, bool busy);
    /// The answer to a login whose password was right or wrong.
    Response loginChecked(const QString& peer, bool right);
    /// False once the session has ended (logout, an hour unused) or was never made.
    bool sessionAlive(const QByteArray& session);

    /// The three headers that every reply carries.
    static void secure(Response& response);
    /// The password of a login body: form field password or JSON {"password": ...}.
    static std::optional<QByteArray> loginPassword(const Request& request);
    /// The host part of a Host header (or of an origin's authority), lower case, without port or brackets.
    static QString hostName(const QByteArray& authority);

private:
    struct Failures
    {
        int count = 0;
        QDateTime barredUntil;
        QDateTime last;
    };

    bool hostAllowed(const QByteArray& host) const;
    static bool sameOrigin(const Request& request);
    QByteArray sessionOf(const Request& request);
    Response page(const Request& request) const;
    void forgetOldFailures(const QDateTime& now);

    QString m_boundHost;
    QStringList m_hosts;
    Now m_now;
    QHash<QByteArray, QDateTime> m_sessions; // token (hex) -> last use
    QHash<QString, Failures> m_failures;     // by peer address
};

} // namespace vortak::web
