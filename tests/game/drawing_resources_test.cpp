// The view's drawing resources (game/view_drawing.cpp): which brushes exist, in
// which order they are made on the render target, their colours and alphas,
// and the label formats.
#include "game/child_view.h"
#include "platform/base/render_target.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{

// Writes the brush as decimal "r,g,b,a", for example "0,108,108,150", so that a failed comparison
// prints a readable colour. A null brush becomes "null" and fails the comparison instead of being
// dereferenced.
std::string Rgba(const CD2DSolidColorBrush* brush)
{
    if (brush == nullptr)
        return "null";
    std::ostringstream out;
    out << int(brush->R()) << ',' << int(brush->G()) << ',' << int(brush->B()) << ','
        << int(brush->A());
    return out.str();
}

TEST(DrawingResourcesTest, CellThenChartBrushes_InOrder_WithTheirColours)
{
    CChildView view;
    CRenderTarget& target = view.GetRenderTarget();
    // 25 cell brushes plus 6 chart brushes. Asserted because the loop below indexes the target
    // from 0 to 30.
    ASSERT_EQ(target.BrushCount(), 31u);

    struct Expected
    {
        const CD2DSolidColorBrush* member;
        std::string rgba;
        const char* what;
    };
    // The position in this list is the expected creation index: 0 to 24 for the cells, 25 for the
    // frame, up to 30 for the text.
    std::vector<Expected> expected;
    expected.push_back({view.m_pCellBrushes[0], "255,0,0,255", "cell 0"});
    // Entry k - 1 belongs to state k and equals 180 + 75 * (k - 1) / 23 in integer division: k = 4
    // gives 180 + 225 / 23 = 189, k = 24 gives 255.
    const int greys[] = {180, 183, 186, 189, 193, 196, 199, 202, 206, 209, 212, 215,
                         219, 222, 225, 228, 232, 235, 238, 241, 245, 248, 251, 255};
    for (int k = 1; k <= 24; ++k)
    {
        const std::string g = std::to_string(greys[k - 1]);
        expected.push_back({view.m_pCellBrushes[k], g + ',' + g + ',' + g + ",255", "cell"});
    }
    expected.push_back({view.m_pChartFrameBrush, "0,108,108,150", "frame"});
    expected.push_back({view.m_pChartBackBrush, "190,190,190,150", "background"});
    expected.push_back({view.m_pChartAxisBrush, "10,10,10,150", "axis"});
    expected.push_back({view.m_pChartCurveBrush, "0,0,255,150", "curve"});
    expected.push_back({view.m_pChartGridBrush, "0,200,0,150", "grid"});
    expected.push_back({view.m_pChartTextBrush, "0,0,0,200", "text"});

    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        // Compares addresses, so a brush of the right colour made at the wrong position still
        // fails.
        EXPECT_EQ(target.BrushAt(i), expected[i].member)
            << "brush " << i << " (" << expected[i].what << ") made out of order";
        EXPECT_EQ(Rgba(expected[i].member), expected[i].rgba)
            << "brush " << i << " (" << expected[i].what << ")";
    }
    // Opacity is the alpha byte scaled to 0 ... 1, so 150 reads back as about 0.588.
    EXPECT_FLOAT_EQ(view.m_pChartFrameBrush->GetOpacity(), 150.0f / 255.0f);
    EXPECT_FLOAT_EQ(view.m_pChartTextBrush->GetOpacity(), 200.0f / 255.0f);
}

TEST(DrawingResourcesTest, LabelFormatsMadeLast_Arial10_CentredAndTrailing)
{
    CChildView view;
    ASSERT_NE(view.m_pXLabelFormat, nullptr);
    ASSERT_NE(view.m_pYLabelFormat, nullptr);
    EXPECT_EQ(view.m_nFontSize, 10);
    for (const CD2DTextFormat* format : {view.m_pXLabelFormat, view.m_pYLabelFormat})
    {
        EXPECT_EQ(format->Family(), "Arial");
        EXPECT_FLOAT_EQ(format->Size(), 10.0f);
    }
    EXPECT_EQ(view.m_pXLabelFormat->GetTextAlignment(), DWriteTextAlignment::Center);
    EXPECT_EQ(view.m_pYLabelFormat->GetTextAlignment(), DWriteTextAlignment::Trailing);
}

} // namespace
