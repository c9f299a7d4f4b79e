// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/WindowSettingsBinding.h"

#include "session/GameSession.h"
#include "shell/process/Autostart.h"
#include "shell/settings/ProgramSettings.h"
#include "ui/ActionsGroup.h"
#include "ui/BossBattleGroup.h"
#include "ui/CurrentBattleGroup.h"
#include "ui/HitsGroup.h"
#include "ui/MissionsGroup.h"
#include "ui/TForm2.h"
#include "ui/TForm3.h"
#include "ui/widgets/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>

namespace vortak
{

// Connects the loading and saving of window settings to the live window. It implements
// WindowFeatures and AutostartSwitch by forwarding to the main window's groups and to Autostart,
// and reports results in message boxes and the log. Loading, saving and the daily reset each build
// a fresh WindowSettings that calls back into this object, so no setting is cached here. Automatic
// execution, the mission walk and the boss attack have a getter and a toggle but no setter: a
// caller that wants a given state must read it first. The game, the main window and the dialog
// must outlive this object.
WindowSettingsBinding::WindowSettingsBinding(
    GameSession& game, TForm2& main, TForm3& dialog, QStringList autostartArguments, QObject* parent)
    : QObject(parent)
    , m_game(game)
    , m_main(main)
    , m_dialog(dialog)
    , m_autostartArguments(std::move(autostartArguments))
{ }

WindowSettings WindowSettingsBinding::settings()
{
    // The config path is read at each call, so a changed path takes effect with the next load or
    // save. This object is passed twice, once for each interface; as both are private bases, the
    // conversion works only inside the class.
    return {ConfigFile(m_game.configPath()), *this, m_dialog, *this};
}

void WindowSettingsBinding::saveConfig()
{
    WindowSettings windowSettings = settings();
    SaveFailure failure;
    if (windowSettings.saveConfig(m_game.session().accountName, &failure)) {
        MessageBox::show(&m_dialog, QStringLiteral("Информация"), QStringLiteral("Настройки сохранены"),
            MessageBox::Icon::Information);
        return;
    }
    // The text can span several lines. The box shows it with its breaks, while the log gets a copy
    // on one line, because replace() changes the string it is called on.
    const QString failed = windowSettings.saveFailureText(failure);
    // The box is gone once closed; the log keeps what failed and why.
    m_game.Log(QStringLiteral("Ошибка сохранения настроек. ") + QString(failed).replace(u'\n', u' '));
    MessageBox::show(&m_dialog, QStringLiteral("Ошибка"), QStringLiteral("Ошибка сохранения настроек\n") + failed,
        MessageBox::Icon::Error);
}

void WindowSettingsBinding::loadConfig()
{
    // An empty result means success and shows nothing. The box belongs to the main window, not to
    // the dialog as in saveConfig(), since sessionSettingsStep() also comes through here.
    const QString error = settings().loadConfig(m_game.session().accountName, m_game.session().autoLogin);
    if (!error.isEmpty())
        MessageBox::show(&m_main, QStringLiteral("Ошибка"),
            QStringLiteral("Не удалось применить сохранённые настройки:\n") + error, MessageBox::Icon::Warning);
}

void WindowSettingsBinding::sessionSettingsStep()
{
    const AccountSettings account(ConfigFile(m_game.configPath()), m_game.session().accountName);
    // Only the exact text "1" loads the settings; "0" or "true" leaves the window as it is.
    if (account.value(AccountKey::SaveLoadSettings) == QLatin1String("1"))
        loadConfig();
}

void WindowSettingsBinding::dailyReset()
{
    // The callback captures this, so it may be called only while this object lives.
    settings().reloadBossListDaily([this](const QString& line) { m_game.Log(line); });
}

bool WindowSettingsBinding::actionMarked(int position) const
{
    return m_main.actions().autoExecution().isMarked(position);
}

void WindowSettingsBinding::setActionMarked(int position, bool marked)
{
    m_main.actions().autoExecution().setMarked(position, marked);
}

bool WindowSettingsBinding::autoExecutionOn() const
{
    return m_main.actions().autoExecution().isOn();
}

void WindowSettingsBinding::toggleAutoExecution()
{
    // Goes through the group's own handler instead of changing autoExecution() directly, so
    // whatever else that handler does happens here too. The mission walk and the boss attack are
    // toggled the same way.
    m_main.actions().BitBtn7Click();
}

int WindowSettingsBinding::prisonIndex() const
{
    return m_main.missions().prisonBox().currentIndex();
}

void WindowSettingsBinding::setPrisonIndex(int index)
{
    QComboBox& box = m_main.missions().prisonBox();
    // An index outside the list clears the selection: with 5 entries 4 picks the last one, while 5
    // or -3 becomes -1. prisonIndex() reports -1 for no selection, so that state can be stored and
    // set again.
    box.setCurrentIndex(index >= 0 && index < box.count() ? index : -1);
}

bool WindowSettingsBinding::nightMissions() const
{
    return m_main.missions().nightBox().isChecked();
}

void WindowSettingsBinding::setNightMissions(bool checked)
{
    m_main.missions().nightBox().setChecked(checked);
}

bool WindowSettingsBinding::eatPresents() const
{
    return m_main.missions().presentsBox().isChecked();
}

void WindowSettingsBinding::setEatPresents(bool checked)
{
    m_main.missions().presentsBox().setChecked(checked);
}

bool WindowSettingsBinding::missionWalkOn() const
{
    return m_main.missions().walk().walkOn();
}

void WindowSettingsBinding::toggleMissionWalk()
{
    m_main.missions().BitBtn9Click();
}

int WindowSettingsBinding::automaticHit() const
{
    return m_main.bossBattle().currentBattle().hits().automaticHit();
}

void WindowSettingsBinding::setAutomaticHit(int number)
{
    m_main.bossBattle().currentBattle().hits().setAutomaticHit(number);
}

bool WindowSettingsBinding::bossAttackOn() const
{
    return m_main.bossBattle().bossAttackOn();
}

void WindowSettingsBinding::toggleBossAttack()
{
    m_main.bossBattle().BitBtn14Click();
}

bool WindowSettingsBinding::replaceBossQueue(const QString& path, QString* errorText)
{
    return m_main.bossBattle().bossQueue().load(path, errorText);
}

bool WindowSettingsBinding::enable(WriteError* error)
{
    // The path is that of the running executable, taken at each call, so enabling again after the
    // program has moved hands over the new place.
    return Autostart::enable(QCoreApplication::applicationFilePath(), m_autostartArguments, error);
}

bool WindowSettingsBinding::disable(WriteError* error)
{
    return Autostart::disable(error);
}

QString WindowSettingsBinding::location() const
{
    return Autostart::entryLocation();
}

} // namespace vortak
