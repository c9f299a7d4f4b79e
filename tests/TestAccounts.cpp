// SPDX-License-Identifier: GPL-3.0-or-later
// The account rules of config.ini, with no keyring (D-Bus off): keys take the sealed form.
#include "session/Accounts.h"
#include "shell/secrets/KeyProtection.h"
#include "shell/secrets/SealedStore.h"
#include "shell/settings/ConfigFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace vortak;

namespace
{
// Runs Accounts on a config.ini in a temporary folder and checks both its answers and what is left
// in the file. init prepares a new folder, key file and path before each test; a test then writes
// its starting text with writeConfig, or leaves the file out, and reads the outcome back through
// ConfigFile or readAll. Program is the section that must never count as an account, and several
// tests place it among real ones.
const QString Program = QStringLiteral("[programmSettings]\nload=auto\nserver1=127.0.0.1:1\nlastLogin=Second\n");

// A file that cannot be opened reads as empty, the same as one without content.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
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

// Provokes two different failures, first of the file and then of the key, and expects a separate
// result for each.
void TestAccounts::failedWriteIsReported()
{
    // config.ini is a folder: neither readable nor replaceable.
    QVERIFY(QDir().mkdir(m_config));
    Accounts accounts(m_config);
    QCOMPARE(accounts.save(QStringLiteral("Main"), QStringLiteral("1"), QStringLiteral("key")),
        Accounts::SaveResult::WriteFailed);
    QVERIFY(Accounts::saveFailureText(QStringLiteral("Main"), Accounts::SaveResult::WriteFailed)
                .startsWith(QStringLiteral("Не удалось сохранить аккаунт Main\n")));

    // No store for the key: the damaged key file of the sealed form, and no keyring.
    QVERIFY(QDir().rmdir(m_config));
    QFile damaged(m_dir->filePath(QStringLiteral("auth.key")));
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    damaged.write("x");
    // Closing flushes the byte to disk; until then the save below could find the key file still
    // empty.
    damaged.close();
    QCOMPARE(accounts.save(QStringLiteral("Main"), QStringLiteral("1"), QStringLiteral("key")),
        Accounts::SaveResult::KeyNotProtected);
    // A key that cannot be protected stops the save before anything is written, so not even the id
    // creates a file.
    QVERIFY(!QFile::exists(m_config));
}

// The guiless main creates a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestAccounts)
#include "TestAccounts.moc"
