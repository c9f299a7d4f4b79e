// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShellTestSetup.h"

#include "shell/process/ProcessExit.h"
#include "ui/TrayIcon.h"
#include "ui/widgets/MessageBox.h"
#include "ui/widgets/UrlOpener.h"

#include <QFile>
#include <QRegularExpression>
#include <QUrl>

namespace vortak::test
{

ShellTestSetup::ShellTestSetup()
    : m_configPath(m_dir.filePath(QStringLiteral("config.ini")))
{
    for (auto& server : m_servers) {
        server = std::make_unique<sim::SimServer>();
        server->start(0);
    }
    MessageBox::setNonInteractive(true);
    MessageBox::clearShown();
    // Both handlers capture this, so they must not outlive the object; the destructor takes them
    // out. A second exit overwrites the first code, while opened addresses add up in order.
    ProcessExit::setHandlerForTesting([this](int code) { m_exitCode = code; });
    UrlOpener::setHandlerForTesting([this](const QUrl& url) { m_openedUrls.append(url); });
}

ShellTestSetup::~ShellTestSetup()
{
    ProcessExit::setHandlerForTesting({});
    UrlOpener::setHandlerForTesting({});
    // Not set by the constructor; reset here so that a test's own choice of tray availability does
    // not carry over into the next test.
    TrayIcon::setAvailableForTesting(std::nullopt);
    MessageBox::clearShown();
    for (auto& server : m_servers)
        server->stop();
}

QString ShellTestSetup::logPath() const
{
    return m_dir.filePath(QStringLiteral("vortak.log"));
}

QString ShellTestSetup::logText() const
{
    QFile file(logPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The multiline option lets ^ match after each line break, not just at the start of the text,
    // so one count and one remove cover the whole log.
    static const QRegularExpression date(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} "), QRegularExpression::MultilineOption);
    QString text = QString::fromUtf8(file.readAll());
    // Counts line breaks, so the last line must end with one. Two dated lines with a single break
    // between them give 2 dates against 1, and the text comes back with its dates.
    const qsizetype lines = text.count(QLatin1Char('\n'));
    // Every line has its date: a line without one is left in and fails the comparison.
    if (text.count(date) != lines)
        return text;
    return text.remove(date);
}

void ShellTestSetup::writeConfig(const QString& text)
{
    QFile file(m_configPath);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(text.toUtf8());
}

QString ShellTestSetup::readConfig() const
{
    QFile file(m_configPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

ServerTable ShellTestSetup::serverTable() const
{
    ServerTable table;
    // Slot i belongs to server number i + 1, the same numbering server() uses.
    for (size_t i = 0; i < m_servers.size(); ++i)
        table.servers[i] = m_servers[i]->address();
    table.referer = QStringLiteral("http://127.0.0.1/client");
    return table;
}

void ShellTestSetup::refuse(int serverNumber)
{
    // Numbers run from 1 to 6: refuse(1) affects m_servers[0] and leaves the other five answering
    // as before. A number outside that range would index past the array.
    server(serverNumber).setFault(QString(), sim::Fault::Refused);
}

} // namespace vortak::test
