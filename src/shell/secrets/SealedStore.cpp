// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/secrets/SealedStore.h"

#include "shell/settings/AppPaths.h"
#include "shell/settings/GuardedText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <sodium.h>

#include <array>

#ifndef _WIN32
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vortak
{

namespace
{

using Key = std::array<unsigned char, crypto_secretbox_KEYBYTES>;

GuardedText& keyFileOverride()
{
    static GuardedText path;
    return path;
}

bool sodiumReady()
{
    // sodium_init gives 0 the first time and 1 when already initialised, so only a negative result
    // is a failure. It is tried once, and a failure holds for the whole process.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

std::optional<Key> readKey(const QString& path)
{
    QFile file;
#ifndef _WIN32
    // Opened without blocking and checked on the open descriptor: a named pipe in the key file's
    // place would otherwise hang every seal and every login until something writes into it.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat info = {};
    // Once the open succeeds, AutoCloseHandle makes file the owner of fd.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)
        || !file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
#else
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
#endif
    // Asks for one byte more than a key has: with 32-byte keys, a longer file yields 33 bytes and
    // a cut one fewer than 32, and both are refused below.
    const QByteArray bytes = file.read(static_cast<qint64>(crypto_secretbox_KEYBYTES) + 1);
    if (bytes.size() != static_cast<qsizetype>(crypto_secretbox_KEYBYTES))
        return std::nullopt;
    Key key{};
    std::copy(bytes.cbegin(), bytes.cend(), key.begin());
    return key;
}

// A new key is written to a private temporary file and then hard-linked into place: the link
// fails if another process was first, and nobody ever sees a half-written key file.
std::optional<Key> createKey(const QString& path)
{
#ifndef _WIN32
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return std::nullopt;
    Key key{};
    randombytes_buf(key.data(), key.size());
    // Made in the key's own folder, because a hard link cannot cross file systems. The temporary
    // name goes when this object does; the linked name stays.
    QTemporaryFile temporary(path + QStringLiteral(".XXXXXX"));
    if (!temporary.open())
        return std::nullopt;
    temporary.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Synced before the link, so that the final name does not appear ahead of its contents should
    // the power fail.
    const bool written = temporary.write(reinterpret_cast<const char*>(key.data()), static_cast<qint64>(key.size()))
            == static_cast<qint64>(key.size())
        && temporary.flush() && ::fsync(temporary.handle()) == 0;
    sodium_memzero(key.data(), key.size());
    if (!written)
        return std::nullopt;
    const QByteArray from = QFile::encodeName(temporary.fileName());
    const QByteArray to = QFile::encodeName(path);
    // EEXIST is no failure: another process linked its key first, and that key counts.
    if (::link(from.constData(), to.constData()) != 0 && errno != EEXIST)
        return std::nullopt;
    // Read back rather than returned from memory, so that processes racing here all end up with
    // the key that is in the file.
    return readKey(path);
#else
    Q_UNUSED(path);
    return std::nullopt; // Windows protects with DPAPI instead.
#endif
}

// Only a missing file leads to a new key.
std::optional<Key> keyForSealing()
{
    const QString path = SealedStore::keyFilePath();
    if (std::optional<Key> key = readKey(path))
        return key;
    if (!QFileInfo::exists(path))
        return createKey(path);
    // Another program (a second account's service started at the same time) may have made it
    // between the two looks; a file still unreadable now is damaged, and replacing it would lose
    // every sealed key.
    return readKey(path);
}

} // namespace

QString SealedStore::keyFilePath()
{
    if (QString path = keyFileOverride().get(); !path.isEmpty())
        return path;
    return QDir(AppPaths::userDataDir()).absoluteFilePath(QStringLiteral("auth.key"));
}

void SealedStore::setKeyFileForTesting(const QString& path)
{
    keyFileOverride().set(path);
}

SealedStore::Sealer::~Sealer()
{
    sodium_memzero(m_key.data(), m_key.size());
}

std::optional<QByteArray> SealedStore::Sealer::seal(const QString& secret)
{
    static_assert(std::tuple_size_v<decltype(m_key)> == crypto_secretbox_KEYBYTES);
    // The first call settles the state: later calls reuse the key without touching the file, and
    // after a failure this Sealer refuses every secret without trying again.
    if (m_state == State::Unread) {
        std::optional<Key> key = sodiumReady() ? keyForSealing() : std::nullopt;
        m_state = key ? State::Ready : State::Failed;
        if (key) {
            m_key = *key;
            sodium_memzero(key->data(), key->size());
        }
    }
    if (m_state != State::Ready)
        return std::nullopt;
    const QByteArray plain = secret.toUtf8();
    // The result is nonce, then MAC, then ciphertext as long as the text: 24 + 16 + 10 = 50 bytes
    // for a secret of 10 bytes. open relies on this layout.
    QByteArray sealed(static_cast<qsizetype>(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) + plain.size(),
        Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(sealed.data());
    // A fresh nonce for each secret: repeating one under the same key would break the encryption.
    // Sealing the same secret twice therefore gives different bytes.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
        reinterpret_cast<const unsigned char*>(plain.constData()), static_cast<unsigned long long>(plain.size()), nonce,
        m_key.data());
    return sealed;
}

// The temporary Sealer reads the key file on each call and wipes its copy at the end; keep one
// Sealer for many secrets.
std::optional<QByteArray> SealedStore::seal(const QString& secret)
{
    return Sealer().seal(secret);
}

std::optional<QString> SealedStore::open(const QByteArray& sealed)
{
    if (!sodiumReady())
        return std::nullopt;
    constexpr auto overhead = static_cast<qsizetype>(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES);
    // Anything shorter has no room for nonce and MAC and would give plain a negative size. Exactly
    // 40 bytes is valid: an empty secret.
    if (sealed.size() < overhead)
        return std::nullopt;
    // Unlike sealing, this never creates a key: a new one could open nothing sealed before.
    std::optional<Key> key = readKey(keyFilePath());
    if (!key)
        return std::nullopt;
    QByteArray plain(sealed.size() - overhead, Qt::Uninitialized);
    const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.constData());
    // The length passed covers MAC and ciphertext but not the nonce: 50 - 24 = 26 for the 10-byte
    // secret.
    const int result =
        crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), nonce + crypto_secretbox_NONCEBYTES,
            static_cast<unsigned long long>(sealed.size() - static_cast<qsizetype>(crypto_secretbox_NONCEBYTES)), nonce,
            key->data());
    sodium_memzero(key->data(), key->size());
    // The MAC did not match: the data was changed or sealed with another key, so nothing of plain
    // is used.
    if (result != 0)
        return std::nullopt;
    return QString::fromUtf8(plain);
}

} // namespace vortak
