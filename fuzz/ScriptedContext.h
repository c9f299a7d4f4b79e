// SPDX-License-Identifier: GPL-3.0-or-later
// A game context without a server for the fuzz targets: hands out the input's replies in turn and
// keeps every request's method and every log line.
#pragma once

#include "game/GameContext.h"

#include <QStringList>

#include <utility>

namespace vortak::fuzz
{

class ScriptedContext final : public GameContext
{
public:
    explicit ScriptedContext(QStringList replies)
        : m_replies(std::move(replies))
    {
        m_session.userId = QStringLiteral("1001");
        m_session.authKey = QStringLiteral("0123456789abcdef0123456789abcdef");
    }

    QString Func(const QStringList& X) override
    {
        methods << X.value(2);
        fields << X.mid(3);
        return m_replies.isEmpty() ? QString() : m_replies[m_next++ % m_replies.size()];
    }
    void Log(const QString& Str) override { lines << Str; }
    void logRaw(const QString& line) override { lines << line; }
    Session& session() override { return m_session; }

    QStringList methods;       ///< the method of every request, in order
    QList<QStringList> fields; ///< the own fields of every request
    QStringList lines;         ///< every log line, in order

private:
    QStringList m_replies;
    qsizetype m_next = 0;
    Session m_session;
};

} // namespace vortak::fuzz
