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
    std::mt19937 random(5);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            field->m_current[y][x] = CellState(random() % 26);
            field->m_next[y][x] = CellState(random() % 26);
        }
    return field;
}

bool SameCalls(const CRecordingRenderTarget& a, const CRecordingRenderTarget& b)
{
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
        const auto brushesA = MakeCellBrushes(direct);
        const auto brushesB = MakeCellBrushes(viaView);
        DrawAll(*field, direct, client, brushesA.data(), 6, true);
        DrawChanges(*field, direct, client, brushesA.data(), 6, true);
        DrawChangesAround(*field, direct, client, brushesA.data(), 6, true, {30, 435, 770, 570});
        DrawAll(*field, viaView, view, brushesB.data(), 6, true);
        DrawChanges(*field, viaView, view, brushesB.data(), 6, true);
        DrawChangesAround(*field, viaView, view, brushesB.data(), 6, true, {30, 435, 770, 570});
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
    EXPECT_EQ(calls[2].op, RecordedOp::DrawRectangle);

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
    EXPECT_NE(inside.Calls()[1].op, RecordedOp::FillRectangle);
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
}

TEST(ZoomedRendererTest, DrawCells_RepaintsOnlyTheListedCellsInView)
{
    auto field = RandomField(60, 40, false);
    CViewTransform view;
    view.SetLayout({0, 0, 800, 600}, 60, 40);
    view.ZoomAt(6, {0, 0});
    const CRect visible = view.VisibleCells(view.Radius(6));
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
            if (field->m_current[y][x] != kCellEmpty &&
                IntersectRect(CRect{cx - 6, cy - 6, cx + 7, cy + 7}, chart))
                ++expected;
        }
    ASSERT_GT(expected, 0U);
    EXPECT_EQ(target.Calls().front().op, RecordedOp::FillRectangle);
    EXPECT_EQ(target.Calls().front().rect, CD2DRectF(chart));
    // The white fill, then one fill per cell (state 24 a square, the rest a
    // circle), no outline.
    EXPECT_EQ(target.Calls().size(), expected + 1);
    EXPECT_EQ(target.Count(RecordedOp::DrawEllipse), 0U);
}

} // namespace
