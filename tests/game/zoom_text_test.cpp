// The message pane's words for the zoom.
#include "game/zoom_text.h"
#include "render/view_transform.h"

#include <gtest/gtest.h>

namespace
{

TEST(ZoomTextTest, FitGapsOrTheFactorAndThePitch)
{
    CViewTransform t;
    // 800 x 600, 60 x 40: gaps of 13.1 and 14.6.
    t.SetLayout({0, 0, 800, 600}, 60, 40);
    EXPECT_EQ(ZoomText(t), "Whole field (13 \u00d7 15 px a cell)");
    t.SetLayout({0, 0, 610, 410}, 60, 40);
    EXPECT_EQ(ZoomText(t), "Whole field (10 px a cell)");
    t.SetLayout({0, 0, 800, 600}, 60, 40);
    ASSERT_TRUE(t.ZoomCentred(3)); // twice the fit's smaller gap
    EXPECT_EQ(ZoomText(t), "Zoom 2 \u00d7 (26 px a cell)");
    ASSERT_TRUE(t.ZoomCentred(1));
    EXPECT_EQ(ZoomText(t), "Zoom 2.5 \u00d7 (33 px a cell)");
    ASSERT_TRUE(t.ZoomCentred(8));
    EXPECT_EQ(ZoomText(t), "Zoom 16 \u00d7 (210 px a cell)");
}

} // namespace
