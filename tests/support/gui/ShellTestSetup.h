// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SimServer.h"
#include "api/ServerTable.h"

#include <QTemporaryDir>
#include <array>
#include <memory>
#include <optional>

namespace vortak::test
{

/// A temporary config.ini, six stand-in game servers, and the seams of the windows answered:
/// boxes never block, the process is never ended, no browser opens.
class ShellTestSetup final
{
public:
    ShellTestSetup();
    ~ShellTestSetup();

    const QString& configPath() const { return m_configPath; }
    QString logPath() const;
    /// vortak.log without the date that begins each of its lines.
    QString logText() const;
    /// Replaces config.ini with this text (UTF-8).
    void writeConfig(const QString& text);
    QString readConfig() const;

    sim::SimServer& server(int serverNumber) { return *m_servers[static_cast<size_t>(serverNumber - 1)]; }
    ServerTable serverTable() const;
    /// A server whose connections are refused at once.
    void refuse(int serverNumber);

    /// The exit code the program would have ended with, if it tried.
    const std::optional<int>& exitCode() const { return m_exitCode; }
    const QList<QUrl>& openedUrls() const { return m_openedUrls; }

private:
    QTemporaryDir m_dir;
    QString m_configPath;
    std::array<std::unique_ptr<sim::SimServer>, 6> m_servers;
    std::optional<int> m_exitCode;
    QList<QUrl> m_openedUrls;
};

} // namespace vortak::test
