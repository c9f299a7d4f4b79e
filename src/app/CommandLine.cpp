// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandLine.h"

#include "shell/process/Console.h"
#include "shell/process/Undumpable.h"
#include "shell/settings/AppPaths.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

namespace vortak
{

std::optional<int> CommandLine::parse(const QStringList& arguments, CommandLine& options)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        AppPaths::programCaption() + QStringLiteral(": a client that plays Тюряга for you."));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption configOption(QStringLiteral("config"),
        QStringLiteral("Use FILE as config.ini (created on the first write)."), QStringLiteral("FILE"));
    const QCommandLineOption demoOption(QStringLiteral("demo"),
        QStringLiteral("Play against the built-in stand-in game server with a ready demo account."));
    parser.addOption(configOption);
    parser.addOption(demoOption);
    const QCommandLineOption headlessOption(QStringLiteral("headless"),
        QStringLiteral("Run without windows (a user service): log in automatically, answer every question No, "
                       "echo the log to standard output, try a failed login again every 10 minutes."));
    parser.addOption(headlessOption);

    // Parsed before the application object exists, so the help names the program itself.
    const QString program = QFileInfo(arguments.value(0, QStringLiteral("vortak"))).fileName();
    const auto helpText = [&] { return parser.helpText().replace(QLatin1String("<executable_name>"), program); };
    if (!parser.parse(arguments)) {
        QTextStream(stderr) << program << ": " << parser.errorText() << Qt::endl << helpText();
        return 2;
    }
    if (parser.isSet(helpOption) || parser.isSet(QStringLiteral("help-all"))) {
        QTextStream(stdout) << helpText();
        return 0;
    }
    if (parser.isSet(versionOption)) {
        QTextStream(stdout) << QCoreApplication::applicationName() << ' ' << QCoreApplication::applicationVersion()
                            << Qt::endl;
        return 0;
    }
    if (!parser.positionalArguments().isEmpty()) {
        QTextStream(stderr) << program << ": unexpected argument: " << parser.positionalArguments().constFirst()
                            << Qt::endl;
        return 2;
    }
    options.configOption = parser.value(configOption);
    options.demo = parser.isSet(demoOption);
    options.headless = parser.isSet(headlessOption);
    return std::nullopt;
}

void CommandLine::prepareProcess()
{
    makeProcessUndumpable();
    useParentConsole();
    AppPaths::setApplicationNames();
    QCoreApplication::setApplicationVersion(QStringLiteral(VORTAK_VERSION_TEXT));
}

QStringList CommandLine::arguments(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

} // namespace vortak
