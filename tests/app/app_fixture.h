// Common ground of the shell's tests: settings in a temporary INI file, the
// scripted prompts (no modal window ever opens), a pinned tick clock, and a
// few readers of the stored profile.
#pragma once

#include "platform/qt/qt_profile.h"
#include "platform/base/tick_clock.h"
#include "support/scripted_prompts.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include <optional>

class AppTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        SetProfileFileForTesting(ProfilePath());
        SetTickCountForTesting(m_now);
    }

    void TearDown() override
    {
        SetTickCountForTesting(std::nullopt);
        SetProfileFileForTesting(std::nullopt);
    }

    [[nodiscard]] QString ProfilePath() const
    {
        return m_home.filePath(QStringLiteral("profile.ini"));
    }

    // The stored "Settings/View", or nothing when it was never written.
    [[nodiscard]] std::optional<int> StoredView() const
    {
        QSettings settings(ProfilePath(), QSettings::IniFormat);
        const QVariant value = settings.value(QStringLiteral("Settings/View"));
        if (!value.isValid())
            return std::nullopt;
        return value.toInt();
    }

    void StoreView(int flags) const
    {
        WriteProfileInt(QStringLiteral("Settings"), QStringLiteral("View"), flags);
    }

    [[nodiscard]] bool HasStoredOptions() const
    {
        QSettings settings(ProfilePath(), QSettings::IniFormat);
        return settings.contains(QStringLiteral("Settings/Useroptions"));
    }

    void AdvanceClock(std::uint64_t ms)
    {
        m_now += ms;
        SetTickCountForTesting(m_now);
    }

    QTemporaryDir m_home;
    std::uint64_t m_now = 1'000'000;
    CScriptedPrompts m_prompts;
};
