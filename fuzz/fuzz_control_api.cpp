// SPDX-License-Identifier: GPL-3.0-or-later
// The control API's handler over a session of the demo game, with any request that passed the
// server's gate: METHOD, a line end, the path with its query, a line end, the body. Whatever
// comes, a reply of 2xx-5xx with a JSON body, an error with its code and text, 405 with its Allow;
// a refused call leaves the queue as it was.
#include "Check.h"
#include "SimServer.h"
#include "session/Game.h"
#include "session/ServerSettings.h"
#include "shell/settings/ConfigFile.h"
#include "shell/settings/ProgramSettings.h"
#include "web/ControlApi.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>

using namespace vortak;

namespace
{
struct Setup
{
    Setup()
    {
        server.enableDemoGame(true);
        CHECK(server.start(0));
        const QString path = dir.filePath(QStringLiteral("config.ini"));
        ConfigFile config(path);
        for (int i = 1; i <= 6; ++i)
            config.write(QStringLiteral("programmSettings"), QStringLiteral("server%1").arg(i), server.address());
        config.write(QStringLiteral("Вася"), QStringLiteral("id"), QStringLiteral("1001"));
        game = std::make_unique<Game>(path);
        game->setServers(serverTable(ProgramSettings(ConfigFile(path))));
        // Not logged in: the actions are refused before they would start (nothing runs them later).
        api = std::make_unique<web::ControlApi>(
            QList<web::ControlAccount>{{QStringLiteral("Вася"), game.get(), [] { return false; }, {}}},
            dir.filePath(QStringLiteral("history.sqlite")));
    }

    int argc = 1;
    char name[8] = "fuzz";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    QTemporaryDir dir;
    sim::SimServer server;
    std::unique_ptr<Game> game;
    std::unique_ptr<web::ControlApi> api;
};

Setup& setup()
{
    static Setup* once = new Setup; // never destroyed: libFuzzer ends the process itself
    return *once;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Setup& s = setup();
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype first = input.indexOf('\n');
    const qsizetype second = first < 0 ? -1 : input.indexOf('\n', first + 1);
    web::Request request;
    request.method = first < 0 ? input : input.left(first);
    const QByteArray target = first < 0 ? QByteArray() : input.mid(first + 1, second < 0 ? -1 : second - first - 1);
    const qsizetype mark = target.indexOf('?');
    request.path = mark < 0 ? target : target.left(mark);
    request.query = mark < 0 ? QByteArray() : target.mid(mark + 1);
    request.body = second < 0 ? QByteArray() : input.mid(second + 1);
    request.peer = QStringLiteral("127.0.0.1");

    BossQueue& queue = s.game->bosses().queue();
    if (queue.size() > 1000)
        queue.clear();
    const QStringList before = queue.lines();
    const web::Response response = s.api->handle(request);

    CHECK(response.status >= 200 && response.status <= 599);
    CHECK(response.contentType.startsWith("application/json"));
    QJsonParseError parsed{};
    const QJsonDocument document = QJsonDocument::fromJson(response.body, &parsed);
    CHECK(parsed.error == QJsonParseError::NoError);
    if (response.status >= 400) {
        const QJsonObject error = document.object();
        CHECK(!error.value(QStringLiteral("code")).toString().isEmpty());
        CHECK(!error.value(QStringLiteral("error")).toString().isEmpty());
        CHECK(queue.lines() == before);
    }
    // What the program's event loop would do between two requests: the finished request workers
    // deleted, the timers run.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (response.status == 405) {
        bool allow = false;
        for (const auto& [header, value] : response.headers)
            allow = allow || (header == "Allow" && !value.isEmpty());
        CHECK(allow);
    }
    return 0;
}
