// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProtectedForms.h"
#include "shell/secrets/KeyProtection.h"
#include "shell/secrets/SealedStore.h"
#include "shell/settings/ConfigFile.h"
#include "shell/settings/IniDocument.h"
#include "shell/text/TextCoding.h"

#include <QCoreApplication>
#include <QDateTime>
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

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>
#ifndef _WIN32
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace vortak;

// Exercises ConfigFile and its helpers against real files: a test typically puts raw bytes on
// disk, makes a few calls, then compares the bytes, the permission bits or the values read back.
// The helpers at the top make and read those bytes without ConfigFile, so a fault in its text
// coding cannot hide itself. The tests share nothing but the temporary folder, which is new for
// each test and each data row. The program also has a second role: started with --config-writer it
// saves in a loop until it is killed, and the kill test starts its own executable that way.
Q_DECLARE_METATYPE(vortak::WriteFailure)
Q_DECLARE_METATYPE(vortak::TextCoding)

namespace
{

// A Cyrillic name, so that the tests using it also depend on the text coding and on case matching
// beyond ASCII.
const QString Vasya = QStringLiteral("Вася");

// A file that cannot be opened gives the same empty array as an empty file, so a test that must
// tell the two apart has to check for existence as well.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The bytes go to disk untranslated, line ends included, and the file is closed on return, so
// ConfigFile can open it at once. A failed check here marks the test as failed but returns from
// this helper alone; the calling test runs on.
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
        // The letters А to я follow one another in the same order in Unicode and in the code page,
        // so one offset serves them: В is U+0412, which gives 0xC0 + 2 = 0xC2. Ё and ё lie outside
        // that run in both and need their own branches.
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

#ifndef _WIN32
// The permission bits of a file, -1 when there is none.
int modeOf(const QString& path)
{
    struct stat info = {};
    // The mask drops the file type and the special bits, so the result compares directly with
    // values such as 0600. A link is followed: the mode is that of the file it points to.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

// chmod sets exactly these bits whatever the umask is, which a mode given at creation would not.
void setMode(const QString& path, int mode)
{
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
}

// A file that is not there gives 0 instead of -1, because mode_t need not hold negative values. A
// comparison with 0600 still fails then, as it should.
mode_t fileMode(const QString& path)
{
    return mode_t(std::max(modeOf(path), 0));
}
#endif

// A text in one of the encodings the reader knows, and back.
QByteArray encoded(const QString& text, const QString& encoding)
{
    if (encoding == QLatin1String("windows-1251"))
        return toWindows1251(text);
    if (encoding == QLatin1String("utf-8 with byte-order mark"))
        return "\xEF\xBB\xBF" + text.toUtf8();
    if (encoding == QLatin1String("utf-16 with byte-order mark")) {
        // The encoder writes no byte-order mark unless asked to, so the two mark bytes are put in
        // front by hand. The file-level decoded() takes the same two bytes off again.
        QStringEncoder utf16(QStringConverter::Utf16LE);
        return "\xFF\xFE" + QByteArray(utf16(text));
    }
    // Any other encoding name ends here as UTF-8 without a mark, a misspelt one too, so the names
    // in the data tables must match the strings above exactly.
    return text.toUtf8();
}

// Undoes encoded() for the same encoding name. A mark is cut off by length, three bytes for UTF-8
// and two for UTF-16, without looking at it, so the bytes must really begin with one.
QString decoded(const QByteArray& bytes, const QString& encoding)
{
    if (encoding == QLatin1String("windows-1251")) {
        // The inverse of toWindows1251, written out: a Qt without ICU (Windows) has no such decoder.
        QString out;
        for (const char byte : bytes) {
            // char may be signed, and then a byte such as 0xC2 would be negative and pass the test
            // for ASCII below.
            const auto b = static_cast<unsigned char>(byte);
            // Right for bytes that toWindows1251 can produce: 0xC2 becomes U+0410 + 2, which is В.
            // Other bytes from 0x80 to 0xBF would come out as unrelated characters.
            out.append(b < 0x80 ? QChar(b)
                    : b == 0xA8 ? QChar(0x0401)
                    : b == 0xB8 ? QChar(0x0451)
                                : QChar(0x0410 + (b - 0xC0)));
        }
        return out;
    }
    if (encoding == QLatin1String("utf-8 with byte-order mark"))
        return QString::fromUtf8(bytes.mid(3));
    if (encoding == QLatin1String("utf-16 with byte-order mark")) {
        QStringDecoder utf16(QStringConverter::Utf16LE);
        return utf16(bytes.mid(2));
    }
    return QString::fromUtf8(bytes);
}

// The payload of one crash-safety write: its generation at both ends, so a torn value shows.
QString payload(int generation)
{
    const QString tag = QString::number(generation);
    // Generation 7 gives "7:", 20000 times x and ":7", 20004 characters in all. The pattern in the
    // kill test asks for exactly 20000, so the two numbers must change together.
    return tag + QLatin1Char(':') + QString(20000, QLatin1Char('x')) + QLatin1Char(':') + tag;
}

// The loop has no normal end. It returns when a save fails, and the exit is then an ordinary one,
// which the kill test tells from a kill by the exit status.
int runWriter(const QString& path)
{
    ConfigFile config(path);
    // The start of a process costs more than many saves, and under Wine far more: the test waits
    // for this line before it picks the moment of the kill.
    std::printf("saving\n");
    // Standard output into a pipe is buffered in blocks. Without the flush the line would stay in
    // this process and the waiting test would run into its timeout.
    std::fflush(stdout);
    // Counting starts at 1 because the kill test itself saves generation 0 before it starts a
    // writer.
    for (int generation = 1;; ++generation) {
        if (!config.write(QStringLiteral("load"), QStringLiteral("payload"), payload(generation)))
            return 3;
    }
}

} // namespace

// Qt Test runs the private slots as tests, calls init() before each of them and once more for each
// data row, and takes the rows for a test from the slot with the same name plus _data. A new test
// therefore needs nothing but its slot.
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
    void repeatedSectionsAndKeys();
    void bracketsInsideLinesAreNoHeaders();
    void readsEncodings_data();
    void readsEncodings();
    void rewriteKeepsTheFileEncoding_data();
    void rewriteKeepsTheFileEncoding();
    void codePageRewriteThatWouldReadAsUtf8();
#ifndef _WIN32
    void rewriteKeepsPermissions();
    void rewriteKeepsALinkedFileLinked();
    void filesHoldingKeysAreTheOwnersAlone_data();
    void filesHoldingKeysAreTheOwnersAlone();
    void olderFilesHoldingKeysRestrictedAtStart_data();
    void olderFilesHoldingKeysRestrictedAtStart();
    void saveTemporaryIsTheOwnersAloneFromItsCreation();
#endif
    void unreadableFileReadsAsMissingAndIsNotOverwritten();
    void writeIntoMissingFolderCreatesIt();
    void unusableFileIsNotReadNorWritten_data();
    void unusableFileIsNotReadNorWritten();
    void copyKeptBeforeRewritingSkippedLines_data();
    void copyKeptBeforeRewritingSkippedLines();
    void copyHoldsNoKeyInClear_data();
    void copyHoldsNoKeyInClear();
    void replacedEntryAfterAStrayMark_data();
    void replacedEntryAfterAStrayMark();
    void writeFailureSaysWhy_data();
    void writeFailureSaysWhy();
    void staleSaveTemporariesRemoved();
    void refusesNamesAndValuesThatWouldNotReadBack_data();
    void refusesNamesAndValuesThatWouldNotReadBack();
    void nothingIsCached();
    void killDuringSavesLeavesOldOrNewFile();

private:
    // Builds a name inside the current test's folder and creates nothing, so it also serves for
    // files that must not exist and for names with subfolders. It needs the folder that init()
    // makes.
    QString path(const QString& name = QStringLiteral("config.ini")) const
    {
        return m_dir->filePath(name);
    }
    // Held by pointer so that init() can replace it. Replacing it deletes the previous folder with
    // its contents, and the last one goes with the test object.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// The key file is pointed into the new folder before a test can seal anything, so sealing neither
// reads nor changes a key file elsewhere and no key carries over from one test to the next.
void TestConfigFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    SealedStore::setKeyFileForTesting(path(QStringLiteral("auth.key")));
}

// With no file there, a read gives back the caller's default, or an empty string when none was
// passed. Erasing succeeds too, because the section is already absent, which is what the caller
// wanted.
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
    // The leading line feed shows that the entry begins a line of its own. Looking at the raw
    // bytes matters here: a read through ConfigFile would not show how the file was laid out.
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
    // Blanks around a name are not part of it, neither when it is written nor when it is looked
    // up.
    QTest::newRow("surrounding blanks") << " Вася "
                                        << "id "
                                        << "Вася"
                                        << "id";
    // ß folds to "ss", so the two spellings differ in length. Comparing character by character, or
    // lowering both sides, would not match them.
    QTest::newRow("full case folding") << "Straße"
                                       << "Schlüssel"
                                       << "STRASSE"
                                       << "SCHLÜSSEL";
    // The Greek name ends in ς, the final form of sigma, with σ inside the word, while its
    // capitals have Σ for both. All three forms must fold to one.
    QTest::newRow("greek and ukrainian") << "Ґанна Σίσυφος"
                                         << "ключ"
                                         << "ґАННА ΣΊΣΥΦΟΣ"
                                         << "КЛЮЧ";
}

// Each row is tested in both directions: written under one spelling and read under the other, then
// the reverse. A match that worked one way alone would leave a second section or key behind.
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
    // The section keeps the spelling it was first written with, less the blanks around it: " Вася
    // " is listed as "Вася", and the later write under other capitals does not rename it.
    QCOMPARE(config.sections().constFirst(), writtenSection.trimmed());
    QCOMPARE(readAll(path()).count("two"), 1);
}

// The list follows the file, not the alphabet, and holds the program's own section as well, so a
// caller that wants accounts alone has to leave that one out itself.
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
    // A new section goes to the end. The next write finds "alpha" as the existing Alpha, so it
    // neither adds a section nor moves the old one.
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
    // The line without a closing bracket opens nothing, so the id=1 below it belongs to no listed
    // section and must not be taken for an entry of Ok.
    QCOMPARE(config.sections(), QStringList{QStringLiteral("Ok")});
    QVERIFY(config.write(QStringLiteral("Ok"), QStringLiteral("auth"), QStringLiteral("a")));
    const QByteArray once = readAll(path());
    QVERIFY(config.write(QStringLiteral("Ok"), QStringLiteral("auth"), QStringLiteral("b")));
    // The values "a" and "b" have the same length, so a second write must leave the size as it
    // was. Growth would mean that every rewrite adds something, such as a blank line or a second
    // copy of the entry.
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
    // This write is what makes the file be rewritten. The checks before and after it are the same,
    // because the header must be found both where the mark first stood and wherever the rewrite
    // puts it.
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

    // The name is matched without case here as well, and the whole section goes, both its id and
    // its auth entry. Its neighbours on either side must stay.
    QVERIFY(config.eraseSection(QStringLiteral("ВАСЯ")));
    QCOMPARE(config.sections(), (QStringList{QStringLiteral("Первый"), QStringLiteral("Последний")}));
    QCOMPARE(config.read(Vasya, QStringLiteral("auth"), QStringLiteral("gone")), QStringLiteral("gone"));
    // Asks the raw bytes, since the key must be gone from the disk and not merely out of the
    // reader's sight.
    QVERIFY(!readAll(path()).contains("secret"));
    QCOMPARE(config.read(QStringLiteral("Последний"), QStringLiteral("id")), QStringLiteral("3"));

    // Erasing a name that is not there must leave the bytes exactly alone, not even rewrite them
    // in a tidier form.
    const QByteArray before = readAll(path());
    QVERIFY2(config.eraseSection(QStringLiteral("Никто")), "a missing section is no failure");
    QCOMPARE(readAll(path()), before);
}

void TestConfigFile::repeatedSectionsAndKeys()
{
    // A file edited by hand may name a section twice, or a key: the blocks are one section, and
    // the last of equal keys counts.
    writeRaw(path(), "[Вася]\nid=1\nid=2\n[Петя]\nid=5\n[ВАСЯ]\nid=3\nauth=a\n");
    ConfigFile config(path());
    QCOMPARE(config.sections(), (QStringList{QStringLiteral("Вася"), QStringLiteral("Петя")}));
    // Three values compete, 1 and 2 in the first block and 3 in the second. The last one in the
    // file wins, across blocks as well as within one.
    QCOMPARE(config.read(Vasya, QStringLiteral("id")), QStringLiteral("3"));
    // The new value has to win over the three old ones. If it only replaced the id in the first
    // block, the 3 further down would still be read.
    QVERIFY(config.write(Vasya, QStringLiteral("id"), QStringLiteral("4")));
    QCOMPARE(config.read(Vasya, QStringLiteral("id")), QStringLiteral("4"));
    QVERIFY(config.write(Vasya, QStringLiteral("prison"), QStringLiteral("2")));
    QCOMPARE(config.read(QStringLiteral("вася"), QStringLiteral("PRISON")), QStringLiteral("2"));
    QCOMPARE(config.read(QStringLiteral("Петя"), QStringLiteral("id")), QStringLiteral("5"));
    // Both blocks have to go. With just the first one removed, the second would still list the
    // section and give back its auth entry.
    QVERIFY(config.eraseSection(Vasya));
    QCOMPARE(config.sections(), QStringList{QStringLiteral("Петя")});
    QCOMPARE(config.read(Vasya, QStringLiteral("auth"), QStringLiteral("gone")), QStringLiteral("gone"));
    QCOMPARE(config.read(QStringLiteral("Петя"), QStringLiteral("id")), QStringLiteral("5"));
}

void TestConfigFile::bracketsInsideLinesAreNoHeaders()
{
    // Only a line that begins with "[" (after blanks) is a header; one inside a value is text.
    writeRaw(path(), "[A]\r\npath=C:\\[x]\\y\r\n  [B]\r\nid=2\r\n\t[C] \r\nkey=[D]\r\nid=3\r\n[D]\r\nid=4");
    ConfigFile config(path());
    // The indented [B] and the [C] between a tab and a blank are headers. The [x] in the path and
    // the [D] after "key=" stand inside values, so D is opened by the last header alone.
    QCOMPARE(config.sections(), (QStringList{"A", "B", "C", "D"}));
    QCOMPARE(config.read("A", "path"), QStringLiteral("C:\\[x]\\y"));
    QCOMPARE(config.read("C", "key"), QStringLiteral("[D]"));
    QCOMPARE(config.read("C", "id"), QStringLiteral("3"));
    QCOMPARE(config.read("D", "id"), QStringLiteral("4"));
    QVERIFY(config.eraseSection("b"));
    // The file ends in "id=4" without a line end. The new entry needs a line break in front of it,
    // or the two would run together as "id=4auth=k" and both checks on D below would fail.
    QVERIFY(config.write("D", "auth", "k"));
    QCOMPARE(config.sections(), (QStringList{"A", "C", "D"}));
    QCOMPARE(config.read("A", "path"), QStringLiteral("C:\\[x]\\y"));
    QCOMPARE(config.read("C", "id"), QStringLiteral("3"));
    QCOMPARE(config.read("D", "id"), QStringLiteral("4"));
    QCOMPARE(config.read("D", "auth"), QStringLiteral("k"));
    QCOMPARE(config.read("B", "id", "gone"), QStringLiteral("gone"));
}

void TestConfigFile::readsEncodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The names hold Ё next to ordinary letters because it lies outside the А to я run, and the
    // path shows that backslashes are plain text and not escapes.
    const QString text =
        QStringLiteral("[Программа]\r\nid=77\r\n[Вася Ёлкин]\r\nid=42\r\nbossListPath=C:\\Боссы\\список.txt\r\n");
    // Neither this row nor the next carries a mark, so the bytes themselves are all the reader has
    // to tell the code page from UTF-8.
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
    // The lookups use other capitals than the file, so they succeed only if the text was decoded
    // to real letters first. Names compared as raw bytes would miss.
    QCOMPARE(config.read(QStringLiteral("вася ёлкин"), QStringLiteral("id")), QStringLiteral("42"));
    QCOMPARE(config.read(QStringLiteral("ВАСЯ ЁЛКИН"), QStringLiteral("bosslistpath")),
        QStringLiteral("C:\\Боссы\\список.txt"));
}

void TestConfigFile::rewriteKeepsTheFileEncoding_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<bool>("holdsGreek"); // whether a name in another script fits the file
    QTest::newRow("windows-1251") << "windows-1251" << false;
    QTest::newRow("utf-8 with byte-order mark") << "utf-8 bom" << true;
    QTest::newRow("utf-8 without byte-order mark") << "utf-8" << true;
    QTest::newRow("utf-16 with byte-order mark") << "utf-16" << true;
    // Pure ASCII is the same in the code page and in UTF-8. It counts as UTF-8 here, so a Greek
    // name may still be added to such a file.
    QTest::newRow("plain ASCII: as new files are") << "ascii" << true;
}

// Another program or an older version reading the file must find its Cyrillic names as they were:
// the file is written back in the encoding it was read in, and a name that encoding cannot hold is
// refused, naming the file, rather than written garbled.
void TestConfigFile::rewriteKeepsTheFileEncoding()
{
    QFETCH(QString, encoding);
    QFETCH(bool, holdsGreek);
    // Hides the file-level function of the same name and knows the shorter encoding names of this
    // table. The file-level one would take "utf-8 bom" or "utf-16" for unknown and give plain
    // UTF-8.
    const auto encoded = [&](const QString& text) -> QByteArray {
        if (encoding == QLatin1String("windows-1251"))
            return toWindows1251(text);
        if (encoding == QLatin1String("utf-8 bom"))
            return "\xEF\xBB\xBF" + text.toUtf8();
        if (encoding == QLatin1String("utf-16")) {
            QStringEncoder utf16(QStringConverter::Utf16LE);
            return "\xFF\xFE" + QByteArray(utf16(text));
        }
        return text.toUtf8();
    };
    // A Cyrillic name would turn the ASCII row into a UTF-8 one, so that row gets a Latin name.
    const QString name = encoding == QLatin1String("ascii") ? QStringLiteral("Vasya") : Vasya;
    const QString text = QStringLiteral("; saved by the old program\r\n[") + name
        + QStringLiteral("]\r\nid=42\r\nauth=clearkey\r\n[programmSettings]\r\nlastLogin=") + name
        + QStringLiteral("\r\nload=auto\r\n");
    writeRaw(path(), encoded(text));
    ConfigFile config(path());
    QVERIFY(config.write(QStringLiteral("Петя"), QStringLiteral("id"), QStringLiteral("7")));
    // The old text, comment line included, must come back unchanged with the new section after it.
    // The text already ends in a line break, so the extra one makes a blank line before the
    // header, in the same CRLF style as the rest of the file.
    const QString written = text + QStringLiteral("\r\n[Петя]\r\nid=7\r\n");
    QCOMPARE(readAll(path()), encoded(written));
    QVERIFY2(!QFile::exists(path(QStringLiteral("config.ini.bak"))), "nothing was lost, so nothing was copied");
    QCOMPARE(config.sections(), (QStringList{name, QStringLiteral("programmSettings"), QStringLiteral("Петя")}));
    QCOMPARE(config.read(QLatin1String(ProgramSection), QStringLiteral("lastLogin")), name);

    const QString greek = QStringLiteral("Ωμέγα");
    WriteError error;
    // The result itself is compared with the column: a write must succeed where the encoding can
    // hold Greek letters and fail where it cannot.
    QCOMPARE(config.write(greek, QStringLiteral("id"), QStringLiteral("8"), &error), holdsGreek);
    if (holdsGreek) {
        QCOMPARE(readAll(path()), encoded(written + QStringLiteral("\r\n[") + greek + QStringLiteral("]\r\nid=8\r\n")));
        return;
    }
    QCOMPARE(error.failure, WriteFailure::NotInFileEncoding);
    QVERIFY2(writeFailureText(error).contains(QDir::toNativeSeparators(path())), qPrintable(writeFailureText(error)));
    // A refused write must leave the file as the last good write left it, with no half-made
    // section.
    QCOMPARE(readAll(path()), encoded(written));
    // Refused whether it is a name or a value; what the file can hold is still saved.
    QVERIFY(!config.write(QStringLiteral("Петя"), QStringLiteral("bossListPath"), QStringLiteral("C:\\日本"), &error));
    QCOMPARE(error.failure, WriteFailure::NotInFileEncoding);
    // The refusals are not remembered: the same object goes on saving what the code page can hold.
    QVERIFY(config.write(QStringLiteral("Петя"), QStringLiteral("bossListPath"), QStringLiteral("C:\\Боссы")));
    QCOMPARE(config.read(QStringLiteral("Петя"), QStringLiteral("bossListPath")), QStringLiteral("C:\\Боссы"));
}

// Once the lines that made a code page file no UTF-8 are left out, its bytes could read as UTF-8
// ("Пё" is also a valid UTF-8 letter): such a file is written as UTF-8, so that it reads back.
void TestConfigFile::codePageRewriteThatWouldReadAsUtf8()
{
    // In the code page П is 0xCF and ё is 0xB8, and CF B8 is also valid UTF-8 for U+03F8. The lone
    // я is 0xFF, which UTF-8 never uses, and it is all that marks the file as code page text. That
    // line has no "=", so the rewrite drops it. Written back in the code page, the header would
    // then read as another name.
    const QByteArray bytes = toWindows1251(QStringLiteral("[Пё]\nid=1\nя\n"));
    writeRaw(path(), bytes);
    ConfigFile config(path());
    QCOMPARE(config.sections(), QStringList{QStringLiteral("Пё")});
    QVERIFY(config.write(QStringLiteral("Пё"), QStringLiteral("id"), QStringLiteral("2")));
    QCOMPARE(config.sections(), QStringList{QStringLiteral("Пё")});
    QCOMPARE(config.read(QStringLiteral("Пё"), QStringLiteral("id")), QStringLiteral("2"));
    // The dropped line is lost from config.ini, so the file as it was must be found in the copy,
    // byte for byte.
    QCOMPARE(readAll(path(QStringLiteral("config.ini.bak"))), bytes);
}

#ifndef _WIN32
void TestConfigFile::rewriteKeepsPermissions()
{
    ConfigFile config(path());
    QVERIFY(config.write(Vasya, QStringLiteral("id"), QStringLiteral("1")));
    // This is 0640, unlike the 0600 that a new file gets. A save that replaced the file without
    // carrying its mode over would show.
    const auto perms = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    QVERIFY(QFile::setPermissions(path(), perms));
    QVERIFY(config.write(Vasya, QStringLiteral("id"), QStringLiteral("2")));
    // Qt also reports what the current user may do, in the bits 0x0700. The mask leaves them out,
    // because they were not among the bits set above.
    const auto bits = QFileDevice::Permissions(0x7077); // owner, group, others
    QCOMPARE(QFile::permissions(path()) & bits, perms & bits);
    QCOMPARE(config.read(Vasya, QStringLiteral("id")), QStringLiteral("2"));
}
#endif

#ifndef _WIN32
void TestConfigFile::rewriteKeepsALinkedFileLinked()
{
    const QString real = path(QStringLiteral("elsewhere/settings.ini"));
    QVERIFY(QDir().mkpath(QFileInfo(real).absolutePath()));
    writeRaw(real, "[Вася]\nid=1\n");
    // The link stands at the path that ConfigFile is given, while the text lies in another folder
    // under another name.
    QVERIFY(QFile::link(real, path()));
    ConfigFile config(path());
    QVERIFY(config.write(Vasya, QStringLiteral("id"), QStringLiteral("2")));
    // Renaming a finished temporary onto the link itself would put a plain file in its place, and
    // the real file would keep the old value.
    QVERIFY(QFileInfo(path()).isSymLink());
    QCOMPARE(readAll(real), QByteArray("[Вася]\nid=2\n"));
    // The folder of the real file must hold nothing else afterwards, such as a temporary made
    // beside it.
    QCOMPARE(QDir(QFileInfo(real).absolutePath()).entryList(QDir::Files), QStringList{"settings.ini"});
}
#endif

#ifndef _WIN32
void TestConfigFile::filesHoldingKeysAreTheOwnersAlone_data()
{
    QTest::addColumn<QString>("file");     // whose mode is looked at after the write
    QTest::addColumn<int>("before");       // its mode before, -1: no such file yet
    QTest::addColumn<QByteArray>("bytes"); // config.ini before the write, empty: none
    QTest::addColumn<QString>("key");      // written into [Вася]
    QTest::addColumn<int>("after");
    const QByteArray plain = "[Вася]\nid=1\n";
    // A sealed value counts as a key here like one in clear would. These tests look at the modes
    // alone, so the text after the prefix need not be openable.
    const QByteArray keyed = "[Вася]\nid=1\nauth=$vortak1$sealed$AAAA\n";
    const QByteArray keyedSkipped = keyed + "заметка\n"; // a line the reader skips: a copy is kept
    const QString ini = QStringLiteral("config.ini");
    const QString bak = QStringLiteral("config.ini.bak");
    QTest::newRow("new, without a key") << ini << -1 << QByteArray() << "id" << 0600;
    QTest::newRow("new, given a key") << ini << -1 << QByteArray() << "auth" << 0600;
    QTest::newRow("everyone's, without a key: kept") << ini << 0644 << plain << "id" << 0644;
    QTest::newRow("everyone's, given a key") << ini << 0644 << plain << "auth" << 0600;
    QTest::newRow("everyone's, holding a key") << ini << 0644 << keyed << "id" << 0600;
    // Reading by everyone is what sets off the change. A mode of 0640 stays as the owner chose it,
    // while 0644 loses the group's bit together with the others' and becomes 0600.
    QTest::newRow("the group's, holding a key: kept") << ini << 0640 << keyed << "id" << 0640;
    QTest::newRow("new copy of a file with a key") << bak << -1 << keyedSkipped << "id" << 0600;
    QTest::newRow("everyone's copy, with a key") << bak << 0644 << keyedSkipped << "id" << 0600;
    // The copy follows the same rule as the file: without a key in it, an existing mode is left
    // alone.
    QTest::newRow("everyone's copy, without a key: kept")
        << bak << 0644 << QByteArray(plain + "заметка\n") << "id" << 0644;
}
#endif

#ifndef _WIN32
// config.ini and its copy hold keys: new ones are the owner's alone; one left readable by everyone
// keeps its mode until it holds a key.
void TestConfigFile::filesHoldingKeysAreTheOwnersAlone()
{
    QFETCH(QString, file);
    QFETCH(int, before);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, key);
    QFETCH(int, after);
    // Empty bytes mean that config.ini must not exist yet, so neither the file nor its mode is set
    // up and the write below creates it.
    if (!bytes.isEmpty()) {
        writeRaw(path(), bytes);
        setMode(path(), 0644);
    }
    // For a row about config.ini this replaces the 0644 set above by the row's own mode. For a row
    // about the copy, an older copy is made first and config.ini stays at 0644.
    if (before >= 0) {
        if (file != QLatin1String("config.ini"))
            writeRaw(path(file), "an older copy");
        setMode(path(file), before);
    }
    ConfigFile config(path());
    // The same sealed-looking value goes into id in some rows and into auth in others. In the row
    // "without a key: kept" it lands in id and the mode must stay 0644, so the name of the entry
    // decides, not the look of its value.
    QVERIFY(config.write(Vasya, key, QStringLiteral("$vortak1$sealed$BBBB")));
    QCOMPARE(modeOf(path(file)), after);
    QCOMPARE(config.read(Vasya, key), QStringLiteral("$vortak1$sealed$BBBB"));
}
#endif

#ifndef _WIN32
void TestConfigFile::olderFilesHoldingKeysRestrictedAtStart_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    const QByteArray keyed = "[Вася]\nid=1\nauth=clear-key\n";
    // An auth entry with nothing after the "=" holds no key, so a file with such entries keeps its
    // mode.
    const QByteArray plain = "[Вася]\nid=1\nauth=\n";
    QTest::newRow("everyone's, with a key") << "config.ini" << keyed << 0644 << 0600;
    // All the extra bits go, the group's write permission too: 0664 becomes 0600.
    QTest::newRow("everyone's copy, with a key") << "config.ini.bak" << keyed << 0664 << 0600;
    QTest::newRow("everyone's, without a key") << "config.ini" << plain << 0644 << 0644;
    QTest::newRow("the group's, with a key") << "config.ini" << keyed << 0640 << 0640;
}
#endif

#ifndef _WIN32
// A clear key of an older version stays in config.ini until its account is saved again: the start
// makes such a file, and its copy, the owner's alone at once. Its text stays as it was.
void TestConfigFile::olderFilesHoldingKeysRestrictedAtStart()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(int, before);
    QFETCH(int, after);
    writeRaw(path(file), bytes);
    setMode(path(file), before);
    // The object is given the path of config.ini in every row. In the row about the copy there is
    // no config.ini at all, so its absence must not keep the copy from being restricted.
    ConfigFile(path()).restrictReadersOfKeys();
    QCOMPARE(modeOf(path(file)), after);
    QCOMPARE(readAll(path(file)), bytes);
}
#endif

#ifndef _WIN32
// The temporary that a save renames over config.ini holds the new key before it is renamed: it is
// the owner's alone from its creation, never for a moment readable by others. A watcher notes the
// mode of every temporary it sees while saves run.
void TestConfigFile::saveTemporaryIsTheOwnersAloneFromItsCreation()
{
    writeRaw(path(), "[Вася]\nid=1\nauth=old\n");
    setMode(path(), 0644);
    // These three are shared between the watcher thread and the saving one, hence atomic.
    std::atomic<bool> stop = false;
    std::atomic<int> seen = 0;
    // Collects the bits of each sighting by OR, so a single moment at 0644 leaves its bits set to
    // the end, however many good sightings follow.
    std::atomic<int> modes = 0;
    const QByteArray folder = QFile::encodeName(m_dir->path());
    std::thread watcher([&] {
        while (!stop) {
            // The folder is opened anew on each pass, because a listing once begun need not show
            // files created later.
            DIR* dir = ::opendir(folder.constData());
            if (!dir)
                return;
            // NOLINTNEXTLINE(concurrency-mt-unsafe): the stream is this thread's own.
            while (const dirent* entry = ::readdir(dir)) {
                struct stat info = {};
                // The temporary may be renamed between the listing and this call. fstatat then
                // fails and the entry is passed over, since no mode was seen. Links are not
                // followed, so the mode is that of the entry itself.
                if (std::strstr(entry->d_name, ".vortak-save-")
                    && ::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0) {
                    ++seen;
                    modes |= int(info.st_mode & 0777);
                }
            }
            ::closedir(dir);
        }
    });
    ConfigFile config(path());
    // About four million characters make each save last long enough for the watcher to meet the
    // temporary on disk. The round number added below makes every value a new one.
    const QString big(4 * 1024 * 1024, QLatin1Char('k'));
    // Ends as soon as 20 sightings are in. The limit of 200 rounds keeps the test finite when the
    // watcher sees few or none.
    for (int round = 0; round < 200 && seen < 20; ++round) {
        // Each write leaves the file at 0600. Without this reset, later temporaries could be
        // private merely because they copied the mode of the file they replace.
        setMode(path(), 0644); // as an older version left it, every time
        QVERIFY(config.write(Vasya, QStringLiteral("auth"), big + QString::number(round)));
    }
    // The watcher loops until this is set, so it must come before the join, which would otherwise
    // never return.
    stop = true;
    watcher.join();
    // With no sighting the collected bits would still be 0 and the next check would pass without
    // having tested anything.
    QVERIFY2(seen > 0, "no temporary was seen while saving");
    QCOMPARE(modes & 0077, 0);
    QCOMPARE(modeOf(path()), 0600);
}
#endif

void TestConfigFile::unreadableFileReadsAsMissingAndIsNotOverwritten()
{
    // A folder where the file should be cannot be read, also not by root.
    QVERIFY(QDir().mkpath(path()));
    ConfigFile config(path());
    QCOMPARE(config.read(Vasya, QStringLiteral("id"), QStringLiteral("def")), QStringLiteral("def"));
    QVERIFY(config.sections().isEmpty());
    // Saving and erasing must both report failure here, unlike on a file that does not exist,
    // where the first write creates it and an erase counts as done.
    QVERIFY(!config.write(Vasya, QStringLiteral("id"), QStringLiteral("1")));
    QVERIFY(!config.eraseSection(Vasya));
    QVERIFY(QFileInfo(path()).isDir());
}

void TestConfigFile::writeIntoMissingFolderCreatesIt()
{
    const QString nested = path(QStringLiteral("no/such/folder/config.ini"));
    // Reading and writing differ on a folder that is not there: a read gives the default and
    // leaves the disk alone, while the first write makes every level of the path.
    ConfigFile config(nested);
    QCOMPARE(config.read(Vasya, QStringLiteral("id"), QStringLiteral("def")), QStringLiteral("def"));
    QVERIFY2(!QFileInfo::exists(QFileInfo(nested).absolutePath()), "reading creates nothing");
    QVERIFY(config.write(Vasya, QStringLiteral("id"), QStringLiteral("1")));
    QCOMPARE(config.read(Vasya, QStringLiteral("id")), QStringLiteral("1"));
}

void TestConfigFile::unusableFileIsNotReadNorWritten_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a folder") << "folder";
    QTest::newRow("a NUL byte") << "nul";
    // Latin text in UTF-16 has a zero in every second byte, so a zero byte alone proves nothing
    // there. What makes this file unusable is the character U+0000 in the decoded text.
    QTest::newRow("UTF-16 with a NUL character") << "utf16 nul";
#ifndef _WIN32
    // Opening a pipe for reading normally waits until somebody writes to it, so the kind of file
    // has to be checked before it is opened or the program would hang.
    QTest::newRow("a named pipe") << "fifo";
    QTest::newRow("no read permission") << "unreadable";
#endif
}

void TestConfigFile::unusableFileIsNotReadNorWritten()
{
    QFETCH(QString, kind);
    const QByteArray text = "[Вася]\nid=42\n";
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path()));
    } else if (kind == QLatin1String("nul")) {
        // The length is given because the text begins with a NUL, at which a plain C string would
        // end: three control bytes and the seven letters of "garbage" make 10.
        writeRaw(path(), text + QByteArray("\0\x01\x02garbage", 10));
    } else if (kind == QLatin1String("utf16 nul")) {
        QStringEncoder utf16(QStringConverter::Utf16LE);
        writeRaw(path(), "\xFF\xFE" + QByteArray(utf16(QString::fromUtf8(text) + QChar(0) + QStringLiteral("x"))));
    } else {
#ifndef _WIN32
        if (kind == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(QFile::encodeName(path()).constData(), 0600), 0);
        } else {
            // Root may read a file whatever its bits say, so this row could not produce the
            // failure it needs.
            if (::geteuid() == 0)
                QSKIP("root reads every file");
            writeRaw(path(), text);
            QVERIFY(QFile::setPermissions(path(), QFileDevice::WriteOwner));
        }
#endif
    }
    const QFileInfo before(path());
    // The bytes are taken for a regular, readable file alone. Opening the pipe here would block
    // the test itself, and the folder and the locked file have nothing to give.
    const QByteArray bytesBefore =
        before.isFile() && kind != QLatin1String("unreadable") ? readAll(path()) : QByteArray();

    ConfigFile config(path());
    const QString reason = config.unusableReason();
    QVERIFY2(!reason.isEmpty(), qPrintable(kind));
    QVERIFY(ConfigFile::unusableMessage(path(), reason).contains(QDir::toNativeSeparators(path())));
    QVERIFY(ConfigFile::unusableMessage(path(), reason).contains(reason));
    QCOMPARE(config.read(Vasya, QStringLiteral("id"), QStringLiteral("def")), QStringLiteral("def"));
    QVERIFY(config.sections().isEmpty());
    WriteError error;
    QVERIFY(!config.write(Vasya, QStringLiteral("auth"), QStringLiteral("k"), &error));
    QCOMPARE(error.failure, WriteFailure::FileUnusable);
    // The refused write reports the same reason as the question asked beforehand, so a user is
    // told one thing in both places.
    QCOMPARE(error.detail, reason);
    QVERIFY(!config.eraseSection(Vasya));

    const QFileInfo after(path());
    QCOMPARE(after.isDir(), before.isDir());
    QCOMPARE(after.isFile(), before.isFile());
    if (!bytesBefore.isEmpty())
        QCOMPARE(readAll(path()), bytesBefore);
    // The unusable entry must still be alone in the folder: no copy beside it and no temporary
    // left over. The System filter is needed for the pipe to be counted.
    QCOMPARE(
        QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).size(), 1);
}

void TestConfigFile::copyKeptBeforeRewritingSkippedLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("copied");
    QTest::newRow("a line without =") << QByteArray("[Вася]\nid=1\nзаметка на полях\n") << true;
    QTest::newRow("a header without ]") << QByteArray("[Вася\nid=1\n[Петя]\nid=2\n") << true;
    QTest::newRow("a value without a key") << QByteArray("[Вася]\n=1\n") << true;
    QTest::newRow("text after a header") << QByteArray("[Вася] мой\nid=1\n") << true;
    // Nothing here counts as skipped. Comments, blank lines and entries before the first header
    // are known forms, even though the last belong to no section, so no copy is needed.
    QTest::newRow("comments, blanks and keys before any section")
        << QByteArray("; заметка\n# ещё\n\n  \t\nstray=1\n[Вася]\r\n id = 1 \r\n") << false;
}

void TestConfigFile::copyKeptBeforeRewritingSkippedLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, copied);
    writeRaw(path(), bytes);
    const QString backup = path(QStringLiteral("config.ini.bak"));
    ConfigFile config(path());
    QVERIFY(config.write(QStringLiteral("Петя"), QStringLiteral("id"), QStringLiteral("3")));
    // The copy is tied to lines the reader cannot place. A file without such lines must not get
    // one, or the copies would pile up over useful older ones.
    QCOMPARE(QFileInfo::exists(backup), copied);
    if (!copied)
        return;
    QCOMPARE(readAll(backup), bytes);
    // The rewritten file holds nothing the reader skips, so later writes keep the copy as it is.
    writeRaw(backup, "the first copy");
    // Overwriting the copy with a marker text shows whether it is touched again: both a write and
    // an erase must leave the marker there.
    QVERIFY(config.write(QStringLiteral("Петя"), QStringLiteral("id"), QStringLiteral("4")));
    QVERIFY(config.eraseSection(QStringLiteral("Петя")));
    QCOMPARE(readAll(backup), QByteArray("the first copy"));
}

void TestConfigFile::copyHoldsNoKeyInClear_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<bool>("olderCopy");
    // Keys in clear as an older version or a hand edit left them, beside a keyring reference, an
    // empty key, a comment and a line the reader skips (which is why the copy is made).
    const QString accounts =
        QStringLiteral("[Вася]\nid=1\nauth=clear-key-1\nзаметка на полях\n[Петя]\r\n  Auth =  ключ два  \r\n"
                       "[Другой]\nauth=$vortak1$keyring$YXV0aA\n[Пустой]\nauth=\n; auth=не ключ, а заметка\n");
    const QStringList keys{QStringLiteral("clear-key-1"), QStringLiteral("ключ два")};
    for (const QString& encoding : {QStringLiteral("utf-8"), QStringLiteral("windows-1251"),
             QStringLiteral("utf-8 with byte-order mark"), QStringLiteral("utf-16 with byte-order mark")})
        QTest::addRow("%s", qPrintable(encoding)) << encoding << accounts << keys << false;
    QTest::newRow("an older copy readable by all is replaced") << QStringLiteral("utf-8") << accounts << keys << true;
    // A read would use just the last of equal entries, but all three keys stand in the file, so
    // each must be sealed in the copy. The last line, a header without its bracket, is what causes
    // the copy to be made.
    QTest::newRow("one section twice, one key twice")
        << QStringLiteral("utf-8")
        << QStringLiteral("[Вася]\nauth=first-key\nauth=second-key\n[вася]\nauth=third-key\n[Вася\n")
        << QStringList{QStringLiteral("first-key"), QStringLiteral("second-key"), QStringLiteral("third-key")} << false;
}

// The copy keeps every byte of the file but the keys in clear, each of which stands in it sealed,
// and only its owner can read it.
void TestConfigFile::copyHoldsNoKeyInClear()
{
    QFETCH(QString, encoding);
    QFETCH(QString, text);
    QFETCH(QStringList, keys);
    QFETCH(bool, olderCopy);
    const QByteArray bytes = encoded(text, encoding);
    writeRaw(path(), bytes);
    const QString backup = path(QStringLiteral("config.ini.bak"));
    if (olderCopy)
        writeRaw(backup, "an older copy");
#ifndef _WIN32
    if (olderCopy)
        QVERIFY(::chmod(QFile::encodeName(backup).constData(), 0644) == 0);
    // Under this common mask a file created in the ordinary way would be readable by everyone. A
    // strict mask inherited from the caller could produce 0600 by itself and hide a copy that was
    // not restricted.
    const mode_t umask = ::umask(022);
#endif
    // The result is kept and checked after the mask is back. A failing check returns from the test
    // at once and would leave the changed mask to the tests that follow.
    const bool written = ConfigFile(path()).write(QStringLiteral("Петя"), QStringLiteral("id"), QStringLiteral("3"));
#ifndef _WIN32
    ::umask(umask);
#endif
    QVERIFY(written);

    // The copy is decoded with the encoding of the original, so one written in another encoding
    // would fail the comparisons below.
    const QString copy = decoded(readAll(backup), encoding);
    for (const QString& key : keys)
        QVERIFY2(!copy.contains(key), qPrintable(key));
    int sealed = 0;
    const QString restored = test::unprotected(copy, &sealed);
    // The count must equal the number of clear keys. More would mean that the keyring reference,
    // the empty entry or the comment had been sealed as well.
    QCOMPARE(sealed, keys.size());
    // With the sealed values turned back, the copy must equal the original in every byte, blanks
    // and mixed line ends included.
    QCOMPARE(encoded(restored, encoding), bytes);
#ifndef _WIN32
    QCOMPARE(fileMode(backup), mode_t(0600));
#endif
}

void TestConfigFile::replacedEntryAfterAStrayMark_data()
{
    QTest::addColumn<TextCoding>("coding");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Files glued together leave a byte-order mark at the start of a line, which the reader drops:
    // the line is still an entry, and stays one with its new value.
    const QString mark(QChar(0xFEFF));
    const QString glued =
        QStringLiteral("[Вася]\r\n") + mark + QStringLiteral("auth=ключ\r\n") + mark + QStringLiteral("id=1\r\n");
    // The mark goes from the line that gets a new value and stays on the id line, which nobody
    // asked to change.
    const QString replaced = QStringLiteral("[Вася]\r\nauth=новый\r\n") + mark + QStringLiteral("id=1\r\n");
    QTest::newRow("UTF-8") << TextCoding::Utf8 << glued << replaced;
    QTest::newRow("UTF-16 LE") << TextCoding::Utf16LE << glued << replaced;
    QTest::newRow("UTF-16 BE") << TextCoding::Utf16BE << glued << replaced;
    // The coding stands for a file with a mark of its own, so the mark in the text is a second
    // one. The entry also comes before any header and must still be found.
    QTest::newRow("UTF-8, a second mark after the file's own")
        << TextCoding::Utf8WithMark << mark + QStringLiteral("auth=ключ\r\n") << QStringLiteral("auth=новый\r\n");
}

void TestConfigFile::replacedEntryAfterAStrayMark()
{
    QFETCH(TextCoding, coding);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const QByteArray bytes = encodeText(text, coding);
    // The callback sees the bare value, without mark or line end, and decides for each auth entry:
    // a string replaces the value, no string leaves the entry as it is. The id line is not asked
    // about, since its name differs.
    const QByteArray replaced = IniDocument::replaceValues(
        bytes, QStringLiteral("auth"), [](const QString&, const QString& value) -> std::optional<QString> {
            if (value != QStringLiteral("ключ"))
                return std::nullopt;
            return QStringLiteral("новый");
        });
    QCOMPARE(replaced, encodeText(expected, coding));
}

void TestConfigFile::writeFailureSaysWhy_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<WriteFailure>("failure");
    // The test creates "file" as a regular file, so no folder "sub" can be made below it.
    QTest::newRow("folder cannot be made") << "file/sub/config.ini" << WriteFailure::FolderNotCreated;
    // The name has 304 characters, while the usual file systems allow 255 for one name.
    QTest::newRow("name too long") << QString(300, QLatin1Char('n')) + ".ini" << WriteFailure::BadFileName;
#ifndef _WIN32
    // Windows keeps no such bits on folders: a folder's read-only attribute does not stop a write.
    QTest::newRow("no permission") << "locked/config.ini" << WriteFailure::NoPermission;
#endif
}

void TestConfigFile::writeFailureSaysWhy()
{
    QFETCH(QString, target);
    QFETCH(WriteFailure, failure);
    writeRaw(path(QStringLiteral("file")), "a file where a folder should be");
#ifndef _WIN32
    if (failure == WriteFailure::NoPermission) {
        // Root is not held back by the folder's bits, so the write would succeed and the row would
        // prove nothing.
        if (::geteuid() == 0)
            QSKIP("root writes into every folder");
        QVERIFY(QDir().mkpath(path(QStringLiteral("locked"))));
        // The owner may enter and list the folder but not create an entry in it, and a save has to
        // create its temporary.
        QVERIFY(QFile::setPermissions(path(QStringLiteral("locked")), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
#endif
    ConfigFile config(path(target));
    WriteError error;
    QVERIFY(!config.write(Vasya, QStringLiteral("id"), QStringLiteral("1"), &error));
    QCOMPARE(error.failure, failure);
    QVERIFY(!writeFailureText(error).isEmpty());

    WriteError badName;
    // The bracket would end the header early: "[a]b]" reads as section a with text behind it. The
    // path is an ordinary one here, so the name alone is the cause of the refusal.
    QVERIFY(!ConfigFile(path()).write(QStringLiteral("a]b"), QStringLiteral("id"), QStringLiteral("1"), &badName));
    QCOMPARE(badName.failure, WriteFailure::NameNotStorable);
}

void TestConfigFile::staleSaveTemporariesRemoved()
{
    // Two minutes back, against the limit of one minute passed below, so these files are clearly
    // older than a save in progress could be.
    const QDateTime old = QDateTime::currentDateTimeUtc().addSecs(-120);
    const auto make = [this](const QString& name, const QDateTime& time) {
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Вася]\nauth=secret\n");
        // The bytes must reach the file before its time is set. Left in the buffer they would be
        // written on closing, and that would make the file new again.
        file.flush();
        // An empty time leaves the file as just written, which stands for a save that is still
        // running.
        if (time.isValid())
            QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
    };
    make(QStringLiteral("config.ini"), old);
    make(QStringLiteral("config.ini.vortak-save-AbC123"), old);
    make(QStringLiteral("config.ini.bak.vortak-save-xyz789"), old);
    // A save of another instance running now, and files that are not ours.
    make(QStringLiteral("config.ini.vortak-save-QwE456"), {});
    // Each of these names differs from a temporary in one way: another ending, no "vortak-save"
    // part, five characters at the end instead of six, another file's name in front, or more text
    // after the six characters. Age alone must not be enough to delete them.
    make(QStringLiteral("config.ini.backup"), old);
    make(QStringLiteral("config.ini.Ab12Cd"), old);
    make(QStringLiteral("config.ini.vortak-save-AbC12"), old);
    make(QStringLiteral("other.ini.vortak-save-AbC123"), old);
    make(QStringLiteral("config.ini.vortak-save-AbC123.txt"), old);

    // The two that go are the old temporaries of config.ini and of its copy, so one call covers
    // both files.
    QCOMPARE(removeStaleWriteTemporaries(path(), std::chrono::minutes(1)), 2);
    QStringList left = QDir(m_dir->path()).entryList(QDir::Files);
    // Sorts by character code, capitals before small letters, as the expected list is written:
    // "config.ini.Ab12Cd" stands before "config.ini.backup".
    left.sort();
    QCOMPARE(left,
        (QStringList{"config.ini", "config.ini.Ab12Cd", "config.ini.backup", "config.ini.vortak-save-AbC12",
            "config.ini.vortak-save-AbC123.txt", "config.ini.vortak-save-QwE456", "other.ini.vortak-save-AbC123"}));
}

void TestConfigFile::refusesNamesAndValuesThatWouldNotReadBack_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    // Written as it is, this value would become three lines: an entry, a header for the program's
    // section and a load setting in it. A value could then change settings it has nothing to do
    // with.
    QTest::newRow("line break in value") << "Вася"
                                         << "bossListPath"
                                         << "a\n[programmSettings]\nload=auto";
    QTest::newRow("carriage return in value") << "Вася"
                                              << "id"
                                              << "1\r2";
    // The header would come out as "[programmSettings]x]", so the entry would land in the
    // program's own section with text behind the header.
    QTest::newRow("bracket in section") << "programmSettings]x"
                                        << "id"
                                        << "1";
    QTest::newRow("line break in section") << "a\nb"
                                           << "id"
                                           << "1";
    // The line "a=b=1" would be read as key a with the value "b=1".
    QTest::newRow("equals in key") << "Вася"
                                   << "a=b"
                                   << "1";
    // The line ";id=1" would be read as a comment, so the value would be lost on the next read.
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
    // Gives the file something to lose. The first row tries to slip in load=auto, which would
    // replace this "manual" if it got through.
    QVERIFY(config.write(QLatin1String(ProgramSection), QStringLiteral("load"), QStringLiteral("manual")));
    const QByteArray before = readAll(path());
    QVERIFY(!config.write(section, key, value));
    QCOMPARE(readAll(path()), before);
}

// Two objects on one path must agree at once, and both must follow a file changed or deleted
// behind their backs. Keeping the parsed text between calls would break this, and a later save
// could then put old contents back over newer ones.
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
    // The writer never touches this entry, but each of its saves rewrites the file around it, so
    // it shows whether the rest of the file survives a kill too.
    QVERIFY(config.write(Vasya, QStringLiteral("id"), QStringLiteral("42")));
    // A whole value is there from the start, so a kill that comes before the writer's first save
    // still finds something to match.
    QVERIFY(config.write(QStringLiteral("load"), QStringLiteral("payload"), payload(0)));

    // Both ends are captured so they can be compared. A shortened or mixed value fails either the
    // exact count of x or the equality of the two numbers.
    const QRegularExpression whole(QStringLiteral("^(\\d+):x{20000}:(\\d+)$"));
    int maxGeneration = 0;
    for (int round = 0; round < 12; ++round) {
        QProcess writer;
        writer.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--config-writer"), path()});
        QVERIFY(writer.waitForStarted(5000));
        // Waits for the writer's "saving" line, so the delay below is measured from the start of
        // the saves and not from the start of the process.
        QVERIFY(writer.waitForReadyRead(30000));
        // Between 20 and 139 milliseconds, chosen anew each round, so the kills strike at
        // different points of a save.
        QThread::msleep(20 + QRandomGenerator::global()->bounded(120));
        writer.kill(); // SIGKILL, or TerminateProcess on Windows: no chance to finish a write
        QVERIFY(writer.waitForFinished(8000));
        // Proves that the kill ended the writer. Had a save failed, it would have returned 3 by
        // itself and the exit would count as normal.
        QCOMPARE(writer.exitStatus(), QProcess::CrashExit);

        QCOMPARE(config.read(Vasya, QStringLiteral("id")), QStringLiteral("42"));
        const QString value = config.read(QStringLiteral("load"), QStringLiteral("payload"));
        const QRegularExpressionMatch match = whole.match(value);
        // An empty value, as read from a lost file or entry, does not match either. The message is
        // cut to 80 characters because the value has about 20000.
        QVERIFY2(match.hasMatch(), qPrintable(value.left(80)));
        QCOMPARE(match.captured(1), match.captured(2));
        // Each run starts again at 1: a whole value of some run is all that can be asked for.
        maxGeneration = std::max(maxGeneration, match.captured(1).toInt());
    }
    // Some round must have found at least generation 2. Otherwise the matches above could all have
    // come from the value saved before the first writer started.
    QVERIFY2(maxGeneration > 1, "the writer was killed before it saved anything");

    // Whatever the kills left is the program's own debris, which the start removes.
    removeStaleWriteTemporaries(path(), std::chrono::seconds(0));
    // With an age limit of zero even the temporary of the last kill is old enough to go, so
    // config.ini must be all that is left, hidden files included.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"config.ini"});
}

// Written out instead of using QTEST_MAIN because the program has two roles. The writer's switch
// has to be looked at before Qt Test sees the arguments, since Qt Test would reject an option it
// does not know.
int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--config-writer") == 0) {
        QCoreApplication app(argc, argv);
        // The path came in through the command line, so it is converted from the local encoding
        // and not assumed to be UTF-8. The result of the writer becomes the exit code.
        return runWriter(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    TestConfigFile test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestConfigFile.moc"
