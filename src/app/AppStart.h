// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/CommandLine.h"
#include "app/DemoSetup.h"
#include "app/ProgramStart.h"
#include "game/DisplayBinding.h"
#include "ui/widgets/MessageBox.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace vortak
{

class Game;
class HistoryStore;
class HistoryWindow;
class SettingsDialogDisplay;
class TForm1;
class TForm2;
class TForm3;
class TForm4;

/// The program's start with windows: the command line and the display, the sequence every start
/// shares (ProgramStart), then the windows in their order (main window, settings dialog, attack
/// window, login window), all hidden until the login window decides what to show.
class AppStart final : private StartFace
{
public:
    using Options = CommandLine;

    AppStart();
    ~AppStart() override;
    AppStart(const AppStart&) = delete;
    AppStart& operator=(const AppStart&) = delete;

    /// Reads the options of CommandLine::parse. Returns an exit code when the program ends here
    /// (help, version, a bad argument), else nullopt with the options filled.
    static std::optional<int> parseCommandLine(const QStringList& arguments, Options& options);

    /// Creates the windows; false when the program ends at once (the demo server could not start,
    /// the update was taken, or another program runs for the same config.ini), with endCode().
    bool start(const Options& options);
    int endCode() const { return m_program.endCode(); }

    /// main(): the command line, the application object, the start, the message loop.
    static int run(int& argc, char** argv);

    /// The login window hands over to the main window: the main window stays hidden while the
    /// login window shows, shows itself and starts the session after the login, and ends the
    /// program when the login window is closed before a login.
    static void connectWindows(TForm1& login, TForm2& main);

    Game& game() { return m_program.game(); }
    TForm2& mainWindow() { return *m_main; }
    TForm1& loginWindow() { return *m_login; }
    TForm3& settingsDialog() { return *m_settings; }
    TForm4& attackWindow() { return *m_attack; }
    HistoryStore& history() { return m_program.history(); }
    /// "Статистика" of the tray menu and the log's menu: the window of the logged-in account.
    void showHistory();
    /// The window "Статистика" once it was opened, else nullptr.
    HistoryWindow* historyWindow() { return m_historyWindow.get(); }
    /// The demo's stand-in server, or nullptr.
    sim::SimServer* demoServer() { return m_program.demoServer(); }
    const QString& configPath() const { return m_program.configPath(); }

    /// The demo account that a new user finds in the demo config.ini.
    static constexpr auto DemoAccount = DemoSetup::DemoAccount;
    static constexpr auto DemoUserId = DemoSetup::DemoUserId;
    static constexpr auto DemoKey = DemoSetup::DemoKey;

private:
    // StartFace
    Notices& startNotices() override { return m_startNotices; }
    void sayClaimed(const QString& configPath) override;
    void sayLogFileFailure(const QString& failure) override;
    void close() override;
    KeyStorage keyStorage(const Options& options) const override;
    void showSession(Game& game, const ProgramSettings& settings) override;
    bool finish(Accounts accounts, const ProgramSettings& settings, const Options& options) override;
    void tearDown() override;

    /// A later start for the same config.ini: the login window before the login, else the main one.
    void raiseWindow();
    /// The settings dialog's button, its save, the stored settings at login and the daily reset.
    void bindSettingsDialog(const Options& options);

    BoxNotices m_startNotices;
    std::unique_ptr<TForm2> m_main;
    std::unique_ptr<TForm3> m_settings;
    DisplayBinding<SettingsDialogDisplay> m_settingsBinding; // ends in tearDown(), before the dialog and the game
    std::unique_ptr<TForm4> m_attack;
    std::unique_ptr<TForm1> m_login;
    std::unique_ptr<HistoryWindow> m_historyWindow;
    ProgramStart m_program{*this}; // last: it ends first, the windows with it
};

} // namespace vortak
