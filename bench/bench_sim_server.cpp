// SPDX-License-Identifier: GPL-3.0-or-later
// Round trips of a bare libcurl POST against the stand-in server: what the server adds to a request.
#include "SimServer.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <string>

namespace
{

// Times blocking libcurl POSTs against a server that each run starts for itself on this machine.
// The four benchmark functions differ only in the method name and two flags they hand to post,
// which builds one URL and body, repeats the request in the timed loop, then frees the handle and
// stops the server. main sets up libcurl's global state before the first handle exists and tears
// it down after the last.
size_t discard(char*, size_t size, size_t count, void*)
{
    // libcurl takes any other count as a write error and fails the transfer.
    return size * count;
}

void post(benchmark::State& state, const QString& method, bool keepConnection, bool demo)
{
    vortak::sim::SimServer server;
    if (!server.start()) {
        state.SkipWithError("cannot listen");
        return;
    }
    server.enableDemoGame(demo);
    if (!demo)
        server.setReply(method, QStringLiteral("<ideascount>3</ideascount><money>120</money>"));
    const std::string url =
        "http://" + server.address().toStdString() + "/prison/universal.php?" + method.toStdString();
    // CURLOPT_POSTFIELDS keeps the pointer without copying, so this string has to outlive every
    // transfer.
    const std::string body = "user=100500&key=demo-key&sig=abc&method=" + method.toStdString();

    CURL* curl = curl_easy_init();
    // Captures curl by reference, so a call after the handle is replaced configures the new one.
    const auto setUp = [&] {
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    };
    setUp();
    for (auto _ : state) {
        if (!keepConnection) {
            // A fresh client per request, as the game request does it.
            curl_easy_cleanup(curl);
            curl = curl_easy_init();
            setUp();
        }
        // CURLE_OK speaks for the transfer alone: without CURLOPT_FAILONERROR, an HTTP error
        // status still counts as a completed round trip.
        if (curl_easy_perform(curl) != CURLE_OK) {
            state.SkipWithError("request failed");
            break;
        }
    }
    curl_easy_cleanup(curl);
    server.stop();
}

void BM_ScriptedKeptConnection(benchmark::State& state)
{
    post(state, QStringLiteral("office"), true, false);
}
void BM_ScriptedFreshConnection(benchmark::State& state)
{
    post(state, QStringLiteral("office"), false, false);
}
void BM_DemoGetInfoKeptConnection(benchmark::State& state)
{
    post(state, QStringLiteral("getInfo"), true, true);
}
void BM_DemoFriendRatingsKeptConnection(benchmark::State& state)
{
    post(state, QStringLiteral("getFriendRatings"), true, true);
}

} // namespace

BENCHMARK(BM_ScriptedKeptConnection)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScriptedFreshConnection)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DemoGetInfoKeptConnection)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DemoFriendRatingsKeptConnection)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    curl_global_cleanup();
    return 0;
}
