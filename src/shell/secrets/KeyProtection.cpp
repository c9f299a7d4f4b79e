// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/secrets/KeyProtection.h"

#include "shell/secrets/KeyringStore.h"
#include "shell/secrets/SealedStore.h"

#include <QDir>
#include <QFileInfo>

#include <optional>
#include <string>

#ifdef _WIN32
#include <windows.h>
// dpapi.h needs what windows.h defines.
#include <dpapi.h>
#endif

namespace vortak
{

namespace
{

// marker, then the kind of protection, then its data in base64url: one line, no '=' to trim.
constexpr auto Marker = "$vortak1$";
constexpr auto KeyringKind = "keyring$";
constexpr auto SealedKind = "sealed$";
constexpr auto DpapiKind = "dpapi$";

constexpr auto Base64Options = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QString encode(const char* kind, const QByteArray& data)
{
    return QLatin1String(Marker) + QLatin1String(kind) + QString::fromLatin1(data.toBase64(Base64Options));
}

std::optional<QByteArray> decode(const QString& body)
{
    const QByteArray::FromBase64Result result =
        QByteArray::fromBase64Encoding(body.toLatin1(), Base64Options | QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return *result;
}

// The file's own path even where it does not exist yet (the first save creates it) or is reached
// through a link: one file, one name.
QString canonicalPath(const QString& path)
{
    const QFileInfo file(path);
    QString existing = file.canonicalFilePath();
    if (!existing.isEmpty())
        return existing;
    const QString folder = file.absoluteDir().canonicalPath();
    if (!folder.isEmpty())
        return folder + QLatin1Char('/') + file.fileName();
    return QDir::cleanPath(file.absoluteFilePath());
}

#ifdef _WIN32
std::optional<QByteArray> dpapiProtect(const QString& key)
{
    QByteArray plain = key.toUtf8();
    DATA_BLOB in{static_cast<DWORD>(plain.size()), reinterpret_cast<BYTE*>(plain.data())};
    DATA_BLOB out{};
    if (!CryptProtectData(&in, L"Vortak", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return std::nullopt;
    QByteArray sealed(reinterpret_cast<const char*>(out.pbData), static_cast<qsizetype>(out.cbData));
    LocalFree(out.pbData);
    SecureZeroMemory(plain.data(), static_cast<SIZE_T>(plain.size()));
    return sealed;
}

std::optional<QString> dpapiUnprotect(QByteArray sealed)
{
    DATA_BLOB in{static_cast<DWORD>(sealed.size()), reinterpret_cast<BYTE*>(sealed.data())};
    DATA_BLOB out{};
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return std::nullopt;
    const QString key =
        QString::fromUtf8(reinterpret_cast<const char*>(out.pbData), static_cast<qsizetype>(out.cbData));
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return key;
}
#endif

} // namespace

bool isProtectedAuth(const QString& stored)
{
    return stored.startsWith(QLatin1String(Marker));
}

QString keyringEntry(const QString& configPath, const QString& account)
{
    // An account name holds no "]", so the name ends at the first one whatever the path holds.
    return QStringLiteral("auth [") + account.trimmed().toCaseFolded() + QStringLiteral("] ")
        + canonicalPath(configPath);
}

QString protectAuth(const QString& entry, const QString& key, KeyStorage storage)
{
    if (key.isEmpty())
        return {};
    if (storage == KeyStorage::KeyringOrSealed && KeyringStore::store(entry, key))
        return encode(KeyringKind, entry.toUtf8());
#ifdef _WIN32
    if (std::optional<QByteArray> sealed = dpapiProtect(key))
        return encode(DpapiKind, *sealed);
#else
    if (std::optional<QByteArray> sealed = SealedStore::seal(key))
        return encode(SealedKind, *sealed);
#endif
    // Nowhere to keep it safely: store nothing rather than the key in clear.
    return {};
}

QString AuthSealer::protect(const QString& key)
{
#ifdef _WIN32
    return protectAuth({}, key, KeyStorage::SealedOnly);
#else
    if (key.isEmpty())
        return {};
    if (std::optional<QByteArray> sealed = m_sealer.seal(key))
        return encode(SealedKind, *sealed);
    return {};
#endif
}

UnprotectedAuth readAuth(const QString& stored)
{
    if (!isProtectedAuth(stored))
        return {stored, true};
    const QStringView rest = QStringView(stored).mid(qsizetype(std::char_traits<char>::length(Marker)));
    const auto body = [&rest](const char* kind) -> std::optional<QByteArray> {
        const QLatin1String prefix(kind);
        if (!rest.startsWith(prefix))
            return std::nullopt;
        return decode(rest.mid(prefix.size()).toString());
    };
    if (std::optional<QByteArray> entry = body(KeyringKind)) {
        KeyringStore::Lookup lookup = KeyringStore::read(QString::fromUtf8(*entry));
        // A forgotten entry reads as empty like any key that cannot be had; a keyring that did not
        // answer says nothing of the key.
        return {std::move(lookup.secret), lookup.status != KeyringStore::Lookup::Status::NoAnswer};
    }
    if (std::optional<QByteArray> sealed = body(SealedKind))
        return {SealedStore::open(*sealed).value_or(QString()), true};
#ifdef _WIN32
    if (std::optional<QByteArray> sealed = body(DpapiKind))
        return {dpapiUnprotect(*sealed).value_or(QString()), true};
#else
    Q_UNUSED(DpapiKind);
#endif
    return {};
}

QString unprotectAuth(const QString& stored)
{
    return readAuth(stored).key;
}

QString keyringEntryOf(const QString& stored)
{
    const QString keyringPrefix = QLatin1String(Marker) + QLatin1String(KeyringKind);
    if (!stored.startsWith(keyringPrefix))
        return {};
    const std::optional<QByteArray> entry = decode(stored.mid(keyringPrefix.size()));
    return entry ? QString::fromUtf8(*entry) : QString();
}

void forgetProtectedAuth(const QString& stored)
{
    const QString entry = keyringEntryOf(stored);
    if (!entry.isEmpty())
        KeyringStore::remove(entry);
}

} // namespace vortak
