// SPDX-License-Identifier: GPL-3.0-or-later
// The small deterministic game behind the stand-in server's unscripted methods.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <memory>

namespace vortak::sim
{

/// Thread-safe. One player whatever user id and key the requests carry.
class DemoGame final
{
public:
    DemoGame();
    ~DemoGame();
    DemoGame(const DemoGame&) = delete;
    DemoGame& operator=(const DemoGame&) = delete;

    /// The reply body to one game request; the empty text for methods the game does not know.
    QString reply(const QString& method, const QList<QPair<QString, QString>>& fields);

private:
    class State;
    std::unique_ptr<State> m_state;
};

} // namespace vortak::sim
