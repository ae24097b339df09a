// Common ground of the shell's tests: the fake services (settings in a
// temporary INI file, the scripted prompts so that no modal window ever
// opens, a pinned tick clock), which the frames and views of the tests are
// given, and a few readers of the stored profile.
#pragma once

#include "platform/qt/qt_profile.h"
#include "support/test_services.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <optional>

// Shows `window` at a normal size and makes it active with the keyboard on
// `focus`, so that its keys work; fails when the window does not become
// active.
inline ::testing::AssertionResult ShowActive(QWidget& window, QWidget& focus)
{
    window.setGeometry(50, 50, 640, 480);
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        return ::testing::AssertionFailure() << "the window did not become active";
    focus.setFocus();
    QApplication::processEvents();
    return ::testing::AssertionSuccess();
}

class AppTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_fakes.m_home.isValid()); }

    void TearDown() override {}

    [[nodiscard]] QString ProfilePath() const { return m_fakes.ProfilePath(); }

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
        m_fakes.Profile().WriteProfileInt(QStringLiteral("Settings"), QStringLiteral("View"),
                                          flags);
    }

    [[nodiscard]] bool HasStoredOptions() const
    {
        QSettings settings(ProfilePath(), QSettings::IniFormat);
        return settings.contains(QStringLiteral("Settings/Useroptions"));
    }

    void AdvanceClock(std::uint64_t ms) { m_now += ms; }

    CTestServices m_fakes{1'000'000};
    std::uint64_t& m_now = m_fakes.m_now;
    CScriptedPrompts& m_prompts = m_fakes.m_prompts;
};
