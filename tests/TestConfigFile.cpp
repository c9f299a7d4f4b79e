// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/settings/ConfigFile.h"
#include "shell/settings/IniDocument.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <cstring>

using namespace vortak;

namespace
{

const QString Vasya = QStringLiteral("Вася");

QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void writeRaw(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray toWindows1251(const QString& text)
{
    // Enough of the code page for the test texts: ASCII, А-я, Ё, ё.
    QByteArray out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80)
            out.append(static_cast<char>(u));
        else if (u >= 0x0410 && u <= 0x044F)
            out.append(static_cast<char>(0xC0 + (u - 0x0410)));
        else if (u == 0x0401)
            out.append('\xA8');
        else if (u == 0x0451)
            out.append('\xB8');
        else
            out.append('?');
    }
    return out;
}

// The payload of one crash-safety write: its generation at both ends, so a torn value shows.
QString payload(int generation)
{
    const QString tag = QString::number(generation);
    return tag + QLatin1Char(':') + QString(20000, QLatin1Char('x')) + QLatin1Char(':') + tag;
}

int runWriter(const QString& path)
{
    ConfigFile config(path);
    for (int generation = 1;; ++generation) {
        if (!config.write(QStringLiteral("load"), QStringLiteral("payload"), payload(generation)))
            return 3;
    }
}

} // namespace

class TestConfigFile final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void missingFileReadsDefaults();
    void firstWriteCreatesFileInWindowsStyle();
    void namesMatchWithoutCase_data();
    void namesMatchWithoutCase();
    void sectionsInFileOrderIncludingProgramSection();
    void brokenHeaderLineIsNoSection();
    void strayByteOrderMarkKeepsMeaningOnRewrite();
    void eraseSection();
    void readsEncodings_data();
    void readsEncodings();
    void rewriteTurnsWindows1251IntoUtf8();
    void rewriteKeepsPermissions();
    void unreadableFileReadsAsMissingAndIsNotOverwritten();
    void writeIntoMissingFolderFails();
    void refusesNamesAndValuesThatWouldNotReadBack_data();
    void refusesNamesAndValuesThatWouldNotReadBack();
    void nothingIsCached();
    void killDuringSavesLeavesOldOrNewFile();

private:
    QString path(const QString& name = QStringLiteral("config.ini")) const { return m_dir->filePath(name); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestConfigFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestConfigFile::missingFileReadsDefaults()
{
    const ConfigFile config(path());
    QCOMPARE(config.read(Vasya, QStringLiteral("actions"), QStringLiteral("0000000")), QStringLiteral("0000000"));
    QCOMPARE(config.read(QLatin1String(ProgramSection), QStringLiteral("load")), QString());
    QVERIFY(config.sections().isEmpty());
    ConfigFile writable(path());
    QVERIFY(writable.eraseSection(Vasya));
    QVERIFY2(!QFile::exists(path()), "erasing from a missing file must not create it");
}

void TestConfigFile::firstWriteCreatesFileInWindowsStyle()
{
    ConfigFile config(path());
    QVERIFY(config.write(Vasya, QStringLiteral("id"), QStringLiteral("12345")));
    QVERIFY(QFile::exists(path()));
    const QByteArray bytes = readAll(path());
    QVERIFY2(!bytes.startsWith("\xEF\xBB\xBF"), "new files carry no byte-order mark");
    QVERIFY2(bytes.contains(QStringLiteral("[Вася]").toUtf8()), bytes.constData());
    QVERIFY2(bytes.contains("\nid=12345"), bytes.constData());
    QCOMPARE(config.read(Vasya, QStringLiteral("id")), QStringLiteral("12345"));
}

void TestConfigFile::namesMatchWithoutCase_data()
{
    QTest::addColumn<QString>("writtenSection");
    QTest::addColumn<QString>("writtenKey");
    QTest::addColumn<QString>("readSection");
    QTest::addColumn<QString>("readKey");
    QTest::newRow("latin") << "Player"
                           << "saveLoadSettings"
                           << "pLAYER"
                           << "SAVELOADSETTINGS";
    QTest::newRow("cyrillic") << "Вася Пупкин"
                              << "id"
                              << "ВАСЯ пупкин"
                              << "ID";
    QTest::newRow("yo") << "Ёжик"
                        << "auth"
                        << "ёЖИК"
                        << "Auth";
    QTest::newRow("program section") << "programmSettings"
                                     << "lastLogin"
                                     << "PROGRAMMSETTINGS"
                                     << "lastlogin";
    QTest::newRow("surrounding blanks") << " Вася "
                                        << "id "
                                        << "Вася"
                                        << "id";
}

void TestConfigFile::namesMatchWithoutCase()
{
    QFETCH(QString, writtenSection);
    QFETCH(QString, writtenKey);
    QFETCH(QString, readSection);
    QFETCH(QString, readKey);
    ConfigFile config(path());
    QVERIFY(config.write(writtenSection, writtenKey, QStringLiteral("one")));
    QCOMPARE(config.read(readSection, readKey), QStringLiteral("one"));
    // Writing under the other spelling replaces the value instead of adding a second key.
    QVERIFY(config.write(readSection, readKey, QStringLiteral("two")));
    QCOMPARE(config.read(writtenSection, writtenKey), QStringLiteral("two"));
    QCOMPARE(config.sections().size(), 1);
    QCOMPARE(config.sections().constFirst(), writtenSection.trimmed());
    QCOMPARE(readAll(path()).count("two"), 1);
}

void TestConfigFile::sectionsInFileOrderIncludingProgramSection()
{
    writeRaw(path(),
        "stray=before any section\r\n"
        "[Zeta]\r\nid=1\r\n"
        "[programmSettings]\r\nid=999\r\nauth=x\r\n"
        "[Alpha]\r\nid=2\r\n");
    ConfigFile config(path());
    QCOMPARE(config.sections(),
        (QStringList{QStringLiteral("Zeta"), QStringLiteral("programmSettings"), QStringLiteral("Alpha")}));
    QVERIFY(config.write(QStringLiteral("Мурка"), QStringLiteral("id"), QStringLiteral("3")));
    QVERIFY(config.write(QStringLiteral("alpha"), QStringLiteral("auth"), QStringLiteral("k")));
    QCOMPARE(config.sections(),
        (QStringList{QStringLiteral("Zeta"), QStringLiteral("programmSettings"), QStringLiteral("Alpha"),
            QStringLiteral("Мурка")}));
}

void TestConfigFile::brokenHeaderLineIsNoSection()
{
    writeRaw(path(), "[Broken\nid=1\n[Ok]\nid=2\n");
    ConfigFile config(path());
    QCOMPARE(config.sections(), QStringList{QStringLiteral("Ok")});
    QVERIFY(config.write(QStringLiteral("Ok"), QStringLiteral("auth"), QStringLiteral("a")));
    const QByteArray once = readAll(path());
    QVERIFY(config.write(QStringLiteral("Ok"), QStringLiteral("auth"), QStringLiteral("b")));
    QCOMPARE(readAll(path()).size(), once.size());
    QCOMPARE(config.sections(), QStringList{QStringLiteral("Ok")});
    QCOMPARE(config.read(QStringLiteral("Ok"), QStringLiteral("id")), QStringLiteral("2"));
}

void TestConfigFile::strayByteOrderMarkKeepsMeaningOnRewrite()
{
    // A mark in the middle of the text (two files glued together) must not make the line after it
    // change meaning once a rewrite puts that line first.
    writeRaw(path(), "junk=1\n\xEF\xBB\xBF[Вася]\nid=7\n");
    ConfigFile config(path());
    QCOMPARE(config.sections(), QStringList{QStringLiteral("Вася")});
    QVERIFY(config.write(QStringLiteral("Вася"), QStringLiteral("auth"), QStringLiteral("a")));
    QCOMPARE(config.sections(), QStringList{QStringLiteral("Вася")});
    QCOMPARE(config.read(QStringLiteral("Вася"), QStringLiteral("id")), QStringLiteral("7"));
}

void TestConfigFile::eraseSection()
{
    ConfigFile config(path());
    QVERIFY(config.write(QStringLiteral("Первый"), QStringLiteral("id"), QStringLiteral("1")));
    QVERIFY(config.write(Vasya, QStringLiteral("id"), QStringLiteral("2")));
    QVERIFY(config.write(Vasya, QStringLiteral("auth"), QStringLiteral("secret")));
    QVERIFY(config.write(QStringLiteral("Последний"), QStringLiteral("id"), QStringLiteral("3")));

    QVERIFY(config.eraseSection(QStringLiteral("ВАСЯ")));
    QCOMPARE(config.sections(), (QStringList{QStringLiteral("Первый"), QStringLiteral("Последний")}));
    QCOMPARE(config.read(Vasya, QStringLiteral("auth"), QStringLiteral("gone")), QStringLiteral("gone"));
    QVERIFY(!readAll(path()).contains("secret"));
    QCOMPARE(config.read(QStringLiteral("Последний"), QStringLiteral("id")), QStringLiteral("3"));

    const QByteArray before = readAll(path());
    QVERIFY2(config.eraseSection(QStringLiteral("Никто")), "a missing section is no failure");
    QCOMPARE(readAll(path()), before);
}

void TestConfigFile::readsEncodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QString text =
        QStringLiteral("[Программа]\r\nid=77\r\n[Вася Ёлкин]\r\nid=42\r\nbossListPath=C:\\Боссы\\список.txt\r\n");
    QTest::newRow("windows-1251") << toWindows1251(text);
    QTest::newRow("utf-8") << text.toUtf8();
    QTest::newRow("utf-8 with byte-order mark") << QByteArray("\xEF\xBB\xBF" + text.toUtf8());
    QStringEncoder utf16(QStringConverter::Utf16LE);
    QTest::newRow("utf-16 with byte-order mark") << QByteArray("\xFF\xFE" + QByteArray(utf16(text)));
}

void TestConfigFile::readsEncodings()
{
    QFETCH(QByteArray, bytes);
    writeRaw(path(), bytes);
    const ConfigFile config(path());
    QCOMPARE(config.sections(), (QStringList{QStringLiteral("Программа"), QStringLiteral("Вася Ёлкин")}));
    QCOMPARE(config.read(QStringLiteral("вася ёлкин"), QStringLiteral("id")), QStringLiteral("42"));
    QCOMPARE(config.read(QStringLiteral("ВАСЯ ЁЛКИН"), QStringLiteral("bosslistpath")),
        QStringLiteral("C:\\Боссы\\список.txt"));
}

void TestConfigFile::rewriteTurnsWindows1251IntoUtf8()
{
    const QString text = QStringLiteral("; сохранено старой версией\r\n[Вася]\r\nid=42\r\nauth=clearkey\r\n"
                                        "[programmSettings]\r\nlastLogin=Вася\r\nload=auto\r\n");
    writeRaw(path(), toWindows1251(text));
    ConfigFile config(path());
    QVERIFY(config.write(QStringLiteral("Петя"), QStringLiteral("id"), QStringLiteral("7")));

    const QByteArray bytes = readAll(path());
    QStringDecoder utf8(QStringConverter::Utf8);
    const QString decoded = utf8(bytes);
    QVERIFY2(!utf8.hasError(), "the rewritten file is UTF-8");
    QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
    QVERIFY(decoded.contains(QStringLiteral("; сохранено старой версией")));
    QCOMPARE(config.sections(),
        (QStringList{QStringLiteral("Вася"), QStringLiteral("programmSettings"), QStringLiteral("Петя")}));
    QCOMPARE(config.read(QStringLiteral("вася"), QStringLiteral("auth")), QStringLiteral("clearkey"));
    QCOMPARE(config.read(QLatin1String(ProgramSection), QStringLiteral("lastLogin")), Vasya);
    QCOMPARE(config.read(QLatin1String(ProgramSection), QStringLiteral("load")), QStringLiteral("auto"));
}

void TestConfigFile::rewriteKeepsPermissions()
{
    ConfigFile config(path());
    QVERIFY(config.write(Vasya, QStringLiteral("id"), QStringLiteral("1")));
    const auto perms = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    QVERIFY(QFile::setPermissions(path(), perms));
    QVERIFY(config.write(Vasya, QStringLiteral("id"), QStringLiteral("2")));
    const auto bits = QFileDevice::Permissions(0x7077); // owner, group, others
    QCOMPARE(QFile::permissions(path()) & bits, perms & bits);
    QCOMPARE(config.read(Vasya, QStringLiteral("id")), QStringLiteral("2"));
}

void TestConfigFile::unreadableFileReadsAsMissingAndIsNotOverwritten()
{
    // A folder where the file should be cannot be read, also not by root.
    QVERIFY(QDir().mkpath(path()));
    ConfigFile config(path());
    QCOMPARE(config.read(Vasya, QStringLiteral("id"), QStringLiteral("def")), QStringLiteral("def"));
    QVERIFY(config.sections().isEmpty());
    QVERIFY(!config.write(Vasya, QStringLiteral("id"), QStringLiteral("1")));
    QVERIFY(!config.eraseSection(Vasya));
    QVERIFY(QFileInfo(path()).isDir());
}

void TestConfigFile::writeIntoMissingFolderFails()
{
    ConfigFile config(path(QStringLiteral("no/such/folder/config.ini")));
    QVERIFY(!config.write(Vasya, QStringLiteral("id"), QStringLiteral("1")));
    QCOMPARE(config.read(Vasya, QStringLiteral("id"), QStringLiteral("def")), QStringLiteral("def"));
}

void TestConfigFile::refusesNamesAndValuesThatWouldNotReadBack_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("line break in value") << "Вася"
                                         << "bossListPath"
                                         << "a\n[programmSettings]\nload=auto";
    QTest::newRow("carriage return in value") << "Вася"
                                              << "id"
                                              << "1\r2";
    QTest::newRow("bracket in section") << "programmSettings]x"
                                        << "id"
                                        << "1";
    QTest::newRow("line break in section") << "a\nb"
                                           << "id"
                                           << "1";
    QTest::newRow("equals in key") << "Вася"
                                   << "a=b"
                                   << "1";
    QTest::newRow("comment key") << "Вася"
                                 << ";id"
                                 << "1";
    QTest::newRow("empty section") << "  "
                                   << "id"
                                   << "1";
    QTest::newRow("empty key") << "Вася"
                               << ""
                               << "1";
    QTest::newRow("byte-order mark in section") << QString(QChar(0xFEFF)) + "Вася"
                                                << "id"
                                                << "1";
}

void TestConfigFile::refusesNamesAndValuesThatWouldNotReadBack()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    ConfigFile config(path());
    QVERIFY(config.write(QLatin1String(ProgramSection), QStringLiteral("load"), QStringLiteral("manual")));
    const QByteArray before = readAll(path());
    QVERIFY(!config.write(section, key, value));
    QCOMPARE(readAll(path()), before);
}

void TestConfigFile::nothingIsCached()
{
    ConfigFile first(path());
    const ConfigFile second(path());
    QVERIFY(first.write(Vasya, QStringLiteral("id"), QStringLiteral("1")));
    QCOMPARE(second.read(Vasya, QStringLiteral("id")), QStringLiteral("1"));
    writeRaw(path(), "[Вася]\nid=2\n");
    QCOMPARE(second.read(Vasya, QStringLiteral("id")), QStringLiteral("2"));
    QVERIFY(QFile::remove(path()));
    QCOMPARE(second.read(Vasya, QStringLiteral("id"), QStringLiteral("none")), QStringLiteral("none"));
}

void TestConfigFile::killDuringSavesLeavesOldOrNewFile()
{
    ConfigFile config(path());
    QVERIFY(config.write(Vasya, QStringLiteral("id"), QStringLiteral("42")));
    QVERIFY(config.write(QStringLiteral("load"), QStringLiteral("payload"), payload(0)));

    const QRegularExpression whole(QStringLiteral("^(\\d+):x{20000}:(\\d+)$"));
    int maxGeneration = 0;
    for (int round = 0; round < 12; ++round) {
        QProcess writer;
        writer.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--config-writer"), path()});
        QVERIFY(writer.waitForStarted(5000));
        QThread::msleep(60 + QRandomGenerator::global()->bounded(120));
        ::kill(static_cast<pid_t>(writer.processId()), SIGKILL);
        QVERIFY(writer.waitForFinished(8000));
        QCOMPARE(writer.exitStatus(), QProcess::CrashExit);

        QCOMPARE(config.read(Vasya, QStringLiteral("id")), QStringLiteral("42"));
        const QString value = config.read(QStringLiteral("load"), QStringLiteral("payload"));
        const QRegularExpressionMatch match = whole.match(value);
        QVERIFY2(match.hasMatch(), qPrintable(value.left(80)));
        QCOMPARE(match.captured(1), match.captured(2));
        // Each run starts again at 1: a whole value of some run is all that can be asked for.
        maxGeneration = std::max(maxGeneration, match.captured(1).toInt());
    }
    QVERIFY2(maxGeneration > 1, "the writer was killed before it saved anything");
}

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--config-writer") == 0) {
        QCoreApplication app(argc, argv);
        return runWriter(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    TestConfigFile test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestConfigFile.moc"
