#include "platform/qt/qt_profile.h"

#include <QByteArray>
#include <QSettings>
#include <QVariant>

#include <cstring>

namespace
{
bool Written(QSettings& settings)
{
    settings.sync();
    return settings.status() == QSettings::NoError;
}
} // namespace

std::unique_ptr<QSettings> CProfile::Settings() const
{
    if (m_strIniPath)
        return std::make_unique<QSettings>(*m_strIniPath, QSettings::IniFormat);
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QString::fromLatin1(kProfileOrganization),
                                       QString::fromLatin1(kProfileApplication));
}

bool CProfile::GetProfileBinary(const QString& section, const QString& entry,
                                std::unique_ptr<BYTE[]>& data, UINT& bytes) const
{
    data.reset();
    bytes = 0;
    const auto settings = Settings();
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

bool CProfile::WriteProfileBinary(const QString& section, const QString& entry, const BYTE* data,
                                  UINT bytes) const
{
    const auto settings = Settings();
    settings->beginGroup(section);
    settings->setValue(
        entry, QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(bytes)));
    settings->endGroup();
    return Written(*settings);
}

int CProfile::GetProfileInt(const QString& section, const QString& entry, int defaultValue) const
{
    const auto settings = Settings();
    settings->beginGroup(section);
    const QVariant value = settings->value(entry);
    if (!value.isValid())
        return defaultValue;
    bool ok = false;
    const int n = value.toInt(&ok);
    return ok ? n : defaultValue;
}

bool CProfile::WriteProfileInt(const QString& section, const QString& entry, int value) const
{
    const auto settings = Settings();
    settings->beginGroup(section);
    settings->setValue(entry, value);
    settings->endGroup();
    return Written(*settings);
}
