// SPDX-License-Identifier: GPL-3.0-or-later
#include "DamagedKeyFile.h"
#include "ProtectedForms.h"
#include "ShellTestSetup.h"
#include "app/Headless.h"
#include "session/Accounts.h"
#include "session/Game.h"
#include "shell/history/HistoryReader.h"
#include "shell/secrets/KeyProtection.h"
#include "shell/secrets/KeyringStore.h"
#include "shell/secrets/SealedStore.h"
#include "shell/settings/ConfigFile.h"
#include "shell/text/Windows1251.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <csignal>
#ifdef _WIN32
#include <cwchar>
#include <windows.h>
#undef MessageBox // the system's MessageBoxW, not ours
#else
#include <fcntl.h>
#include <grp.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace vortak;

namespace
{
const QString LoggedIn = QStringLiteral("<result>1</result><ideascount>4</ideascount>");
const QString NoIdeas = QStringLiteral("<result>1</result><money>10</money>");

#ifndef _WIN32

// How often a file is opened, and how often another is renamed into its place, while this lives.
class FileWatch final
{
public:
    explicit FileWatch(const QString& path)
        : m_name(QFileInfo(path).fileName().toUtf8())
        , m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0)
            m_watch = ::inotify_add_watch(m_fd, QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                IN_OPEN | IN_CLOSE | IN_MOVED_TO); // closes between opens: equal events in a row are merged
    }
    ~FileWatch() { ::close(m_fd); }
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;

    bool isWatching() const { return m_watch >= 0; }
    int opens() { return (collect(), m_opens); }
    int replacements() { return (collect(), m_replacements); }

private:
    void collect()
    {
        alignas(inotify_event) char buffer[65536];
        ssize_t length = 0;
        while ((length = ::read(m_fd, buffer, sizeof buffer)) > 0) {
            for (char* at = buffer; at < buffer + length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->len > 0 && QByteArray(event->name) == m_name) {
                    m_opens += (event->mask & IN_OPEN) ? 1 : 0;
                    m_replacements += (event->mask & IN_MOVED_TO) ? 1 : 0;
                }
                at += sizeof(inotify_event) + event->len;
            }
        }
    }

    QByteArray m_name;
    int m_fd = -1;
    int m_watch = -1;
    int m_opens = 0;
    int m_replacements = 0;
};
#endif

// The text after the "[H:MM:SS] " of each line.
QStringList texts(const QSignalSpy& lines)
{
    static const QRegularExpression stamp(QStringLiteral("^\\[\\d+:\\d\\d:\\d\\d\\] "));
    QStringList out;
    for (const auto& line : lines)
        out << line.at(0).toString().remove(stamp);
    return out;
}

/// The environment of the program started without windows: its per-user folders inside home, no
/// session bus, and the platform left to --headless.
QProcessEnvironment headlessEnvironment(const QTemporaryDir& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
    return env;
}

#ifndef _WIN32
// True when every folder from the root down to path lets other users pass (the kernel's search bit).
bool reachableByEveryone(const QString& path)
{
    for (QString folder = QDir(path).absolutePath();; folder = QFileInfo(folder).absolutePath()) {
        struct stat info = {};
        if (::stat(QFile::encodeName(folder).constData(), &info) != 0 || !(info.st_mode & S_IXOTH))
            return false;
        if (folder == QDir::rootPath())
            return true;
    }
}
#endif

// An account to play whose servers refuse every connection: the program logs in, fails and waits
// for its retry, as it does while a game server is down.
void writeAccountOfRefusingServers(const QString& config)
{
    QByteArray text = "[programmSettings]\nlastLogin=Main\n";
    for (int i = 1; i <= 6; ++i)
        text += "server" + QByteArray::number(i) + "=127.0.0.1:1\n";
    text += "[Main]\nid=1\nauth=k\n";
    QFile file(config);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(text), text.size());
}

void startHeadless(QProcess& process, const QProcessEnvironment& env, const QString& config)
{
    process.setProcessEnvironment(env);
    process.start(
        QStringLiteral(VORTAK_EXECUTABLE), {QStringLiteral("--headless"), QStringLiteral("--config"), config});
}
} // namespace

class TestHeadless final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void boxesBecomeLogLines();
    void keysAreSealed();
#ifndef _WIN32
    void keyThatCannotBeSealedIsReported();
#endif
    void sealingKeepsTheFileEncoding();
#ifndef _WIN32
    void manyKeysSealedFromOneReadingInOneWrite();
#endif
    void olderCopyWithKeysInClearIsSealed();
    void failedLoginIsTriedAgain();
    void emptyUserIdProbesNothing();
#ifndef _WIN32
    void twoAccountsFromTheUnit();
#endif
    void boxAtTheStartDoesNotWait();
#ifdef _WIN32
    void sessionEndEndsTheProgram();
#else
    void stopDuringTheStart();
#endif
    void logFileThatCannotBeOpenedOnStandardError();
#ifndef _WIN32
    void programIsNotDumpable();
#endif

private:
    QTemporaryDir m_home;
};

void TestHeadless::initTestCase()
{
    SealedStore::setKeyFileForTesting(m_home.filePath(QStringLiteral("auth.key")));
}

void TestHeadless::cleanup()
{
    KeyringStore::resetForTesting();
}

// Nobody could answer a box: each is one log line, questions take No.
void TestHeadless::boxesBecomeLogLines()
{
    test::ShellTestSetup setup;
    Game game(setup.configPath());
    QSignalSpy lines(&game, &GameSession::lineLogged);
    HeadlessRun headless(game, ProgramStart::sealedAccounts(game, KeyStorage::SealedOnly));
    lines.clear();
    headless.notices().show(
        QStringLiteral("Ошибка"), QStringLiteral("Первая строка\nвторая строка"), Notices::Icon::Warning);
    QVERIFY(!headless.notices().ask(QStringLiteral("Вопрос"), QStringLiteral("Удалить?")));
    QCOMPARE(texts(lines),
        QStringList(
            {QStringLiteral("Ошибка: Первая строка. вторая строка"), QStringLiteral("Вопрос: Удалить? — ответ: Нет")}));
    QVERIFY(game.session().autoLogin);
}

// A hand-written clear key is sealed at the start; a key kept in a keyring is not asked for (nobody
// could unlock it) and the log says how to fix it.
void TestHeadless::keysAreSealed()
{
    test::ShellTestSetup setup;
    const QString inKeyring = QStringLiteral("$vortak1$keyring$YXV0aCBrZXlyaW5n");
    setup.writeConfig(QStringLiteral("[programmSettings]\nlastLogin=Main\n[Main]\nid=1\nauth=clear-key\n"
                                     "[Other]\nid=2\nauth=")
        + inKeyring + QStringLiteral("\n[Empty]\nid=3\n"));
    Game game(setup.configPath());
    QSignalSpy lines(&game, &GameSession::lineLogged);
    HeadlessRun headless(game, ProgramStart::sealedAccounts(game, KeyStorage::SealedOnly));

    const ConfigFile file(setup.configPath());
    const QString sealed = file.read(QStringLiteral("Main"), QStringLiteral("auth"));
    QVERIFY(sealed.startsWith(test::ProtectedPrefix));
    QVERIFY(!setup.readConfig().contains(QStringLiteral("clear-key")));
    QCOMPARE(unprotectAuth(sealed), QStringLiteral("clear-key"));
    QCOMPARE(file.read(QStringLiteral("Other"), QStringLiteral("auth")), inKeyring);
    QCOMPARE(file.read(QStringLiteral("Empty"), QStringLiteral("auth")), QString());

    const QStringList logged = texts(lines);
    QCOMPARE(logged.size(), 2);
    QCOMPARE(logged.at(0), QStringLiteral("Ключ аккаунта Main зашифрован в config.ini"));
    QVERIFY(logged.at(1).startsWith(QStringLiteral("Ключ аккаунта Other хранится в связке ключей")));
    QVERIFY(logged.at(1).contains(setup.configPath()));
    // A new key saved now is sealed too, not sent to a keyring.
    QVERIFY(protectAuth(QStringLiteral("New"), QStringLiteral("k")).startsWith(test::ProtectedPrefix));
}

#ifndef _WIN32
// A damaged key file: the clear key cannot be sealed, and the log says so instead of keeping quiet.
void TestHeadless::keyThatCannotBeSealedIsReported()
{
    test::ShellTestSetup setup;
    setup.writeConfig(QStringLiteral("[programmSettings]\nlastLogin=Main\n[Main]\nid=1\nauth=clear-key\n"));
    Game game(setup.configPath());
    QSignalSpy lines(&game, &GameSession::lineLogged);
    QString named;
    {
        const test::DamagedKeyFile damaged(m_home.filePath(QStringLiteral("auth.key")));
        HeadlessRun headless(game, ProgramStart::sealedAccounts(game, KeyStorage::SealedOnly));
        named = damaged.path() + QStringLiteral(" повреждён или недоступен.");
    }

    QCOMPARE(ConfigFile(setup.configPath()).read(QStringLiteral("Main"), QStringLiteral("auth")),
        QStringLiteral("clear-key"));
    const QStringList logged = texts(lines);
    QCOMPARE(logged.size(), 1);
    QVERIFY2(logged.at(0).startsWith(QStringLiteral("Не удалось сохранить аккаунт Main. Ключ негде сохранить")),
        qPrintable(logged.at(0)));
    QVERIFY(logged.at(0).contains(named));
    QVERIFY(logged.at(0).endsWith(
        QStringLiteral(" Ключ остался в ") + setup.configPath() + QStringLiteral(" незашифрованным.")));
}
#endif

// The seal at the start rewrites a file that the old Windows program wrote in its code page: the
// file stays in that code page, so that the Cyrillic account names read the same for it.
void TestHeadless::sealingKeepsTheFileEncoding()
{
    test::ShellTestSetup setup;
    const QString text = QStringLiteral("[programmSettings]\r\nlastLogin=Вася\r\n[Вася]\r\nid=1\r\nauth=clear-key\r\n");
    {
        QFile file(setup.configPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(encodeWindows1251(text));
    }
    Game game(setup.configPath());
    QSignalSpy lines(&game, &GameSession::lineLogged);
    HeadlessRun headless(game, ProgramStart::sealedAccounts(game, KeyStorage::SealedOnly));

    QCOMPARE(texts(lines), QStringList{QStringLiteral("Ключ аккаунта Вася зашифрован в config.ini")});
    QFile file(setup.configPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY2(!bytes.contains("clear-key"), bytes.constData());
    const QString sealed = ConfigFile(setup.configPath()).read(QStringLiteral("Вася"), QStringLiteral("auth"));
    QVERIFY(sealed.startsWith(test::ProtectedPrefix));
    QCOMPARE(bytes, encodeWindows1251(QString(text).replace(QStringLiteral("clear-key"), sealed)));
}

#ifndef _WIN32
// However many accounts, the start reads config.ini once and writes it once, and says so in one line.
void TestHeadless::manyKeysSealedFromOneReadingInOneWrite()
{
    test::ShellTestSetup setup;
    QString text = QStringLiteral("[programmSettings]\nlastLogin=Игрок 0\n");
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral("[Игрок %1]\nid=%1\nauth=key-%1\n").arg(i);
    setup.writeConfig(text);
    Game game(setup.configPath());
    QSignalSpy lines(&game, &GameSession::lineLogged);
    FileWatch watch(setup.configPath());
    QVERIFY(watch.isWatching());
    HeadlessRun headless(game, ProgramStart::sealedAccounts(game, KeyStorage::SealedOnly));

    QCOMPARE(watch.opens(), 1);
    QCOMPARE(watch.replacements(), 1);
    QVERIFY(!setup.readConfig().contains(QStringLiteral("auth=key-")));
    QCOMPARE(unprotectAuth(ConfigFile(setup.configPath()).read(QStringLiteral("Игрок 39"), QStringLiteral("auth"))),
        QStringLiteral("key-39"));
    QCOMPARE(texts(lines),
        QStringList{QStringLiteral("Ключи 40 аккаунтов (Игрок 0, Игрок 1, Игрок 2, Игрок 3, Игрок 4, Игрок 5, Игрок 6, "
                                   "Игрок 7, Игрок 8, Игрок 9 и ещё 30) зашифрованы в config.ini")});
}
#endif

// The copy config.ini.bak that an older version left with a key in clear (config.ini itself sealed
// since): the start seals it and says so in one line.
void TestHeadless::olderCopyWithKeysInClearIsSealed()
{
    test::ShellTestSetup setup;
    setup.writeConfig(QStringLiteral("[programmSettings]\nlastLogin=Main\n[Main]\nid=1\nauth=")
        + protectAuth({}, QStringLiteral("clear-key"), KeyStorage::SealedOnly) + u'\n');
    const QString copy = setup.configPath() + QStringLiteral(".bak");
    {
        QFile file(copy);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[programmSettings]\nlastLogin=Main\n[Main]\nid=1\nauth=clear-key\nзаметка\n");
    }
    Game game(setup.configPath());
    QSignalSpy lines(&game, &GameSession::lineLogged);
    HeadlessRun headless(game, ProgramStart::sealedAccounts(game, KeyStorage::SealedOnly));

    QFile file(copy);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray sealed = file.readAll();
    QVERIFY2(!sealed.contains("clear-key"), sealed.constData());
    QVERIFY(sealed.contains("\nзаметка\n"));
    QCOMPARE(texts(lines),
        QStringList{QStringLiteral("В копии настроек ") + QDir::toNativeSeparators(copy)
            + QStringLiteral(" ключи были записаны открытым текстом: теперь они в ней зашифрованы")});
}

// The automatic login fails (no server takes the key); the retry timer tries again until one does.
void TestHeadless::failedLoginIsTriedAgain()
{
    test::ShellTestSetup setup;
    setup.writeConfig(QStringLiteral("[programmSettings]\nload=manual\nlastLogin=Main\n[Main]\nid=1\nauth=k\n"));
    for (int i = 1; i <= 6; ++i)
        setup.server(i).setReply(QStringLiteral("office"), NoIdeas);
    Game game(setup.configPath());
    game.setServers(setup.serverTable());
    QSignalSpy lines(&game, &GameSession::lineLogged);
    HeadlessRun headless(game, ProgramStart::sealedAccounts(game, KeyStorage::SealedOnly));
    headless.start(QString());
    QVERIFY(!headless.isLoggedIn());
    QVERIFY(headless.retryTimer().isActive());
    QCOMPARE(headless.retryTimer().interval(), 10 * 60 * 1000);
    QVERIFY(texts(lines).contains(QStringLiteral("Вход не удался, следующая попытка через 10 минут")));
    // What --status tells of it: the failure's first line as the log has it.
    QVERIFY(!headless.loginFailure().isEmpty());
    QVERIFY(!headless.loginFailure().contains(u'\n'));
    QVERIFY(texts(lines).filter(headless.loginFailure()).size() == 1);
    const qsizetype probes = setup.server(1).requests().size();
    QCOMPARE(probes, 1);

    headless.retryTimer().setInterval(20);
    QTest::qWait(200);
    QVERIFY(setup.server(1).requests().size() > probes); // still failing, still trying
    QVERIFY(!headless.isLoggedIn());
    setup.server(3).setReply(QStringLiteral("office"), LoggedIn);
    QTRY_VERIFY(headless.isLoggedIn());
    QVERIFY(!headless.retryTimer().isActive());
    QCOMPARE(headless.loginFailure(), QString());
    QCOMPARE(game.session().serverNumber, 3);
}

// An account without its id: the log says so, and no server is asked.
void TestHeadless::emptyUserIdProbesNothing()
{
    test::ShellTestSetup setup;
    setup.writeConfig(QStringLiteral("[programmSettings]\nload=manual\nlastLogin=Main\n[Main]\nid=\nauth=k\n"));
    for (int i = 1; i <= 6; ++i)
        setup.server(i).setReply(QStringLiteral("office"), LoggedIn); // any id would be taken
    Game game(setup.configPath());
    game.setServers(setup.serverTable());
    QSignalSpy lines(&game, &GameSession::lineLogged);
    HeadlessRun headless(game, ProgramStart::sealedAccounts(game, KeyStorage::SealedOnly));
    headless.start(QString());
    QVERIFY(!headless.isLoggedIn());
    QVERIFY(texts(lines).contains(QStringLiteral("Ошибка: Не указан ID игрока")));
    for (int i = 1; i <= 6; ++i)
        QVERIFY(setup.server(i).requests().isEmpty());
}

#ifndef _WIN32
// Two accounts as two instances of the user unit, against one stand-in server: both log in, both
// logs grow and reach the journal (standard output), a second start of one account ends at once,
// and systemctl stop (SIGTERM) ends each as closing the window does, leaving no temporary file.
void TestHeadless::twoAccountsFromTheUnit()
{
    QFile unit(QStringLiteral(VORTAK_UNIT_FILE));
    QVERIFY(unit.open(QIODevice::ReadOnly));
    QString execStart;
    for (const QString& line : QString::fromUtf8(unit.readAll()).split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("ExecStart=")))
            execStart = line.mid(10);
    QStringList unitArguments = execStart.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QVERIFY(unitArguments.size() > 1);
    QVERIFY(unitArguments.takeFirst().endsWith(QStringLiteral("/vortak-headless")));

    sim::SimServer server;
    server.enableDemoGame(true);
    QVERIFY(server.start(0));
    QTemporaryDir home;
    const QString configHome = home.filePath(QStringLiteral("config"));
    const QStringList accounts{QStringLiteral("main"), QStringLiteral("twink")};
    std::vector<std::unique_ptr<QProcess>> processes;
    const auto startInstance = [&](const QString& instance) {
        QStringList arguments;
        for (QString argument : unitArguments)
            arguments << argument.replace(QStringLiteral("%E"), configHome).replace(QStringLiteral("%i"), instance);
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM")); // --headless chooses it
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
        process->setProcessEnvironment(env);
        process->start(QStringLiteral(VORTAK_HEADLESS_EXECUTABLE), arguments);
        return process;
    };
    for (const QString& instance : accounts) {
        QDir().mkpath(configHome + QStringLiteral("/Vortak/") + instance);
        ConfigFile config(configHome + QStringLiteral("/Vortak/") + instance + QStringLiteral("/config.ini"));
        for (int i = 1; i <= 6; ++i)
            QVERIFY(
                config.write(QStringLiteral("programmSettings"), QStringLiteral("server%1").arg(i), server.address()));
        QVERIFY(config.write(QStringLiteral("programmSettings"), QStringLiteral("lastLogin"), instance));
        QVERIFY(config.write(instance, QStringLiteral("id"), QStringLiteral("100500")));
        QVERIFY(config.write(instance, QStringLiteral("auth"), QStringLiteral("demo-key")));

        auto process = startInstance(instance);
        QVERIFY(process->waitForStarted());
        processes.push_back(std::move(process));
    }

    const QString friends = QStringLiteral("Из друзей ");
    for (size_t i = 0; i < processes.size(); ++i) {
        const QString log =
            configHome + QStringLiteral("/Vortak/") + accounts.at(qsizetype(i)) + QStringLiteral("/vortak.log");
        QByteArray journal;
        QTRY_VERIFY_WITH_TIMEOUT((journal += processes[i]->readAllStandardOutput()).contains(friends.toUtf8()), 20000);
        QVERIFY2(journal.contains("\nVortak by Ostrel\n"), journal.constData());
        QFile file(log);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY(text.contains(QStringLiteral(" Vortak by Ostrel\n")));
        QVERIFY(text.contains(friends));
        QVERIFY(text.contains(QStringLiteral("зашифрован в config.ini")));
    }
    // One program per config file: a second main ends at once, the running one goes on.
    auto again = startInstance(accounts.at(0));
    QVERIFY(again->waitForFinished(10000));
    QCOMPARE(again->exitCode(), 4); // not 0, which the unit's Restart=on-failure takes for a clean stop
    QVERIFY(again->readAllStandardError().contains(
        QStringLiteral("уже используется запущенной программой Vortak").toUtf8()));
    QCOMPARE(processes[0]->state(), QProcess::Running);
    // Its history can be read beside it, and the running one is left alone.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(configHome + QStringLiteral("/Vortak/main/config.history.sqlite")), 10000);
    QProcess stats;
    stats.setProcessEnvironment(again->processEnvironment());
    stats.start(QStringLiteral(VORTAK_HEADLESS_EXECUTABLE),
        {QStringLiteral("--stats"), QStringLiteral("--config"),
            configHome + QStringLiteral("/Vortak/main/config.ini")});
    QVERIFY(stats.waitForFinished(10000));
    QCOMPARE(stats.exitCode(), 0);
    QVERIFY(stats.readAllStandardError().isEmpty());
    QCOMPARE(processes[0]->state(), QProcess::Running);

    for (auto& process : processes)
        ::kill(pid_t(process->processId()), SIGTERM);
    for (size_t i = 0; i < processes.size(); ++i) {
        QVERIFY(processes[i]->waitForFinished(10000));
        QCOMPARE(processes[i]->exitStatus(), QProcess::NormalExit);
        QCOMPARE(processes[i]->exitCode(), 0);
        const QDir dir(configHome + QStringLiteral("/Vortak/") + accounts.at(qsizetype(i)));
        // The history closed at the end: no write-ahead log beside it.
        QCOMPARE(dir.entryList(QDir::Files | QDir::Hidden),
            QStringList(
                {QStringLiteral("config.history.sqlite"), QStringLiteral("config.ini"), QStringLiteral("vortak.log")}));
        // What the session recorded up to its end, for its account.
        QCOMPARE(HistoryReader(dir.filePath(QStringLiteral("config.history.sqlite"))).accounts(),
            QStringList{accounts.at(qsizetype(i))});
    }
    // Nor the lock and socket of the one-program-per-file rule.
    QCOMPARE(QDir(home.path()).entryList({QStringLiteral("vortak-*")}, QDir::AllEntries | QDir::System), QStringList());
}
#endif

// A config.ini that cannot be used is reported by a box before the session exists: without windows
// it is a line on standard output, and the program goes on to its accounts.
void TestHeadless::boxAtTheStartDoesNotWait()
{
    QTemporaryDir home;
    const QString config = home.filePath(QStringLiteral("config.ini"));
    QVERIFY(QDir().mkpath(config)); // a folder where the file should be
    QProcess process;
    QProcessEnvironment env = headlessEnvironment(home);
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    startHeadless(process, env, config);
    QVERIFY(process.waitForStarted());
    QByteArray journal;
    QTRY_VERIFY_WITH_TIMEOUT((journal += process.readAllStandardOutput()).contains("Vortak by Ostrel\n"), 10000);
    QVERIFY2(journal.startsWith("Ошибка: "), journal.constData());
    // Past the box to the accounts, of which such a file has none: said, naming the file, and the end
    // (which may come while the box's line is awaited).
    QTRY_COMPARE_WITH_TIMEOUT(process.state(), QProcess::NotRunning, 20000);
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 2);
    QVERIFY(QString::fromUtf8(process.readAllStandardError()).contains(QDir::toNativeSeparators(config)));
}

// Without windows a vortak.log that cannot be opened is one line on standard error, naming the file
// and the reason; the log itself still reaches standard output.
void TestHeadless::logFileThatCannotBeOpenedOnStandardError()
{
    QTemporaryDir home;
    const QString config = home.filePath(QStringLiteral("config.ini"));
    const QString log = home.filePath(QStringLiteral("vortak.log"));
    QVERIFY(QDir().mkpath(log)); // a folder in its place
    writeAccountOfRefusingServers(config);
    QProcess process;
    startHeadless(process, headlessEnvironment(home), config);
    QVERIFY(process.waitForStarted());
    QByteArray journal;
    QTRY_VERIFY_WITH_TIMEOUT((journal += process.readAllStandardOutput()).contains("Vortak by Ostrel\n"), 10000);
    process.terminate();
    QVERIFY(process.waitForFinished(5000));
    QCOMPARE(process.exitCode(), 0);
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    const QStringList reported = errors.split(u'\n', Qt::SkipEmptyParts).filter(QStringLiteral("журнала"));
    QCOMPARE(reported.size(), 1);
    QVERIFY2(reported.first().contains(QDir::toNativeSeparators(log)), qPrintable(errors));
    QVERIFY2(reported.first().contains(QStringLiteral("папка")), qPrintable(errors));
    QVERIFY(!QString::fromUtf8(journal).contains(QStringLiteral("журнала")));
}

#ifndef _WIN32
// The program holds keys: no core file of it, no attaching by the user's other processes. The
// kernel shows a process that is not dumpable by giving its /proc files to root. So the program runs
// as a user other than root (the test's own, or nobody when the test runs as root), and its
// /proc/PID/status is root's once it has started, while that of another program of the same user
// is the user's. The checkout may lie in a folder that only root can enter (root's home, mktemp -d):
// the executables are copied to a folder that the other user reaches.
void TestHeadless::programIsNotDumpable()
{
    const bool root = ::getuid() == 0;
    const uid_t user = root ? 65534 : ::getuid();
    const gid_t group = root ? 65534 : ::getgid();
    QTemporaryDir home(reachableByEveryone(QDir::tempPath()) ? QDir::tempPath() + QStringLiteral("/vortak-XXXXXX")
                                                             : QStringLiteral("/tmp/vortak-XXXXXX"));
    QVERIFY(home.isValid());
    QVERIFY2(reachableByEveryone(QFileInfo(home.path()).absolutePath()), qPrintable(home.path()));
    if (root)
        QCOMPARE(::chown(QFile::encodeName(home.path()).constData(), user, group), 0);
    // vortak --headless runs the vortak-headless beside it.
    const QString bin = home.filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(bin));
    const QString executable = bin + QStringLiteral("/vortak");
    QVERIFY(QFile::copy(QStringLiteral(VORTAK_EXECUTABLE), executable));
    QVERIFY(QFile::copy(QStringLiteral(VORTAK_HEADLESS_EXECUTABLE), bin + QStringLiteral("/vortak-headless")));
    const auto asUser = [&](QProcess& process) {
        if (root) {
            process.setChildProcessModifier([user, group] {
                if (::setgroups(0, nullptr) != 0 || ::setgid(group) != 0 || ::setuid(user) != 0)
                    ::_exit(125);
            });
        }
    };
    const auto ownerOfStatus = [](const QProcess& process) -> qint64 {
        struct stat info = {};
        const QByteArray status = "/proc/" + QByteArray::number(process.processId()) + "/status";
        return ::stat(status.constData(), &info) == 0 ? qint64(info.st_uid) : -1;
    };

    QProcess other;
    asUser(other);
    other.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    QVERIFY(other.waitForStarted());
    QTRY_COMPARE(ownerOfStatus(other), qint64(user));
    other.kill();
    other.waitForFinished();

    writeAccountOfRefusingServers(home.filePath(QStringLiteral("config.ini")));
    if (root)
        QCOMPARE(::chown(QFile::encodeName(home.filePath(QStringLiteral("config.ini"))).constData(), user, group), 0);
    QProcess program;
    QProcessEnvironment env = headlessEnvironment(home);
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    asUser(program);
    program.setProcessEnvironment(env);
    program.start(executable,
        {QStringLiteral("--headless"), QStringLiteral("--config"), home.filePath(QStringLiteral("config.ini"))});
    QVERIFY(program.waitForStarted());
    QByteArray journal;
    QTRY_VERIFY_WITH_TIMEOUT((journal += program.readAllStandardOutput()).contains("Vortak by Ostrel\n"), 10000);
    QCOMPARE(ownerOfStatus(program), qint64(0));
    program.terminate();
    QVERIFY(program.waitForFinished(5000));
    QCOMPARE(program.exitCode(), 0);
}
#endif

#ifndef _WIN32
// systemctl stop while the start is still sealing the keys, before the message loop runs: the program
// finishes what it writes and ends as closing its window does, not killed by the signal. The signal
// goes out as soon as the start opens the key file to seal with it; with many keys in clear the
// sealing still has a while to go then.
void TestHeadless::stopDuringTheStart()
{
    QTemporaryDir home;
    const QString config = home.filePath(QStringLiteral("config.ini"));
    {
        QByteArray text = "[programmSettings]\nlastLogin=Main0\nserver1=127.0.0.1:1\n";
        for (int i = 0; i < 50000; ++i)
            text += "[Main" + QByteArray::number(i) + "]\nid=1\nauth=clear-key\n";
        QFile file(config);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(text), text.size());
    }
    const QString keyFile = home.filePath(QStringLiteral("data/Vortak/auth.key"));
    QVERIFY(QDir().mkpath(QFileInfo(keyFile).absolutePath()));
    {
        QFile key(keyFile);
        QVERIFY(key.open(QIODevice::WriteOnly));
        QCOMPARE(key.write(QByteArray(32, 'k')), 32);
        QVERIFY(key.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    }
    FileWatch keyOpened(keyFile);
    QVERIFY(keyOpened.isWatching());

    QProcess process;
    startHeadless(process, headlessEnvironment(home), config);
    QVERIFY(process.waitForStarted());
    QElapsedTimer waited;
    waited.start();
    while (keyOpened.opens() == 0 && waited.elapsed() < 20000)
        QThread::usleep(500);
    QVERIFY(keyOpened.opens() > 0);
    ::kill(pid_t(process.processId()), SIGTERM);

    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    QVERIFY(process.readAllStandardOutput().contains("зашифрованы в config.ini"));
    QFile stored(config);
    QVERIFY(stored.open(QIODevice::ReadOnly));
    QVERIFY(!stored.readAll().contains("clear-key"));
}
#endif

#ifdef _WIN32
namespace
{
// The window that a process keeps for the end of the Windows session, as the system finds it.
HWND sessionEndWindowOf(qint64 processId)
{
    struct Search
    {
        DWORD processId;
        HWND found;
    } search{DWORD(processId), nullptr};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* wanted = reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            wchar_t className[64] = {};
            GetWindowThreadProcessId(window, &owner);
            if (owner != wanted->processId || GetClassNameW(window, className, 64) == 0
                || std::wcscmp(className, L"VortakSessionEnd") != 0)
                return TRUE;
            wanted->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}
} // namespace

// A log-off or shut-down of Windows (WM_QUERYENDSESSION, then WM_ENDSESSION to every top-level
// window) ends the program as systemctl stop does on Linux: after its login, with code 0, the log
// kept and no temporary file beside config.ini. The messages go to the program's window alone:
// wineboot -e sends the same ones but to every window of the Wine session, and then ends every
// program in it, the tests that run beside this one too.
void TestHeadless::sessionEndEndsTheProgram()
{
    sim::SimServer server;
    server.enableDemoGame(true);
    QVERIFY(server.start(0));
    QTemporaryDir home;
    const QString config = home.filePath(QStringLiteral("own/config.ini"));
    QVERIFY(QDir().mkpath(QFileInfo(config).path()));
    {
        ConfigFile file(config);
        for (int i = 1; i <= 6; ++i)
            QVERIFY(
                file.write(QStringLiteral("programmSettings"), QStringLiteral("server%1").arg(i), server.address()));
        QVERIFY(file.write(QStringLiteral("programmSettings"), QStringLiteral("lastLogin"), QStringLiteral("Main")));
        QVERIFY(file.write(QStringLiteral("Main"), QStringLiteral("id"), QStringLiteral("100500")));
        QVERIFY(file.write(QStringLiteral("Main"), QStringLiteral("auth"), QStringLiteral("demo-key")));
    }
    QProcess process;
    startHeadless(process, headlessEnvironment(home), config);
    QVERIFY(process.waitForStarted());
    const QByteArray friends = QStringLiteral("Из друзей ").toUtf8();
    QByteArray journal;
    QTRY_VERIFY_WITH_TIMEOUT((journal += process.readAllStandardOutput()).contains(friends), 20000);

    const HWND window = sessionEndWindowOf(process.processId());
    QVERIFY(window);
    DWORD_PTR answer = 0;
    QVERIFY(SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 5000, &answer));
    QCOMPARE(answer, DWORD_PTR(TRUE));
    QCOMPARE(process.state(), QProcess::Running); // asked, not told: the program goes on
    // The program ends before it answers, as Windows allows once it has been told.
    SendMessageTimeoutW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 5000, &answer);
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);

    QFile log(home.filePath(QStringLiteral("own/vortak.log")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray logText = log.readAll();
    QVERIFY2(logText.contains(friends) && logText.contains("зашифрован в config.ini"), logText.constData());
    // The history is closed too: no write-ahead files left beside it.
    QCOMPARE(QDir(QFileInfo(config).path()).entryList(QDir::Files | QDir::Hidden),
        QStringList(
            {QStringLiteral("config.history.sqlite"), QStringLiteral("config.ini"), QStringLiteral("vortak.log")}));
}
#endif

QTEST_MAIN(TestHeadless)
#include "TestHeadless.moc"
