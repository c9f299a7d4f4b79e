// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>

class QTimer;

namespace vortak
{

class GameSession;
class TForm1;

/// --headless: the program without anyone at the screen (a systemd user service). Qt runs on its
/// offscreen platform, every box and file chooser becomes a log line with its safe answer (No, no
/// file), every log line is echoed to standard output for the journal, keys are sealed rather than
/// kept in a keyring nobody can unlock, the login is automatic and a failed one is tried again.
class HeadlessRun final : public QObject
{
    Q_OBJECT

public:
    static constexpr int RetryInterval = 10 * 60 * 1000;

    /// Before the application object exists: the offscreen platform.
    static void prepare();

    /// After the session exists and before the login window is created.
    explicit HeadlessRun(GameSession& game, QObject* parent = nullptr);
    ~HeadlessRun() override;

    /// After the login window's creation: while it has not logged in, it tries again every
    /// RetryInterval.
    void watchLogin(TForm1& login);
    QTimer& retryTimer() { return *m_retry; }

private:
    void retry();
    void sealKeys();

    GameSession& m_game;
    QPointer<TForm1> m_login;
    QTimer* m_retry = nullptr;
};

} // namespace vortak
