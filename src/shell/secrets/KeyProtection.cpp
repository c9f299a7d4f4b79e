// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/secrets/KeyProtection.h"

#include "shell/secrets/KeyringStore.h"
#include "shell/secrets/SealedStore.h"

#include <optional>
#include <string>

#ifdef _WIN32
#include <dpapi.h>
#include <windows.h>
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

// One entry per account; names match without regard to case, so must the entry.
QString entryFor(const QString& account)
{
    return QStringLiteral("auth ") + account.trimmed().toCaseFolded();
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

QString protectAuth(const QString& account, const QString& key)
{
    if (key.isEmpty())
        return {};
    const QString entry = entryFor(account);
    if (KeyringStore::store(entry, key))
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

QString unprotectAuth(const QString& account, const QString& stored)
{
    Q_UNUSED(account); // The stored form names its keyring entry itself.
    if (!isProtectedAuth(stored))
        return stored;
    const QStringView rest = QStringView(stored).mid(qsizetype(std::char_traits<char>::length(Marker)));
    const auto body = [&rest](const char* kind) -> std::optional<QByteArray> {
        const QLatin1String prefix(kind);
        if (!rest.startsWith(prefix))
            return std::nullopt;
        return decode(rest.mid(prefix.size()).toString());
    };
    if (std::optional<QByteArray> entry = body(KeyringKind))
        return KeyringStore::load(QString::fromUtf8(*entry)).value_or(QString());
    if (std::optional<QByteArray> sealed = body(SealedKind))
        return SealedStore::open(*sealed).value_or(QString());
#ifdef _WIN32
    if (std::optional<QByteArray> sealed = body(DpapiKind))
        return dpapiUnprotect(*sealed).value_or(QString());
#else
    Q_UNUSED(DpapiKind);
#endif
    return {};
}

void forgetProtectedAuth(const QString& stored)
{
    if (!isProtectedAuth(stored))
        return;
    const QString keyringPrefix = QLatin1String(Marker) + QLatin1String(KeyringKind);
    if (!stored.startsWith(keyringPrefix))
        return;
    if (std::optional<QByteArray> entry = decode(stored.mid(keyringPrefix.size())))
        KeyringStore::remove(QString::fromUtf8(*entry));
}

} // namespace vortak
