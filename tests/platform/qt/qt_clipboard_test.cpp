// The Qt clipboard behind CClipboard: text goes in and comes out, and the
// kept answer of HasText follows every change of the clipboard, whoever
// made it.
#include "platform/qt/clipboard.h"
#include "platform/qt/qt_clipboard.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

namespace
{
TEST(QtClipboard, TextRoundTrips_AndHasTextFollowsOtherWriters)
{
    // Only the offscreen platform's clipboard, which lives in this process,
    // may be written: never the desktop's.
    if (QGuiApplication::platformName() != QStringLiteral("offscreen"))
        GTEST_SKIP() << "runs on the offscreen platform only";
    CClipboard& clipboard = QtClipboard();
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(clipboard.HasText());

    clipboard.SetText(QStringLiteral("x = 1, y = 1\no!"));
    EXPECT_TRUE(clipboard.HasText());
    EXPECT_EQ(clipboard.GetText(), QStringLiteral("x = 1, y = 1\no!"));

    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(clipboard.HasText());
    QGuiApplication::clipboard()->setText(QStringLiteral("OO"));
    EXPECT_TRUE(clipboard.HasText());
    EXPECT_EQ(clipboard.GetText(), QStringLiteral("OO"));
    QGuiApplication::clipboard()->clear();
}
} // namespace
