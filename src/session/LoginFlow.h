// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace vortak
{

class Accounts;
class GameSession;
class Notices;

/// What the login shows while it runs: the login window, or nothing when there is none.
class LoginDisplay
{
public:
    virtual ~LoginDisplay() = default;
    /// The servers are being probed: the entries are fixed meanwhile (busy), and each server tried
    /// is named (only where the player sees the window).
    virtual void setProbing(bool busy) = 0;
    virtual void showProbeProgress(int serverNumber) = 0;
};

/// The login as a flow, with or without a login window: the account's entries checked, the six
/// servers probed, and the session values written when one answers.
class LoginFlow final
{
public:
    enum class Outcome {
        LoggedIn,
        NoAccount,          ///< "Создайте свой аккаунт"
        NoUserId,           ///< the account names no player: nothing to send
        KeyUnreadable,      ///< the keyring did not give the account's key
        PlaceholderServers, ///< config.ini still names no real game server
        ProbeFailed,        ///< no server answered, or none took the user id and key
    };

    /// The entries a login starts from.
    struct Entries
    {
        QString account;
        QString userId;
        QString key;
        bool keyUnreadable = false;
    };

    /// game takes the session values and sends the probe; notices shows the failures. Both must
    /// outlive the flow.
    LoginFlow(GameSession& game, Notices& notices);

    /// The login: a failure is shown through notices and leaves the session's user id and key as
    /// the probe left them; on success the session holds the account, user id, key and server.
    Outcome login(const Entries& entries, LoginDisplay* display = nullptr);

    /// The entries of the account a login without window starts from: the last login's account
    /// when it is there, else the first one; an empty account when there is none.
    static Entries startEntries(const Accounts& accounts);

    /// The start's update check ("Доступно обновление"): true when the player took the update, and
    /// then address holds where it is (empty when the site gave none, which notices reports).
    bool offerUpdate(const QString& updateHost, QString* address);

private:
    GameSession& m_game;
    Notices& m_notices;
};

} // namespace vortak
