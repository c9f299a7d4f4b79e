// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/LoginProbe.h"

#include "api/ReplyParsing.h"

#include <QDir>

namespace vortak
{

// Tries the servers in ascending order through the caller's office function and stops at the first
// login, so later servers get no request. The other methods turn an outcome or a server number
// into window text.
LoginProbe::Result LoginProbe::run(const std::function<QString(int serverNumber)>& office)
{
    bool someFailed = false;
    Result result;
    for (int server = 1; server <= ServerCount; ++server) {
        // Set before the request, so the result names the last server tried even when none accepts
        // the login.
        result.serverNumber = server;
        const QString reply = office(server);
        if (reply.isEmpty()) {
            someFailed = true;
            continue;
        }
        if (!Pars(reply, QStringLiteral("ideascount")).isEmpty()) {
            result.outcome = Outcome::LoggedIn;
            return result;
        }
    }
    // One silent server is enough for NoAnswer: if server 1 fails and 2 to 6 reply without
    // ideascount, the data may still be right for server 1.
    result.outcome = someFailed ? Outcome::NoAnswer : Outcome::WrongData;
    return result;
}

QString LoginProbe::placeholderText(const QString& configPath)
{
    return errorText(Outcome::NoAnswer) + QStringLiteral("\nВпишите адреса серверов игры в ")
        + QDir::toNativeSeparators(configPath) + QStringLiteral(": ключи server1 … server6 раздела [programmSettings]");
}

QString LoginProbe::progressText(int serverNumber)
{
    return QStringLiteral("Проверка сервера %1 из %2…").arg(serverNumber).arg(ServerCount);
}

QString LoginProbe::errorText(Outcome outcome)
{
    switch (outcome) {
    case Outcome::NoAnswer:
        return QStringLiteral("Сервера тюряги не отвечают");
    case Outcome::WrongData:
        return QStringLiteral("Введены неверные данные, либо сервера Тюряги не отвечают");
    case Outcome::LoggedIn:
        break;
    }
    return {};
}

} // namespace vortak
