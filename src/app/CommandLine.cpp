// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandLine.h"

#include "app/QtOptions.h"

#include "shell/process/Console.h"
#include "shell/process/Undumpable.h"
#include "shell/settings/AppPaths.h"
#include "shell/text/QtTranslations.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>

namespace vortak
{

// Turns an argument list into a filled CommandLine, answering help, version and bad arguments
// itself by returning an exit code: 0 for an answered question, 2 for a refused line. read() is
// the entry for a main(): it splits off Qt's own options, hands the rest to parse(), and checks
// the two against each other. parse() writes the fields as it goes and stops at the first error,
// so only nullopt means that the struct is complete. prepareProcess() has to run before, since it
// sets the name and version that the answers print.
void CommandLine::print(std::FILE* stream, const QString& text)
{
    // The length written is that of the UTF-8 bytes, not of the QString: «Нет» has 3 characters
    // but 6 bytes.
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    // Output into a pipe or a file is normally held back until a block is full; without the flush
    // a log line could appear long after its event.
    std::fflush(stream);
}

namespace
{
// Qt's usage line names the program as it was started (a path), or by a placeholder without an
// application object: ours names it by its file name.
QString helpText(const QCommandLineParser& parser, const QString& program)
{
    QString text = parser.helpText();
    // The placeholder has to match the text that QCommandLineParser itself uses when no
    // application object exists, or it would not be found below.
    const QString started = QCoreApplication::instance() != nullptr ? QCoreApplication::arguments().value(0)
                                                                    : QStringLiteral("<executable_name>");
    // An empty text is found at position 0 of any string, and the name would then be pushed in
    // before the whole help; -1 skips the replacement.
    const qsizetype at = started.isEmpty() ? -1 : text.indexOf(started);
    // Only a hit in the first line counts, so the same text further down stays. In "Usage:
    // /opt/x/vortak [options]" the path is found at 7 and its 13 characters give way to the file
    // name.
    if (at >= 0 && at < text.indexOf(u'\n'))
        text.replace(at, started.size(), program);
    return text;
}
} // namespace

// The checks run in a fixed order: syntax, help, version, stray arguments, then the values. So
// --help is answered even beside --days 0, while an unknown option is refused although --help
// stands next to it. The fields are written only after the check for stray arguments, and days
// keeps its default unless --days is given.
std::optional<int> CommandLine::parse(const QStringList& arguments, CommandLine& options, Program kind)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        AppPaths::programCaption() + QStringLiteral(": программа, которая играет в Тюрягу за вас."));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption configOption(QStringLiteral("config"),
        QStringLiteral("Использовать ФАЙЛ как config.ini (он создаётся при первой записи)."), QStringLiteral("ФАЙЛ"));
    const QCommandLineOption demoOption(QStringLiteral("demo"),
        QStringLiteral("Играть на встроенном демонстрационном сервере игры с готовым демо-аккаунтом."));
    parser.addOption(configOption);
    parser.addOption(demoOption);
    const QCommandLineOption headlessOption(QStringLiteral("headless"),
        QStringLiteral("Работать без окон (как служба пользователя): входить автоматически, на каждый вопрос "
                       "отвечать «Нет», выводить журнал на стандартный вывод, повторять неудавшийся вход "
                       "каждые 10 минут."));
    parser.addOption(headlessOption);
    const QCommandLineOption statsOption(QStringLiteral("stats"),
        QStringLiteral("Вывести статистику из истории программы по дням и завершиться (окно не открывается, "
                       "запущенной программе это не мешает)."));
    const QCommandLineOption accountOption(QStringLiteral("account"),
        QStringLiteral("Играть аккаунтом ИМЯ без окон (можно указать несколько раз: одна служба играет всеми "
                       "названными); с --stats — статистика аккаунта ИМЯ (одного). По умолчанию — аккаунт "
                       "последнего входа."),
        QStringLiteral("ИМЯ"));
    const QCommandLineOption daysOption(QStringLiteral("days"),
        QStringLiteral("Статистика за последние N дней, включая сегодняшний (по умолчанию 30, не больше %1).")
            .arg(MaxDays),
        QStringLiteral("N"));
    parser.addOption(statsOption);
    parser.addOption(accountOption);
    parser.addOption(daysOption);
    // The control page of the service.
    const QCommandLineOption webOption(QStringLiteral("web"),
        QStringLiteral("Открыть страницу управления службой на [АДРЕС:]ПОРТ (по умолчанию адрес 127.0.0.1; порт 0 — "
                       "любой свободный). Вход по паролю: сохранённому (--set-web-password) или новому при каждом "
                       "запуске, который выводится на стандартный вывод. Другой адрес, кроме 127.0.0.1, — только "
                       "с сохранённым паролем."),
        QStringLiteral("[АДРЕС:]ПОРТ"));
    const QCommandLineOption setWebPasswordOption(QStringLiteral("set-web-password"),
        QStringLiteral("Запросить пароль страницы управления (дважды, с терминала без отображения или со "
                       "стандартного ввода), сохранить в config.ini только его хеш и завершиться."));
    parser.addOption(webOption);
    parser.addOption(setWebPasswordOption);
    // The service of several accounts.
    const QCommandLineOption allAccountsOption(QStringLiteral("all-accounts"),
        QStringLiteral("Работать без окон одной службой за все аккаунты из config.ini, у которых есть id и ключ: "
                       "у каждого свой журнал vortak-ИМЯ.log, входы по очереди через loginSpacing секунд."));
    const QCommandLineOption statusOption(QStringLiteral("status"),
        QStringLiteral("Спросить запущенную службу этого config.ini о её аккаунтах и вывести по строке на "
                       "каждый (если служба не запущена — код завершения 3)."));
    parser.addOption(allAccountsOption);
    parser.addOption(statusOption);

    // A list without a program name still gives one, and a path is cut to its last part, so that
    // messages begin alike wherever the program was started from.
    const QString program = QFileInfo(arguments.value(0, QStringLiteral("vortak"))).fileName();
    // The parser's process() would print and exit by itself; parse() only reports, so the caller
    // gets the code and its objects are destroyed in the normal way.
    if (!parser.parse(arguments)) {
        QTextStream(stderr) << program << ": " << parser.errorText() << Qt::endl << helpText(parser, program);
        return 2;
    }
    // addHelpOption() registers help-all too but returns just the help option, so the second one
    // is asked for by its name.
    if (parser.isSet(helpOption) || parser.isSet(QStringLiteral("help-all"))) {
        QTextStream out(stdout);
        out << helpText(parser, program);
        if (parser.isSet(QStringLiteral("help-all")))
            out << (kind == Program::Windowed ? QtOptions::helpText()
                                              : QStringLiteral("\nПараметров Qt для окон у %1 нет.\n").arg(program));
#ifdef Q_OS_WIN
        // A window program cannot make cmd.exe wait for it: its answers come after the prompt.
        if (program.compare(QLatin1String("vortak.exe"), Qt::CaseInsensitive) == 0)
            out << Qt::endl
                << QStringLiteral("В консоли (cmd, PowerShell) запускайте vortak-headless.exe с теми же параметрами: "
                                  "vortak.exe — оконная программа, и консоль не ждёт её вывода.")
                << Qt::endl;
#endif
        return 0;
    }
    if (parser.isSet(versionOption)) {
        QTextStream(stdout) << QCoreApplication::applicationName() << ' ' << QCoreApplication::applicationVersion()
                            << Qt::endl;
        return 0;
    }
    if (!parser.positionalArguments().isEmpty()) {
        QTextStream(stderr) << program << ": Лишний аргумент «" << parser.positionalArguments().constFirst() << "»."
                            << Qt::endl;
        return 2;
    }
    options.configOption = parser.value(configOption);
    options.demo = parser.isSet(demoOption);
    options.headless = parser.isSet(headlessOption);
    options.stats = parser.isSet(statsOption);
    options.accounts = parser.values(accountOption);
    // value(0) of an empty list is an empty string, which stands for the last login's account.
    // "--account A --account B" gives both in accounts and A here.
    options.account = options.accounts.value(0);
    options.allAccounts = parser.isSet(allAccountsOption);
    options.status = parser.isSet(statusOption);
    // Repeats count as well: the same name given twice beside --stats is refused.
    if (options.stats && options.accounts.size() > 1) {
        QTextStream(stderr) << program << ": --stats показывает один аккаунт, а --account указан "
                            << options.accounts.size() << " раза." << Qt::endl;
        return 2;
    }
    // The start without windows looks at allAccounts first, so names given beside it would be
    // ignored without a word.
    if (options.allAccounts && !options.accounts.isEmpty()) {
        QTextStream(stderr) << program << ": укажите либо --all-accounts, либо --account, но не оба." << Qt::endl;
        return 2;
    }
    options.web = parser.value(webOption);
    options.setWebPassword = parser.isSet(setWebPasswordOption);
    // An empty web field means that no page is wanted, so a --web with an empty or blank value has
    // to be caught here, where it is still known that the option was given. The form of the
    // address is not checked at this point.
    if (parser.isSet(webOption) && options.web.trimmed().isEmpty()) {
        QTextStream(stderr) << program << ": --web ждёт [АДРЕС:]ПОРТ, например --web 8090." << Qt::endl;
        return 2;
    }
    if (parser.isSet(daysOption)) {
        const QString value = parser.value(daysOption);
        bool ok = false;
        const qlonglong days = value.toLongLong(&ok);
        // Digits alone are a number of days, however many of them.
        const bool digits = !value.isEmpty()
            && std::all_of(value.cbegin(), value.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        // Two ways of being too large share one message: 40000 converts but exceeds MaxDays, and a
        // row of twenty nines does not fit 64 bits, so ok is false although all are digits. "abc",
        // "-5" and an empty value go on to the next check.
        if ((ok && days > MaxDays) || (!ok && digits)) {
            QTextStream(stderr) << program << ": Слишком большое число дней: " << value << " (не больше " << MaxDays
                                << ")." << Qt::endl;
            return 2;
        }
        if (!ok || days < 1) {
            QTextStream(stderr) << program << ": --days ждёт целое число дней больше нуля, а не «" << value << "»."
                                << Qt::endl;
            return 2;
        }
        // The value lies between 1 and MaxDays here, so the narrowing cannot lose anything.
        options.days = static_cast<int>(days);
    }
    return std::nullopt;
}

std::optional<int> CommandLine::read(int& argc, char** argv, CommandLine& options, Program program, QString* platform)
{
    // Destroyed on each way out of this function: Qt allows one application object at a time, and
    // the modes that follow make their own.
    const QCoreApplication app(argc, argv);
    installQtTranslations();
    // Qt's: on Windows from the command line's own UTF-16, whatever the code page.
    const QStringList arguments = QCoreApplication::arguments();
    const QtOptions qt = QtOptions::split(arguments);
    const QString name = QFileInfo(arguments.value(0, QStringLiteral("vortak"))).fileName();
    // Names the first of Qt's options only. The list must not be empty for constFirst(), which
    // both callers check beforehand.
    const auto refuse = [&] {
        QTextStream(stderr) << name << ": «" << qt.taken.constFirst()
                            << "» — параметр окон Qt, а без окон он не действует." << Qt::endl;
        return 2;
    };
    // Before parse(), so the program without windows refuses a Qt option even beside --help. The
    // windowed one can tell only after parsing, from startsService().
    if (program == Program::Headless && !qt.taken.isEmpty())
        return refuse();
    if (!qt.missingValue.isEmpty()) {
        QTextStream(stderr) << name << ": Отсутствует значение после «" << qt.missingValue << "»." << Qt::endl;
        return 2;
    }
    if (const auto code = parse(qt.rest, options, program))
        return code;
    // vortak --headless: the same answer on every platform, before the run without windows.
    if (options.startsService() && !qt.taken.isEmpty())
        return refuse();
    // Reached only when the program goes on: with an exit code the caller's string stays
    // untouched.
    if (platform != nullptr)
        *platform = qt.platform;
    return std::nullopt;
}

// The name and version are set through static functions, so they hold before any application
// object exists and outlast the short-lived one of read().
void CommandLine::prepareProcess()
{
    makeProcessUndumpable();
    useParentConsole();
    AppPaths::setApplicationNames();
    QCoreApplication::setApplicationVersion(QStringLiteral(VORTAK_VERSION_TEXT));
}

} // namespace vortak
