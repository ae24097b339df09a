// The Options dialog on a screen of 1280 x 720 at scale 1 and 1920 x 1080 at
// scale 2 (CTest runs this binary at several scale factors): the whole dialog,
// its OK and Cancel buttons among it, fits inside the screen with room for the
// window's frame and title bar.
#include "game/options_dlg.h"
#include "support/test_services.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSize>
#include <QTest>

namespace
{
// The screen the dialog must fit, in logical pixels at the ratio `dpr`.
QSize ScreenFor(qreal dpr)
{
    if (dpr <= 1.0)
        return {1280, 720};
    return {static_cast<int>(1920 / dpr), static_cast<int>(1080 / dpr)};
}

TEST(DialogScaleTest, OptionsDialog_FitsTheScreenWithItsButtons)
{
    CTestServices fakes;
    COptionsDlg dlg(nullptr, fakes.Services());
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    const qreal dpr = qApp->devicePixelRatio();
    const QSize screen = ScreenFor(dpr);
    // Room for a frame and a title bar around the dialog's client area.
    EXPECT_LE(dlg.width() + 16, screen.width()) << "ratio " << dpr;
    EXPECT_LE(dlg.height() + 48, screen.height()) << "ratio " << dpr;
}
} // namespace
