// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <cstdio>
#include <optional>

namespace vortak
{

/// The program's command line, the same for the windowed program and the one without windows.
struct CommandLine
{
    QString configOption;  ///< --config FILE, empty for the usual place
    bool demo = false;     ///< --demo
    bool headless = false; ///< --headless
    bool stats = false;    ///< --stats: the history's table on standard output, then the end
    QString account;       ///< the first --account NAME (--stats' account), empty for the last login's
    // The service of several accounts.
    QStringList accounts;     ///< every --account NAME, in the order given
    bool allAccounts = false; ///< --all-accounts
    bool status = false;      ///< --status: ask the running service, then the end
    int days = 30;            ///< --days N, at most MaxDays
    // The control page of the service.
    QString web;                 ///< --web [ADDRESS:]PORT, empty when nothing is to listen
    bool setWebPassword = false; ///< --set-web-password: ask the page's password, store its hash, end

    /// A hundred years: more reaches past any history and past the dates the day column holds.
    static constexpr int MaxDays = 36600;

    /// Which program reads the line: the one with windows leaves Qt's own options to QApplication,
    /// the one without windows refuses them.
    enum class Program { Windowed, Headless };

    /// True when the program runs without windows: --headless, --all-accounts, --web, or --account
    /// without --stats.
    bool startsService() const { return headless || allAccounts || !web.isEmpty() || (!accounts.isEmpty() && !stats); }

    /// Reads --config, --demo, --headless, --stats, --account, --all-accounts, --status, --web, --set-web-password,
    /// --days, --help and --version. Returns an exit code when the program ends here (help, version, a bad argument),
    /// else nullopt with the options filled. Qt's own texts of the help and the errors are those of the application
    /// object's catalogue.
    static std::optional<int> parse(
        const QStringList& arguments, CommandLine& options, Program kind = Program::Windowed);
    /// main()'s parse, on an application object of its own that is gone when it returns: Qt's texts
    /// come in Russian from its catalogue, and the windowed program makes its QApplication (which
    /// needs a display) only after --help, --version and a bad argument are answered. The windowed
    /// program reads the arguments without Qt's own options here, and again what its QApplication
    /// leaves; platform, if given, receives the value of -platform.
    static std::optional<int> read(
        int& argc, char** argv, CommandLine& options, Program program, QString* platform = nullptr);
    /// main()'s first step, before any key is read: no core file and no attaching, the parent's
    /// console, the application's names and version.
    static void prepareProcess();
    /// Writes text, UTF-8, to standard output or error at once (a buffered console's too).
    static void print(std::FILE* stream, const QString& text);
};

} // namespace vortak
