// SPDX-License-Identifier: GPL-3.0-or-later
// The control server's request path after the library has parsed a request: Host and Origin, the
// cookie, the login with its lockout, the routing to a handler. Several requests per input, each
// "METHOD PATH?QUERY\nName: value\n...\n\nBODY", separated by a line "----"; "@COOKIE@" in a
// header stands for the session cookie of the last login that succeeded. Whatever comes, a call
// reaches the handler only with a live session, and every reply has its three headers.
#include "Check.h"
#include "web/RequestGate.h"

#include <QByteArrayView>
#include <QJsonDocument>
#include <cstddef>
#include <cstdint>

using namespace vortak::web;

namespace
{
Request parseRequest(const QByteArray& text, const QByteArray& cookie)
{
    Request request;
    request.peer = QStringLiteral("127.0.0.1");
    const qsizetype headEnd = text.indexOf("\n\n");
    const QByteArray head = headEnd < 0 ? text : text.left(headEnd);
    request.body = headEnd < 0 ? QByteArray() : text.mid(headEnd + 2);
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> first = lines.value(0).split(' ');
    request.method = first.value(0);
    const QByteArray target = first.value(1);
    const qsizetype question = target.indexOf('?');
    request.path = question < 0 ? target : target.left(question);
    request.query = question < 0 ? QByteArray() : target.mid(question + 1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon <= 0)
            continue;
        QByteArray value = lines[i].mid(colon + 1).trimmed();
        value.replace("@COOKIE@", QByteArray("vortak_session=" + cookie));
        if (lines[i].startsWith("Peer"))
            request.peer = QString::fromLatin1(value);
        else
            request.headers.append({lines[i].left(colon).trimmed(), value});
    }
    return request;
}

bool hasHeader(const Response& response, const QByteArray& name)
{
    return std::any_of(
        response.headers.cbegin(), response.headers.cend(), [&](const auto& header) { return header.first == name; });
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QDateTime now(QDate(2027, 1, 4), QTime(17, 0), Qt::UTC);
    RequestGate gate(QStringLiteral("127.0.0.1"), {QStringLiteral("box.lan")}, [&now] { return now; });
    QByteArray cookie = "0";
    bool checking = false;
    {
        for (const QByteArray& text : QByteArray(input).replace("\n----\n", "\x1f").split('\x1f')) {
            // A byte of the clock's step before each request: up to two hours.
            if (!text.isEmpty())
                now = now.addSecs(qint64(static_cast<unsigned char>(text.back())) * 30);
            const Request request = parseRequest(text, cookie);
            RequestGate::Decision decision = gate.admit(request, checking);
            checking = !checking && request.query.contains("busy");
            Response response = decision.response;
            switch (decision.route) {
            case RequestGate::Route::Login: {
                CHECK(request.method == "POST" && request.path == "/api/login");
                response = gate.loginChecked(request.peer, decision.password == "secret");
                const QByteArray set = response.headers.isEmpty() ? QByteArray() : response.headers.constFirst().second;
                if (response.status == 200) {
                    CHECK(set.startsWith("vortak_session=") && set.endsWith("; HttpOnly; SameSite=Strict; Path=/"));
                    cookie = set.mid(15, 32);
                    CHECK(gate.sessionAlive(cookie));
                } else {
                    CHECK(response.status == 401 || response.status == 403);
                    CHECK(set.isEmpty());
                }
                break;
            }
            case RequestGate::Route::Forward:
            case RequestGate::Route::Events:
            case RequestGate::Route::Logout:
                // Only with the cookie of a session that is alive (or, for logout, was until now).
                CHECK(request.path.startsWith("/api/") && request.path != "/api/login");
                CHECK(decision.session.size() == 32);
                CHECK(decision.route == RequestGate::Route::Logout || gate.sessionAlive(decision.session));
                CHECK(request.method == "POST" || request.method == "GET" || request.method == "HEAD");
                if (decision.route == RequestGate::Route::Logout)
                    CHECK(!gate.sessionAlive(decision.session));
                if (decision.route != RequestGate::Route::Logout)
                    response.body = R"({"handled":true})";
                break;
            case RequestGate::Route::Reply:
                CHECK(response.status >= 200 && response.status < 600);
                if (request.path.startsWith("/api/") || response.status >= 400)
                    CHECK(response.status == 200 || !QJsonDocument::fromJson(response.body).isNull());
                break;
            }
            RequestGate::secure(response);
            CHECK(hasHeader(response, "Content-Security-Policy") && hasHeader(response, "X-Content-Type-Options")
                && hasHeader(response, "Referrer-Policy"));
            // The password never comes back.
            if (decision.route == RequestGate::Route::Login && decision.password.size() >= 4) {
                CHECK(!response.body.contains(decision.password));
                for (const auto& header : response.headers)
                    CHECK(!header.second.contains(decision.password));
            }
        }
    }
    return 0;
}
