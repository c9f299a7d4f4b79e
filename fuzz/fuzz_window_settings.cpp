// SPDX-License-Identifier: GPL-3.0-or-later
// loadConfig over any stored window settings of an account: the nine steps in their order, each
// reading its value as the file holds it (or its default), a value out of range harmless, and a
// value that cannot be applied ending the load at its step with a text, the later steps undone.
#include "Check.h"
#include "api/WholeNumber.h"
#include "settings/WindowSettings.h"
#include "shell/settings/IniDocument.h"
#include "shell/settings/ProgramSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

using namespace vortak;

namespace
{
// Doubles as the section name written into config.ini and as the argument of loadConfig; the two
// must stay the same text, or the load would look in a section that the input never filled.
const QString Account = QStringLiteral("Вася");
// The order is the input format: the first value goes to the first key, and so on. Reordering or
// inserting a key changes what every existing input means.
const QStringList AccountKeys{QStringLiteral("actions"), QStringLiteral("prison"), QStringLiteral("doPrison"),
    QStringLiteral("autoHit"), QStringLiteral("bossListPath"), QStringLiteral("loadBossList"),
    QStringLiteral("saveLoadSettings")};

/// Every call the load makes, in order, as one text each.
class Recorder final : public WindowFeatures, public SettingsDialogDisplay, public AutostartSwitch
{
public:
    QStringList calls;
    // When false, replaceBossQueue fails with a text, which drives the load into its early end.
    bool queueLoads = true;
    // Kept between calls, because the path set by one step is read back through bossListPath by a
    // later one.
    QString path;

    // The getters report everything as off or zero, and the toggles do not change that. A toggle
    // is therefore recorded each time it is called, so a repeated one shows as an extra entry.
    bool actionMarked(int) const override { return false; }
    void setActionMarked(int position, bool marked) override
    {
        calls << QStringLiteral("mark %1 %2").arg(position).arg(int(marked));
    }
    bool autoExecutionOn() const override { return false; }
    void toggleAutoExecution() override { calls << QStringLiteral("autoExecution"); }
    int prisonIndex() const override { return 0; }
    void setPrisonIndex(int index) override { calls << QStringLiteral("prison %1").arg(index); }
    bool nightMissions() const override { return false; }
    void setNightMissions(bool checked) override { calls << QStringLiteral("night %1").arg(int(checked)); }
    bool eatPresents() const override { return false; }
    void setEatPresents(bool checked) override { calls << QStringLiteral("presents %1").arg(int(checked)); }
    bool missionWalkOn() const override { return false; }
    void toggleMissionWalk() override { calls << QStringLiteral("missionWalk"); }
    int automaticHit() const override { return 0; }
    void setAutomaticHit(int number) override { calls << QStringLiteral("hit %1").arg(number); }
    bool bossAttackOn() const override { return false; }
    void toggleBossAttack() override { calls << QStringLiteral("bossAttack"); }
    // The call is recorded before the outcome is decided, so a refused queue still leaves its
    // entry in the list.
    bool replaceBossQueue(const QString& from, QString* errorText) override
    {
        calls << QStringLiteral("queue ") + from;
        if (!queueLoads && errorText)
            *errorText = QStringLiteral("Не удалось открыть ") + from;
        return queueLoads;
    }

    bool loadSettingsChecked() const override { return false; }
    void setLoadSettingsChecked(bool checked) override { calls << QStringLiteral("loadSettings %1").arg(int(checked)); }
    bool loadBossListChecked() const override { return false; }
    void checkLoadBossList() override { calls << QStringLiteral("loadBossList"); }
    QString bossListPath() const override { return path; }
    void setBossListPath(const QString& to) override
    {
        path = to;
        calls << QStringLiteral("path ") + to;
    }
    bool autoStartChecked() const override { return false; }
    void setAutoStartChecked(bool checked) override { calls << QStringLiteral("autoStart %1").arg(int(checked)); }
    bool autoLoginChosen() const override { return false; }
    void setAutoLoginChosen(bool automatic) override { calls << QStringLiteral("autoLogin %1").arg(int(automatic)); }

    bool enable(WriteError*) override { return true; }
    bool disable(WriteError*) override { return true; }
    QString location() const override { return QStringLiteral("autostart"); }
};

// position counts from 1 and must not be lower. Past the end of the text the flag is off; within
// it, any character but '0' is on: for "0x", position 1 is false, 2 is true and 3 is false.
bool flagAt(const QString& text, qsizetype position)
{
    return position <= text.size() && text.at(position - 1) != u'0';
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first byte is read below without another check, and size - 1 would wrap around for an
    // empty input.
    if (size < 1 || size > 64 * 1024)
        return 0;
    // Static, so one folder serves all inputs of the process; the queue file inside is written
    // only once.
    static QTemporaryDir dir(QFileInfo(QStringLiteral("/dev/shm")).isDir()
            ? QStringLiteral("/dev/shm/fuzz_window_settings-XXXXXX")
            : QDir::tempPath() + QStringLiteral("/fuzz_window_settings-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    // A queue file that exists, for a bossListPath of "@".
    const QString queueFile = dir.filePath(QStringLiteral("bosses.txt"));
    if (!QFileInfo::exists(queueFile)) {
        QFile file(queueFile);
        CHECK(file.open(QIODevice::WriteOnly) && file.write("Кирпич - 1\n") > 0);
    }

    // The first byte: bit 0 the automatic-login flag, bit 1 whether the queue file loads, bit 2
    // autoStart "1"; the rest: the account's values in key order, split at 0x01.
    const QList<QByteArray> values =
        QByteArray(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1)).split('\x01');
    QByteArray bytes =
        QByteArray("[programmSettings]\nautoStart=") + (data[0] & 4 ? "1" : "0") + "\n[" + Account.toUtf8() + "]\n";
    // Input "101", 0x01, "5" becomes the lines "actions=101" and "prison=5", and the other keys
    // stay absent. Values beyond the seventh are written as bare lines without a key.
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i < AccountKeys.size())
            bytes += AccountKeys.at(i).toUtf8() + '=';
        bytes += (values.at(i) == "@" ? QFile::encodeName(queueFile) : values.at(i)) + '\n';
    }
    {
        // The block closes the file, which flushes it before loadConfig reads the path. Opening
        // for writing truncates, so nothing of the previous input remains.
        QFile file(path);
        CHECK(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    }
    // The expectation reads the finished text again instead of using the split values, since a
    // value may itself hold newlines and so add keys or sections. A text with a NUL counts as an
    // empty document: every key then gives its default.
    const QString text = IniDocument::decodeText(bytes);
    const IniDocument document = text.contains(QChar(0)) ? IniDocument() : IniDocument::fromText(text);
    const auto stored = [&](const char* key) {
        return document.value(Account, QLatin1String(key), settingDefault(QLatin1String(key)));
    };

    Recorder recorder;
    recorder.queueLoads = data[0] & 2;
    WindowSettings settings(ConfigFile(path), recorder, recorder, recorder);
    const QString error = settings.loadConfig(Account, data[0] & 1);

    // The calls the nine steps make, from the stored values alone.
    QStringList expected;
    // Unset means that the load runs to its end; otherwise it holds the part that the error text
    // must contain.
    std::optional<QString> expectedError;
    // A lambda, so that return can drop all the remaining steps at once, as a failed step does in
    // the load.
    [&] {
        const QString actions = stored(AccountKey::Actions);
        for (int position = 1; position <= 6; ++position)
            expected << QStringLiteral("mark %1 %2").arg(position).arg(int(flagAt(actions, position)));
        // Stricter than the six marks: only an exact '1' in seventh place switches this on.
        // "1010102" marks 1, 3 and 5 but leaves automatic execution alone.
        if (actions.size() >= 7 && actions.at(6) == u'1')
            expected << QStringLiteral("autoExecution");
        const QString prison = stored(AccountKey::Prison);
        // Only the form of the number matters here: "+07" gives "prison 7" and "999" is passed on
        // as it is, while "7x" ends the load.
        const std::optional<int> index = wholeNumberIfAny(prison);
        if (!index) {
            expectedError = prison;
            return;
        }
        expected << QStringLiteral("prison %1").arg(*index);
        const QString doPrison = stored(AccountKey::DoPrison);
        expected << QStringLiteral("night %1").arg(int(flagAt(doPrison, 1)))
                 << QStringLiteral("presents %1").arg(int(flagAt(doPrison, 2)));
        if (doPrison.size() >= 3 && doPrison.at(2) == u'1')
            expected << QStringLiteral("missionWalk");
        const QString autoHit = stored(AccountKey::AutoHit);
        // Compared as text, so "5" or "01" makes no call and raises no error.
        if (autoHit == u"1" || autoHit == u"2" || autoHit == u"3" || autoHit == u"4")
            expected << QStringLiteral("hit ") + autoHit;
        const QString bossListPath = stored(AccountKey::BossListPath);
        QString shownPath;
        // A path that names no existing file is skipped without an error, and shownPath stays
        // empty like the recorder's own path.
        if (!bossListPath.isEmpty() && QFileInfo(bossListPath).isFile()) {
            expected << QStringLiteral("path ") + bossListPath;
            shownPath = bossListPath;
        }
        // The queue is requested even when no path was accepted, then with an empty one. If it is
        // refused, the attack toggle and the three final calls must not appear, while the earlier
        // calls stand.
        if (stored(AccountKey::LoadBossList) == u"1") {
            expected << QStringLiteral("loadBossList") << QStringLiteral("queue ") + shownPath;
            if (!(data[0] & 2)) {
                expectedError = QStringLiteral("Не удалось открыть ") + shownPath;
                return;
            }
            expected << QStringLiteral("bossAttack");
        }
        // The automatic login comes from the argument of loadConfig and the autostart from the
        // program's section, not from the account. With a NUL in the text the autostart is
        // expected off.
        expected << QStringLiteral("loadSettings %1").arg(int(stored(AccountKey::SaveLoadSettings) == u"1"))
                 << QStringLiteral("autoLogin %1").arg(int(bool(data[0] & 1)))
                 << QStringLiteral("autoStart %1").arg(int(!text.contains(QChar(0)) && (data[0] & 4)));
    }();
    // Comparing whole lists catches a missing, extra or misplaced call, and after an early end
    // also any step made too late.
    CHECK(recorder.calls == expected);
    if (!expectedError)
        CHECK(error.isEmpty());
    else
        CHECK(!error.isEmpty() && error.contains(*expectedError));
    return 0;
}
