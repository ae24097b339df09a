// The passes through the view transform: at the fit zoom the very calls of
// the client-rectangle passes; zoomed, only the cells in view, at the
// transform's centres and scaled radius, the outside grey with the field's
// edge; and the repaint of edited cells.
#include "core/playfield.h"
#include "render/cell_renderer.h"
#include "render/view_transform.h"
#include "support/recording_render_target.h"
#include "support/renderer_test_support.h"

#include <gtest/gtest.h>

#include <random>

namespace
{

using renderer_test::MakeCellBrushes;

// A field with every state, and a next generation that differs in most cells.
std::unique_ptr<CPlayfield> RandomField(int width, int height, bool bitmap)
{
    auto field = std::make_unique<CPlayfield>(width, height, bitmap);
    // The fixed seed gives the same sequence on every run, and fields of one size get the same
    // states whether or not they are bitmap fields, so a failure can be reproduced.
    std::mt19937 random(5);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // States run from 0 to 25. The two generations take alternate draws, so a cell keeps
            // its state only by chance, about once in 26.
            field->m_current[y][x] = CellState(random() % 26);
            field->m_next[y][x] = CellState(random() % 26);
        }
    return field;
}

constexpr std::uint32_t kGridArgb = 0xFFDADADAU;

std::size_t CountFills(const CRecordingRenderTarget& target, std::uint32_t argb)
{
    std::size_t n = 0;
    for (const CRecordedCall& c : target.Calls())
        n += c.op == RecordedOp::FillRectangle && c.argb == argb;
    return n;
}

bool HasFill(const CRecordingRenderTarget& target, const CD2DRectF& rect, std::uint32_t argb)
{
    for (const CRecordedCall& c : target.Calls())
        if (c.op == RecordedOp::FillRectangle && c.argb == argb && c.rect == rect)
            return true;
    return false;
}

// Two recordings match when they hold equal operations, shapes and colours in the same order; one
// call swapped with its neighbour already fails.
bool SameCalls(const CRecordingRenderTarget& a, const CRecordingRenderTarget& b)
{
    // Comparing the lengths first lets the loop index b by a's count.
    if (a.Calls().size() != b.Calls().size())
        return false;
    for (std::size_t i = 0; i < a.Calls().size(); ++i)
    {
        const CRecordedCall& x = a.Calls()[i];
        const CRecordedCall& y = b.Calls()[i];
        if (x.op != y.op || !(x.ellipse == y.ellipse) || !(x.rect == y.rect) || x.argb != y.argb)
            return false;
    }
    return true;
}

// The client-rectangle overloads serve as the reference: each pass runs once with the rectangle
// and once with a view that has only been laid out, never zoomed, and the two recordings are
// compared.
TEST(ZoomedRendererTest, FitZoom_MakesExactlyTheCallsOfTheClientPasses)
{
    const CRect client{0, 0, 800, 600};
    for (const bool bitmap : {false, true})
    {
        auto field = RandomField(60, 40, bitmap);
        CViewTransform view;
        view.SetLayout(client, 60, 40);
        CRecordingRenderTarget direct;
        CRecordingRenderTarget viaView;
        // Each target gets its own brushes, as they are made from the target they draw on.
        const auto brushesA = MakeCellBrushes(direct);
        const auto brushesB = MakeCellBrushes(viaView);
        DrawAll(*field, direct, client, brushesA.data(), 6, true);
        DrawChanges(*field, direct, client, brushesA.data(), 6, true);
        // The area keeps 30 pixels from the left, right and bottom of the 800 x 600 client: 800 -
        // 30 = 770 and 600 - 30 = 570.
        DrawChangesAround(*field, direct, client, brushesA.data(), 6, true, {30, 435, 770, 570});
        DrawAll(*field, viaView, view, brushesB.data(), 6, true);
        DrawChanges(*field, viaView, view, brushesB.data(), 6, true);
        DrawChangesAround(*field, viaView, view, brushesB.data(), 6, true, {30, 435, 770, 570});
        // Two empty recordings would also be equal, so the passes must first have drawn something.
        EXPECT_GT(direct.Calls().size(), 100U);
        EXPECT_TRUE(SameCalls(direct, viaView)) << (bitmap ? "bitmap" : "circles");
    }
}

TEST(ZoomedRendererTest, ZoomedFullRedraw_GreyOutsideTheEdgeThenOnlyTheCellsInView)
{
    auto field = RandomField(500, 500, false);
    CViewTransform view;
    view.SetLayout({0, 0, 1000, 700}, 500, 500);
    view.ZoomAt(12, {0, 0}); // the field's top-left corner in view
    CRecordingRenderTarget target;
    const auto brushes = MakeCellBrushes(target);
    DrawAll(*field, target, view, brushes.data(), 1, true);
    const auto& calls = target.Calls();
    ASSERT_GE(calls.size(), 3U);
    EXPECT_EQ(calls[0].op, RecordedOp::Clear);
    EXPECT_EQ(calls[0].argb, 0xFFE8E8E8U);
    EXPECT_EQ(calls[1].op, RecordedOp::FillRectangle);
    EXPECT_EQ(calls[1].argb, 0xFFFFFFFFU);
    // The edge: one-pixel fills of state 1's grey around the cells, cut to
    // the client (the field's top-left corner: its left and top sides).
    const CRect edge = view.FieldRect();
    EXPECT_EQ(CountFills(target, 0xFFB4B4B4U), 2U);
    EXPECT_TRUE(HasFill(target,
                        CD2DRectF(float(edge.left - 1), float(edge.top - 1),
                                  float(std::min(edge.right + 1, 1000)), float(edge.top)),
                        0xFFB4B4B4U));

    const CRect visible = view.VisibleCells(view.Radius(1));
    std::size_t expected = 0;
    for (int y = visible.top; y < visible.bottom; ++y)
        for (int x = visible.left; x < visible.right; ++x)
            expected += field->m_current[y][x] != kCellEmpty;
    EXPECT_EQ(target.Count(RecordedOp::FillEllipse), expected);
    EXPECT_LT(expected, 500U * 500U / 10);
    for (const CRecordedCall& c : calls)
        if (c.op == RecordedOp::FillEllipse)
        {
            ASSERT_EQ(c.ellipse.radiusX, float(view.Radius(1)));
            ASSERT_GE(c.ellipse.point.x + c.ellipse.radiusX, 0.0f);
            ASSERT_LT(c.ellipse.point.x - c.ellipse.radiusX, 1000.0f);
        }

    // Panned into the middle, no outside shows: a white clear, no fill.
    view.PanBy(-2000, -2000);
    ASSERT_TRUE(view.FieldRect().left < 0 && view.FieldRect().top < 0);
    CRecordingRenderTarget inside;
    const auto insideBrushes = MakeCellBrushes(inside);
    DrawAll(*field, inside, view, insideBrushes.data(), 1, true);
    EXPECT_EQ(inside.Calls()[0].op, RecordedOp::Clear);
    EXPECT_EQ(inside.Calls()[0].argb, 0xFFFFFFFFU);
    EXPECT_EQ(CountFills(inside, 0xFFFFFFFFU), 0U);
    EXPECT_EQ(CountFills(inside, 0xFFB4B4B4U), 0U);
}

TEST(ZoomedRendererTest, ZoomedBitmap_TheMirrorGoesOverTheFieldsCells)
{
    auto field = RandomField(2500, 2500, true);
    CViewTransform view;
    view.SetLayout({0, 0, 1916, 1076}, 2500, 2500);
    view.ZoomCentred(4); // about one pixel a cell
    CRecordingRenderTarget target;
    DrawBitmap(*field, target, view, true);
    ASSERT_EQ(target.Count(RecordedOp::DrawBitmap), 1U);
    const CRect cells = view.FieldRect();
    EXPECT_EQ(target.Calls().back().rect, CD2DRectF(cells));
    // Below two pixels a cell the antialias option scales linearly; from two
    // on the cells stay sharp squares.
    ASSERT_LT(view.Pitch(), 2.0);
    EXPECT_EQ(target.Calls().back().interpolation, D2DInterpolation::Linear);
    view.ZoomCentred(3);
    ASSERT_GE(view.Pitch(), 2.0);
    DrawBitmap(*field, target, view, true);
    EXPECT_EQ(target.Calls().back().interpolation, D2DInterpolation::NearestNeighbor);
    // From 8 pixels a cell the grid lines go over the mirror's squares.
    EXPECT_EQ(CountFills(target, kGridArgb), 0U);
    view.ZoomCentred(9);
    ASSERT_GE(view.Pitch(), 8.0);
    target.ClearLog();
    DrawBitmap(*field, target, view, true);
    ASSERT_FALSE(target.Calls().empty());
    EXPECT_EQ(target.Calls().front().op, RecordedOp::DrawBitmap);
    EXPECT_GT(CountFills(target, kGridArgb), 10U);
}

TEST(ZoomedRendererTest, DrawCells_RepaintsOnlyTheListedCellsInView)
{
    auto field = RandomField(60, 40, false);
    CViewTransform view;
    view.SetLayout({0, 0, 800, 600}, 60, 40);
    view.ZoomAt(6, {0, 0});
    const CRect visible = view.VisibleCells(view.Radius(6));
    // Both cells are set by hand so that the outcome doesn't hang on the random states. The field
    // is indexed row first, while the list below gives x first: {3, 2} is m_current[2][3].
    field->m_current[2][3] = kCellAlive;
    field->m_current[4][5] = kCellEmpty;
    CRecordingRenderTarget target;
    const auto brushes = MakeCellBrushes(target);
    // Two cells in view, one far outside it.
    ASSERT_LT(visible.right, 59);
    DrawCells(*field, target, view, {{3, 2}, {5, 4}, {59, 39}}, brushes.data(), 6, true);
    const auto& calls = target.Calls();
    // Each cell's square erased white, then the live one's circle.
    ASSERT_EQ(calls.size(), 3U);
    EXPECT_EQ(calls[0].op, RecordedOp::FillRectangle);
    EXPECT_EQ(calls[1].op, RecordedOp::FillEllipse);
    EXPECT_EQ(calls[1].ellipse.point.x, float(view.CentreX(3)));
    EXPECT_EQ(calls[1].argb, 0xFFFF0000U);
    EXPECT_EQ(calls[2].op, RecordedOp::FillRectangle);
    const int r = view.Radius(6);
    EXPECT_EQ(calls[2].rect, CD2DRectF(float(view.CentreX(5) - r), float(view.CentreY(4) - r),
                                       float(view.CentreX(5) + r), float(view.CentreY(4) + r)));
}

TEST(ZoomedRendererTest, DrawCellsUnder_RepaintsTheCellsBeneathAnArea)
{
    auto field = RandomField(60, 40, false);
    CViewTransform view;
    view.SetLayout({0, 0, 800, 600}, 60, 40);
    CRecordingRenderTarget target;
    const auto brushes = MakeCellBrushes(target);
    const CRect chart{30, 435, 770, 570};
    DrawCellsUnder(*field, target, view, chart, brushes.data(), 6, true);
    std::size_t expected = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
        {
            const int cx = view.CentreX(x);
            const int cy = view.CentreY(y);
            // At the fit zoom the radius option 6 is used unscaled. A cell covers 13 pixels each
            // way, from cx - 6 up to but not including cx + 7: centred at x = 24 it ends at 31 and
            // overlaps the chart's left edge at 30, centred at 23 it ends at 30 and merely touches
            // it.
            if (field->m_current[y][x] != kCellEmpty &&
                IntersectRect(CRect{cx - 6, cy - 6, cx + 7, cy + 7}, chart))
                ++expected;
        }
    // Without a cell beneath the chart, the count below would prove only the white fill.
    ASSERT_GT(expected, 0U);
    EXPECT_EQ(target.Calls().front().op, RecordedOp::FillRectangle);
    EXPECT_EQ(target.Calls().front().rect, CD2DRectF(chart));
    // The white fill, then one fill per cell (state 24 a square, the rest a
    // circle), no outline.
    EXPECT_EQ(target.Calls().size(), expected + 1);
    EXPECT_EQ(target.Count(RecordedOp::DrawEllipse), 0U);
}

TEST(ZoomedRendererTest, GridLines_ZoomedFromFitAtEightPixelsACell_BetweenTheCircles)
{
    // Fit pitch 5.5; one step in 6.9, two 8.7 pixels a cell.
    auto field = RandomField(146, 117, false);
    CViewTransform view;
    view.SetLayout({0, 0, 1284, 650}, 146, 117);
    const auto gridFills = [&](bool& between)
    {
        CRecordingRenderTarget target;
        const auto brushes = MakeCellBrushes(target);
        DrawAll(*field, target, view, brushes.data(), 6, true);
        const int r = view.Radius(6);
        std::vector<CRecordedCall> lines;
        between = true;
        bool cellsBegun = false;
        for (const CRecordedCall& c : target.Calls())
        {
            if (c.op == RecordedOp::FillEllipse)
                cellsBegun = true;
            if (c.op != RecordedOp::FillRectangle || c.argb != kGridArgb)
                continue;
            // Laid before the cells, one pixel wide, across the field.
            between = between && !cellsBegun &&
                      (c.rect.right - c.rect.left == 1.0f || c.rect.bottom - c.rect.top == 1.0f);
            lines.push_back(c);
        }
        // Every line between two neighbours' squares [c - r, c + r).
        const CRect visible = view.VisibleCells(r);
        for (int k = std::max(1, visible.left); k < visible.right; ++k)
        {
            const int x = view.GridLineX(k);
            between = between && x >= view.CentreX(k - 1) + r && x < view.CentreX(k) - r;
        }
        for (int i = std::max(1, visible.top); i < visible.bottom; ++i)
        {
            const int y = view.GridLineY(i);
            between = between && y >= view.CentreY(i - 1) + r && y < view.CentreY(i) - r;
        }
        return lines.size();
    };
    bool between = true;
    EXPECT_EQ(gridFills(between), 0U) << "fit";
    ASSERT_TRUE(view.ZoomCentred(1));
    EXPECT_EQ(gridFills(between), 0U) << "pitch " << view.Pitch();
    for (int step = 0; step < 8; ++step)
    {
        ASSERT_TRUE(view.ZoomCentred(1));
        const CRect visible = view.VisibleCells(0);
        // A line between every two columns and rows in view.
        EXPECT_GE(gridFills(between), std::size_t(visible.Width() + visible.Height() - 4))
            << "pitch " << view.Pitch();
        EXPECT_TRUE(between) << "pitch " << view.Pitch();
    }
    view.SetGridLines(false);
    EXPECT_EQ(gridFills(between), 0U) << "switched off";
    view.SetGridLines(true);
    view.Fit();
    EXPECT_EQ(gridFills(between), 0U) << "fit again";
}

TEST(ZoomedRendererTest, ChartFrame_LaysTheGroundBeneathTheChartAgain)
{
    auto field = RandomField(60, 40, false);
    CViewTransform view;
    view.SetLayout({0, 0, 800, 600}, 60, 40);
    view.ZoomCentred(3);
    // As far to the bottom left as the pan goes: the outside and the edge
    // beneath the chart.
    view.PanBy(1000, -1000);
    ASSERT_TRUE(view.ShowsGridLines());
    ASSERT_GT(view.FieldRect().left, 30);
    ASSERT_LT(view.FieldRect().bottom, 570);
    const CRect chart{30, 435, 770, 570};
    CRecordingRenderTarget target;
    const auto brushes = MakeCellBrushes(target);
    DrawChangesAround(*field, target, view, brushes.data(), 6, true, chart);
    // The outside grey, the white field, the grid and the edge, all inside
    // the chart, before the first cell.
    const auto& calls = target.Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].op, RecordedOp::FillRectangle);
    EXPECT_EQ(calls[0].argb, 0xFFE8E8E8U);
    EXPECT_GT(CountFills(target, kGridArgb), 10U);
    EXPECT_GE(CountFills(target, 0xFFB4B4B4U), 1U);
    for (const CRecordedCall& c : calls)
    {
        if (c.op == RecordedOp::FillRectangle && (c.argb == kGridArgb || c.argb == 0xFFB4B4B4U))
        {
            EXPECT_TRUE(c.rect.left >= 30.0f && c.rect.right <= 770.0f && c.rect.top >= 435.0f &&
                        c.rect.bottom <= 570.0f);
        }
    }
    // A fresh death with the grid shown erases its square: no outline.
    EXPECT_EQ(target.Count(RecordedOp::DrawEllipse), 0U);
}

} // namespace
