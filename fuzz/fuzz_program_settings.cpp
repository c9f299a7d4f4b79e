// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own settings in any config.ini: the six servers, the Referer, the update host, the
// profile address, the duel ids, the credit line, the login keys, in any bytes and spelling. Each
// reads as the file holds it or as its default, the server table agrees with the single reads,
// the request addresses are built from them, and a saved lastLogin reads back or is refused
// without touching the file.
#include "Check.h"
#include "api/GameClient.h"
#include "api/HttpClient.h"
#include "session/ServerSettings.h"
#include "shell/settings/IniDocument.h"
#include "shell/settings/ProgramSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace vortak;

namespace
{
const QStringList Keys{QStringLiteral("server1"), QStringLiteral("server2"), QStringLiteral("server3"),
    QStringLiteral("server4"), QStringLiteral("server5"), QStringLiteral("server6"), QStringLiteral("referer"),
    QStringLiteral("updateHost"), QStringLiteral("profileUrl"), QStringLiteral("duelAccount"),
    QStringLiteral("duelOpponent"), QStringLiteral("creditText"), QStringLiteral("creditUrl"),
    QStringLiteral("lastLogin"), QStringLiteral("load"), QStringLiteral("autoStart")};

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 64 * 1024)
        return 0;
    // Memory-backed where there is one: a save syncs the file to disk.
    static QTemporaryDir dir(QFileInfo(QStringLiteral("/dev/shm")).isDir()
            ? QStringLiteral("/dev/shm/fuzz_program_settings-XXXXXX")
            : QDir::tempPath() + QStringLiteral("/fuzz_program_settings-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    QFile::remove(path);
    QFile::remove(path + QStringLiteral(".bak"));

    // The first byte: the names' spelling (bit 0 upper case, bit 1 blanks around "="), and in bits
    // 2 to 7 the keys left out (their values then stand alone); the rest: the values in key order,
    // split at 0x01. Values past the last key stand as lines of their own.
    const bool upper = data[0] & 1;
    const QByteArray equals = data[0] & 2 ? QByteArray(" = ") : QByteArray("=");
    const QList<QByteArray> values =
        QByteArray(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1)).split('\x01');
    const QString section = QLatin1String(ProgramSection);
    QByteArray bytes = (upper ? section.toUpper() : section).toUtf8().prepend('[').append("]\r\n");
    for (qsizetype i = 0; i < values.size(); ++i) {
        const bool leftOut = (data[0] >> 2) & (1 << (i % 6));
        if (i < Keys.size() && !leftOut)
            bytes += (upper ? Keys.at(i).toUpper() : Keys.at(i)).toUtf8() + equals;
        bytes += values.at(i) + "\r\n";
    }
    {
        QFile file(path);
        CHECK(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    }

    // What the file says, or the default; a file with a NUL in it is none of ours and reads as
    // missing.
    IniDocument::Encoding encoding = IniDocument::Encoding::Utf8;
    const QString text = IniDocument::decodeText(bytes, &encoding);
    const IniDocument document = text.contains(QChar(0)) ? IniDocument() : IniDocument::fromText(text, encoding);
    const auto expected = [&](const QString& key) { return document.value(section, key, settingDefault(key)); };

    const ProgramSettings settings{ConfigFile(path)};
    for (const QString& key : Keys)
        CHECK(settings.value(key) == expected(key));
    const ServerTable table = serverTable(settings);
    bool placeholders = true;
    for (int number = 1; number <= 6; ++number) {
        const QString address = table.address(number);
        CHECK(address == expected(ProgramKey::server(number)));
        placeholders = placeholders
            && address.trimmed().compare(settingDefault(ProgramKey::server(number)), Qt::CaseInsensitive) == 0;
        const QString url = GameClient::methodUrl(address, QStringLiteral("getBoss"));
        CHECK(url == QStringLiteral("http://") + address + QStringLiteral("/prison/universal.php?getBoss"));
    }
    CHECK(table.address(0).isEmpty() && table.address(7).isEmpty());
    CHECK(table.referer == expected(QStringLiteral("referer")));
    CHECK(hasOnlyPlaceholderServers(table) == placeholders);
    CHECK(settings.updateHost() == expected(QStringLiteral("updateHost")));
    CHECK(settings.profileAddress(QStringLiteral("12345")) == expected(QStringLiteral("profileUrl")) + u"12345");
    CHECK(settings.duelAccount() == expected(QStringLiteral("duelAccount")));
    CHECK(settings.duelOpponent() == expected(QStringLiteral("duelOpponent")));
    CHECK(settings.creditText() == expected(QStringLiteral("creditText")));
    CHECK(settings.creditUrl() == expected(QStringLiteral("creditUrl")));
    CHECK(settings.lastLogin() == expected(QStringLiteral("lastLogin")));
    CHECK(settings.autoLogin() == (expected(QStringLiteral("load")) == u"auto"));
    CHECK(settings.autoStart() == (expected(QStringLiteral("autoStart")) == u"1"));
    // The Referer goes into every request's headers as it stands.
    {
        HttpClient client(table.referer);
    }

    // lastLogin as a save writes it: the last value, as an account name.
    ProgramSettings saved{ConfigFile(path)};
    const QString account = QString::fromUtf8(values.constLast());
    const QByteArray before = fileBytes(path);
    if (saved.setValue(QStringLiteral("lastLogin"), account)) {
        CHECK(IniDocument::canStore(section, QStringLiteral("lastLogin"), account));
        // As the file keeps it: the reader trims blanks at either end and drops byte-order marks.
        IniDocument alone;
        CHECK(alone.setValue(section, QStringLiteral("lastLogin"), account));
        const std::optional<QByteArray> aloneBytes = alone.toBytes();
        CHECK(aloneBytes);
        CHECK(saved.lastLogin() == IniDocument::fromBytes(*aloneBytes).value(section, QStringLiteral("lastLogin")));
        for (const QString& key : Keys) {
            if (key != u"lastLogin")
                CHECK(saved.value(key) == expected(key));
        }
    } else {
        CHECK(fileBytes(path) == before);
        // A file in a code page keeps it: a name with letters it lacks is refused too.
        IniDocument inItsEncoding = IniDocument::fromText(text, encoding);
        const bool encodable = inItsEncoding.setValue(section, QStringLiteral("lastLogin"), account)
            && inItsEncoding.toBytes().has_value();
        CHECK(!IniDocument::canStore(section, QStringLiteral("lastLogin"), account) || text.contains(QChar(0))
            || !encodable);
    }
    return 0;
}
