// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AppStart.h"

#include "app/AppHistory.h"
#include "app/Headless.h"
#include "app/HeadlessProgram.h"
#include "app/ServiceStatus.h"
#include "session/Game.h"
#include "session/UpdateCheck.h"
#include "shell/process/ProcessExit.h"
#include "shell/process/SingleInstance.h"
#include "shell/settings/ProgramSettings.h"
#include "ui/HistoryWindow.h"
#include "ui/TForm1.h"
#include "ui/TForm2.h"
#include "ui/TForm3.h"
#include "ui/TForm4.h"
#include "ui/widgets/MessageBox.h"
#include "ui/widgets/WindowPlace.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

namespace vortak
{

namespace
{
// Without any of these Qt finds no window system and aborts with a page of text; an explicit
// platform (offscreen, vnc) needs no display. Windows and macOS always have theirs.
bool hasDisplay([[maybe_unused]] const QString& platformOption)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    return !platformOption.isEmpty() || !qEnvironmentVariableIsEmpty("DISPLAY")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
#else
    return true;
#endif
}

void sayNoDisplay(const QString& reason)
{
    CommandLine::print(stderr,
        QStringLiteral("vortak: нет дисплея (%1): запустите программу в графическом сеансе, с --headless или задайте "
                       "QT_QPA_PLATFORM\n")
            .arg(reason));
}

/// While the application object connects to the window system: a display that cannot be reached
/// ends the program with the one line of a missing display instead of Qt's page and abort. Qt's
/// other messages of that time come out as usual when it is over.
class DisplayGuard final
{
public:
    DisplayGuard() { s_previous = qInstallMessageHandler(&DisplayGuard::hold); }
    ~DisplayGuard()
    {
        qInstallMessageHandler(s_previous);
        for (const Held& message : std::exchange(s_held, {}))
            pass(message);
    }
    DisplayGuard(const DisplayGuard&) = delete;
    DisplayGuard& operator=(const DisplayGuard&) = delete;

private:
    struct Held
    {
        QtMsgType type;
        QByteArray file, function, category;
        int line;
        QString text;
    };

    static void pass(const Held& message)
    {
        const QMessageLogContext context(
            message.file.constData(), message.line, message.function.constData(), message.category.constData());
        if (s_previous != nullptr)
            s_previous(message.type, context, message.text);
    }

    static void hold(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        s_held.append({type, context.file, context.function, context.category, context.line, text});
        if (type != QtFatalMsg)
            return;
        const QString unreachable = QStringLiteral("could not connect to display");
        for (const Held& message : std::as_const(s_held)) {
            if (message.text.contains(unreachable)) {
                // Qt names the display it tried (DISPLAY's, or that of -display).
                const QString display =
                    message.text.mid(message.text.indexOf(unreachable) + unreachable.size()).trimmed();
                sayNoDisplay(display.isEmpty() ? QStringLiteral("не удалось подключиться к дисплею")
                                               : QStringLiteral("не удалось подключиться к %1").arg(display));
                std::_Exit(1);
            }
        }
        // Another failure of the platform: Qt's own words, then its abort.
        for (const Held& message : std::exchange(s_held, {}))
            pass(message);
    }

    static inline QtMessageHandler s_previous = nullptr;
    static inline QList<Held> s_held;
};
} // namespace

AppStart::AppStart() = default;

AppStart::~AppStart()
{
    m_program.end();
}

void AppStart::tearDown()
{
    // The login window is connected to the main window; the demo server outlives every window.
    m_login.reset();
    m_attack.reset();
    m_historyWindow.reset();
    m_settingsBinding.reset();
    m_settings.reset();
    m_main.reset();
}

std::optional<int> AppStart::parseCommandLine(const QStringList& arguments, Options& options)
{
    return CommandLine::parse(arguments, options);
}

bool AppStart::start(const Options& options)
{
    return m_program.start(options);
}

void AppStart::close()
{
    if (m_main)
        m_main->close();
    else
        ProcessExit::now(0);
}

void AppStart::sayClaimed(const QString& configPath)
{
    QTextStream(stderr) << "vortak: " << QDir::toNativeSeparators(configPath)
                        << " уже используется запущенной программой Vortak; её окно выведено вперёд" << Qt::endl;
}

void AppStart::sayLogFileFailure(const QString& failure)
{
    m_startNotices.show(QStringLiteral("Ошибка"), failure, Notices::Icon::Warning);
}

KeyStorage AppStart::keyStorage(const Options& options) const
{
    // The demo keeps its keys sealed: it must never write into the user's keyring.
    return options.demo ? KeyStorage::SealedOnly : KeyStorage::KeyringOrSealed;
}

void AppStart::showSession(Game& game, const ProgramSettings& settings)
{
    // The keys' lines of the start come next: the panel is there to show them.
    m_main = std::make_unique<TForm2>(game);
    m_main->setCredit(settings.creditText(), settings.creditUrl());
}

bool AppStart::finish(Accounts accounts, const ProgramSettings& settings, const Options& options)
{
    // The main window owns the other windows: they get no taskbar button of their own and stay
    // over it.
    m_settings = std::make_unique<TForm3>(m_main.get());
    bindSettingsDialog(options);
    m_attack = std::make_unique<TForm4>(game(), m_main.get());
    QObject::connect(m_main.get(), &TForm2::attackWindowRequested, m_attack.get(), &TForm4::Button32Click);
    m_main->addCompanion(*m_settings);
    m_main->addCompanion(*m_attack);
    m_settings->setAnchor(m_main.get());
    m_login = std::make_unique<TForm1>(game(), std::move(accounts), settings.updateHost());
    connectWindows(*m_login, *m_main);
    QObject::connect(m_main.get(), &TForm2::statisticsRequested, m_main.get(), [this] { showHistory(); });
    QObject::connect(&m_program.instance(), &SingleInstance::raiseRequested, m_main.get(), [this] { raiseWindow(); });
    return m_login->FormCreate();
}

void AppStart::showHistory()
{
    if (!m_historyWindow) {
        m_historyWindow = std::make_unique<HistoryWindow>(history(), m_main.get());
        m_main->addCompanion(*m_historyWindow);
        placeOver(*m_historyWindow, m_main.get());
    }
    m_historyWindow->showFor(game().session().accountName);
}

void AppStart::raiseWindow()
{
    QWidget* window = m_login->isLoggedIn() ? static_cast<QWidget*>(m_main.get()) : m_login.get();
    window->showNormal();
    window->raise();
    window->activateWindow();
    // A box that waits for an answer comes over it: the window answers nothing until it is closed.
    if (QWidget* box = QApplication::activeModalWidget()) {
        box->raise();
        box->activateWindow();
    }
}

void AppStart::bindSettingsDialog(const Options& options)
{
    // The autostart entry starts the program as it runs now: the same config file, the demo again.
    QStringList autostartArguments;
    if (options.demo)
        autostartArguments << QStringLiteral("--demo");
    else if (!options.configOption.isEmpty())
        autostartArguments << QStringLiteral("--config") << QFileInfo(configPath()).absoluteFilePath();
    Game& run = game();
    run.setAutostartArguments(autostartArguments);
    m_settingsBinding = run.bindSettingsDialog(*m_settings);
    m_main->setSettingsDialog(m_settings.get());
    QObject::connect(m_settings.get(), &TForm3::saveRequested, m_main.get(), &TForm2::saveConfig);
    QObject::connect(m_main.get(), &TForm2::settingsRequested, m_settings.get(), &TForm3::toggleFrom);
}

void AppStart::connectWindows(TForm1& login, TForm2& main)
{
    QObject::connect(&login, &TForm1::shownForLogin, &main, &TForm2::hide);
    QObject::connect(&login, &TForm1::loggedIn, &main, [&main](bool automatic) {
        main.showAfterLogin(automatic);
        main.startSession();
    });
    QObject::connect(&login, &TForm1::closedBeforeLogin, &main, &TForm2::close);
}

int AppStart::run(int& argc, char** argv)
{
    CommandLine::prepareProcess();

    // --help, --version and a bad argument are answered before any window system is needed.
    Options options;
    QString platform;
    if (const auto code = CommandLine::read(argc, argv, options, CommandLine::Program::Windowed, &platform))
        return *code;
    // Before the claim of the config file and any display: beside a running program, over ssh.
    if (options.stats)
        return printHistoryStats(argc, argv, options);
    if (options.setWebPassword)
        return HeadlessStart::setWebPassword(argc, argv, options);
    if (options.status)
        return printServiceStatus(argc, argv, options);
    if (options.startsService())
        return runHeadlessProgram(argc, argv, options);
    if (!hasDisplay(platform)) {
        sayNoDisplay(QStringLiteral("не заданы DISPLAY и WAYLAND_DISPLAY"));
        return 1;
    }
    auto guard = std::make_optional<DisplayGuard>();
    QApplication app(argc, argv);
    guard.reset();
    // Standard dialogs and context menus in Russian like the rest of the program.
    MessageBox::installTranslations();
    // Qt took its own options (-style, -platform, …) out of the arguments: the rest is the program's.
    options = {};
    if (const auto code = CommandLine::parse(QCoreApplication::arguments(), options))
        return *code;
    // Wayland compositors match the window to the installed desktop entry, and so to its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(VORTAK_APP_ID));
    // The program ends by closing its main or login window, never because a dialog was the last
    // window to close while the main window lives in the tray.
    QApplication::setQuitOnLastWindowClosed(false);
    AppStart start;
    if (!start.start(options))
        return start.endCode();
    return app.exec();
}

} // namespace vortak
