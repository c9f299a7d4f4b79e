// SPDX-License-Identifier: GPL-3.0-or-later
// The friend-list walk over getFriendRatings replies of growing size. Run:
//   build/bench/bench_friends
#include "game/FriendList.h"

#include <benchmark/benchmark.h>

using namespace vortak;

namespace
{
QString reply(int records, bool withKeys, int padding = 0)
{
    const QString pad = padding > 0
        ? QStringLiteral(",\"about\":\"") + QString(padding, QLatin1Char('x')) + QLatin1Char('"')
        : QString();
    QString text = QStringLiteral("[");
    for (int i = 1; i <= records; ++i) {
        if (withKeys)
            text += QStringLiteral("{\"uid\":\"") + QString::number(100000 + i) + QStringLiteral("\",\"rating\":\"")
                + QString::number(i % 5000) + QLatin1Char('"') + pad + QStringLiteral("},");
        else // records without the keys: a walk that searched the whole rest for them would be quadratic
            text += QStringLiteral("{\"id\":\"") + QString::number(100000 + i) + QStringLiteral("\",\"r\":\"")
                + QString::number(i % 5000) + QLatin1Char('"') + pad + QStringLiteral("},");
    }
    return text + QLatin1Char(']');
}

void walk(benchmark::State& state, bool withKeys, int padding = 0)
{
    const QString text = reply(static_cast<int>(state.range(0)), withKeys, padding);
    FriendList list;
    for (auto _ : state)
        benchmark::DoNotOptimize(list.load(text));
    state.counters["records"] = static_cast<double>(state.range(0));
    state.counters["chars"] = static_cast<double>(text.size());
}

void BM_getFriends(benchmark::State& state)
{
    walk(state, true);
}
void BM_getFriendsWithoutKeys(benchmark::State& state)
{
    walk(state, false);
}
void BM_getFriendsLongRecords(benchmark::State& state)
{
    walk(state, true, static_cast<int>(state.range(1)));
}
} // namespace

// 20000 records are twice the capacity: the walk stops at friend 10000. Linearity in the reply's
// length shows in 5000 -> 10000 records and in 10000 records of double length (padding 40 -> 120).
BENCHMARK(BM_getFriends)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_getFriendsWithoutKeys)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_getFriendsLongRecords)->Args({10000, 40})->Args({10000, 120})->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
