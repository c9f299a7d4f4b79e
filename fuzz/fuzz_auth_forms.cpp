// SPDX-License-Identifier: GPL-3.0-or-later
// The stored auth forms: any stored text, the sealed form of any key, that form with one character
// changed, and the keyring reference of any account. A marked value never reads as a clear key, a
// changed sealed form reads as its key or as nothing, a key and a reference come back as they went
// in. The keyring is never asked: it is switched off for the process, so a reference is only parsed.
#include "Check.h"
#include "shell/secrets/KeyProtection.h"
#include "shell/secrets/KeyringStore.h"
#include "shell/secrets/SealedStore.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace vortak;

namespace
{
const QString Marker = QStringLiteral("$vortak1$");
const QString KeyringPrefix = Marker + QStringLiteral("keyring$");
const QString SealedPrefix = Marker + QStringLiteral("sealed$");
constexpr auto Base64Options = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

bool isFormCharacter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_'
        || c == u'$';
}

// One auth.key per process, in memory where there is one: a new file for each input would make
// the disk the whole cost of a run.
void useOwnKeyFile()
{
    static QTemporaryDir dir(QFileInfo(QStringLiteral("/dev/shm")).isDir()
            ? QStringLiteral("/dev/shm/fuzz_auth_forms-XXXXXX")
            : QDir::tempPath() + QStringLiteral("/fuzz_auth_forms-XXXXXX"));
    static const bool ready = [] {
        SealedStore::setKeyFileForTesting(dir.filePath(QStringLiteral("auth.key")));
        KeyringStore::disable();
        return true;
    }();
    CHECK(ready && dir.isValid());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 64 * 1024)
        return 0;
    useOwnKeyFile();
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 2), static_cast<qsizetype>(size - 2));

    // Any stored value.
    const UnprotectedAuth stored = readAuth(text);
    if (!isProtectedAuth(text)) {
        CHECK(stored.key == text && stored.readable);
    } else {
        // Nothing here was sealed under this process's key, and no keyring answers.
        CHECK(stored.key.isEmpty());
        CHECK(stored.readable || text.startsWith(KeyringPrefix));
    }
    const QString entry = keyringEntryOf(text);
    CHECK(entry.isEmpty() || text.startsWith(KeyringPrefix));
    if (!entry.isEmpty())
        CHECK(keyringEntryOf(KeyringPrefix + QString::fromLatin1(entry.toUtf8().toBase64(Base64Options))) == entry);
    forgetProtectedAuth(text);

    // The input as a key: sealed, it reads back the same, on one line of the form's characters.
    const QString sealed = protectAuth(QStringLiteral("unused"), text, KeyStorage::SealedOnly);
    if (text.isEmpty()) {
        CHECK(sealed.isEmpty());
    } else {
        CHECK(isProtectedAuth(sealed) && keyringEntryOf(sealed).isEmpty());
        CHECK(std::all_of(sealed.cbegin(), sealed.cend(), isFormCharacter));
        const UnprotectedAuth opened = readAuth(sealed);
        CHECK(opened.key == text && opened.readable);

        // One character of the form behind its marker changed (the first two bytes say which and
        // to what): the key or nothing, never another text.
        const qsizetype body = SealedPrefix.size();
        CHECK(sealed.startsWith(SealedPrefix) && sealed.size() > body);
        QString changed = sealed;
        changed[body + data[0] % (changed.size() - body)] = QChar(data[1]);
        const UnprotectedAuth reread = readAuth(changed);
        CHECK(reread.key.isEmpty() || reread.key == text);
    }

    // The keyring reference of the input as an account name of this file comes back whole.
    const QString account = keyringEntry(QStringLiteral("/nonexistent/config.ini"), text);
    CHECK(keyringEntryOf(KeyringPrefix + QString::fromLatin1(account.toUtf8().toBase64(Base64Options))) == account);
    return 0;
}
