// The view transform: the fit zoom is the cell lattice, every centre maps
// back to its cell at every zoom, the field's edge and the pan rule, the
// visible cells of a zoomed frame, and the lines of a drag.
#include "render/cell_lattice.h"
#include "render/view_transform.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <vector>

namespace
{

struct Layout
{
    CRect client;
    int columns;
    int rows;
};

std::ostream& operator<<(std::ostream& out, const Layout& l)
{
    return out << l.columns << " x " << l.rows << " in (" << l.client.left << ", " << l.client.top
               << ", " << l.client.right << ", " << l.client.bottom << ")";
}

// Fields and windows of every shape: the default game, wide and tall strips,
// a single cell, fields with sub-pixel gaps, a client not at the origin.
const Layout kLayouts[] = {
    {{0, 0, 800, 600}, 60, 40}, {{0, 0, 1916, 1076}, 500, 500}, {{0, 0, 1916, 1076}, 2500, 2500},
    {{0, 0, 300, 900}, 1, 50},  {{0, 0, 900, 300}, 50, 1},      {{0, 0, 1200, 200}, 1, 30},
    {{0, 0, 640, 480}, 1, 1},   {{7, 11, 507, 311}, 33, 17},    {{0, 0, 123, 977}, 10, 10},
};

CViewTransform Make(const Layout& l)
{
    CViewTransform t;
    t.SetLayout(l.client, l.columns, l.rows);
    return t;
}

// Centres along an axis are at least a pixel apart, so each belongs to one cell.
bool DistinctCentres(const CViewTransform& t)
{
    for (int k = 0; k + 1 < t.Columns(); ++k)
        if (t.CentreX(k + 1) == t.CentreX(k))
            return false;
    for (int i = 0; i + 1 < t.Rows(); ++i)
        if (t.CentreY(i + 1) == t.CentreY(i))
            return false;
    return true;
}

// Every cell centre inside the client maps back to its cell (or, where cells
// share a pixel, to a cell with that centre); returns the number checked.
// CellAt finds the column from x and the row from y alone, so a large field
// is checked along every column of three rows and every row of three columns.
int ExpectCentresMapBack(const CViewTransform& t, const Layout& l)
{
    const bool distinct = DistinctCentres(t);
    const CRect visible = t.VisibleCells(0);
    const bool whole = std::int64_t(visible.Width()) * visible.Height() <= 250000;
    const auto some = [whole](int first, int end)
    {
        std::vector<int> picked;
        if (whole)
            for (int i = first; i < end; ++i)
                picked.push_back(i);
        else
            picked = {first, (first + end) / 2, end - 1};
        return picked;
    };
    std::vector<CPoint> cells;
    for (const int i : some(visible.top, visible.bottom))
        for (int k = visible.left; k < visible.right; ++k)
            cells.push_back({k, i});
    if (!whole)
        for (const int k : some(visible.left, visible.right))
            for (int i = visible.top; i < visible.bottom; ++i)
                cells.push_back({k, i});
    int checked = 0;
    for (const CPoint& c : cells)
    {
        const int k = c.x;
        const int i = c.y;
        const CPoint centre{t.CentreX(k), t.CentreY(i)};
        if (!l.client.PtInRect(centre))
            continue;
        const auto cell = t.CellAt(centre);
        ++checked;
        if (!cell)
        {
            ADD_FAILURE() << l << " pitch " << t.Pitch() << ": no cell at the centre of " << k
                          << ", " << i;
            return checked;
        }
        if (distinct ? (cell->x != k || cell->y != i)
                     : (t.CentreX(cell->x) != centre.x || t.CentreY(cell->y) != centre.y))
        {
            ADD_FAILURE() << l << " pitch " << t.Pitch() << ": centre of " << k << ", " << i
                          << " maps to " << cell->x << ", " << cell->y;
            return checked;
        }
    }
    return checked;
}

TEST(ViewTransformTest, FitZoomIsTheCellLattice)
{
    for (const Layout& l : kLayouts)
    {
        const CViewTransform t = Make(l);
        ASSERT_TRUE(t.IsFit()) << l;
        for (int k = 0; k < l.columns; ++k)
            ASSERT_EQ(t.CentreX(k), LatticeCentre(l.client.left, l.client.Width(), l.columns, k))
                << l << " column " << k;
        for (int i = 0; i < l.rows; ++i)
            ASSERT_EQ(t.CentreY(i), LatticeCentre(l.client.top, l.client.Height(), l.rows, i))
                << l << " row " << i;
        EXPECT_EQ(t.VisibleCells(6), (CRect{0, 0, l.columns, l.rows})) << l;
    }
}

struct RadiusCase
{
    Layout layout;
    int zoomSteps;
    int radius; // the option in device pixels (scaled by the screen's ratio)
    int expected;
};

std::ostream& operator<<(std::ostream& out, const RadiusCase& c)
{
    return out << c.layout << " zoom " << c.zoomSteps << " radius " << c.radius;
}

TEST(ViewTransformTest, Radius_IsTheOptionUntilThePitchLeavesNoRoom)
{
    const RadiusCase cases[] = {
        // The default game in the window opened on a 1920 x 1080 screen
        // (pitch 21 x 15) and in 800 x 600 (13.1 x 14.6): the option.
        {{{0, 0, 1280, 620}, 60, 40}, 0, 6, 6},
        {{{0, 0, 800, 600}, 60, 40}, 0, 6, 6},
        // The same window at 2 and 1.25 device pixels a logical pixel: 12
        // fits 26.2; 8 (7.5 rounded) does not fit 16.4.
        {{{0, 0, 1600, 1200}, 60, 40}, 0, 12, 12},
        {{{0, 0, 1000, 750}, 60, 40}, 0, 8, 7},
        // A small window at 2: pitch 6.7 x 7.4.
        {{{0, 0, 406, 302}, 60, 40}, 0, 12, 2},
        // A 146 x 117 field in 1284 x 650: pitch 8.7 x 5.5.
        {{{0, 0, 1284, 650}, 146, 117}, 0, 6, 2},
        // Below a pitch of 3 the smallest circle.
        {{{0, 0, 1920, 1080}, 500, 500}, 0, 1, 1},
        {{{0, 0, 1916, 1076}, 2500, 2500}, 0, 6, 1},
        // Zoomed the option scales with the pitch, and the cap with it: 12
        // at twice 13.1; 12 does not fit twice 5.5 (11.0), 5 does.
        {{{0, 0, 800, 600}, 60, 40}, 3, 6, 12},
        {{{0, 0, 1284, 650}, 146, 117}, 3, 6, 5},
        {{{0, 0, 1916, 1076}, 500, 500}, 12, 1, 16},
        {{{0, 0, 1916, 1076}, 500, 500}, 12, 6, 16},
    };
    for (const RadiusCase& c : cases)
    {
        CViewTransform t = Make(c.layout);
        if (c.zoomSteps > 0)
        {
            ASSERT_TRUE(t.ZoomCentred(c.zoomSteps)) << c;
        }
        EXPECT_EQ(t.Radius(c.radius), c.expected) << c << " pitch " << t.Pitch();
    }
}

TEST(ViewTransformTest, Radius_LeavesAFreePixelBetweenNeighboursAtEveryZoom)
{
    for (const Layout& l : kLayouts)
    {
        CViewTransform t = Make(l);
        for (int step = 0; step < 30; ++step)
        {
            for (const int option : {1, 6, 40})
            {
                const int r = t.Radius(option);
                // The squares [c - r, c + r) of two neighbours leave a pixel
                // between them, wherever the gap is 3 pixels or more.
                for (int k = 0; k + 1 < std::min(l.columns, 3000); ++k)
                {
                    const int gap = t.CentreX(k + 1) - t.CentreX(k);
                    if (r > 1 || gap >= 3)
                    {
                        ASSERT_GE(gap, 2 * r + 1) << l << " pitch " << t.Pitch() << " k " << k;
                    }
                }
                for (int i = 0; i + 1 < std::min(l.rows, 3000); ++i)
                {
                    const int gap = t.CentreY(i + 1) - t.CentreY(i);
                    if (r > 1 || gap >= 3)
                    {
                        ASSERT_GE(gap, 2 * r + 1) << l << " pitch " << t.Pitch() << " i " << i;
                    }
                }
            }
            if (!t.ZoomCentred(1))
                break;
        }
    }
}

TEST(ViewTransformTest, EveryCentreMapsBackToItsCell_AtFitAndZoomed)
{
    for (const Layout& l : kLayouts)
    {
        CViewTransform t = Make(l);
        EXPECT_GT(ExpectCentresMapBack(t, l), 0) << l;
        // Zoom in around a point off the centre, step by step, and pan.
        const CPoint anchor{l.client.left + l.client.Width() / 3,
                            l.client.top + l.client.Height() * 2 / 3};
        for (int step = 1; step <= 24; ++step)
        {
            if (!t.ZoomAt(1, anchor))
                break;
            ExpectCentresMapBack(t, l);
            if (step % 5 == 0)
            {
                t.PanBy(37, -53);
                ExpectCentresMapBack(t, l);
            }
        }
        EXPECT_FALSE(t.IsFit()) << l << ": no zoom step was possible";
    }
}

TEST(ViewTransformTest, CellAtAnswersTheNearestCellOnTheHitRect_NothingBeyondIt)
{
    for (const Layout& l : kLayouts)
    {
        CViewTransform t = Make(l);
        for (int zoom = 0; zoom < 3; ++zoom)
        {
            const CRect field = t.FieldRect();
            const CRect hit = t.HitRect();
            // The whole client at the fit zoom; zoomed, the field with its
            // one-pixel edge.
            const CRect zoomedHit{field.left - 1, field.top - 1, field.right + 1, field.bottom + 1};
            EXPECT_EQ(hit, t.IsFit() ? l.client : zoomedHit) << l;
            // A row and a column through the client's middle, beyond it too.
            const int midX = (l.client.left + l.client.right) / 2;
            const int midY = (l.client.top + l.client.bottom) / 2;
            for (int x = l.client.left - 20; x < l.client.right + 20; ++x)
            {
                const auto cell = t.CellAt({x, midY});
                ASSERT_EQ(cell.has_value(), hit.PtInRect({x, midY}))
                    << l << " pitch " << t.Pitch() << " x " << x;
                // Beyond the cells' own rectangle the edge column answers.
                if (cell && x < field.left)
                {
                    ASSERT_EQ(cell->x, 0) << l << " x " << x;
                }
                if (cell && x >= field.right)
                {
                    ASSERT_EQ(cell->x, l.columns - 1) << l << " x " << x;
                }
            }
            for (int y = l.client.top - 20; y < l.client.bottom + 20; ++y)
            {
                const auto cell = t.CellAt({midX, y});
                ASSERT_EQ(cell.has_value(), hit.PtInRect({midX, y}))
                    << l << " pitch " << t.Pitch() << " y " << y;
                if (cell && y < field.top)
                {
                    ASSERT_EQ(cell->y, 0) << l << " y " << y;
                }
                if (cell && y >= field.bottom)
                {
                    ASSERT_EQ(cell->y, l.rows - 1) << l << " y " << y;
                }
            }
            t.ZoomCentred(4);
        }
    }
}

TEST(ViewTransformTest, FitFieldRect_HalfAGapOfMargin_ClicksThereHitTheEdgeCells)
{
    // 800 x 600, 60 x 40: gaps of 13.1 and 14.6 pixels; centres 13 ... 786
    // and 14 ... 585.
    const CViewTransform t = Make({{0, 0, 800, 600}, 60, 40});
    EXPECT_EQ(t.FieldRect(), (CRect{7, 7, 793, 593}));
    struct Click
    {
        CPoint at;
        std::optional<CPoint> cell;
    };
    const Click clicks[] = {
        {{0, 0}, CPoint{0, 0}},       {{6, 300}, CPoint{0, 20}},    {{7, 7}, CPoint{0, 0}},
        {{799, 599}, CPoint{59, 39}}, {{793, 300}, CPoint{59, 20}}, {{400, 0}, CPoint{30, 0}},
        {{400, 599}, CPoint{30, 39}}, {{-1, 300}, std::nullopt},    {{800, 300}, std::nullopt},
        {{400, 600}, std::nullopt},
    };
    for (const Click& c : clicks)
    {
        const auto cell = t.CellAt(c.at);
        ASSERT_EQ(cell.has_value(), c.cell.has_value()) << c.at.x << ", " << c.at.y;
        if (cell)
        {
            EXPECT_TRUE(cell->x == c.cell->x && cell->y == c.cell->y)
                << c.at.x << ", " << c.at.y << " hits " << cell->x << ", " << cell->y;
        }
    }
}

TEST(ViewTransformTest, Zoomed_CellsAreSquareAndCirclesScale)
{
    CViewTransform t = Make({{0, 0, 800, 600}, 60, 40});
    const double fit = t.FitPitch();
    EXPECT_DOUBLE_EQ(fit, 800.0 / 61.0);
    ASSERT_TRUE(t.ZoomCentred(3));
    EXPECT_NEAR(t.Pitch(), 2 * fit, 1e-9);
    for (int k = 10; k < 20; ++k)
    {
        EXPECT_LE(std::abs(t.CentreX(k + 1) - t.CentreX(k) - t.Pitch()), 1.0) << k;
        EXPECT_LE(std::abs(t.CentreY(k + 1) - t.CentreY(k) - t.Pitch()), 1.0) << k;
    }
    EXPECT_EQ(t.Radius(6), 12);
    EXPECT_EQ(t.Radius(1), 2);
}

TEST(ViewTransformTest, ZoomKeepsTheCellUnderTheAnchor)
{
    CViewTransform t = Make({{0, 0, 1916, 1076}, 500, 500});
    const CPoint anchor{800, 500};
    const auto before = t.CellAt(anchor);
    ASSERT_TRUE(before);
    for (int step = 0; step < 12; ++step)
    {
        ASSERT_TRUE(t.ZoomAt(1, anchor));
        const auto after = t.CellAt(anchor);
        ASSERT_TRUE(after);
        EXPECT_LE(std::abs(after->x - before->x), 1) << "step " << step;
        EXPECT_LE(std::abs(after->y - before->y), 1) << "step " << step;
    }
}

TEST(ViewTransformTest, ZoomOutReturnsToTheFitExactly)
{
    for (const Layout& l : kLayouts)
    {
        CViewTransform t = Make(l);
        int in = 0;
        while (in < 10 && t.ZoomAt(1, {l.client.left + 5, l.client.top + 5}))
            ++in;
        t.PanBy(-40, 25);
        for (int out = 0; out < in; ++out)
            EXPECT_TRUE(t.ZoomCentred(-1)) << l;
        EXPECT_TRUE(t.IsFit()) << l << " after " << in << " steps in and out";
        EXPECT_FALSE(t.ZoomCentred(-1)) << l;
        EXPECT_FALSE(t.PanBy(10, 10)) << l << ": the fit zoom does not pan";
        EXPECT_EQ(t.CentreX(0), LatticeCentre(l.client.left, l.client.Width(), l.columns, 0)) << l;
    }
}

TEST(ViewTransformTest, ZoomInStopsAtTheLargestPitch)
{
    CViewTransform t = Make({{0, 0, 800, 600}, 60, 40});
    int steps = 0;
    while (t.ZoomCentred(1))
        ASSERT_LT(++steps, 100);
    EXPECT_DOUBLE_EQ(t.Pitch(), CViewTransform::kMaxPitch);
    // A single cell larger than that at the fit cannot be zoomed into.
    CViewTransform single = Make({{0, 0, 1200, 900}, 1, 1});
    EXPECT_FALSE(single.ZoomCentred(1));
}

TEST(ViewTransformTest, PanMovesThePictureAndHoldsTheFieldInView)
{
    CViewTransform t = Make({{0, 0, 1000, 800}, 500, 500});
    t.ZoomCentred(12);
    const int x = t.CentreX(250);
    const int y = t.CentreY(250);
    ASSERT_TRUE(t.PanBy(30, -20));
    EXPECT_EQ(t.CentreX(250), x + 30);
    EXPECT_EQ(t.CentreY(250), y - 20);
    // Dragged far past every edge, at most a quarter of the view is outside.
    for (const CPoint d :
         {CPoint{100000, 0}, CPoint{-100000, 0}, CPoint{0, 100000}, CPoint{0, -100000}})
    {
        t.PanBy(d.x, d.y);
        const CRect field = t.FieldRect();
        EXPECT_LE(field.left, 250 + 1);
        EXPECT_GE(field.right, 750 - 1);
        EXPECT_LE(field.top, 200 + 1);
        EXPECT_GE(field.bottom, 600 - 1);
    }
}

TEST(ViewTransformTest, NarrowFieldIsCentredAcrossTheWindow)
{
    // One column in a wide window: zoomed, the column sits in the middle.
    CViewTransform t = Make({{0, 0, 1200, 200}, 1, 30});
    ASSERT_TRUE(t.ZoomCentred(2));
    EXPECT_LE(std::abs(t.CentreX(0) - 600), 1);
    EXPECT_FALSE(t.PanBy(300, 0));
    ExpectCentresMapBack(t, {{0, 0, 1200, 200}, 1, 30});
}

TEST(ViewTransformTest, VisibleCellsAreExactlyThoseReachingIntoTheClient)
{
    CViewTransform t = Make({{0, 0, 1916, 1076}, 500, 500});
    t.ZoomAt(14, {600, 400});
    t.PanBy(-123, 77);
    for (const int radius : {0, 3, 40})
    {
        const CRect v = t.VisibleCells(radius);
        for (int k = 0; k < 500; ++k)
        {
            const bool reaches = t.CentreX(k) + radius >= 0 && t.CentreX(k) - radius < 1916;
            ASSERT_EQ(reaches, k >= v.left && k < v.right) << "column " << k << " r " << radius;
        }
        for (int i = 0; i < 500; ++i)
        {
            const bool reaches = t.CentreY(i) + radius >= 0 && t.CentreY(i) - radius < 1076;
            ASSERT_EQ(reaches, i >= v.top && i < v.bottom) << "row " << i << " r " << radius;
        }
    }
}

TEST(ViewTransformTest, ResizeKeepsPitchAndCentre_UntilTheFitCatchesUp)
{
    CViewTransform t = Make({{0, 0, 800, 600}, 60, 40});
    t.ZoomCentred(6);
    const double pitch = t.Pitch();
    const auto middle = t.CellAt({400, 300});
    t.SetLayout({0, 0, 1000, 700}, 60, 40);
    EXPECT_DOUBLE_EQ(t.Pitch(), pitch);
    const auto after = t.CellAt({500, 350});
    ASSERT_TRUE(middle && after);
    EXPECT_LE(std::abs(after->x - middle->x), 1);
    EXPECT_LE(std::abs(after->y - middle->y), 1);
    // A window so large that the whole field shows at this pitch: the fit.
    t.SetLayout({0, 0, 4000, 3000}, 60, 40);
    EXPECT_TRUE(t.IsFit());
    // A minimised window (no client area) and back: the same picture.
    t.SetLayout({0, 0, 1000, 700}, 60, 40);
    t.ZoomCentred(6);
    const int x = t.CentreX(20);
    t.SetLayout({}, 60, 40);
    t.SetLayout({0, 0, 1000, 700}, 60, 40);
    EXPECT_FALSE(t.IsFit());
    EXPECT_EQ(t.CentreX(20), x);
    // Another field size: the fit as well.
    t.SetLayout({0, 0, 800, 600}, 60, 40);
    t.ZoomCentred(3);
    t.SetLayout({0, 0, 800, 600}, 61, 40);
    EXPECT_TRUE(t.IsFit());
}

struct FrameCase
{
    Layout layout;
    CRect box;
    double pitch; // 0: the fit zoom
};

std::ostream& operator<<(std::ostream& out, const FrameCase& c)
{
    return out << c.layout << " box (" << c.box.left << ", " << c.box.top << ", " << c.box.right
               << ", " << c.box.bottom << ")";
}

TEST(ViewTransformTest, Frame_FillsTheViewWithTheBoxAndItsMargin_Between32PixelsAndTheFit)
{
    const FrameCase cases[] = {
        // A glider on a large field: 32 pixels a cell, no more.
        {{{0, 0, 1916, 1076}, 500, 500}, {200, 300, 203, 303}, 32.0},
        // A 40 x 20 pattern there: 32 as well; 100 x 80: its height and
        // margin fill 1076 pixels.
        {{{0, 0, 1916, 1076}, 500, 500}, {10, 470, 50, 490}, 32.0},
        {{{0, 0, 1916, 1076}, 500, 500}, {10, 400, 110, 480}, 1076.0 / 86.0},
        // Most of a 60 x 40 field: its height and margin fill 600 pixels.
        {{{0, 0, 800, 600}, 60, 40}, {10, 5, 50, 35}, 600.0 / 36.0},
        // The whole field, or nothing alive: the fit.
        {{{0, 0, 800, 600}, 60, 40}, {0, 0, 60, 40}, 0.0},
        {{{0, 0, 800, 600}, 60, 40}, {}, 0.0},
        // A client not at the origin.
        {{{7, 11, 507, 311}, 33, 17}, {30, 14, 33, 17}, 32.0},
    };
    for (const FrameCase& c : cases)
    {
        CViewTransform t = Make(c.layout);
        t.ZoomCentred(2); // whatever the zoom was before
        t.Frame(c.box);
        if (c.pitch == 0.0)
        {
            EXPECT_TRUE(t.IsFit()) << c;
            continue;
        }
        ASSERT_FALSE(t.IsFit()) << c;
        EXPECT_NEAR(t.Pitch(), c.pitch, 1e-9) << c;
        // Every cell of the box in view, with the margin where the field
        // has it.
        const CRect visible = t.VisibleCells(0);
        const int m = CViewTransform::kFrameMargin;
        EXPECT_LE(visible.left, std::max(0, c.box.left - m)) << c;
        EXPECT_LE(visible.top, std::max(0, c.box.top - m)) << c;
        EXPECT_GE(visible.right, std::min(c.layout.columns, c.box.right + m)) << c;
        EXPECT_GE(visible.bottom, std::min(c.layout.rows, c.box.bottom + m)) << c;
        for (int k = c.box.left; k < c.box.right; ++k)
        {
            ASSERT_GE(t.CentreX(k) - int(t.Pitch() / 2), c.layout.client.left) << c << " " << k;
            ASSERT_LT(t.CentreX(k) + int(t.Pitch() / 2), c.layout.client.right) << c << " " << k;
        }
        for (int i = c.box.top; i < c.box.bottom; ++i)
        {
            ASSERT_GE(t.CentreY(i) - int(t.Pitch() / 2), c.layout.client.top) << c << " " << i;
            ASSERT_LT(t.CentreY(i) + int(t.Pitch() / 2), c.layout.client.bottom) << c << " " << i;
        }
    }
}

TEST(ViewTransformTest, Frame_CentresASmallBox_AFitZoomAfterwardsIsTheFit)
{
    CViewTransform t = Make({{0, 0, 1916, 1076}, 500, 500});
    EXPECT_TRUE(t.Frame({240, 240, 250, 250}));
    // The box's middle, between cells 244 and 245, at the client's middle.
    EXPECT_NEAR((t.CentreX(244) + t.CentreX(245)) / 2.0, 958.0, 1.0);
    EXPECT_NEAR((t.CentreY(244) + t.CentreY(245)) / 2.0, 538.0, 1.0);
    EXPECT_FALSE(t.Frame({240, 240, 250, 250})) << "framed already";
    t.Fit();
    EXPECT_TRUE(t.IsFit());
    EXPECT_TRUE(t.Frame({240, 240, 250, 250}));
    EXPECT_TRUE(t.Frame({}));
    EXPECT_TRUE(t.IsFit());
}

TEST(ViewTransformTest, FrameWhenLaidOut_AtOnceOrAtTheLayoutOfItsField)
{
    const CRect box{240, 240, 250, 250};
    // Laid out for this field: at once.
    CViewTransform now = Make({{0, 0, 1916, 1076}, 500, 500});
    now.FrameWhenLaidOut(box, 500, 500);
    EXPECT_DOUBLE_EQ(now.Pitch(), 32.0);

    // Another field's layout, then a window without area (a file opened at
    // start-up): framed once the field is laid out in a client with area.
    CViewTransform later = Make({{0, 0, 800, 600}, 60, 40});
    later.FrameWhenLaidOut(box, 500, 500);
    EXPECT_TRUE(later.IsFit());
    later.SetLayout({}, 500, 500);
    EXPECT_TRUE(later.IsFit());
    later.SetLayout({0, 0, 1916, 1076}, 500, 500);
    EXPECT_DOUBLE_EQ(later.Pitch(), 32.0);
    // Once only: a zoom back to the fit and a resize leave it there.
    later.Fit();
    later.SetLayout({0, 0, 1900, 1000}, 500, 500);
    EXPECT_TRUE(later.IsFit());

    // Home before the layout drops it.
    CViewTransform dropped = Make({{0, 0, 800, 600}, 60, 40});
    dropped.FrameWhenLaidOut(box, 500, 500);
    dropped.Fit();
    dropped.SetLayout({0, 0, 1916, 1076}, 500, 500);
    EXPECT_TRUE(dropped.IsFit());
}

struct LineCase
{
    CPoint from;
    CPoint to;
};

TEST(CellLineTest, EightConnectedFromEndToEnd)
{
    const LineCase cases[] = {{{0, 0}, {0, 0}},   {{0, 0}, {9, 0}},  {{3, 7}, {3, -5}},
                              {{0, 0}, {7, 7}},   {{5, 5}, {-4, 1}}, {{0, 0}, {1, 20}},
                              {{-3, 2}, {40, 3}}, {{10, 0}, {0, 10}}};
    for (const LineCase& c : cases)
    {
        const auto cells = CellLine(c.from, c.to);
        const int length = std::max(std::abs(c.to.x - c.from.x), std::abs(c.to.y - c.from.y)) + 1;
        ASSERT_EQ(int(cells.size()), length) << c.from.x << "," << c.from.y;
        EXPECT_EQ(cells.front().x, c.from.x);
        EXPECT_EQ(cells.front().y, c.from.y);
        EXPECT_EQ(cells.back().x, c.to.x);
        EXPECT_EQ(cells.back().y, c.to.y);
        for (std::size_t i = 1; i < cells.size(); ++i)
        {
            EXPECT_LE(std::abs(cells[i].x - cells[i - 1].x), 1);
            EXPECT_LE(std::abs(cells[i].y - cells[i - 1].y), 1);
        }
    }
}

TEST(ViewTransformTest, CellsBetween_FastDragAcrossTheFieldLeavesNoGap)
{
    for (const bool zoomed : {false, true})
    {
        CViewTransform t = Make({{0, 0, 800, 600}, 60, 40});
        if (zoomed)
            t.ZoomCentred(2);
        // From left of the field to right of it, in one mouse move.
        const int y = t.CentreY(20);
        const auto cells = t.CellsBetween({-50, y}, {900, y});
        const CRect visible = t.VisibleCells(0);
        ASSERT_FALSE(cells.empty());
        for (std::size_t i = 0; i < cells.size(); ++i)
        {
            EXPECT_EQ(cells[i].y, 20);
            EXPECT_EQ(cells[i].x, cells.front().x + int(i));
        }
        if (zoomed)
        {
            EXPECT_LE(cells.front().x, visible.left);
            EXPECT_GE(cells.back().x, visible.right - 1);
        }
        else
        {
            EXPECT_EQ(cells.front().x, 0);
            EXPECT_EQ(cells.back().x, 59);
        }
        // A click is one cell; outside the field nothing.
        EXPECT_EQ(t.CellsBetween({400, 300}, {400, 300}).size(), 1u);
        const CRect field = t.FieldRect();
        EXPECT_TRUE(
            t.CellsBetween({field.left - 30, field.top - 1}, {field.left - 1, field.top - 30})
                .empty());
    }
}

} // namespace
