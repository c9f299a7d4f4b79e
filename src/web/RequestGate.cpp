// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/RequestGate.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <sodium.h>

namespace vortak::web
{

// Turns an arrived request into a routing decision without touching a socket. admit() checks host,
// sizes, method and origin first, serves pages without a session, and asks for a living session on
// API calls other than the login. A login takes two steps: admit() hands out the password text,
// then the caller has it checked and reports to loginChecked(), which opens a session or counts a
// failure against the address. Sessions and failures sit in unlocked tables in memory, so a
// restart ends them and calls must stay on one thread.
QByteArray headerValue(const Request& request, const QByteArray& name)
{
    // The first header of that name wins; an absent header and an empty one look the same to
    // callers.
    for (const auto& [key, value] : request.headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

Response errorResponse(int status, const QByteArray& code, const QString& text)
{
    Response response;
    response.status = status;
    response.body =
        QJsonDocument(QJsonObject{{"error", text}, {"code", QString::fromLatin1(code)}}).toJson(QJsonDocument::Compact);
    return response;
}

namespace
{
Response okResponse()
{
    Response response;
    response.body = R"({"ok":true})";
    return response;
}

QByteArray contentTypeOf(const QString& file)
{
    static const QList<QPair<QString, QByteArray>> types{
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json; charset=utf-8"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".ico", "image/x-icon"},
        {".woff2", "font/woff2"},
        {".txt", "text/plain; charset=utf-8"},
    };
    // The order of the table does not matter: "a.json" does not end with ".js".
    for (const auto& [suffix, type] : types)
        if (file.endsWith(suffix, Qt::CaseInsensitive))
            return type;
    return "application/octet-stream";
}

QByteArray newToken()
{
    // 16 random bytes become 32 hex digits, which need no quoting in a cookie.
    unsigned char bytes[16];
    randombytes_buf(bytes, sizeof bytes);
    return QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes).toHex();
}

// scheme://authority of an Origin or a Referer; empty when it has none.
QByteArray originOf(const QByteArray& url)
{
    const qsizetype scheme = url.indexOf("://");
    if (scheme <= 0)
        return {};
    const qsizetype end = url.indexOf('/', scheme + 3);
    return end < 0 ? url : url.left(end);
}
} // namespace

RequestGate::RequestGate(const QString& boundHost, const QStringList& hosts, Now now)
    : m_boundHost(hostName(boundHost.toUtf8()))
    , m_now(now ? std::move(now) : Now([] { return QDateTime::currentDateTimeUtc(); }))
{
    for (const QString& host : hosts) {
        // Configured names go through the same normalising as the Host header, so hostAllowed()
        // can compare them exactly.
        const QString name = hostName(host.trimmed().toUtf8());
        if (!name.isEmpty())
            m_hosts.append(name);
    }
}

QString RequestGate::hostName(const QByteArray& authority)
{
    QByteArray host = authority.trimmed().toLower();
    if (host.startsWith('[')) {
        // "[::1]:8090" has its bracket at 4, so the 3 characters "::1" remain. Without a closing
        // bracket the name is empty, which hostAllowed() refuses.
        const qsizetype close = host.indexOf(']');
        return close < 0 ? QString() : QString::fromLatin1(host.mid(1, close - 1));
    }
    // One colon: host:port. More: an IPv6 address without brackets (as a bound address is written).
    if (host.count(':') == 1)
        host.truncate(host.indexOf(':'));
    // A fully qualified name may end in a dot: "localhost.:8090" also comes out as "localhost".
    if (host.endsWith('.'))
        host.chop(1);
    return QString::fromLatin1(host);
}

bool RequestGate::hostAllowed(const QByteArray& host) const
{
    const QString name = hostName(host);
    if (name.isEmpty())
        return false;
    if (name == QLatin1String("localhost") || name.endsWith(QLatin1String(".localhost")))
        return true;
    // A name that is no IP address gives a null QHostAddress and falls through to the comparison
    // of names.
    const QHostAddress address(name);
    if (!address.isNull() && address.isLoopback())
        return true;
    return name == m_boundHost || m_hosts.contains(name);
}

bool RequestGate::sameOrigin(const Request& request)
{
    const QByteArray site = headerValue(request, "Sec-Fetch-Site").trimmed().toLower();
    // "none" marks a request the user started, not a page. Browsers that do not send this header
    // are judged by the Origin or Referer below.
    if (!site.isEmpty() && site != "same-origin" && site != "none")
        return false;
    const QByteArray host = headerValue(request, "Host").trimmed().toLower();
    const auto ours = [&](const QByteArray& origin) {
        // Either scheme passes, since the Host header does not tell which one the browser used.
        // The port is part of the comparison.
        return origin == "http://" + host || origin == "https://" + host;
    };
    const QByteArray origin = headerValue(request, "Origin").trimmed().toLower();
    // A present Origin settles the matter and the Referer is not consulted. The Origin "null" of
    // an opaque page matches neither form and is refused.
    if (!origin.isEmpty())
        return ours(origin);
    const QByteArray referer = headerValue(request, "Referer").trimmed().toLower();
    if (!referer.isEmpty())
        return ours(originOf(referer));
    // A script's request (curl) names no site at all; a browser names one on every POST.
    return true;
}

QByteArray RequestGate::sessionOf(const Request& request)
{
    const QByteArray prefix = QByteArray(CookieName) + '=';
    for (const auto& [key, value] : request.headers) {
        if (key.compare("Cookie", Qt::CaseInsensitive) != 0)
            continue;
        for (const QByteArray& part : value.split(';')) {
            const QByteArray cookie = part.trimmed();
            if (cookie.startsWith(prefix)) {
                QByteArray token = cookie.mid(prefix.size());
                // A dead token does not end the search: a browser may send several cookies of one
                // name, and a living one can follow.
                if (sessionAlive(token))
                    return token;
            }
        }
    }
    return {};
}

bool RequestGate::sessionAlive(const QByteArray& session)
{
    const auto it = m_sessions.find(session);
    if (it == m_sessions.end())
        return false;
    // The hour is exclusive: at 3599 seconds the session lives, at 3600 it is erased. Asking does
    // not renew it; admit() does that.
    if (it.value().secsTo(m_now()) >= IdleSeconds) {
        m_sessions.erase(it);
        return false;
    }
    return true;
}

std::optional<QByteArray> RequestGate::loginPassword(const Request& request)
{
    const QByteArray type = headerValue(request, "Content-Type").trimmed().toLower();
    if (type.startsWith("application/json")) {
        const QJsonDocument document = QJsonDocument::fromJson(request.body);
        // Broken JSON or a top-level array yields an empty object here, so both end as a missing
        // password. An empty string still counts as a password given.
        const QJsonValue value = document.object().value(QLatin1String("password"));
        if (!value.isString())
            return std::nullopt;
        return value.toString().toUtf8();
    }
    if (type.startsWith("application/x-www-form-urlencoded")) {
        for (const QByteArray& field : request.body.split('&')) {
            const qsizetype equals = field.indexOf('=');
            if (equals < 0)
                continue;
            QByteArray name = field.left(equals);
            name.replace('+', ' ');
            if (QByteArray::fromPercentEncoding(name) != "password")
                continue;
            QByteArray value = field.mid(equals + 1);
            // Plus signs become spaces before the percent-decoding, or an encoded plus would be
            // lost: "a%2Bb+c" must give "a+b c".
            value.replace('+', ' ');
            return QByteArray::fromPercentEncoding(value);
        }
    }
    return std::nullopt;
}

void RequestGate::forgetOldFailures(const QDateTime& now)
{
    // An address that stopped trying is forgotten after its hour, so the table stays small.
    for (auto it = m_failures.begin(); it != m_failures.end();) {
        // A bar that still runs keeps its entry, since dropping it would let the address in early.
        if (it->last.secsTo(now) >= BarSeconds && !(it->barredUntil.isValid() && it->barredUntil > now))
            it = m_failures.erase(it);
        else
            ++it;
    }
}

// The order matters: the host is judged before anything else, the origin before any POST takes
// effect, and the login before the session, which its caller cannot have yet.
RequestGate::Decision RequestGate::admit(const Request& request, bool busy)
{
    Decision decision;
    const auto reply = [&](Response response) {
        decision.route = Route::Reply;
        decision.response = std::move(response);
        return decision;
    };
    // DNS rebinding: a page of another site whose name now points here.
    if (!hostAllowed(headerValue(request, "Host")))
        return reply(errorResponse(403, "forbidden", QStringLiteral("Неизвестное имя сервера в заголовке Host")));
    // The limit holds for each header by itself, name and value together, not for their sum.
    for (const auto& [key, value] : request.headers)
        if (key.size() + value.size() > MaxHeader)
            return reply(errorResponse(431, "too-large", QStringLiteral("Слишком длинный заголовок запроса")));
    if (request.body.size() > MaxBody)
        return reply(errorResponse(413, "too-large", QStringLiteral("Слишком большое тело запроса")));

    const bool post = request.method == "POST";
    const bool get = request.method == "GET" || request.method == "HEAD";
    if (!post && !get)
        return reply(errorResponse(405, "method", QStringLiteral("Этот метод не поддерживается")));
    if (post && !sameOrigin(request))
        return reply(errorResponse(403, "forbidden", QStringLiteral("Запрос с другого сайта отклонён")));

    // The bare "/api" belongs to the API, while a path such as "/apix" is looked up as a page.
    if (!request.path.startsWith("/api/") && request.path != "/api") {
        if (!get)
            return reply(errorResponse(405, "method", QStringLiteral("Страница только читается")));
        // No session is needed here, so that the login page itself can load.
        return reply(page(request));
    }

    const QDateTime now = m_now();
    if (request.path == "/api/login") {
        if (!post)
            return reply(errorResponse(405, "method", QStringLiteral("Вход — только запросом POST")));
        // This inserts a blank entry for an unknown address; the check of count and bar below
        // takes it out again.
        Failures& failures = m_failures[request.peer];
        if (failures.barredUntil.isValid() && failures.barredUntil > now) {
            Response barred = errorResponse(403, "barred",
                QStringLiteral("Слишком много неверных паролей с этого адреса: вход закрыт до %1 (UTC)")
                    .arg(failures.barredUntil.toUTC().toString(Qt::ISODate)));
            QJsonObject object = QJsonDocument::fromJson(barred.body).object();
            object.insert(QLatin1String("until"), failures.barredUntil.toUTC().toString(Qt::ISODate));
            barred.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
            return reply(barred);
        }
        // The reference above dangles after this removal and must not be used further down.
        if (failures.count == 0 && !failures.barredUntil.isValid())
            m_failures.remove(request.peer);
        // One check runs at a time. A refusal here, like a body without a password below, does not
        // count as a failed attempt.
        if (busy)
            return reply(errorResponse(429, "busy", QStringLiteral("Пароль уже проверяется, повторите через миг")));
        const std::optional<QByteArray> password = loginPassword(request);
        if (!password)
            return reply(errorResponse(400, "bad-request", QStringLiteral("В запросе нет поля password")));
        decision.route = Route::Login;
        decision.password = *password;
        return decision;
    }

    decision.session = sessionOf(request);
    if (decision.session.isEmpty())
        return reply(errorResponse(401, "unauthorized", QStringLiteral("Сначала войдите: POST /api/login")));
    // Each authenticated call starts the idle hour anew.
    m_sessions[decision.session] = now;

    if (request.path == "/api/logout") {
        if (!post)
            return reply(errorResponse(405, "method", QStringLiteral("Выход — только запросом POST")));
        // The token dies before the reply is sent, so a repeated logout with it gets 401.
        m_sessions.remove(decision.session);
        decision.route = Route::Logout;
        decision.response = okResponse();
        // Max-Age=0 makes the browser drop the cookie. The name and Path must match those set at
        // login, or the old cookie would stay.
        decision.response.headers.emplaceBack(
            "Set-Cookie", QByteArray(CookieName) + "=; HttpOnly; SameSite=Strict; Path=/; Max-Age=0");
        return decision;
    }
    if (request.path == "/api/events") {
        if (!get)
            return reply(errorResponse(405, "method", QStringLiteral("Поток событий — только запросом GET")));
        decision.route = Route::Events;
        return decision;
    }
    // Unknown API paths come here too; it is for the handler to answer them.
    decision.route = Route::Forward;
    return decision;
}

Response RequestGate::loginChecked(const QString& peer, bool right)
{
    const QDateTime now = m_now();
    if (right) {
        m_failures.remove(peer);
        // sessionAlive() erases a session only when its token is shown again, so abandoned ones
        // are swept out at each successful login.
        for (auto it = m_sessions.begin(); it != m_sessions.end();)
            it = it.value().secsTo(now) >= IdleSeconds ? m_sessions.erase(it) : std::next(it);
        const QByteArray token = newToken();
        m_sessions.insert(token, now);
        Response response = okResponse();
        // Without Max-Age or Expires the cookie lasts as long as the browser session; the idle
        // hour is kept on this side only.
        response.headers.emplaceBack(
            "Set-Cookie", QByteArray(CookieName) + '=' + token + "; HttpOnly; SameSite=Strict; Path=/");
        return response;
    }
    // The sweep walks the whole table, so it waits until more than 1024 addresses are held.
    if (m_failures.size() > 1024)
        forgetOldFailures(now);
    Failures& failures = m_failures[peer];
    failures.last = now;
    // Wrong passwords one to four get 401; the fifth sets the bar and gets 403.
    if (++failures.count >= MaxFailures) {
        // Counting starts from zero after the bar, so the address has five attempts again once the
        // hour is over.
        failures.count = 0;
        failures.barredUntil = now.addSecs(BarSeconds);
        Response barred = errorResponse(
            403, "barred", QStringLiteral("Слишком много неверных паролей с этого адреса: вход закрыт на час"));
        QJsonObject object = QJsonDocument::fromJson(barred.body).object();
        object.insert(QLatin1String("until"), failures.barredUntil.toUTC().toString(Qt::ISODate));
        barred.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
        return barred;
    }
    return errorResponse(401, "unauthorized", QStringLiteral("Неверный пароль"));
}

Response RequestGate::page(const Request& request) const
{
    // Decoding comes before cleanPath(), so that dots written as "%2e%2e" are resolved and checked
    // like plain ones.
    QString path = QString::fromUtf8(QByteArray::fromPercentEncoding(request.path));
    if (path.isEmpty() || path == QLatin1String("/"))
        path = QStringLiteral("/index.html");
    const QString clean = QDir::cleanPath(path);
    QFile file(QStringLiteral(":/web") + clean);
    // The file is opened last, only after the path has passed both checks.
    if (!clean.startsWith(u'/') || clean.contains(QLatin1String("/..")) || !file.open(QIODevice::ReadOnly))
        return errorResponse(404, "not-found", QStringLiteral("Нет такой страницы"));
    Response response;
    response.contentType = contentTypeOf(clean);
    response.body = file.readAll();
    // The browser may keep a copy but has to ask again before using it, so a new build's pages
    // show at once.
    response.headers.emplaceBack("Cache-Control", "no-cache");
    return response;
}

void RequestGate::secure(Response& response)
{
    // default-src does not govern framing, hence the separate frame-ancestors. Inline scripts and
    // styles are blocked as well, so the page has to keep them in files.
    response.headers.emplaceBack("Content-Security-Policy", "default-src 'self'; frame-ancestors 'none'");
    response.headers.emplaceBack("X-Content-Type-Options", "nosniff");
    // Other sites get no Referer, while our own page still sends the one sameOrigin() may need.
    response.headers.emplaceBack("Referrer-Policy", "same-origin");
}

} // namespace vortak::web
