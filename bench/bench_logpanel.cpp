// SPDX-License-Identifier: GPL-3.0-or-later
// Appending to the log panel when it already holds 1,000 or 200,000 lines of 60 characters, and
// what each held line costs resident, with no screen reader and with one that hears each new line
// announced. Run:
//   QT_QPA_PLATFORM=offscreen build/bench/bench_logpanel
#include "ui/LogPanel.h"
#include "ui/LogPanelAccessible.h"

#include <QApplication>
#include <QFile>
#include <benchmark/benchmark.h>

using namespace vortak;

namespace
{
double residentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() * 1024.0;
    }
    return -1;
}

// A typical log line, mostly Cyrillic (two bytes each in UTF-8), exactly 60 characters long.
QString sixtyCharacters(const QString& prefix, int n)
{
    QString line = prefix + QString::number(n);
    return line.leftJustified(60, u'.', true);
}

void BM_logAppend(benchmark::State& state)
{
    // A reader that takes each announcement and lets it go, as the platform's bridge would queue it.
    const bool reader = state.range(1) != 0;
    int heard = 0;
    if (reader)
        LogPanelAccessible::setListenerForTesting([&heard](QAccessibleEvent*) { ++heard; });
    const double residentBefore = residentBytes();
    LogPanel panel;
    panel.resize(190, 230);
    panel.show();
    const int existing = static_cast<int>(state.range(0));
    for (int i = 0; i < existing; ++i)
        panel.appendLine(sixtyCharacters(QStringLiteral("[12:34:56] Собрано 15 папирос у корешей, строка "), i));
    QApplication::processEvents();
    const double residentFilled = residentBytes();
    int n = 0;
    for (auto _ : state) {
        panel.appendLine(sixtyCharacters(QStringLiteral("[12:34:57] Вы успешно купили усиление номер "), ++n));
        // The panel repaints between lines as it does in the running program.
        if (n % 16 == 0)
            QApplication::processEvents();
    }
    LogPanelAccessible::setListenerForTesting(nullptr);
    state.counters["announced"] = heard;
    state.counters["lines"] = panel.lineCount();
    state.counters["rss_MiB"] = residentBytes() / (1024.0 * 1024.0);
    state.counters["bytes_per_line"] = (residentFilled - residentBefore) / existing;
}
} // namespace

BENCHMARK(BM_logAppend)
    ->ArgsProduct({{1000, 200000}, {0, 1}})
    ->ArgNames({"lines", "reader"})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(20000);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
