// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/history/HistoryStore.h"

#include "shell/history/HistorySchema.h"
#include "shell/history/HistorySqlite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <limits>
#include <map>
#include <mutex>
#include <thread>
#include <tuple>
#include <variant>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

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

using SteadyClock = std::chrono::steady_clock;

enum class Trouble {
    None,
    // Left as it is: nothing is recorded.
    Folder,
    Link,
    Newer,
    CannotCreate,
    NoFolder,
    // Moved aside, a new history started.
    NotADatabase,
    Damaged,
    // Kept: what is recorded waits in memory for a later try.
    Busy,
    Full,
    Failed,
};

bool isDamage(Trouble trouble)
{
    return trouble == Trouble::NotADatabase || trouble == Trouble::Damaged;
}

bool isPassing(Trouble trouble)
{
    return trouble == Trouble::Busy || trouble == Trouble::Full || trouble == Trouble::Failed;
}

QString troubleText(Trouble trouble, int code)
{
    switch (trouble) {
    case Trouble::Folder:
        return QStringLiteral("на месте файла стоит папка");
    case Trouble::Link:
        return QStringLiteral("на месте файла стоит символическая ссылка");
    case Trouble::NotADatabase:
        return QStringLiteral("это не база данных");
    case Trouble::Damaged:
        return QStringLiteral("файл повреждён");
    case Trouble::Newer:
        return QStringLiteral("её записала более новая версия программы");
    case Trouble::Busy:
        return QStringLiteral("файл занят другой программой");
    case Trouble::Full:
        return QStringLiteral("на диске нет места");
    case Trouble::None:
    case Trouble::CannotCreate:
    case Trouble::NoFolder:
    case Trouble::Failed:
        break;
    }
    return QStringLiteral("ошибка SQLite %1").arg(code);
}

// What the player can do about it, after the line's colon.
QString remedy(Trouble trouble)
{
    switch (trouble) {
    case Trouble::Folder:
    case Trouble::Link:
        return QStringLiteral(" Уберите или переименуйте её, чтобы история записывалась.");
    case Trouble::Newer:
        return QStringLiteral(" Запустите более новую версию программы.");
    case Trouble::Busy:
        return QStringLiteral(" Закройте программу, которая держит файл.");
    case Trouble::Full:
        return QStringLiteral(" Освободите место на диске.");
    case Trouble::CannotCreate:
        return QStringLiteral(" Проверьте, что в эту папку можно писать.");
    case Trouble::NoFolder:
        return QStringLiteral(
            " Проверьте, что на месте этой папки нет файла с тем же именем и что в папку над ней можно писать.");
    default:
        return {};
    }
}

Trouble troubleOfCode(int code)
{
    switch (code & 0xff) {
    case SQLITE_NOTADB:
        return Trouble::NotADatabase;
    case SQLITE_CORRUPT:
        return Trouble::Damaged;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Trouble::Busy;
    case SQLITE_FULL:
        return Trouble::Full;
    default:
        return Trouble::Failed;
    }
}

// The file and its -wal/-shm hold what the player did: nobody else on the machine is to read them.
// SQLite gives a new -wal/-shm the permissions of the database file, so the file alone is created
// so; one left readable by an older program is narrowed. Never through a link: its target is not
// ours to change. No descriptor of the files is opened for it: closing one would drop the locks
// that this process's connections hold on them.
void keepToOwner([[maybe_unused]] const QString& path)
{
#ifdef Q_OS_UNIX
    for (const QString& name : QStringList{path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")}) {
        const QByteArray file = QFile::encodeName(name);
        struct stat status
        { };
        if (::lstat(file.constData(), &status) == 0 && S_ISREG(status.st_mode) && (status.st_mode & 0077) != 0)
            ::fchmodat(AT_FDCWD, file.constData(), S_IRUSR | S_IWUSR, AT_SYMLINK_NOFOLLOW);
    }
#endif
}

// "" when the file was made, else why not, and *kind what it is. An empty file is an empty
// database to SQLite, which would otherwise create it as the umask allows and leave it readable by
// all for a moment.
QString createForOwner(const QString& path, Trouble* kind)
{
    *kind = Trouble::CannotCreate;
    const QString folder = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
    // A file in the folder's place, or a parent that takes no folder: said so, not as the file's
    // failure (Windows has no errno for it, and SQLite would only say that it cannot open).
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        *kind = Trouble::NoFolder;
        return QStringLiteral("папку «%1» не удаётся создать").arg(folder);
    }
#ifdef Q_OS_UNIX
    const int file =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (file >= 0) {
        ::close(file);
        return {};
    }
    const int error = errno;
    switch (error) {
    case EACCES:
    case EPERM:
        return QStringLiteral("нет прав на запись в папку «%1»").arg(folder);
    case EROFS:
        return QStringLiteral("папка «%1» только для чтения").arg(folder);
    case ENOTDIR:
    case ENOENT:
        *kind = Trouble::NoFolder;
        return QStringLiteral("папку «%1» не удаётся создать").arg(folder);
    case ENOSPC:
    case EDQUOT:
        *kind = Trouble::Full;
        return troubleText(Trouble::Full, 0);
    default:
        return QStringLiteral("файл не создаётся, ошибка %1").arg(error);
    }
#else
    return {};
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

// SQLite's own sum would turn into a floating-point value at the end of the range: the SQL sum
// stops there as history::saturatingAdd does.
QByteArray saturatingSumSql(const char* column)
{
    const QByteArray name(column);
    return name + " = CASE WHEN excluded." + name + " > 0 AND " + name + " > 9223372036854775807 - excluded." + name
        + " THEN 9223372036854775807 WHEN excluded." + name + " < 0 AND " + name
        + " < (-9223372036854775807 - 1) - excluded." + name + " THEN (-9223372036854775807 - 1) ELSE " + name
        + " + excluded." + name + " END";
}

struct Figures
{
    qint64 count = 0;
    qint64 amount = 0;
    qint64 total = 0;
};

// What waits to be written, in the row's own terms: a busy file may keep tens of thousands of
// these, and the few texts they repeat (account, detail, name) are kept once in the worker's table.
struct WaitingEvent
{
    qint64 atMs = 0;
    qint64 amount = 0;
    qint64 total = 0;
    int day = 0;
    quint32 account = 0;
    quint32 detail = 0;
    HistoryKind kind = HistoryKind::Cigarettes;
};
struct WaitingValue
{
    qint64 atMs = 0;
    int day = 0;
    quint32 account = 0;
    quint32 name = 0;
    QString text;
};
struct WaitingClear
{
    quint32 account = 0;
    bool everyone = false;
};
using Waiting = std::variant<WaitingEvent, WaitingValue, WaitingClear>;

constexpr auto WaitingBytes = static_cast<qint64>(sizeof(Waiting));

qint64 textBytes(const QString& text)
{
    return 32 + 2 * text.size();
}
// account, day, kind key, detail
using TotalKey = std::tuple<QString, int, QString, QString>;

} // namespace

struct HistoryStore::Worker
{
    Worker(QString file, Log logFunction, HistoryTuning tuningOf)
        : path(std::move(file))
        , log(std::move(logFunction))
        , tuning(tuningOf)
    { }

    void run();
    /// Opens the file at the start or at a retry; sets trouble, and says what changed.
    void open();
    Trouble tryOpen(int* code, QString* reason);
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
    QString shownPath() const { return QDir::toNativeSeparators(path); }
    /// The batch joins what waits, in the order it was recorded, and the oldest goes past the cap.
    void keep(std::deque<Entry>& batch);
    quint32 textIndex(const QString& text);
    bool dueForTry(SteadyClock::time_point now) const
    {
        return trouble == Trouble::None || now - lastTry >= tuning.retryInterval;
    }
    void tryWrite();
    bool write();
    bool writeTotals(std::map<TotalKey, Figures>& totals);
    bool clear(const WaitingClear& what);
    HistoryState currentState() const;

    const QString path;
    const Log log;
    const HistoryTuning tuning;

    mutable std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable written;
    std::deque<Entry> queue;
    quint64 queued = 0;
    quint64 done = 0;
    bool flushWanted = false;
    bool stopping = false;
    bool closed = false;
    HistoryState state;
    std::thread thread;

    // The worker thread's alone.
    Connection db;
    Statement addAccount;
    Statement addEvent;
    Statement addValue;
    Statement addTotal;
    std::vector<Statement> clearAccount;
    std::vector<Statement> clearEveryone;
    Trouble trouble = Trouble::None;
    int troubleCode = SQLITE_OK;
    QString troubleReason;
    SteadyClock::time_point lastTry;
    int failedTries = 0;
    bool droppedSaid = false;
    std::deque<Waiting> waiting;
    qint64 waitingBytes = 0;
    std::vector<QString> texts;
    QHash<QString, quint32> textIndexes;
};

void HistoryStore::Worker::run()
{
    open();
    lastTry = SteadyClock::now();
    if (isPassing(trouble))
        failedTries = 1;
    {
        const std::lock_guard lock(mutex);
        state = currentState();
    }
    std::deque<Entry> batch;
    std::unique_lock lock(mutex);
    for (;;) {
        wake.wait_for(lock, tuning.writeInterval, [this] { return stopping || flushWanted; });
        flushWanted = false;
        const bool last = stopping;
        batch.swap(queue);
        const quint64 taken = batch.size();
        lock.unlock();
        keep(batch);
        batch.clear();
        // While the file waits, a flush has what it asked for once the batch is kept: it does not
        // wait out another program's lock. The end tries once more whatever the interval.
        const bool holding = trouble != Trouble::None;
        if (holding) {
            lock.lock();
            done += taken;
            state = currentState();
            written.notify_all();
            lock.unlock();
        }
        if (!waiting.empty() && (last || dueForTry(SteadyClock::now())))
            tryWrite();
        lock.lock();
        if (!holding)
            done += taken;
        state = currentState();
        written.notify_all();
        if (last && queue.empty()) {
            lock.unlock();
            // The last connection's close takes the -wal into the file and removes it with the -shm.
            if (db)
                db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
            close();
            return;
        }
    }
}

HistoryState HistoryStore::Worker::currentState() const
{
    HistoryState now;
    now.waiting = static_cast<qint64>(waiting.size());
    now.failedTries = failedTries;
    if (trouble == Trouble::None)
        return now;
    now.kind = isPassing(trouble) ? HistoryState::Kind::Waiting : HistoryState::Kind::NotRecorded;
    now.reason = troubleReason;
    now.remedy = remedy(trouble).trimmed();
    return now;
}

void HistoryStore::Worker::open()
{
    const Trouble before = trouble;
    int code = SQLITE_OK;
    QString reason;
    Trouble found = tryOpen(&code, &reason);
    if (found == Trouble::None) {
        trouble = Trouble::None;
        return;
    }
    close();
    if (isDamage(found)) {
        const QString aside = moveAside();
        if (aside.isEmpty()) {
            say(QStringLiteral("История «%1» не открывается (%2), и отложить файл не удалось: история не записывается.")
                    .arg(shownPath(), troubleText(found, code)));
            trouble = Trouble::CannotCreate;
            troubleReason = troubleText(found, code);
            return;
        }
        const QString asideName = QFileInfo(aside).fileName();
        int newCode = SQLITE_OK;
        QString newReason;
        const Trouble newFound = tryOpen(&newCode, &newReason);
        if (newFound == Trouble::None) {
            say(QStringLiteral("История «%1» не открывается (%2): файл отложен как «%3», начата новая история.")
                    .arg(shownPath(), troubleText(found, code), asideName));
            trouble = Trouble::None;
            return;
        }
        close();
        say(QStringLiteral(
            "История «%1» не открывается (%2): файл отложен как «%3», но и новую начать не удалось (%4).")
                .arg(shownPath(), troubleText(found, code), asideName, newReason));
        // Said already, whatever comes of the new one.
        trouble = newFound;
        troubleCode = newCode;
        troubleReason = newReason;
        return;
    }
    trouble = found;
    troubleCode = code;
    troubleReason = reason;
    if (isPassing(found)) {
        // Once while it lasts: a retry every few seconds would fill the log.
        if (!isPassing(before))
            say(QStringLiteral("История «%1» сейчас не записывается (%2): новые записи ждут в памяти и будут записаны, "
                               "когда это удастся.%3")
                    .arg(shownPath(), reason, remedy(found)));
        return;
    }
    if (found == Trouble::CannotCreate || found == Trouble::NoFolder)
        say(QStringLiteral("Историю «%1» не удаётся создать (%2): история не записывается.%3")
                .arg(shownPath(), reason, remedy(found)));
    else
        say(QStringLiteral("История «%1» не записывается (%2): файл оставлен как есть.%3")
                .arg(shownPath(), reason, remedy(found)));
}

Trouble HistoryStore::Worker::tryOpen(int* code, QString* reason)
{
    const auto failed = [code, reason](Trouble kind) {
        *reason = troubleText(kind, *code);
        return kind;
    };
    const QFileInfo info(path);
    // A link is never followed: the history of its target, or another program's file behind it, is
    // not this program's to change.
    if (info.isSymLink())
        return failed(Trouble::Link);
    if (info.exists() && !info.isFile())
        return failed(Trouble::Folder);
    const bool existed = info.exists();
    if (!existed) {
        Trouble kind = Trouble::None;
        const QString why = createForOwner(path, &kind);
        if (!why.isEmpty()) {
            *code = SQLITE_CANTOPEN;
            *reason = why;
            return kind;
        }
    }
    keepToOwner(path);
    *code = db.open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW);
    if (*code != SQLITE_OK) {
        // Where SQLite itself creates the file (Windows), a folder it cannot write to.
        if (!existed && (*code & 0xff) == SQLITE_CANTOPEN) {
            *reason = QStringLiteral("файл в папке «%1» не создаётся")
                          .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
            return Trouble::CannotCreate;
        }
        return failed(troubleOfCode(*code));
    }
    // A reader in the middle of a checkpoint may hold the file for a moment.
    sqlite3_busy_timeout(db.get(), static_cast<int>(tuning.busyTimeout.count()));

    // The first read finds a file that is no database at all.
    const int version = db.value("PRAGMA user_version", code).toInt();
    if (*code != SQLITE_OK)
        return failed(troubleOfCode(*code));
    if (version > history::SchemaVersion)
        return failed(Trouble::Newer);
    if (db.value("PRAGMA quick_check", code) != QLatin1String("ok"))
        return failed(*code == SQLITE_OK ? Trouble::Damaged : troubleOfCode(*code));
    // WAL: a reader (the window, vortak --stats) reads beside the writer without waiting for it, and
    // a commit needs no sync of the file; NORMAL loses at most the last commits on a power cut, never
    // on a killed program, and never damages the file.
    if (db.value("PRAGMA journal_mode = WAL", code).compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        return failed(*code == SQLITE_OK ? Trouble::Failed : troubleOfCode(*code));
    db.exec("PRAGMA synchronous = NORMAL");
    if (version < history::SchemaVersion) {
        *code = db.exec(Schema);
        if (*code != SQLITE_OK) {
            *code = sqlite3_extended_errcode(db.get());
            db.exec("ROLLBACK");
            // Busy and full pass; an error of the statements themselves is a file that is not ours.
            const Trouble kind = troubleOfCode(*code);
            return failed(kind == Trouble::Failed && (*code & 0xff) == SQLITE_ERROR ? Trouble::Damaged : kind);
        }
    }

    addAccount = Statement(db.get(), "INSERT OR IGNORE INTO accounts(account) VALUES(?1)");
    addEvent = Statement(db.get(),
        "INSERT INTO events(account, day, at_ms, kind, amount, total, detail) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    addValue = Statement(
        db.get(), "INSERT INTO player_values(account, day, at_ms, name, number, text) VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
    const QByteArray upsertTotal =
        "INSERT INTO day_totals(account, day, kind, detail, count, amount, total) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7) "
        "ON CONFLICT(account, day, kind, detail) DO UPDATE SET "
        + saturatingSumSql("count") + ", " + saturatingSumSql("amount") + ", " + saturatingSumSql("total");
    addTotal = Statement(db.get(), upsertTotal.constData());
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
        *code = sqlite3_extended_errcode(db.get());
        const Trouble kind = troubleOfCode(*code);
        return failed(kind == Trouble::Failed ? Trouble::Damaged : kind);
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

quint32 HistoryStore::Worker::textIndex(const QString& text)
{
    const auto found = textIndexes.constFind(text);
    if (found != textIndexes.constEnd())
        return *found;
    const auto index = static_cast<quint32>(texts.size());
    texts.push_back(text);
    textIndexes.insert(text, index);
    waitingBytes += 2 * textBytes(text);
    return index;
}

void HistoryStore::Worker::keep(std::deque<Entry>& batch)
{
    // Nothing is recorded in this run: the batch goes.
    if (trouble != Trouble::None && !isPassing(trouble))
        return;
    for (const Entry& entry : batch) {
        if (const auto* event = std::get_if<HistoryEvent>(&entry)) {
            const QDateTime local = event->when.toLocalTime();
            waiting.emplace_back(WaitingEvent{local.toMSecsSinceEpoch(), event->amount, event->total,
                history::dayNumber(local.date()), textIndex(event->account), textIndex(event->detail), event->kind});
            waitingBytes += WaitingBytes;
        } else if (const auto* value = std::get_if<HistoryValue>(&entry)) {
            const QDateTime local = value->when.toLocalTime();
            waiting.emplace_back(WaitingValue{local.toMSecsSinceEpoch(), history::dayNumber(local.date()),
                textIndex(value->account), textIndex(value->name), value->text});
            waitingBytes += WaitingBytes + textBytes(value->text);
        } else {
            const auto& what = std::get<Clear>(entry);
            waiting.emplace_back(WaitingClear{textIndex(what.account), what.everyone});
            waitingBytes += WaitingBytes;
        }
    }
    // Past the cap the oldest events and values go; a clear the player asked for stays.
    bool dropped = false;
    auto oldest = waiting.begin();
    while (waitingBytes > tuning.memoryCap) {
        while (oldest != waiting.end() && std::holds_alternative<WaitingClear>(*oldest))
            ++oldest;
        if (oldest == waiting.end())
            break;
        waitingBytes -= WaitingBytes;
        if (const auto* value = std::get_if<WaitingValue>(&*oldest))
            waitingBytes -= textBytes(value->text);
        oldest = waiting.erase(oldest);
        dropped = true;
    }
    if (dropped && !droppedSaid) {
        droppedSaid = true;
        say(QStringLiteral(
            "История «%1» долго не записывается (%2): самые старые из ожидающих записей отброшены, чтобы "
            "не занять больше %3 МиБ памяти.")
                .arg(shownPath(), troubleReason)
                .arg(tuning.memoryCap / (1024 * 1024)));
    }
}

void HistoryStore::Worker::tryWrite()
{
    lastTry = SteadyClock::now();
    const Trouble before = trouble;
    if (!db) {
        open();
        if (trouble != Trouble::None) {
            ++failedTries;
            lastTry = SteadyClock::now();
            return;
        }
    }
    if (write()) {
        if (before != Trouble::None)
            say(QStringLiteral("История «%1» снова записывается: ожидавшие записи сохранены.").arg(shownPath()));
        trouble = Trouble::None;
        failedTries = 0;
        droppedSaid = false;
        waiting.clear();
        texts.clear();
        textIndexes.clear();
        waitingBytes = 0;
        return;
    }
    const int code = sqlite3_extended_errcode(db.get());
    db.exec("ROLLBACK");
    Trouble found = troubleOfCode(code);
    // Damage found while writing: the next try opens the file anew, which checks it and moves it aside.
    if (!isPassing(found) || found == Trouble::Failed)
        close();
    if (isDamage(found))
        found = Trouble::Failed;
    if (!isPassing(before))
        say(QStringLiteral("История «%1» сейчас не записывается (%2): новые записи ждут в памяти и будут записаны, "
                           "когда это удастся.%3")
                .arg(shownPath(), troubleText(found, code), remedy(found)));
    trouble = found;
    troubleCode = code;
    troubleReason = troubleText(found, code);
    ++failedTries;
    // The time of the failure: a busy time-out that took seconds does not count towards the interval.
    lastTry = SteadyClock::now();
}

bool HistoryStore::Worker::write()
{
    // The day figures are summed here first: a second of a busy fight is hundreds of hits on a few
    // rows of day_totals.
    std::map<TotalKey, Figures> totals;
    quint32 lastAccount = std::numeric_limits<quint32>::max();
    bool ok = db.exec("BEGIN IMMEDIATE") == SQLITE_OK;
    for (const Waiting& entry : waiting) {
        if (!ok)
            break;
        quint32 account = 0;
        if (const auto* event = std::get_if<WaitingEvent>(&entry)) {
            const QString kind = historyKey(event->kind);
            const QString& detail = texts[event->detail];
            addEvent.bind(1, texts[event->account]);
            addEvent.bind(2, event->day);
            addEvent.bind(3, event->atMs);
            addEvent.bind(4, kind);
            addEvent.bind(5, event->amount);
            addEvent.bind(6, event->total);
            addEvent.bind(7, detail);
            ok = addEvent.run() == SQLITE_DONE;
            Figures& sum = totals[{
                texts[event->account], event->day, kind, historyDetailCounts(event->kind) ? detail : QString()}];
            sum.count = history::saturatingAdd(sum.count, 1);
            sum.amount = history::saturatingAdd(sum.amount, event->amount);
            sum.total = history::saturatingAdd(sum.total, event->total);
            account = event->account;
        } else if (const auto* value = std::get_if<WaitingValue>(&entry)) {
            addValue.bind(1, texts[value->account]);
            addValue.bind(2, value->day);
            addValue.bind(3, value->atMs);
            addValue.bind(4, texts[value->name]);
            if (const std::optional<qint64> number = history::wholeNumber(value->text))
                addValue.bind(5, *number);
            else
                addValue.bindNull(5);
            addValue.bind(6, value->text);
            ok = addValue.run() == SQLITE_DONE;
            account = value->account;
        } else {
            // The sums so far belong to what the clear removes.
            ok = writeTotals(totals) && clear(std::get<WaitingClear>(entry));
            lastAccount = std::numeric_limits<quint32>::max();
            continue;
        }
        if (ok && account != lastAccount) {
            addAccount.bind(1, texts[account]);
            ok = addAccount.run() == SQLITE_DONE;
            lastAccount = account;
        }
    }
    return ok && writeTotals(totals) && db.exec("COMMIT") == SQLITE_OK;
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

bool HistoryStore::Worker::clear(const WaitingClear& what)
{
    for (Statement& statement : what.everyone ? clearEveryone : clearAccount) {
        if (!what.everyone)
            statement.bind(1, texts[what.account]);
        if (statement.run() != SQLITE_DONE)
            return false;
    }
    return true;
}

HistoryStore::HistoryStore(const QString& path, Log log, HistoryTuning tuning)
    : m_worker(std::make_unique<Worker>(path, std::move(log), tuning))
{
    m_worker->thread = std::thread([worker = m_worker.get()] { worker->run(); });
}

HistoryStore::~HistoryStore()
{
    close();
}

void HistoryStore::close()
{
    {
        const std::lock_guard lock(m_worker->mutex);
        if (m_worker->closed)
            return;
        m_worker->closed = true;
        m_worker->stopping = true;
    }
    m_worker->wake.notify_one();
    m_worker->thread.join();
}

HistoryState HistoryStore::state() const
{
    const std::lock_guard lock(m_worker->mutex);
    return m_worker->state;
}

QString HistoryState::notice() const
{
    const QString then = remedy.isEmpty() ? QString() : QLatin1Char(' ') + remedy;
    switch (kind) {
    case Kind::Writing:
        break;
    case Kind::Waiting:
        return (waiting > 0 ? QStringLiteral("Ещё не записано в файл: %1 (%2). Эти данные появятся здесь, когда запись "
                                             "удастся.")
                                  .arg(waiting)
                                  .arg(reason)
                            : QStringLiteral("История сейчас не записывается: %1.").arg(reason))
            + then;
    case Kind::NotRecorded:
        return QStringLiteral("История не записывается: %1.").arg(reason) + then;
    }
    return {};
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
    if (m_worker->closed)
        return;
    m_worker->queue.emplace_back(event);
    ++m_worker->queued;
}

void HistoryStore::record(const HistoryValue& value)
{
    const std::lock_guard lock(m_worker->mutex);
    if (m_worker->closed)
        return;
    m_worker->queue.emplace_back(value);
    ++m_worker->queued;
}

void HistoryStore::clear(const QString& account)
{
    const std::lock_guard lock(m_worker->mutex);
    if (m_worker->closed)
        return;
    m_worker->queue.emplace_back(Clear{account, false});
    ++m_worker->queued;
}

void HistoryStore::clearAll()
{
    const std::lock_guard lock(m_worker->mutex);
    if (m_worker->closed)
        return;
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
