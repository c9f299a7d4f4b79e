// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/history/HistoryStore.h"

#include "shell/history/HistorySchema.h"
#include "shell/history/HistorySqlite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <tuple>
#include <variant>

namespace vortak
{

using history::Connection;
using history::Statement;

namespace
{

struct Clear
{
    QString account;
    bool everyone = false;
};
using Entry = std::variant<HistoryEvent, HistoryValue, Clear>;

constexpr auto WriteInterval = std::chrono::seconds(1);

enum class Trouble {
    None,
    Folder,
    NotADatabase,
    Damaged,
    Newer,
    Unopenable,
};

QString troubleText(Trouble trouble, int code)
{
    switch (trouble) {
    case Trouble::Folder:
        return QStringLiteral("на месте файла стоит папка");
    case Trouble::NotADatabase:
        return QStringLiteral("это не база данных");
    case Trouble::Damaged:
        return QStringLiteral("файл повреждён");
    case Trouble::Newer:
        return QStringLiteral("её записала более новая версия программы");
    case Trouble::None:
    case Trouble::Unopenable:
        break;
    }
    return QStringLiteral("ошибка SQLite %1").arg(code);
}

Trouble troubleOfCode(int code)
{
    switch (code) {
    case SQLITE_NOTADB:
        return Trouble::NotADatabase;
    case SQLITE_CORRUPT:
        return Trouble::Damaged;
    default:
        return Trouble::Unopenable;
    }
}

// The file and its -wal/-shm hold what the player did: nobody else on the machine is to read them.
// SQLite gives a new -wal/-shm the permissions of the database file, so the file alone is created
// so; one left readable by an older program is narrowed.
void keepToOwner([[maybe_unused]] const QString& path)
{
#ifdef Q_OS_UNIX
    for (const QString& name : QStringList{path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")}) {
        if (QFileInfo::exists(name))
            QFile::setPermissions(name, QFile::ReadOwner | QFile::WriteOwner);
    }
#endif
}

bool createForOwner([[maybe_unused]] const QString& path)
{
#ifdef Q_OS_UNIX
    // An empty file is an empty database to SQLite, which would otherwise create it as the umask
    // allows and leave it readable by all for a moment.
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner);
#else
    return true;
#endif
}

constexpr const char* Schema = R"(
BEGIN;
CREATE TABLE IF NOT EXISTS accounts(account TEXT PRIMARY KEY NOT NULL) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS events(account TEXT NOT NULL, day INTEGER NOT NULL, at_ms INTEGER NOT NULL,
  kind TEXT NOT NULL, amount INTEGER NOT NULL, total INTEGER NOT NULL, detail TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS events_by_day ON events(account, day);
CREATE TABLE IF NOT EXISTS player_values(account TEXT NOT NULL, day INTEGER NOT NULL, at_ms INTEGER NOT NULL,
  name TEXT NOT NULL, number INTEGER, text TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS player_values_by_day ON player_values(account, name, day);
CREATE TABLE IF NOT EXISTS day_totals(account TEXT NOT NULL, day INTEGER NOT NULL, kind TEXT NOT NULL,
  detail TEXT NOT NULL, count INTEGER NOT NULL, amount INTEGER NOT NULL, total INTEGER NOT NULL,
  PRIMARY KEY(account, day, kind, detail)) WITHOUT ROWID;
PRAGMA user_version = 1;
COMMIT;
)";
static_assert(history::SchemaVersion == 1, "the schema above is version 1");

struct Figures
{
    qint64 count = 0;
    qint64 amount = 0;
    qint64 total = 0;
};
// account, day, kind key, detail
using TotalKey = std::tuple<QString, int, QString, QString>;

} // namespace

struct HistoryStore::Worker
{
    Worker(QString file, Log logFunction)
        : path(std::move(file))
        , log(std::move(logFunction))
    { }

    void run();
    void open();
    Trouble tryOpen(int* code);
    /// The statements first: a connection closes only once they are gone, and Windows renames no
    /// open file.
    void close()
    {
        for (Statement* statement : {&addAccount, &addEvent, &addValue, &addTotal})
            *statement = Statement();
        clearAccount.clear();
        clearEveryone.clear();
        db.close();
    }
    QString moveAside();
    void say(const QString& line) const
    {
        if (log)
            log(line);
    }
    void write(std::deque<Entry>& batch);
    bool writeTotals(std::map<TotalKey, Figures>& totals);
    bool clear(const Clear& what);

    const QString path;
    const Log log;

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable written;
    std::deque<Entry> queue;
    quint64 queued = 0;
    quint64 done = 0;
    bool flushWanted = false;
    bool stopping = false;
    std::thread thread;

    // The worker thread's alone.
    Connection db;
    Statement addAccount;
    Statement addEvent;
    Statement addValue;
    Statement addTotal;
    std::vector<Statement> clearAccount;
    std::vector<Statement> clearEveryone;
    bool writeFailing = false;
};

void HistoryStore::Worker::run()
{
    open();
    std::deque<Entry> batch;
    std::unique_lock lock(mutex);
    for (;;) {
        wake.wait_for(lock, WriteInterval, [this] { return stopping || flushWanted; });
        flushWanted = false;
        if (!queue.empty()) {
            batch.swap(queue);
            const quint64 taken = batch.size();
            lock.unlock();
            write(batch);
            batch.clear();
            lock.lock();
            done += taken;
            written.notify_all();
        }
        if (stopping && queue.empty())
            return;
    }
}

void HistoryStore::Worker::open()
{
    const QString name = QDir::toNativeSeparators(path);
    const bool existed = QFileInfo::exists(path) || QFileInfo(path).isSymLink();
    int code = SQLITE_OK;
    const Trouble trouble = tryOpen(&code);
    if (trouble == Trouble::None)
        return;
    close();
    if (!existed) {
        say(QStringLiteral("Историю «%1» не удаётся создать (%2): история не записывается.")
                .arg(name, troubleText(trouble, code)));
        return;
    }
    const QString aside = moveAside();
    if (aside.isEmpty()) {
        say(QStringLiteral("История «%1» не открывается (%2), и отложить файл не удалось: история не записывается.")
                .arg(name, troubleText(trouble, code)));
        return;
    }
    const QString asideName = QFileInfo(aside).fileName();
    int newCode = SQLITE_OK;
    const Trouble newTrouble = tryOpen(&newCode);
    if (newTrouble == Trouble::None) {
        say(QStringLiteral("История «%1» не открывается (%2): файл отложен как «%3», начата новая история.")
                .arg(name, troubleText(trouble, code), asideName));
        return;
    }
    close();
    say(QStringLiteral("История «%1» не открывается (%2): файл отложен как «%3», но и новую начать не удалось (%4): "
                       "история не записывается.")
            .arg(name, troubleText(trouble, code), asideName, troubleText(newTrouble, newCode)));
}

Trouble HistoryStore::Worker::tryOpen(int* code)
{
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return Trouble::Folder;
    if (!info.exists()) {
        QDir().mkpath(info.absolutePath());
        if (!createForOwner(path)) {
            *code = SQLITE_CANTOPEN;
            return Trouble::Unopenable;
        }
    }
    keepToOwner(path);
    *code = db.open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
    if (*code != SQLITE_OK)
        return troubleOfCode(*code);
    // A reader in the middle of a checkpoint may hold the file for a moment.
    sqlite3_busy_timeout(db.get(), 5000);

    // The first read finds a file that is no database at all.
    const int version = db.value("PRAGMA user_version", code).toInt();
    if (*code != SQLITE_OK)
        return troubleOfCode(*code);
    if (version > history::SchemaVersion)
        return Trouble::Newer;
    if (db.value("PRAGMA quick_check", code) != QLatin1String("ok"))
        return *code == SQLITE_OK ? Trouble::Damaged : troubleOfCode(*code);
    // WAL: a reader (the window, vortak --stats) reads beside the writer without waiting for it, and
    // a commit needs no sync of the file; NORMAL loses at most the last commits on a power cut, never
    // on a killed program, and never damages the file.
    if (db.value("PRAGMA journal_mode = WAL", code).compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        return *code == SQLITE_OK ? Trouble::Unopenable : troubleOfCode(*code);
    db.exec("PRAGMA synchronous = NORMAL");
    if (version < history::SchemaVersion) {
        *code = db.exec(Schema);
        if (*code != SQLITE_OK) {
            db.exec("ROLLBACK");
            return troubleOfCode(*code) == Trouble::Unopenable ? Trouble::Damaged : troubleOfCode(*code);
        }
    }

    addAccount = Statement(db.get(), "INSERT OR IGNORE INTO accounts(account) VALUES(?1)");
    addEvent = Statement(db.get(),
        "INSERT INTO events(account, day, at_ms, kind, amount, total, detail) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    addValue = Statement(
        db.get(), "INSERT INTO player_values(account, day, at_ms, name, number, text) VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
    addTotal = Statement(db.get(),
        "INSERT INTO day_totals(account, day, kind, detail, count, amount, total) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7) "
        "ON CONFLICT(account, day, kind, detail) DO UPDATE SET count = count + excluded.count, "
        "amount = amount + excluded.amount, total = total + excluded.total");
    clearAccount.clear();
    clearEveryone.clear();
    for (const char* table : {"accounts", "events", "player_values", "day_totals"}) {
        const QByteArray remove = QByteArray("DELETE FROM ") + table;
        clearAccount.emplace_back(db.get(), QByteArray(remove + " WHERE account = ?1").constData());
        clearEveryone.emplace_back(db.get(), remove.constData());
    }
    bool prepared = addAccount && addEvent && addValue && addTotal;
    for (const Statement& statement : clearAccount)
        prepared = prepared && statement;
    for (const Statement& statement : clearEveryone)
        prepared = prepared && statement;
    // Tables of the right names but other columns: a file of this schema version that was not ours.
    if (!prepared) {
        *code = sqlite3_errcode(db.get());
        return Trouble::Damaged;
    }
    return Trouble::None;
}

QString HistoryStore::Worker::moveAside()
{
    QString aside = path + QStringLiteral(".broken");
    for (int number = 1; QFileInfo::exists(aside) || QFileInfo::exists(aside + QStringLiteral("-wal")); ++number)
        aside = path + QStringLiteral(".broken.") + QString::number(number);
    // QDir::rename: a folder in the file's place goes aside the same way.
    if (!QDir().rename(path, aside))
        return {};
    // The -wal may hold the last commits, and belongs beside its file under the new name too.
    for (const QString& suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        if (QFileInfo::exists(path + suffix) && !QDir().rename(path + suffix, aside + suffix))
            QFile::remove(path + suffix);
    }
    return aside;
}

void HistoryStore::Worker::write(std::deque<Entry>& batch)
{
    if (!db)
        return;
    // The day figures are summed here first: a second of a busy fight is hundreds of hits on a few
    // rows of day_totals.
    std::map<TotalKey, Figures> totals;
    QString lastAccount;
    bool ok = db.exec("BEGIN IMMEDIATE") == SQLITE_OK;
    for (const Entry& entry : batch) {
        if (!ok)
            break;
        if (const auto* event = std::get_if<HistoryEvent>(&entry)) {
            const QDateTime local = event->when.toLocalTime();
            const int day = history::dayNumber(local.date());
            const QString kind = historyKey(event->kind);
            addEvent.bind(1, event->account);
            addEvent.bind(2, day);
            addEvent.bind(3, local.toMSecsSinceEpoch());
            addEvent.bind(4, kind);
            addEvent.bind(5, event->amount);
            addEvent.bind(6, event->total);
            addEvent.bind(7, event->detail);
            ok = addEvent.run() == SQLITE_DONE;
            Figures& sum =
                totals[{event->account, day, kind, historyDetailCounts(event->kind) ? event->detail : QString()}];
            ++sum.count;
            sum.amount += event->amount;
            sum.total += event->total;
        } else if (const auto* value = std::get_if<HistoryValue>(&entry)) {
            const QDateTime local = value->when.toLocalTime();
            addValue.bind(1, value->account);
            addValue.bind(2, history::dayNumber(local.date()));
            addValue.bind(3, local.toMSecsSinceEpoch());
            addValue.bind(4, value->name);
            if (const std::optional<qint64> number = history::wholeNumber(value->text))
                addValue.bind(5, *number);
            else
                addValue.bindNull(5);
            addValue.bind(6, value->text);
            ok = addValue.run() == SQLITE_DONE;
        } else {
            // The sums so far belong to what the clear removes.
            ok = writeTotals(totals) && clear(std::get<Clear>(entry));
            lastAccount.clear();
            continue;
        }
        const QString& account = std::holds_alternative<HistoryEvent>(entry) ? std::get<HistoryEvent>(entry).account
                                                                             : std::get<HistoryValue>(entry).account;
        if (ok && account != lastAccount) {
            addAccount.bind(1, account);
            ok = addAccount.run() == SQLITE_DONE;
            lastAccount = account;
        }
    }
    ok = ok && writeTotals(totals) && db.exec("COMMIT") == SQLITE_OK;
    if (ok) {
        writeFailing = false;
        return;
    }
    const int code = sqlite3_extended_errcode(db.get());
    db.exec("ROLLBACK");
    // Once while it lasts: a full disk would otherwise fill the log a line a second.
    if (!writeFailing)
        say(QStringLiteral("История «%1» не записана (ошибка SQLite %2): события последней секунды пропущены.")
                .arg(QDir::toNativeSeparators(path))
                .arg(code));
    writeFailing = true;
}

bool HistoryStore::Worker::writeTotals(std::map<TotalKey, Figures>& totals)
{
    bool ok = true;
    for (const auto& [key, sum] : totals) {
        const auto& [account, day, kind, detail] = key;
        addTotal.bind(1, account);
        addTotal.bind(2, day);
        addTotal.bind(3, kind);
        addTotal.bind(4, detail);
        addTotal.bind(5, sum.count);
        addTotal.bind(6, sum.amount);
        addTotal.bind(7, sum.total);
        ok = ok && addTotal.run() == SQLITE_DONE;
    }
    totals.clear();
    return ok;
}

bool HistoryStore::Worker::clear(const Clear& what)
{
    for (Statement& statement : what.everyone ? clearEveryone : clearAccount) {
        if (!what.everyone)
            statement.bind(1, what.account);
        if (statement.run() != SQLITE_DONE)
            return false;
    }
    return true;
}

HistoryStore::HistoryStore(const QString& path, Log log)
    : m_worker(std::make_unique<Worker>(path, std::move(log)))
{
    m_worker->thread = std::thread([worker = m_worker.get()] { worker->run(); });
}

HistoryStore::~HistoryStore()
{
    {
        const std::lock_guard lock(m_worker->mutex);
        m_worker->stopping = true;
    }
    m_worker->wake.notify_one();
    m_worker->thread.join();
}

QString HistoryStore::pathFor(const QString& configPath)
{
    // The folder as given: relative stays relative, and Windows separators stay.
    const QFileInfo config(configPath);
    return configPath.left(configPath.size() - config.fileName().size()) + config.completeBaseName()
        + QStringLiteral(".history.sqlite");
}

void HistoryStore::record(const HistoryEvent& event)
{
    const std::lock_guard lock(m_worker->mutex);
    m_worker->queue.emplace_back(event);
    ++m_worker->queued;
}

void HistoryStore::record(const HistoryValue& value)
{
    const std::lock_guard lock(m_worker->mutex);
    m_worker->queue.emplace_back(value);
    ++m_worker->queued;
}

void HistoryStore::clear(const QString& account)
{
    const std::lock_guard lock(m_worker->mutex);
    m_worker->queue.emplace_back(Clear{account, false});
    ++m_worker->queued;
}

void HistoryStore::clearAll()
{
    const std::lock_guard lock(m_worker->mutex);
    m_worker->queue.emplace_back(Clear{QString(), true});
    ++m_worker->queued;
}

void HistoryStore::flush()
{
    std::unique_lock lock(m_worker->mutex);
    const quint64 target = m_worker->queued;
    m_worker->flushWanted = true;
    m_worker->wake.notify_one();
    m_worker->written.wait(lock, [this, target] { return m_worker->done >= target; });
}

QString HistoryStore::path() const
{
    return m_worker->path;
}

} // namespace vortak
