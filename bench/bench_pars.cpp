// SPDX-License-Identifier: GPL-3.0-or-later
// Cutting values out of a large reply: the friend list of thousands of players is the biggest.
#include "api/ReplyParsing.h"

#include <benchmark/benchmark.h>

using namespace vortak;

namespace
{

// Each record is 53 characters, so the loop stops after 19785 of them, at 1048605 characters, and
// the tail follows. The size is in UTF-16 units, about 2 MiB of memory.
QString megabyteReply(const QString& tail)
{
    QString reply;
    reply.reserve(1024 * 1024 + tail.size());
    int id = 0;
    while (reply.size() < 1024 * 1024)
        reply += QStringLiteral("<friend><uid>") + QString::number(100000 + id++)
            + QStringLiteral("</uid><rating>42</rating></friend>");
    return reply + tail;
}

void BM_ParsTagAtEnd(benchmark::State& state)
{
    const QString reply = megabyteReply(QStringLiteral("<money>12345</money>"));
    for (auto _ : state)
        benchmark::DoNotOptimize(Pars(reply, QStringLiteral("money")));
    // Twice the length, because a QString character takes two bytes.
    state.SetBytesProcessed(state.iterations() * reply.size() * 2);
}
BENCHMARK(BM_ParsTagAtEnd);

void BM_ParsTagMissing(benchmark::State& state)
{
    // No record holds this tag, so the search can give up only at the end of the reply.
    const QString reply = megabyteReply({});
    for (auto _ : state)
        benchmark::DoNotOptimize(Pars(reply, QStringLiteral("money")));
    state.SetBytesProcessed(state.iterations() * reply.size() * 2);
}
BENCHMARK(BM_ParsTagMissing);

void BM_ParsTagAtStart(benchmark::State& state)
{
    // The tag stands before all the records, so a time near the other cases would mean that the
    // whole reply is being gone through.
    const QString reply = QStringLiteral("<result>1</result>") + megabyteReply({});
    for (auto _ : state)
        benchmark::DoNotOptimize(Pars(reply, QStringLiteral("result")));
}
BENCHMARK(BM_ParsTagAtStart);

void BM_Pars1AcrossTheReply(benchmark::State& state)
{
    // The first mark is at position 0 and the second behind the last record, so nearly the whole
    // reply lies between them.
    const QString reply = megabyteReply(QStringLiteral("<end/>"));
    for (auto _ : state)
        benchmark::DoNotOptimize(Pars1(reply, QStringLiteral("<friend>"), QStringLiteral("<end/>")));
}
BENCHMARK(BM_Pars1AcrossTheReply);

} // namespace

BENCHMARK_MAIN();
