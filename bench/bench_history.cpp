// SPDX-License-Identifier: GPL-3.0-or-later
// The local history: what record() and an outcome's recording cost the caller while the worker
// writes, and the reads of the history window and vortak --stats on a year of a busy account. Run:
//   build/bench/bench_history [EVENTS] [FILE]    # EVENTS defaults to 1,000,000; FILE to a temporary one
#include "session/Game.h"
#include "shell/history/HistoryReader.h"
#include "shell/history/HistoryStore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <vector>

using namespace vortak;

namespace
{

// Times the history store from the writer's and the reader's side and prints the figures as text.
// main() runs two writing measurements, each on a file of its own, then fills a year file if there
// is none yet, and on that file times opening a store and the queries of a reader. The writing
// parts time single calls and report percentiles, while the reads repeat 11 times and report
// median and worst. Events are drawn from a weighted mix with fixed seeds, so kinds and amounts
// repeat from run to run while their times follow the clock. The rows measured are written and
// read back under this one account name.
const QString Account = QStringLiteral("Вася");

// Sorts its own copy, so the caller's order stays as measured, and takes the element at the
// rounded-down position without interpolating. Of 11 values, share 0.5 gives index 5, the true
// middle; of 100,000 values, share 0.99 gives index 98,999. The list must not be empty, since
// size() - 1 would wrap around.
double percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(share * static_cast<double>(values.size() - 1))];
}

// Needs at least one value. Each percentile() call copies and sorts the whole list, so this
// belongs after the measuring loops, not inside them.
QString summary(const std::vector<double>& microseconds)
{
    return QStringLiteral("p50 %1 us, p99 %2 us, max %3 us")
        .arg(percentile(microseconds, 0.5), 0, 'f', 2)
        .arg(percentile(microseconds, 0.99), 0, 'f', 2)
        .arg(*std::max_element(microseconds.begin(), microseconds.end()), 0, 'f', 1);
}

// A day of a busy account: mostly hits in boss battles, the rest of the program's work around them.
struct KindMix
{
    HistoryKind kind;
    // A share of the sum of the weights, not a percentage: the table in mix() adds up to 971, so
    // the 700 of Hit makes about 72 % of the events.
    int weight;
    // Must hold at least one entry, because randomEvent() indexes it with a draw below its size.
    QStringList details;
};

// The table is built on the first call and lives until the program ends, so references into it
// stay valid.
const std::vector<KindMix>& mix()
{
    static const std::vector<KindMix> kinds{
        {HistoryKind::Hit, 700,
            {"Удар", "Сильный удар", "Пинок", "Подсечка", "Апперкот", "Заточка", "Кастет", "Вилка"}},
        {HistoryKind::WeaponUsed, 70, {"Заточка", "Кастет", "Вилка", "Бутылка", "Цепь"}},
        {HistoryKind::BuffUsed, 35, {"Чифир", "Сало", "Махорка", "Сгущёнка"}},
        {HistoryKind::BossStarted, 20,
            {"Шницель - обычный", "Шницель - героический", "Паук - обычный", "Паук - героический", "Кум - обычный",
                "Кум - героический"}},
        {HistoryKind::BossWon, 18,
            {"Шницель - обычный", "Шницель - героический", "Паук - обычный", "Паук - героический", "Кум - обычный",
                "Кум - героический"}},
        {HistoryKind::KeyBought, 5, {"Шницель", "Паук", "Кум"}},
        {HistoryKind::Cigarettes, 20, {""}},
        {HistoryKind::Profit, 20, {""}},
        {HistoryKind::MissionStep, 35, {"Бутырка", "Кресты", "Матросская тишина"}},
        {HistoryKind::PresentsEaten, 10, {""}},
        {HistoryKind::StashFound, 3, {"Бутырка", "Кресты", "Матросская тишина"}},
        {HistoryKind::FriendRun, 3, {"Рейтинг", "Подарки"}},
        {HistoryKind::DuelWon, 15, {""}},
        {HistoryKind::DuelLost, 8, {""}},
        {HistoryKind::UrgentTask, 2, {"Почта", "Баня", "Кухня", "Прачечная", "Библиотека"}},
        {HistoryKind::Shave, 2, {""}},
        {HistoryKind::ToiletPaper, 2, {""}},
        {HistoryKind::FreeCards, 2, {""}},
        {HistoryKind::PaidCards, 1, {""}},
    };
    return kinds;
}

// Picks a kind by walking the table and taking each weight off the draw until the rest falls
// inside one. A draw of 750 passes Hit (700), leaves 50, and 50 < 70 selects WeaponUsed. The
// generator comes by reference, so successive calls continue one sequence.
HistoryEvent randomEvent(QRandomGenerator& random, const QDateTime& when, const QString& account)
{
    // Summed once from the table itself, so a changed weight needs no second edit here.
    static const int weights = [] {
        int sum = 0;
        for (const KindMix& kind : mix())
            sum += kind.weight;
        return sum;
    }();
    int pick = random.bounded(weights);
    for (const KindMix& kind : mix()) {
        if (pick < kind.weight) {
            const QString& detail = kind.details[random.bounded(static_cast<int>(kind.details.size()))];
            // The upper bound is exclusive, so cigarettes and profit get 1 to 499; the other kinds
            // count as one.
            const qint64 amount =
                kind.kind == HistoryKind::Cigarettes || kind.kind == HistoryKind::Profit ? random.bounded(1, 500) : 1;
            return HistoryEvent{when, account, kind.kind, amount, kind.kind == HistoryKind::FriendRun ? 50 : 0, detail};
        }
        pick -= kind.weight;
    }
    // Not reached while the draw is below the sum of the same weights; it is here so that each
    // path returns a value.
    return {};
}

// (a) The caller's cost of record(), 100,000 events, in bursts spread over a few seconds so that
// the worker's transactions run during them, then once more all at once.
void measureRecord(const QString& path, QTextStream& out)
{
    HistoryStore store(path);
    // The file opened and checked before the clock starts: a flush waits for a record to be written.
    store.record(HistoryEvent{QDateTime::currentDateTime(), Account, HistoryKind::Shave, 1, 0, {}});
    store.flush();
    QRandomGenerator random(1);
    const QDateTime now = QDateTime::currentDateTime();
    // Built before any timing, so the cost of drawing random events stays out of the figures.
    std::vector<HistoryEvent> events;
    for (int i = 0; i < 100000; ++i)
        events.push_back(randomEvent(random, now.addMSecs(i), Account));

    using Clock = std::chrono::steady_clock;
    std::vector<double> paced;
    paced.reserve(events.size());
    QElapsedTimer span;
    span.start();
    for (size_t i = 0; i < events.size(); ++i) {
        // The clock is read again before push_back() runs, so storing the sample is not part of
        // the sample.
        const auto start = Clock::now();
        store.record(events[i]);
        paced.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        // A pause after each 1000 events makes 100 pauses of 30 ms, so this part lasts at least 3
        // s.
        if (i % 1000 == 999)
            QThread::msleep(30);
    }
    const qint64 pacedMs = span.elapsed();
    // Empties the queue, so that the burst below does not start behind a backlog of the paced
    // part.
    store.flush();

    std::vector<double> burst;
    burst.reserve(events.size());
    for (const HistoryEvent& event : events) {
        const auto start = Clock::now();
        store.record(event);
        burst.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    // Started after the last record() call: this is the time the worker still needed once the
    // caller was done, not the whole writing time of the burst.
    span.restart();
    store.flush();
    const qint64 burstWrite = span.elapsed();
    out << "record(), 100,000 events in bursts of 1000 over " << pacedMs / 1000.0
        << " s (the worker writing): " << summary(paced) << " (target p99 <= 50 us)" << Qt::endl;
    out << "record(), 100,000 events at once: " << summary(burst) << "; the worker then wrote them in " << burstWrite
        << " ms" << Qt::endl;
}

// (b) What the program's thread does per outcome a feature notes beyond its log line: the session
// stamps it with the clock's time and the account and hands it to the store.
void measureOutcomes(const QString& path, QTextStream& out)
{
    // Declared before the game, so it is destroyed after it; the game gets a plain pointer to this
    // store.
    HistoryStore store(path);
    store.record(HistoryEvent{QDateTime::currentDateTime(), Account, HistoryKind::Shave, 1, 0, {}});
    store.flush();
    QTemporaryDir dir;
    Game game(dir.filePath(QStringLiteral("config.ini")));
    game.session().accountName = Account;
    game.setHistory(&store);
    using Clock = std::chrono::steady_clock;
    std::vector<double> costs;
    costs.reserve(100000);
    for (int i = 0; i < 100000; ++i) {
        const auto start = Clock::now();
        // The four kinds take turns, 25,000 each, with and without a detail and amounts. Building
        // the arguments is inside the timed span, as a caller pays for it too.
        switch (i % 4) {
        case 0:
            game.noteOutcome(HistoryKind::Cigarettes, {}, 20);
            break;
        case 1:
            game.noteOutcome(HistoryKind::FriendRun, QStringLiteral("Бицуха"), 37, 100);
            break;
        case 2:
            game.noteOutcome(HistoryKind::Shave);
            break;
        default:
            game.noteOutcome(HistoryKind::StashFound, QStringLiteral("Бутырка"));
        }
        costs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        if (i % 1000 == 999)
            QThread::msleep(10);
    }
    // Detached before the game ends, then flushed, so the outcomes are written before the figures
    // are printed.
    game.setHistory(nullptr);
    game.end();
    store.flush();
    out << "an outcome noted and recorded, 100,000 outcomes of four kinds: " << summary(costs)
        << " (target p99 <= 50 us)" << Qt::endl;
}

// A year of a busy account into the file, through the store as the program writes it.
void generateYear(const QString& path, int events, QTextStream& out)
{
    QElapsedTimer timer;
    timer.start();
    HistoryStore store(path);
    QRandomGenerator random(2);
    const QDateTime end = QDateTime::currentDateTime();
    const QDateTime start = end.addDays(-365);
    // With 1,000,000 events this is about 31,536 ms, one event each half minute or so.
    const qint64 step = start.msecsTo(end) / events;
    // measureReads() asks for "Рубли" by this exact spelling, so the name has to stay in the list.
    const QStringList names{"Авторитет", "Рубли", "Сигареты", "Сила", "Ловкость", "Здоровье", "Уровень"};
    int values = 0;
    for (int i = 0; i < events; ++i) {
        const QDateTime when = start.addMSecs(step * i);
        store.record(randomEvent(random, when, Account));
        // A player refresh every 10 minutes: every value of "Основная информация".
        if (i % std::max(1, events / (365 * 144)) == 0) {
            for (const QString& name : names) {
                store.record(HistoryValue{when, Account, name, QString::number(random.bounded(1000, 2000000))});
                ++values;
            }
        }
        // A second account, far less busy.
        if (i % 50 == 0)
            store.record(randomEvent(random, when, QStringLiteral("Петя")));
        if (i % 100000 == 99999)
            store.flush(); // the queue of a real program never grows to a year
    }
    store.flush();
    out << "generated " << events << " events and " << values << " values of a year in " << timer.elapsed()
        << " ms; file " << QFileInfo(path).size() / (1024 * 1024) << " MiB" << Qt::endl;
}

void measureReads(const QString& path, QTextStream& out)
{
    const QDate today = QDate::currentDate();
    std::vector<double> openTo30;
    std::vector<double> days30;
    std::vector<double> year;
    std::vector<double> valueYear;
    qsizetype rows = 0;
    qsizetype points = 0;
    for (int run = 0; run < 11; ++run) {
        QElapsedTimer timer;
        timer.start();
        // A new reader in each run puts the opening into the first figure; the same query repeated
        // on it below gives the cost without the opening.
        const HistoryReader reader(path);
        // Both ends count, so -29 makes 30 days. The returned rows are a temporary that dies at
        // the semicolon, so releasing them is timed too.
        rows = reader.days(Account, today.addDays(-29), today).size();
        openTo30.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        timer.restart();
        rows = reader.days(Account, today.addDays(-29), today).size();
        days30.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        timer.restart();
        const qsizetype yearRows = reader.days(Account, today.addDays(-365), today).size();
        year.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        timer.restart();
        points = reader.values(Account, QStringLiteral("Рубли"), today.addDays(-365), today).size();
        valueYear.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        // Printed after the last stopwatch reading of the run, so the output is not measured.
        if (run == 0)
            out << "(" << rows << " days of the last 30, " << yearRows << " of the year, " << points
                << " points of one value)" << Qt::endl;
    }
    const auto median = [](const std::vector<double>& values) {
        return QString::number(percentile(values, 0.5), 'f', 2);
    };
    const auto worst = [](const std::vector<double>& values) {
        return QString::number(*std::max_element(values.begin(), values.end()), 'f', 2);
    };
    out << "open a reader to the rows of the last 30 days: median " << median(openTo30) << " ms, worst "
        << worst(openTo30) << " ms of 11 (target <= 200 ms)" << Qt::endl;
    out << "days() of the last 30 days: median " << median(days30) << " ms, worst " << worst(days30)
        << " ms (target <= 300 ms)" << Qt::endl;
    out << "days() of the whole year: median " << median(year) << " ms, worst " << worst(year) << " ms" << Qt::endl;
    out << "values() of one value over the year: median " << median(valueYear) << " ms, worst " << worst(valueYear)
        << " ms" << Qt::endl;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    // atoi() gives 0 for text that is not a number, which is then raised to 1000 like any smaller
    // count.
    const int events = argc > 1 ? std::max(1000, atoi(argv[1])) : 1000000;
    QTemporaryDir dir;
    const QString path =
        argc > 2 ? QString::fromLocal8Bit(argv[2]) : dir.filePath(QStringLiteral("year.history.sqlite"));

    measureRecord(dir.filePath(QStringLiteral("record.history.sqlite")), out);
    measureOutcomes(dir.filePath(QStringLiteral("outcomes.history.sqlite")), out);

    // A file that exists is reused as it is. The reads count back from today, so an older file may
    // cover fewer of the days asked for.
    if (!QFileInfo::exists(path))
        generateYear(path, events, out);
    QElapsedTimer timer;
    timer.start();
    {
        HistoryStore store(path);
        // Recorded under an account of its own, so this extra event does not change the rows that
        // measureReads() asks for.
        store.record(HistoryEvent{QDateTime::currentDateTime(), QStringLiteral("Замер"), HistoryKind::Shave, 1, 0, {}});
        store.flush();
    }
    // Read after the block has destroyed the store, so closing is included and the reader below
    // works without a store open in this process.
    out << "a store on that file: opened (with its quick check) and closed in " << timer.elapsed() << " ms" << Qt::endl;
    measureReads(path, out);
    return 0;
}
