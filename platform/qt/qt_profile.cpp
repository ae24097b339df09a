#include "platform/qt/qt_profile.h"

#include <QByteArray>
#include <QSettings>
#include <QVariant>

#include <cstring>

namespace
{
std::optional<QString> g_testFile;

bool Written(QSettings& settings)
{
    settings.sync();
    return settings.status() == QSettings::NoError;
}
} // namespace

std::unique_ptr<QSettings> ProfileSettings()
{
    if (g_testFile)
        return std::make_unique<QSettings>(*g_testFile, QSettings::IniFormat);
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QString::fromLatin1(kProfileOrganization),
                                       QString::fromLatin1(kProfileApplication));
}

void SetProfileFileForTesting(std::optional<QString> path)
{
    g_testFile = std::move(path);
}

bool GetProfileBinary(const QString& section, const QString& entry, std::unique_ptr<BYTE[]>& data,
                      UINT& bytes)
{
    data.reset();
    bytes = 0;
    const auto settings = ProfileSettings();
    settings->beginGroup(section);
    const QVariant value = settings->value(entry);
    // A hand-edited text value is not a record: treat it like a missing one.
    if (value.typeId() != QMetaType::QByteArray)
        return false;
    const QByteArray block = value.toByteArray();
    data = std::make_unique<BYTE[]>(static_cast<std::size_t>(block.size()));
    if (!block.isEmpty())
        std::memcpy(data.get(), block.constData(), static_cast<std::size_t>(block.size()));
    bytes = static_cast<UINT>(block.size());
    return true;
}

bool WriteProfileBinary(const QString& section, const QString& entry, const BYTE* data, UINT bytes)
{
    const auto settings = ProfileSettings();
    settings->beginGroup(section);
    settings->setValue(
        entry, QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(bytes)));
    settings->endGroup();
    return Written(*settings);
}

int GetProfileInt(const QString& section, const QString& entry, int defaultValue)
{
    const auto settings = ProfileSettings();
    settings->beginGroup(section);
    const QVariant value = settings->value(entry);
    if (!value.isValid())
        return defaultValue;
    bool ok = false;
    const int n = value.toInt(&ok);
    return ok ? n : defaultValue;
}

bool WriteProfileInt(const QString& section, const QString& entry, int value)
{
    const auto settings = ProfileSettings();
    settings->beginGroup(section);
    settings->setValue(entry, value);
    settings->endGroup();
    return Written(*settings);
}
