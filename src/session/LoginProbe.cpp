// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/LoginProbe.h"

#include "api/ReplyParsing.h"

#include <QDir>

namespace vortak
{

LoginProbe::Result LoginProbe::run(const std::function<HttpReply(int serverNumber)>& office)
{
    bool someFailed = false;
    Result result;
    for (int server = 1; server <= ServerCount; ++server) {
        result.serverNumber = server;
        const HttpReply reply = office(server);
        QString& reason = result.reasons[static_cast<size_t>(server - 1)];
        if (reply.text.isEmpty()) {
            // An empty body is no answer either, even when the exchange itself went well.
            someFailed = true;
            reason = reply.failed() ? describeHttpFailure(reply.failure) : QStringLiteral("пустой ответ");
            continue;
        }
        if (!Pars(reply.text, QStringLiteral("ideascount")).isEmpty()) {
            result.outcome = Outcome::LoggedIn;
            return result;
        }
        reason = notThePlayersAnswer();
    }
    result.outcome = someFailed ? Outcome::NoAnswer : Outcome::WrongData;
    return result;
}

QString LoginProbe::notThePlayersAnswer()
{
    return QStringLiteral("ответ без данных игрока: неверный ID или ключ, либо это не сервер игры");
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
