// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/WindowSettings.h"

#include "api/WholeNumber.h"
#include "shell/settings/ProgramSettings.h"

#include <QDir>
#include <QFileInfo>

namespace vortak
{

namespace
{
// Carries one account's settings between the config file, the main window's features and the
// settings dialog. Several switches share one text of 0 and 1 characters, so the load must read
// positions in the order the save joins them. Load and save go step by step and stop at the first
// failure, without undoing what went before. A daily reload, apart from both, takes its boss list
// file from the dialog, not from the config file.
constexpr int MarkableActions = 6;

/// Position 1.. of a flag text; a missing position counts as "0", any other character as set.
bool flagAt(const QString& text, int position)
{
    // The size is tested first because QString::at needs an index inside the text: "10" gives true
    // for position 1 and false for 2 and 3. Positions start at 1, so a caller must not pass 0.
    return position <= text.size() && text.at(position - 1) != u'0';
}

QChar digit(bool on)
{
    return on ? u'1' : u'0';
}
} // namespace

WindowSettings::WindowSettings(
    ConfigFile file, WindowFeatures& features, SettingsDialogDisplay& dialog, AutostartSwitch& autostart)
    : m_file(std::move(file))
    , m_features(features)
    , m_dialog(dialog)
    , m_autostart(autostart)
{ }

// Features come first and the dialog's last three controls at the end. A bad prison number or an
// unreadable boss list returns early, so the steps after it leave their targets as they were. The
// toggles are applied without asking for the current state, so the load counts on those features
// being off when it starts.
QString WindowSettings::loadConfig(const QString& account, bool autoLoginFlag)
{
    const AccountSettings settings(m_file, account);

    const QString actions = settings.value(AccountKey::Actions);
    for (int position = 1; position <= MarkableActions; ++position)
        m_features.setActionMarked(position, flagAt(actions, position));
    // The seventh character is the auto execution switch, and here just '1' counts, unlike in
    // flagAt. "1010011" marks actions 1, 3 and 6 and then toggles auto execution.
    if (actions.size() >= 7 && actions.at(6) == u'1')
        m_features.toggleAutoExecution();

    const QString prison = settings.value(AccountKey::Prison);
    // wholeNumber reports text that is no number by throwing; the catch turns that into the
    // message for the caller and ends the load.
    try {
        m_features.setPrisonIndex(wholeNumber(prison));
    } catch (const std::exception&) {
        return QStringLiteral("«%1» — не целое число (ключ %2 раздела [%3] в %4)")
            .arg(prison, QLatin1String(AccountKey::Prison), account, m_file.path());
    }

    const QString doPrison = settings.value(AccountKey::DoPrison);
    m_features.setNightMissions(flagAt(doPrison, 1));
    m_features.setEatPresents(flagAt(doPrison, 2));
    if (doPrison.size() >= 3 && doPrison.at(2) == u'1')
        m_features.toggleMissionWalk();

    const QString autoHit = settings.value(AccountKey::AutoHit);
    // The length test keeps a text such as "12" from being taken as hit 1. A saved "0", meaning no
    // hit chosen, fails the range test, so the present choice stays.
    if (autoHit.size() == 1 && autoHit.at(0) >= u'1' && autoHit.at(0) <= u'4')
        m_features.setAutomaticHit(autoHit.at(0).digitValue());

    const QString bossListPath = settings.value(AccountKey::BossListPath);
    // A stored path whose file is gone is dropped and the dialog keeps the path it has. This step
    // must precede the check below, which asks the user for a file when the path is empty.
    if (!bossListPath.isEmpty() && QFileInfo(bossListPath).isFile())
        m_dialog.setBossListPath(bossListPath);

    if (settings.value(AccountKey::LoadBossList) == QLatin1String("1")) {
        m_dialog.checkLoadBossList();
        QString errorText;
        // The path is read back from the dialog, since the check above may have let the user pick
        // another one. The attack is toggled only after the queue was filled.
        if (!m_features.replaceBossQueue(m_dialog.bossListPath(), &errorText))
            return errorText;
        m_features.toggleBossAttack();
    }

    m_dialog.setLoadSettingsChecked(settings.value(AccountKey::SaveLoadSettings) == QLatin1String("1"));
    m_dialog.setAutoLoginChosen(autoLoginFlag);
    m_dialog.setAutoStartChecked(ProgramSettings(m_file).autoStart());
    return {};
}

bool WindowSettings::saveConfig(const QString& account, SaveFailure* failure)
{
    SaveFailure ignored;
    // A caller that passes no failure still gets the same steps: they write into a local one that
    // is dropped.
    SaveFailure& failed = failure ? *failure : ignored;
    QString actions;
    for (int position = 1; position <= MarkableActions; ++position)
        actions += digit(m_features.actionMarked(position));
    // Appended after the six marks, this becomes character 7, where loadConfig looks for it.
    actions += digit(m_features.autoExecutionOn());
    // Three characters in the order loadConfig reads them: "101" is night missions on, presents
    // off, mission walk on.
    const QString doPrison = QString(digit(m_features.nightMissions())) + digit(m_features.eatPresents())
        + digit(m_features.missionWalkOn());
    // Read once, so that the stored value and the autostart entry below follow the same choice.
    const bool autoStart = m_dialog.autoStartChecked();
    const auto key = [](const char* name) { return QString::fromLatin1(name); };

    // Two rewrites of the file instead of ten: with many accounts each one counts.
    failed.write = SaveFailure::Write::File;
    // The && skips the program section when the account's write fails, so the last login is not
    // set to an account whose settings were not stored.
    const bool written =
        m_file.write(account,
            {{key(AccountKey::Actions), actions}, {key(AccountKey::Prison), QString::number(m_features.prisonIndex())},
                {key(AccountKey::DoPrison), doPrison},
                {key(AccountKey::SaveLoadSettings), digit(m_dialog.loadSettingsChecked())},
                {key(AccountKey::LoadBossList), digit(m_dialog.loadBossListChecked())},
                {key(AccountKey::BossListPath), m_dialog.bossListPath()},
                {key(AccountKey::AutoHit), QString::number(m_features.automaticHit())}},
            &failed.error)
        && m_file.write(QLatin1String(ProgramSection),
            {{key(ProgramKey::LastLogin), account},
                {key(ProgramKey::Load), key(m_dialog.autoLoginChosen() ? LoadAuto : LoadManual)},
                {key(ProgramKey::AutoStart), digit(autoStart)}},
            &failed.error);
    if (!written)
        return false;
    // The step is named before it is tried, so a false return already carries the right one. By
    // now the file is written and stays so even if the entry fails.
    failed.write = autoStart ? SaveFailure::Write::AutostartOn : SaveFailure::Write::AutostartOff;
    if (!(autoStart ? m_autostart.enable(&failed.error) : m_autostart.disable(&failed.error)))
        return false;
    // Clears the step named above; otherwise a successful save would still report an autostart
    // failure.
    failed = {};
    return true;
}

QString WindowSettings::saveFailureText(const SaveFailure& failure) const
{
    QString what;
    switch (failure.write) {
    case SaveFailure::Write::None:
        return {};
    case SaveFailure::Write::File:
        what = QStringLiteral("Не удалось записать файл %1.").arg(QDir::toNativeSeparators(m_file.path()));
        break;
    case SaveFailure::Write::AutostartOn:
        what = QStringLiteral("Не удалось создать запись автозапуска %1.").arg(m_autostart.location());
        break;
    case SaveFailure::Write::AutostartOff:
        what = QStringLiteral("Не удалось удалить запись автозапуска %1.").arg(m_autostart.location());
        break;
    }
    const QString why = writeFailureText(failure.error);
    // The second line is added only when there is a reason, so the text never ends in an empty
    // line.
    return why.isEmpty() ? what : what + u'\n' + why;
}

void WindowSettings::reloadBossListDaily(const std::function<void(const QString&)>& log)
{
    if (!m_dialog.loadBossListChecked())
        return;
    const QString path = m_dialog.bossListPath();
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        log(QStringLiteral("Не найден файл боссов!"));
        return;
    }
    // A file that exists but cannot be read leaves the queue as it was; the clock goes on.
    QString errorText;
    if (!m_features.replaceBossQueue(path, &errorText))
        return;
    log(QStringLiteral("Список боссов успешно обновлен"));
    // The test is needed because the toggle would switch off an attack that is already running.
    if (!m_features.bossAttackOn())
        m_features.toggleBossAttack();
}

} // namespace vortak
