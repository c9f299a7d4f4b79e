// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/QtOptions.h"

#include <QString>
#include <array>

namespace vortak
{

namespace
{
// Separates Qt's own options from a command line and lists them for the help, both from one table.
// split walks the arguments once and looks each dashed name up with find; a match goes to taken
// and its value is dropped, except that of platform, which is kept, while everything else goes to
// rest in its original order. valueName does two jobs: its text is the placeholder in helpText,
// and its being null tells split that no value follows.
struct QtOption
{
    QLatin1String name;
    const char* valueName; // nullptr: a switch
    const char* description;
};

// The ones that QGuiApplication and QApplication take on every platform, then those of the X11
// plug-in (taken when it is the one in use).
const std::array Options
{
    QtOption{QLatin1String("platform"), "платформа", "Модуль платформы: xcb, wayland, offscreen…"},
        QtOption{QLatin1String("platformpluginpath"), "путь", "Папка, где искать модули платформ."},
        QtOption{QLatin1String("platformtheme"), "тема", "Тема платформы."},
        QtOption{QLatin1String("plugin"), "модуль", "Загрузить модуль ввода."},
        QtOption{QLatin1String("qwindowgeometry"), "геометрия", "Размер и место первого окна: 800x600+0+0."},
        QtOption{QLatin1String("qwindowicon"), "значок", "Значок окон."},
        QtOption{QLatin1String("qwindowtitle"), "заголовок", "Заголовок первого окна."},
        QtOption{QLatin1String("reverse"), nullptr, "Окна справа налево."},
        QtOption{QLatin1String("session"), "сеанс", "Сеанс диспетчера сеансов для восстановления."},
        QtOption{QLatin1String("style"), "стиль", "Стиль окон: Fusion, Windows…"},
        QtOption{QLatin1String("stylesheet"), "файл", "Таблица стилей окон."},
        QtOption{QLatin1String("widgetcount"), nullptr, "Вывести при выходе число виджетов."},
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
        QtOption{QLatin1String("display"), "дисплей", "X-дисплей вместо заданного в DISPLAY."},
        QtOption{QLatin1String("name"), "имя", "Имя программы для X11 (класс окон)."},
        QtOption{QLatin1String("geometry"), "геометрия", "То же, что -qwindowgeometry (X11)."},
        QtOption{QLatin1String("title"), "заголовок", "То же, что -qwindowtitle (X11)."},
        QtOption{QLatin1String("icon"), "значок", "То же, что -qwindowicon (X11)."},
        QtOption{QLatin1String("visual"), "номер", "Визуал X11 окон."},
        QtOption{QLatin1String("nograb"), nullptr, "Не захватывать мышь и клавиатуру."},
        QtOption{QLatin1String("dograb"), nullptr, "Захватывать мышь и клавиатуру в отладчике."},
#endif
};

const QtOption* find(QStringView name)
{
    // The match is exact and case-sensitive, so an abbreviated name is not found and stays with
    // the program's arguments.
    for (const QtOption& option : Options)
        if (name == option.name)
            return &option;
    return nullptr;
}
} // namespace

QtOptions QtOptions::split(const QStringList& arguments)
{
    QtOptions result;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        QStringView name(argument);
        // The program's name, plain words and a lone "-" or "--" carry no option name, so they
        // pass through untouched.
        if (i == 0 || !name.startsWith(u'-') || name == u"-" || name == u"--") {
            result.rest << argument;
            continue;
        }
        name = name.mid(name.startsWith(u"--") ? 2 : 1);
        // Only the style and the style sheet take their value after '='.
        const qsizetype equals = name.indexOf(u'=');
        // The name is looked up without its "=value" part, so "style=Fusion" finds "style".
        const QStringView bare = equals < 0 ? name : name.left(equals);
        const QtOption* option = find(bare);
        // A known name with '=' still counts as foreign unless it is style or stylesheet:
        // "-platform=xcb" goes to rest whole.
        if (option == nullptr || (equals >= 0 && bare != u"style" && bare != u"stylesheet")) {
            result.rest << argument;
            continue;
        }
        // The '=' is searched again in the full argument because equals was counted after the
        // dashes: in "--style=Fusion" it is 5 there but 7 here, which keeps "--style".
        result.taken << (equals < 0 ? argument : argument.left(argument.indexOf(u'=')));
        if (option->valueName == nullptr || equals >= 0)
            continue;
        // A value is always consumed together with its option, so only the very last argument can
        // end up here.
        if (i + 1 == arguments.size()) {
            if (result.missingValue.isEmpty())
                result.missingValue = argument;
            continue;
        }
        // Steps over the value whatever it looks like, even with a leading dash. For {app,
        // -platform, offscreen, -x}, platform becomes "offscreen" and rest is {app, -x}.
        ++i;
        if (bare == u"platform")
            result.platform = arguments.at(i);
    }
    return result;
}

QString QtOptions::helpText()
{
    QStringList names;
    qsizetype width = 0;
    for (const QtOption& option : Options) {
        QString name = QStringLiteral("  -") + option.name;
        if (option.valueName != nullptr)
            name += QStringLiteral(" <") + QString::fromUtf8(option.valueName) + u'>';
        // The column width is known only after every name is built, hence two passes. The widest,
        // "  -qwindowgeometry <геометрия>", has 30 characters, so descriptions start after 32.
        width = qMax(width, name.size());
        names << name;
    }
    QString text = QStringLiteral("\nПараметры Qt (с одним или двумя дефисами):\n");
    // names was filled in table order, so index i picks the matching description.
    for (qsizetype i = 0; i < names.size(); ++i)
        text += names.at(i).leftJustified(width + 2) + QString::fromUtf8(Options.at(size_t(i)).description) + u'\n';
    return text;
}

} // namespace vortak
