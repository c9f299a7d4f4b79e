// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/secrets/StoredKeys.h"

#include "shell/secrets/KeyProtection.h"
#include "shell/settings/ConfigFile.h"

namespace vortak
{

// Goes through the accounts of the settings file one by one, testing keys already protected and
// converting the others, so a failure with one account does not stop the rest.
StoredKeyReview sealStoredKeys(ConfigFile& file)
{
    StoredKeyReview review;
    const QString auth = QStringLiteral("auth");
    for (const QString& account : file.sections()) {
        if (account.compare(QLatin1String(ProgramSection), Qt::CaseInsensitive) == 0)
            continue;
        const QString stored = file.read(account, auth);
        if (stored.isEmpty())
            continue;
        if (isProtectedAuth(stored)) {
            if (unprotectAuth(account, stored).isEmpty())
                review.unreadable << account;
            continue;
        }
        const QString protectedKey = protectAuth(account, stored);
        // An empty protected form is not written, as it would wipe the key; only a successful
        // write lists the account.
        if (!protectedKey.isEmpty() && file.write(account, auth, protectedKey))
            review.sealed << account;
    }
    return review;
}

} // namespace vortak
