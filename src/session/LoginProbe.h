// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "api/HttpClient.h"

#include <QString>
#include <array>
#include <functional>

namespace vortak
{

/// The login's walk over the six game servers: the first server whose office reply carries a
/// non-empty ideascount takes the session.
class LoginProbe final
{
public:
    enum class Outcome {
        LoggedIn,
        NoAnswer,  ///< no valid reply and at least one request failed
        WrongData, ///< every server answered, none with ideascount
    };
    struct Result
    {
        Outcome outcome = Outcome::WrongData;
        int serverNumber = 1; ///< the server that answered, or the last one probed
        /// Why each server probed did not take the login (index 0 is server 1); empty for the one
        /// that did and for those not probed.
        std::array<QString, 6> reasons;
    };

    static constexpr int ServerCount = 6;

    /// office(serverNumber) sends the office request to that server and returns its reply, with
    /// the reason when the exchange failed.
    static Result run(const std::function<HttpReply(int serverNumber)>& office);
    /// The reason given for a reply that is not a logged-in player's.
    static QString notThePlayersAnswer();

    /// The login window's bottom line while server serverNumber is tried.
    static QString progressText(int serverNumber);

    /// The warning shown for a failed outcome.
    static QString errorText(Outcome outcome);
    /// The warning shown instead of a login while the servers are the placeholders of a fresh
    /// config.ini: what to set, and where.
    static QString placeholderText(const QString& configPath);
};

} // namespace vortak
