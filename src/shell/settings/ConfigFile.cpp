// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/settings/ConfigFile.h"

#include "shell/settings/IniDocument.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <optional>

namespace vortak
{

namespace
{

// nullopt when the file exists but cannot be read: a write must then fail instead of replacing
// the unreadable file with one that holds only the new key.
std::optional<IniDocument> load(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return IniDocument();
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return IniDocument::fromBytes(bytes);
}

IniDocument loadOrEmpty(const QString& path)
{
    std::optional<IniDocument> document = load(path);
    return document ? std::move(*document) : IniDocument();
}

// QSaveFile writes a temporary file beside the target, syncs it to disk and renames it over the
// target, keeping the target's permissions: a kill or power cut leaves the old or the new file.
bool store(const QString& path, const IniDocument& document)
{
    const QByteArray bytes = document.toBytes();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace

ConfigFile::ConfigFile(QString path)
    : m_path(std::move(path))
{ }

QString ConfigFile::read(const QString& section, const QString& key, const QString& def) const
{
    return loadOrEmpty(m_path).value(section, key, def);
}

bool ConfigFile::write(const QString& section, const QString& key, const QString& value)
{
    return write(section, {{key, value}});
}

bool ConfigFile::write(const QString& section, const QList<QPair<QString, QString>>& values)
{
    for (const auto& [key, value] : values) {
        if (!IniDocument::canStore(section, key, value))
            return false;
    }
    std::optional<IniDocument> document = load(m_path);
    if (!document)
        return false;
    for (const auto& [key, value] : values) {
        if (!document->setValue(section, key, value))
            return false;
    }
    return store(m_path, *document);
}

QStringList ConfigFile::sections() const
{
    return loadOrEmpty(m_path).sections();
}

bool ConfigFile::eraseSection(const QString& section)
{
    if (!QFileInfo::exists(m_path))
        return true;
    std::optional<IniDocument> document = load(m_path);
    if (!document)
        return false;
    if (!document->removeSection(section))
        return true;
    return store(m_path, *document);
}

} // namespace vortak
