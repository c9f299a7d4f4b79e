// SPDX-License-Identifier: GPL-3.0-or-later
#include "DemoGame.h"

#include <mutex>

namespace vortak::sim
{

class DemoGame::State
{
public:
    std::mutex mutex;
};

DemoGame::DemoGame()
    : m_state(std::make_unique<State>())
{
}

DemoGame::~DemoGame() = default;

QString DemoGame::reply(const QString& method, const QList<QPair<QString, QString>>& fields)
{
    Q_UNUSED(fields);
    const std::lock_guard lock(m_state->mutex);
    if (method == QLatin1String("office"))
        return QStringLiteral("<ideascount>0</ideascount>");
    return {};
}

} // namespace vortak::sim
