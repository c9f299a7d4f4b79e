// SPDX-License-Identifier: GPL-3.0-or-later
// The account rules of config.ini, with no keyring (D-Bus off): keys take the sealed form.
#include "session/Accounts.h"
#include "shell/secrets/KeyProtection.h"
#include "shell/secrets/SealedStore.h"
#include "shell/settings/ConfigFile.h"
#include "shell/settings/FileWrite.h"

#include "DamagedKeyFile.h"
#include "ProtectedForms.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace vortak;

namespace
{
// Runs Accounts on a config.ini in a temporary folder and checks both its answers and what is left
// in the file. init prepares a new folder, key file and path before each test; a test then writes
// its starting text with writeConfig, or leaves the file out, and reads the outcome back through
// ConfigFile or readAll. Program is the section that must never count as an account, and several
// tests place it among real ones.
const QString Program = QStringLiteral("[programmSettings]\nload=auto\nserver1=127.0.0.1:1\nlastLogin=Second\n");

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

#ifndef _WIN32
mode_t fileMode(const QString& path)
{
    struct stat info = {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}
#endif

constexpr auto SecretKey = "clear-secret-key";

// A file of many accounts with a key in clear and a line the reader skips, so that a rewrite keeps
// a copy of it first.
QByteArray fileWithAKeyInClear()
{
    QByteArray text = "[Вася]\nid=1\nauth=" + QByteArray(SecretKey) + "\nзаметка без знака равенства\n";
    for (int i = 0; i < 2000; ++i)
        text += "[Игрок " + QByteArray::number(i) + "]\nid=" + QByteArray::number(i) + "\nprison=0\n";
    return text;
}
} // namespace

class TestAccounts final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void names_data();
    void names();
    void programSectionIsNeverTouched_data();
    void programSectionIsNeverTouched();
    void listAndLastLogin();
    void saveLoadAndRemove();
    void failedWriteIsReported();
    void clearKeysSealedInOneWrite();
#ifndef _WIN32
    void keyThatCannotBeSealedStaysAndIsReported();
#endif
    void olderCopyWithKeysInClear();
    void saveTemporariesHoldNoKeyInClear_data();
    void saveTemporariesHoldNoKeyInClear();
    void saveRefusesAnEmptyUserId_data();
    void saveRefusesAnEmptyUserId();
    void removeSaysWhyTheFileWasNotWritten();

private:
    // Assigning a new folder in init deletes the previous one with its files, so nothing carries
    // over between tests.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_config;
    // Replaces the whole file; the text goes out as UTF-8.
    void writeConfig(const QString& text)
    {
        QFile file(m_config);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }
};

// Qt Test calls this before each test function and again before each data row.
void TestAccounts::init()
{
    // Set before any Accounts call, so that a keyring in the running session cannot take the key.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The key file lives in the temporary folder too, which keeps the user's own out of reach and
    // lets a test damage it.
    SealedStore::setKeyFileForTesting(m_dir->filePath(QStringLiteral("auth.key")));
    m_config = m_dir->filePath(QStringLiteral("config.ini"));
}

void TestAccounts::names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isAccount");
    QTest::addColumn<QString>("stored");
    QTest::newRow("plain") << QStringLiteral("Main") << true << QStringLiteral("Main");
    QTest::newRow("cyrillic with blanks") << QStringLiteral("  Вася ") << true << QStringLiteral("Вася");
    QTest::newRow("empty") << QString() << false << QString();
    QTest::newRow("blanks only") << QStringLiteral(" \t ") << false << QString();
    // The stored column is checked for refused names as well: storedName only trims, and
    // isAccountName decides.
    QTest::newRow("the program's section")
        << QStringLiteral("programmSettings") << false << QStringLiteral("programmSettings");
    QTest::newRow("with a leading blank")
        << QStringLiteral(" programmSettings") << false << QStringLiteral("programmSettings");
    // The reserved name is recognised after trimming and in any case, while storedName keeps the
    // case as typed.
    QTest::newRow("blanks and any case") << QStringLiteral("\tPROGRAMMsettings  ") << false
                                         << QStringLiteral("PROGRAMMsettings");
    // A section header ends at its closing bracket and its line, so neither character can be part
    // of a name.
    QTest::newRow("closing bracket") << QStringLiteral("a]b") << false << QStringLiteral("a]b");
    QTest::newRow("line break") << QStringLiteral("a\nb") << false << QStringLiteral("a\nb");
}

void TestAccounts::names()
{
    QFETCH(QString, name);
    QFETCH(bool, isAccount);
    QFETCH(QString, stored);
    QCOMPARE(Accounts::isAccountName(name), isAccount);
    QCOMPARE(Accounts::storedName(name), stored);
}

void TestAccounts::programSectionIsNeverTouched_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("as it stands") << QStringLiteral("programmSettings");
    QTest::newRow("leading blank") << QStringLiteral(" programmSettings");
    QTest::newRow("blanks, other case") << QStringLiteral(" PROGRAMMSETTINGS\t");
}

void TestAccounts::programSectionIsNeverTouched()
{
    QFETCH(QString, name);
    // A real account stands beside the program's section, so that a call landing on the wrong
    // section would show as well.
    writeConfig(Program + QStringLiteral("[Main]\nid=1\nauth=k\n"));
    const QByteArray before = readAll(m_config);
    Accounts accounts(m_config);
    QCOMPARE(accounts.save(name, QStringLiteral("4242"), QStringLiteral("key")), Accounts::SaveResult::BadName);
    QVERIFY(!accounts.remove(name));
    QCOMPARE(accounts.load(name).id, QString());
    // Comparing the bytes of the whole file also catches a rewrite that changes only order or
    // spacing.
    QCOMPARE(readAll(m_config), before);
}

void TestAccounts::listAndLastLogin()
{
    // The program's section stands between accounts: names() must leave it out and keep the file's
    // order for the others.
    writeConfig(QStringLiteral("[Zeta]\nid=9\n") + Program + QStringLiteral("[Main]\nid=1\n[Second]\nid=2\n"));
    Accounts accounts(m_config);
    QCOMPARE(accounts.names(), (QStringList{QStringLiteral("Zeta"), QStringLiteral("Main"), QStringLiteral("Second")}));
    QCOMPARE(accounts.lastLogin(), QStringLiteral("Second"));
    QVERIFY(accounts.setLastLogin(QStringLiteral(" Main ")));
    QCOMPARE(accounts.lastLogin(), QStringLiteral("Main"));
    // Writing lastLogin must leave the other keys of its section alone.
    QCOMPARE(ConfigFile(m_config).read(QStringLiteral("programmSettings"), QStringLiteral("server1")),
        QStringLiteral("127.0.0.1:1"));
}

// Takes one file through a series of changes, so the order matters: each step starts from what the
// previous one stored.
void TestAccounts::saveLoadAndRemove()
{
    writeConfig(Program + QStringLiteral("[Old]\nid=5\nauth=clear-older-key\n"));
    Accounts accounts(m_config);
    // A clear key of an older version is read unchanged and stored protected by the next save.
    QCOMPARE(accounts.load(QStringLiteral("old")).key, QStringLiteral("clear-older-key"));
    QCOMPARE(accounts.save(QStringLiteral("old"), QStringLiteral("5"), QStringLiteral("clear-older-key")),
        Accounts::SaveResult::Saved);
    QVERIFY(isProtectedAuth(ConfigFile(m_config).read(QStringLiteral("Old"), QStringLiteral("auth"))));
    // The whole file is searched, since a clear copy left under another key or section would be
    // just as readable.
    QVERIFY(!readAll(m_config).contains("clear-older-key"));
    QCOMPARE(accounts.load(QStringLiteral("Old")).key, QStringLiteral("clear-older-key"));

    // A new account under its trimmed name; an empty key is stored empty.
    QCOMPARE(accounts.save(QStringLiteral(" Новый "), QStringLiteral("7"), QString()), Accounts::SaveResult::Saved);
    QVERIFY(accounts.names().contains(QStringLiteral("Новый")));
    QCOMPARE(accounts.load(QStringLiteral("Новый")).id, QStringLiteral("7"));
    // The default "none" tells a key stored empty from a key that is absent, which would return
    // the default.
    QCOMPARE(
        ConfigFile(m_config).read(QStringLiteral("Новый"), QStringLiteral("auth"), QStringLiteral("none")), QString());

    // Keeping the stored key writes the id only.
    const QString stored = ConfigFile(m_config).read(QStringLiteral("Old"), QStringLiteral("auth"));
    // nullopt keeps the stored key, unlike the empty string above, which replaces it.
    QCOMPARE(accounts.save(QStringLiteral("Old"), QStringLiteral("6"), std::nullopt), Accounts::SaveResult::Saved);
    QCOMPARE(ConfigFile(m_config).read(QStringLiteral("Old"), QStringLiteral("auth")), stored);
    QCOMPARE(accounts.load(QStringLiteral("Old")).id, QStringLiteral("6"));

    // Names match sections in any case, so "OLD" removes [Old].
    QVERIFY(accounts.remove(QStringLiteral("OLD")));
    QCOMPARE(accounts.names(), QStringList{QStringLiteral("Новый")});
    QCOMPARE(ConfigFile(m_config).sections().first(), QStringLiteral("programmSettings"));
}

void TestAccounts::failedWriteIsReported()
{
    // config.ini is a folder: neither readable nor replaceable.
    QVERIFY(QDir().mkdir(m_config));
    Accounts accounts(m_config);
    QCOMPARE(accounts.save(QStringLiteral("Main"), QStringLiteral("1"), QStringLiteral("key")),
        Accounts::SaveResult::WriteFailed);
    QVERIFY(Accounts::saveFailureText(QStringLiteral("Main"), Accounts::SaveResult::WriteFailed)
                .startsWith(QStringLiteral("Не удалось сохранить аккаунт Main\n")));

#ifndef _WIN32
    // No store for the key: the damaged key file of the sealed form, and no keyring.
    QVERIFY(QDir().rmdir(m_config));
    QFile damaged(m_dir->filePath(QStringLiteral("auth.key")));
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    damaged.write("x");
    damaged.close();
    QCOMPARE(accounts.save(QStringLiteral("Main"), QStringLiteral("1"), QStringLiteral("key")),
        Accounts::SaveResult::KeyNotProtected);
    QVERIFY(!QFile::exists(m_config));
#endif
}

// Every key in clear of every section is sealed in place, the last of two equal keys still the one
// read; nothing else of the file changes, and the report names each account once.
void TestAccounts::clearKeysSealedInOneWrite()
{
    const QString text = Program
        + QStringLiteral("[Main]\nid=1\nauth=main-key\nactions=0000001\n[Twice]\nauth=old-key\nauth=new-key\n"
                         "[Ring]\nauth=$vortak1$keyring$YXV0aA\n[Empty]\nid=3\nauth=\n[main]\nprison=2\n");
    writeConfig(text);
    Accounts accounts(m_config, KeyStorage::SealedOnly);
    const Accounts::SealReport report = accounts.sealClearKeys();

    QCOMPARE(report.sealed, (QStringList{QStringLiteral("Main"), QStringLiteral("Twice")}));
    QCOMPARE(report.inKeyring, QStringList{QStringLiteral("Ring")});
    QVERIFY(report.notSealed.isEmpty());
    QVERIFY(!report.copyLine);
    const QString stored = QString::fromUtf8(readAll(m_config));
    for (const char* key : {"main-key", "old-key", "new-key"})
        QVERIFY2(!stored.contains(QLatin1String(key)), key);
    QCOMPARE(test::unprotected(stored), text);
    QCOMPARE(accounts.load(QStringLiteral("Twice")).key, QStringLiteral("new-key"));
    QCOMPARE(accounts.sealReportLines(report),
        (QStringList{QStringLiteral("Ключи 2 аккаунтов (Main, Twice) зашифрованы в config.ini"),
            QStringLiteral(
                "Ключ аккаунта Ring хранится в связке ключей, недоступной без рабочего стола: впишите его в ")
                + m_config + QStringLiteral(" заново (auth=ключ), при запуске он будет зашифрован")}));

    // Nothing left to seal: the file is not written again (a write replaces it with a new file).
    const auto inode = [this] {
        struct stat info = {};
        return ::stat(QFile::encodeName(m_config).constData(), &info) == 0 ? info.st_ino : ino_t(0);
    };
    const ino_t written = inode();
    QVERIFY(accounts.sealClearKeys().sealed.isEmpty());
    QCOMPARE(inode(), written);
}

#ifndef _WIN32
void TestAccounts::keyThatCannotBeSealedStaysAndIsReported()
{
    const QString text = Program + QStringLiteral("[Main]\nid=1\nauth=main-key\n[Second]\nauth=second-key\n");
    writeConfig(text);
    const test::DamagedKeyFile damaged(m_dir->filePath(QStringLiteral("auth.key")));
    Accounts accounts(m_config, KeyStorage::SealedOnly);
    const Accounts::SealReport report = accounts.sealClearKeys();
    QVERIFY(report.sealed.isEmpty());
    QCOMPARE(report.notSealed, (QStringList{QStringLiteral("Main"), QStringLiteral("Second")}));
    QCOMPARE(report.result, Accounts::SaveResult::KeyNotProtected);
    QCOMPARE(QString::fromUtf8(readAll(m_config)), text);
    const QStringList lines = accounts.sealReportLines(report);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.at(0).startsWith(QStringLiteral("Не удалось сохранить аккаунт Main, Second. Ключ негде сохранить")),
        qPrintable(lines.at(0)));
    QVERIFY(lines.at(0).contains(damaged.path()));
    QVERIFY(
        lines.at(0).endsWith(QStringLiteral(" Ключи остались в ") + m_config + QStringLiteral(" незашифрованными.")));
}
#endif

// A copy config.ini.bak of an older version, readable by all, with the keys in clear: sealed once,
// private, the rest as it was; with no way to seal, it is left alone (it may hold the only copy of a
// key) and the line says what to do.
void TestAccounts::olderCopyWithKeysInClear()
{
    writeConfig(Program);
    const QString copy = m_config + QStringLiteral(".bak");
    const QString text = Program + QStringLiteral("[Main]\nauth=main-key\nстрока без знака\n");
    QVERIFY(writeAll(copy, text.toUtf8()));
    Accounts accounts(m_config, KeyStorage::SealedOnly);
#ifndef _WIN32
    QVERIFY(::chmod(QFile::encodeName(copy).constData(), 0644) == 0);
    {
        const test::DamagedKeyFile damaged(m_dir->filePath(QStringLiteral("auth.key")));
        const std::optional<QString> line = accounts.sealKeysInCopy();
        QVERIFY(line);
        QVERIFY2(line->contains(damaged.path() + QStringLiteral(" повреждён или недоступен")), qPrintable(*line));
        QCOMPARE(QString::fromUtf8(readAll(copy)), text);
    }
#endif
    QCOMPARE(accounts.sealKeysInCopy(),
        QStringLiteral("В копии настроек ") + QDir::toNativeSeparators(copy)
            + QStringLiteral(" ключи были записаны открытым текстом: теперь они в ней зашифрованы"));
    const QString sealed = QString::fromUtf8(readAll(copy));
    QVERIFY(!sealed.contains(QStringLiteral("main-key")));
    QCOMPARE(test::unprotected(sealed), text);
#ifndef _WIN32
    QCOMPARE(fileMode(copy), mode_t(0600));
#endif
    QCOMPARE(accounts.sealKeysInCopy(), std::nullopt);
    QCOMPARE(accounts.sealClearKeys().copyLine, std::nullopt);
}

// Saves killed half-way leave their temporaries beside config.ini and its copy: not one of them holds
// the key in clear, the copy's no more than the file's.
void TestAccounts::saveTemporariesHoldNoKeyInClear_data()
{
    QTest::addColumn<bool>("save");
    QTest::newRow("the login window's save") << true;
    QTest::newRow("the headless start's sealing") << false;
}

// Each temporary is read at the moment it is whole and not yet renamed, which is what a kill at the
// worst moment leaves behind: neither the file's nor its copy's may hold the key in clear.
void TestAccounts::saveTemporariesHoldNoKeyInClear()
{
    QFETCH(bool, save);
    QVERIFY(writeAll(m_config, fileWithAKeyInClear()));
    QMap<QString, QByteArray> seen;
    setWriteObserverForTesting(
        [&](const QString& temporary) { seen[QFileInfo(temporary).fileName()] = readAll(temporary); });
    {
        Accounts accounts(m_config, KeyStorage::SealedOnly);
        if (save)
            QCOMPARE(accounts.save(QStringLiteral("Вася"), QStringLiteral("1"), QString::fromLatin1(SecretKey)),
                Accounts::SaveResult::Saved);
        else
            QCOMPARE(accounts.sealClearKeys().sealed.size(), 1);
    }
    setWriteObserverForTesting({});
    const QRegularExpression ofFile(QStringLiteral("^config\\.ini\\.vortak-save-"));
    const QRegularExpression ofCopy(QStringLiteral("^config\\.ini\\.bak\\.vortak-save-"));
    int files = 0;
    int copies = 0;
    for (auto it = seen.cbegin(); it != seen.cend(); ++it) {
        QVERIFY2(it.value().size() > 10000, qPrintable(it.key()));
        QVERIFY2(!it.value().contains(SecretKey), qPrintable(it.key()));
        files += ofFile.match(it.key()).hasMatch();
        copies += ofCopy.match(it.key()).hasMatch();
    }
    QCOMPARE(files, 1);
    QCOMPARE(copies, 1);
    QVERIFY(!readAll(m_config).contains(SecretKey));
    QVERIFY(!readAll(m_config + QStringLiteral(".bak")).contains(SecretKey));
}

void TestAccounts::saveRefusesAnEmptyUserId_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("keepKey"); // the stored key kept, as for a key the keyring did not give
    QTest::newRow("an account, empty id") << QStringLiteral("Main") << QString() << false;
    QTest::newRow("an account, blanks only") << QStringLiteral("Main") << QStringLiteral(" \t") << false;
    QTest::newRow("an account, its key kept") << QStringLiteral("Main") << QString() << true;
    QTest::newRow("a new account") << QStringLiteral("Новый") << QString() << false;
}

void TestAccounts::saveRefusesAnEmptyUserId()
{
    QFETCH(QString, name);
    QFETCH(QString, id);
    QFETCH(bool, keepKey);
    writeConfig(Program + QStringLiteral("[Main]\nid=12345\nauth=k\n"));
    const QByteArray before = readAll(m_config);
    Accounts accounts(m_config);
    QCOMPARE(accounts.save(name, id, keepKey ? std::nullopt : std::optional<QString>(QStringLiteral("key"))),
        Accounts::SaveResult::NoUserId);
    QCOMPARE(readAll(m_config), before);
    QCOMPARE(Accounts::saveFailureText(name, Accounts::SaveResult::NoUserId),
        QStringLiteral("Не удалось сохранить аккаунт ") + name + QStringLiteral("\nНе указан ID игрока."));
    // An id with blanks around it is still an id.
    QCOMPARE(accounts.save(name, QStringLiteral(" 7 "), QStringLiteral("key")), Accounts::SaveResult::Saved);
}

void TestAccounts::removeSaysWhyTheFileWasNotWritten()
{
    writeConfig(Program + QStringLiteral("[Main]\nid=1\nauth=k\n"));
    QFile file(m_config);
    QVERIFY(file.open(QIODevice::Append));
    file.write(QByteArray("\0", 1)); // a file the program never writes over
    file.close();
    const QByteArray before = readAll(m_config);
    Accounts accounts(m_config);
    WriteError error;
    QVERIFY(!accounts.remove(QStringLiteral("Main"), &error));
    QCOMPARE(error.failure, WriteFailure::FileUnusable);
    QCOMPARE(readAll(m_config), before);
    QCOMPARE(Accounts::removeFailureText(QStringLiteral("Main"), error),
        QStringLiteral("Не удалось удалить аккаунт Main\n") + writeFailureText(error));
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TestAccounts test;
    return QTest::qExec(&test, argc, argv);
}
#include "TestAccounts.moc"
