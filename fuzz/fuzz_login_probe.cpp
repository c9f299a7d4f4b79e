// SPDX-License-Identifier: GPL-3.0-or-later
// The login probe reads the office reply of each of the six servers: any replies must give the
// first server whose reply carries an ideascount, and a failed outcome only when none does.
#include "api/ReplyParsing.h"
#include "session/LoginProbe.h"

#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace vortak;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // NUL bytes part the replies of servers 1 to 6; a missing part is a failed request.
    const QString input = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QStringList replies = input.split(QChar(u'\0'));
    int asked = 0;
    const LoginProbe::Result result = LoginProbe::run([&](int server) {
        if (server != ++asked)
            std::abort();
        const QString reply = replies.value(server - 1);
        return HttpReply{reply, reply.isEmpty() ? HttpFailure::Refused : HttpFailure::None};
    });

    int firstValid = 0;
    bool someEmpty = false;
    for (int server = 1; server <= LoginProbe::ServerCount && firstValid == 0; ++server) {
        const QString reply = replies.value(server - 1);
        someEmpty = someEmpty || reply.isEmpty();
        if (!reply.isEmpty() && !Pars(reply, QStringLiteral("ideascount")).isEmpty())
            firstValid = server;
    }
    if (firstValid != 0) {
        if (result.outcome != LoginProbe::Outcome::LoggedIn || result.serverNumber != firstValid || asked != firstValid)
            std::abort();
    } else {
        const auto expected = someEmpty ? LoginProbe::Outcome::NoAnswer : LoginProbe::Outcome::WrongData;
        if (result.outcome != expected || asked != LoginProbe::ServerCount)
            std::abort();
    }
    // Every server probed that did not take the login has its reason; the others have none.
    for (int server = 1; server <= LoginProbe::ServerCount; ++server) {
        const bool tookIt = result.outcome == LoginProbe::Outcome::LoggedIn && server == result.serverNumber;
        const bool probed = server <= asked;
        if (result.reasons[static_cast<size_t>(server - 1)].isEmpty() == (probed && !tookIt))
            std::abort();
    }
    return 0;
}
