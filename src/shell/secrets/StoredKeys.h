// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

namespace vortak
{

class ConfigFile;

/// What sealStoredKeys found among the accounts of a config.ini.
struct StoredKeyReview
{
    QStringList sealed;     ///< kept in clear until now, sealed and written back
    QStringList unreadable; ///< protected in a form that cannot be opened here (a locked keyring)
};

/// Replaces every account key kept in clear (a hand-written config.ini) by its protected form, so
/// that no key stays in clear on disk, and names the accounts whose keys cannot be read.
StoredKeyReview sealStoredKeys(ConfigFile& file);

} // namespace vortak
