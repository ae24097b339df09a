// The cell renderer against the recording render target: where the cells go,
// the chart rectangle, and what each pass paints in which order.
#include "core/playfield.h"
#include "render/cell_lattice.h"
#include "render/cell_renderer.h"
#include "render/chart.h"
#include "support/recording_render_target.h"
#include "support/renderer_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace
{

using renderer_test::Board;
using renderer_test::MakeCellBrushes;
using renderer_test::MakePlayfield;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// One recorded call in a compact, comparable form:
// "FillEllipse 13,14 r6 #ffff0000", "DrawEllipse 13,14 r6 w1 #ffffffff",
// "FillRectangle 7,8,19,20 #ffffffff", "Clear #ffffffff", "DrawBitmap ...".
std::string Describe(const CRecordedCall& call)
{
    // The stream is local to one call, so the switch to hexadecimal near the end cannot leak into
    // later texts. Coordinates, radius and stroke width are written before it and stay decimal.
    std::ostringstream out;
    out << RecordedOpName(call.op);
    switch (call.op)
    {
    case RecordedOp::FillEllipse:
    case RecordedOp::DrawEllipse:
        out << ' ' << call.ellipse.point.x << ',' << call.ellipse.point.y << " r"
            << call.ellipse.radiusX;
        // The second radius appears only when it differs, so a true circle reads "r6". An ellipse
        // that should have been a circle shows up as "r6/5" and fails the comparison with the text
        // from Fill or Outline.
        if (call.ellipse.radiusY != call.ellipse.radiusX)
            out << '/' << call.ellipse.radiusY;
        if (call.op == RecordedOp::DrawEllipse)
            out << " w" << call.strokeWidth;
        break;
    case RecordedOp::FillRectangle:
    case RecordedOp::DrawBitmap:
        out << ' ' << call.rect.left << ',' << call.rect.top << ',' << call.rect.right << ','
            << call.rect.bottom;
        break;
    // Clear lands here: it has no geometry to print, only the colour added below.
    default:
        break;
    }
    // A bitmap has no single colour, so its scaling mode and opacity take that place. For the
    // other calls the colour is printed without padding, which gives eight digits as long as the
    // alpha byte is 0x10 or more, as in all colours expected here.
    if (call.op == RecordedOp::DrawBitmap)
        out << (call.interpolation == D2DInterpolation::Linear ? " linear" : " nearest") << " o"
            << call.opacity;
    else
        out << " #" << std::hex << call.argb;
    return out.str();
}

// Turning the whole log into strings lets one matcher check content, order and number of calls
// together, and a failure prints readable text.
std::vector<std::string> Describe(const std::vector<CRecordedCall>& calls)
{
    std::vector<std::string> out;
    for (const CRecordedCall& call : calls)
        out.push_back(Describe(call));
    return out;
}

// Colours exactly as Describe prints them: lower-case hexadecimal with the alpha byte first. On
// the boards below, '#' (state 0, alive) is painted in kRed, 'A' (state 1) in kGrey180, whose b4
// is 180, and 'X' (state 24) in kWhite.
constexpr const char* kRed = "#ffff0000";
constexpr const char* kWhite = "#ffffffff";
constexpr const char* kGrey180 = "#ffb4b4b4";

// Fill, Outline and Square build the expected text by hand and must match the format of Describe
// character for character. A change to the spacing or order there has to be repeated here.
std::string Fill(int x, int y, int r, const char* colour)
{
    return "FillEllipse " + std::to_string(x) + ',' + std::to_string(y) + " r" + std::to_string(r) +
           ' ' + colour;
}

std::string Outline(int x, int y, int r)
{
    return "DrawEllipse " + std::to_string(x) + ',' + std::to_string(y) + " r" + std::to_string(r) +
           " w1 " + kWhite;
}

// The painted square runs from centre minus radius to centre plus radius: Square(10, 10, 2) gives
// 8,8,12,12. The square tested against the chart further down is one unit larger on the right and
// at the bottom.
std::string Square(int x, int y, int r)
{
    return "FillRectangle " + std::to_string(x - r) + ',' + std::to_string(y - r) + ',' +
           std::to_string(x + r) + ',' + std::to_string(y + r) + ' ' + kWhite;
}

class CellRendererTest : public ::testing::Test
{
protected:
    CRecordingRenderTarget m_target;
    // Members are initialised in declaration order and the brushes are made from m_target, so this
    // line must stay below it. The 25 entries cover states 0 to 24; state 25, the empty cell '.',
    // has no brush and must not be used as an index.
    std::array<CD2DSolidColorBrush*, 25> m_brushes = MakeCellBrushes(m_target);
};

// ---- The lattice and the chart rectangle ----------------------------------

TEST(CellLatticeTest, Client800x600Playfield60x40_CentresAsInTheExample)
{
    // Centre k lies at origin + (k + 1) * extent / (count + 1), multiplied before dividing. Column
    // 59 is 60 * 800 / 61 = 786; rounding the step to 13 first would give 780 and leave a wider
    // margin on the right.
    const std::vector<int> columns = LatticeCentres(0, 800, 60);
    const std::vector<int> rows = LatticeCentres(0, 600, 40);
    ASSERT_EQ(columns.size(), 60u);
    ASSERT_EQ(rows.size(), 40u);
    EXPECT_EQ(columns[0], 13);
    EXPECT_EQ(columns[1], 26);
    EXPECT_EQ(columns[58], 773);
    EXPECT_EQ(columns[59], 786);
    EXPECT_EQ(rows[0], 14);
    EXPECT_EQ(rows[1], 29);
    EXPECT_EQ(rows[38], 570);
    EXPECT_EQ(rows[39], 585);
    // The function for a single centre must agree with the list for every index, or code using one
    // would place a cell differently from code using the other.
    for (int k = 0; k < 60; ++k)
        EXPECT_EQ(columns[std::size_t(k)], LatticeCentre(0, 800, 60, k)) << "column " << k;
}

TEST(CellLatticeTest, OffsetAndDegenerateAxes)
{
    struct Case
    {
        int origin, extent, count;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {10, 100, 3, {35, 60, 85}}, // four gaps of 25 after the origin
        {0, 10, 3, {2, 5, 7}},      // truncating division
        {5, 0, 2, {5, 5}},          // no extent: every centre on the edge
        {0, 100, 0, {}},
        {0, 100, -4, {}},
        // 32-bit products would overflow here: (k + 1) * extent reaches 4e9.
        {0, 4000, 1000000, {}},
    };
    for (const Case& c : cases)
    {
        const std::vector<int> centres = LatticeCentres(c.origin, c.extent, c.count);
        // The expected list of this case is left empty because a million values cannot be written
        // out. Only the size and two samples are checked: the last centre is 1000000 * 4000 /
        // 1000001, truncated to 3999. The continue keeps the empty list from being compared.
        if (c.count == 1000000)
        {
            ASSERT_EQ(centres.size(), 1000000u);
            EXPECT_EQ(centres.back(), 3999) << "last centre of a huge axis";
            EXPECT_EQ(centres[499999], 1999);
            continue;
        }
        EXPECT_THAT(centres, ElementsAreArray(c.expected))
            << "origin " << c.origin << " extent " << c.extent << " count " << c.count;
    }
}

TEST(ChartRectTest, FromClientHeights)
{
    struct Case
    {
        CRect client;
        CRect chart;
        bool meetsAnything;
    };
    // The expected rectangles are inset by 30 at the left, right and bottom, and start 15 above
    // three quarters of the client height. For 600 that is 450 - 15 = 435 down to 570. At height
    // 60 top and bottom meet at 30, and at 40 the top (15) lies below the bottom (10), so nothing
    // is left to intersect.
    const Case cases[] = {
        {{0, 0, 800, 600}, {30, 435, 770, 570}, true},
        {{0, 0, 800, 100}, {30, 60, 770, 70}, true},
        {{0, 0, 800, 60}, {30, 30, 770, 30}, false},
        {{0, 0, 800, 59}, {30, 29, 770, 29}, false},
        {{0, 0, 800, 40}, {30, 15, 770, 10}, false},
        {{100, 50, 900, 650}, {130, 485, 870, 620}, true},
    };
    for (const Case& c : cases)
    {
        const CRect chart = ChartRectFromClient(c.client);
        EXPECT_EQ(chart, c.chart) << "client height " << c.client.Height() << " chart "
                                  << chart.left << ',' << chart.top << ',' << chart.right << ','
                                  << chart.bottom;
        EXPECT_EQ(IntersectRect(c.client, chart), c.meetsAnything)
            << "client height " << c.client.Height();
    }
}

// ---- Full redraw ------------------------------------------------------------

TEST_F(CellRendererTest, DrawAll_Client800x600_ClearsThenCirclesAtLatticeCentres)
{
    const Board row(40, std::string(60, '#'));
    const auto playfield = MakePlayfield(row);
    DrawAll(*playfield, m_target, CRect{0, 0, 800, 600}, m_brushes.data(), 6, true);

    const auto& calls = m_target.Calls();
    // One Clear plus 60 * 40 circles. The exact count also proves that a full redraw adds no
    // outlines, although antialiasing is on.
    ASSERT_EQ(calls.size(), 1u + 2400u);
    EXPECT_EQ(Describe(calls[0]), std::string("Clear ") + kWhite);
    // The cell in row r and column c is call 1 + 60 * r + c, so call 60 ends the first row, call
    // 61 starts the second and call 2400 is the last cell.
    EXPECT_EQ(Describe(calls[1]), Fill(13, 14, 6, kRed));
    EXPECT_EQ(Describe(calls[2]), Fill(26, 14, 6, kRed));
    EXPECT_EQ(Describe(calls[60]), Fill(786, 14, 6, kRed));
    EXPECT_EQ(Describe(calls[61]), Fill(13, 29, 6, kRed));
    EXPECT_EQ(Describe(calls[2400]), Fill(786, 585, 6, kRed));
}

TEST_F(CellRendererTest, DrawAll_RowMajorOrder_WhiteCirclesForState24_EmptyCellsSkipped)
{
    // Client 40 x 30, 3 x 2 cells: columns at 10, 20, 30; rows at 10, 20.
    const auto playfield = MakePlayfield({"#.X", //
                                          "AW."});
    // State 24 is a white circle here, while the incremental passes paint the change to it as a
    // square. The two empty cells leave no call at all.
    DrawAll(*playfield, m_target, CRect{0, 0, 40, 30}, m_brushes.data(), 3, false);
    EXPECT_THAT(Describe(m_target.Calls()),
                ElementsAre(std::string("Clear ") + kWhite, Fill(10, 10, 3, kRed),
                            Fill(30, 10, 3, kWhite), Fill(10, 20, 3, kGrey180),
                            Fill(20, 20, 3, "#fffbfbfb")));
}

TEST_F(CellRendererTest, DrawAll_EmptyPlayfield_OnlyClears)
{
    // A board without rows has no cells to visit, yet the background must still be cleared.
    const auto playfield = MakePlayfield({});
    DrawAll(*playfield, m_target, CRect{0, 0, 800, 600}, m_brushes.data(), 6, true);
    EXPECT_THAT(Describe(m_target.Calls()), ElementsAre(std::string("Clear ") + kWhite));
}

TEST_F(CellRendererTest, DrawAll_WithMirror_ClearsAndDrawsItInsideTwoPixelBorderUnchanged)
{
    const auto playfield = MakePlayfield({"#.", ".#"}, {"..", "A."}, true);
    // The rows of the mirror are written and read directly below, so the test has to stop here if
    // no bitmap was made.
    ASSERT_NE(playfield->m_hBitmap, nullptr);
    // The mirror as seeding leaves it: white except where the test puts life.
    playfield->m_bitmapRows[0][0] = 0;
    for (const bool antialias : {true, false})
    {
        // The target keeps adding to its log, so it is emptied before each pass; otherwise the
        // second one would also see the calls of the first.
        m_target.ClearLog();
        // With a mirror, the bitmap replaces the circles: two calls in all. The client
        // 10,20,110,220 shrinks by 2 on each side to 12,22,108,218.
        DrawAll(*playfield, m_target, CRect{10, 20, 110, 220}, m_brushes.data(), 6, antialias);
        EXPECT_THAT(Describe(m_target.Calls()),
                    ElementsAre(std::string("Clear ") + kWhite,
                                std::string("DrawBitmap 12,22,108,218 ") +
                                    (antialias ? "linear" : "nearest") + " o1"))
            << "antialias " << antialias;
        EXPECT_EQ(m_target.Calls()[1].bitmap, playfield->m_hBitmap);
    }
    // Not updated from m_next: (0, 1) is still white, (0, 0) still alive.
    EXPECT_EQ(playfield->m_bitmapRows[1][0], kCellLastFading);
    EXPECT_EQ(playfield->m_bitmapRows[0][0], kCellAlive);
}

// ---- Incremental frames ------------------------------------------------------

TEST_F(CellRendererTest, DrawChanges_EachTransitionPaintsWhatItNeeds)
{
    // Client 50 x 20, 4 x 1 cells: columns at 10, 20, 30, 40; the row at 10.
    //   23 -> 24: the white square; 24 -> 25: nothing; 0 -> 1: outline (when
    //   antialiased) then the grey circle; 0 -> 0: nothing.
    const Board now = {"WX##"};
    // Compared with the board above column by column, this gives one transition per cell. The last
    // cell stays alive, which shows that an unchanged cell costs no call.
    const Board next = {"X.A#"};
    struct Case
    {
        bool antialias;
        std::vector<std::string> expected;
    };
    // Antialiasing adds only the white outline of the fresh death. It comes before the grey fill,
    // so the fill lies on top where the two overlap.
    const Case cases[] = {
        {true, {Square(10, 10, 2), Outline(30, 10, 2), Fill(30, 10, 2, kGrey180)}},
        {false, {Square(10, 10, 2), Fill(30, 10, 2, kGrey180)}},
    };
    for (const Case& c : cases)
    {
        const auto playfield = MakePlayfield(now, next);
        m_target.ClearLog();
        DrawChanges(*playfield, m_target, CRect{0, 0, 50, 20}, m_brushes.data(), 2, c.antialias);
        EXPECT_THAT(Describe(m_target.Calls()), ElementsAreArray(c.expected))
            << "antialias " << c.antialias;
    }
}

TEST_F(CellRendererTest, DrawChanges_BirthsAndAgeing_FilledInRowMajorOrder_NothingCleared)
{
    const auto playfield = MakePlayfield({".B", //
                                          "#."},
                                         {"#C", //
                                          "A#"});
    // Client 30 x 30: centres 10 and 20 on both axes.
    DrawChanges(*playfield, m_target, CRect{0, 0, 30, 30}, m_brushes.data(), 4, true);
    // Births (25 to 0) and ageing (2 to 3) are a plain fill; only the step from alive to state 1
    // gets an outline.
    EXPECT_THAT(Describe(m_target.Calls()),
                ElementsAre(Fill(10, 10, 4, kRed), Fill(20, 10, 4, "#ffbababa"), Outline(10, 20, 4),
                            Fill(10, 20, 4, kGrey180), Fill(20, 20, 4, kRed)));
}

TEST_F(CellRendererTest, DrawChangesAround_RepaintsUnchangedCellsUnderChartWithoutOutline)
{
    // Client 100 x 300, chart rectangle (30, 210, 70, 270). Columns at 25, 50,
    // 75; rows at 60, 120, 180, 240. With radius 5 the squares of row 3 meet
    // the chart in every column (x - 5 < 70 and x + 6 > 30 for 50; 25 + 6 = 31
    // > 30 for 25; 75 - 5 = 70 is not < 70, so column 2 misses).
    const CRect client{0, 0, 100, 300};
    const CRect chart = ChartRectFromClient(client);
    // The positions worked out above hold only for this rectangle, so a changed chart layout stops
    // the test here instead of producing confusing call lists.
    ASSERT_EQ(chart, (CRect{30, 210, 70, 270}));
    const auto playfield = MakePlayfield({"##.", //
                                          "#..", //
                                          "...", //
                                          "##W"},
                                         {"#A.", //
                                          "#..", //
                                          "...", //
                                          "#AX"});
    DrawChangesAround(*playfield, m_target, client, m_brushes.data(), 5, true, chart);
    EXPECT_THAT(Describe(m_target.Calls()),
                ElementsAre(
                    // Row 0, outside the chart: only the change, with its outline.
                    Outline(50, 60, 5), Fill(50, 60, 5, kGrey180),
                    // Row 3: the unchanged live cell is filled again, the fresh
                    // death gets no outline; column 2 lies beside the chart but
                    // changed from 23 to 24.
                    Fill(25, 240, 5, kRed), Fill(50, 240, 5, kGrey180), Square(75, 240, 5)));
}

TEST_F(CellRendererTest, DrawChangesAround_EmptyChartRectangle_MeetsNoCell)
{
    // Client height 40: the chart rectangle (30, 15, 770, 10) is empty, so an
    // unchanged cell is skipped even where it lies between those rows.
    const CRect client{0, 0, 800, 40};
    const CRect chart = ChartRectFromClient(client);
    // Only the middle cell changes. If the empty rectangle counted as met, the outer two would be
    // filled again and the middle one would lose its outline.
    const auto playfield = MakePlayfield({"###"}, {"#A#"});
    DrawChangesAround(*playfield, m_target, client, m_brushes.data(), 6, true, chart);
    // Columns at 200, 400, 600; the row at 20.
    EXPECT_THAT(Describe(m_target.Calls()),
                ElementsAre(Outline(400, 20, 6), Fill(400, 20, 6, kGrey180)));
}

TEST_F(CellRendererTest, DrawChangesAround_TouchingEdgesCount_AsWin32IntersectRect)
{
    // One column at x = 20 (client width 40), radius 3: the square is
    // (17, y - 3, 24, y + 4). A chart starting at x = 23 meets it, one at 24 not.
    const auto playfield = MakePlayfield({"#"}, {"#"});
    // The cell is the same in both boards, so a call can come only from meeting the chart. The
    // right edge is exclusive: 23 < 24 overlaps by one unit, while 24 < 24 is false.
    const CRect client{0, 0, 40, 40}; // the row at 20
    for (const int chartLeft : {23, 24})
    {
        m_target.ClearLog();
        DrawChangesAround(*playfield, m_target, client, m_brushes.data(), 3, true,
                          CRect{chartLeft, 0, 40, 40});
        EXPECT_EQ(m_target.Calls().size(), chartLeft == 23 ? 1u : 0u) << "chart left " << chartLeft;
    }
}

TEST_F(CellRendererTest, DrawBitmap_UpdatesMirrorFromNextThenDrawsWithoutClearing)
{
    const auto playfield = MakePlayfield({"#.", ".."}, {"A#", ".."}, true);
    ASSERT_NE(playfield->m_hBitmap, nullptr);
    playfield->m_bitmapRows[0][0] = kCellAlive;
    // The second pass copies the same next board again, so only the scaling mode may differ.
    for (const bool antialias : {false, true})
    {
        m_target.ClearLog();
        DrawBitmap(*playfield, m_target, CRect{0, 0, 64, 48}, antialias);
        EXPECT_THAT(Describe(m_target.Calls()),
                    ElementsAre(std::string("DrawBitmap 2,2,62,46 ") +
                                (antialias ? "linear" : "nearest") + " o1"))
            << "antialias " << antialias;
    }
    // The 'A' of the next board has replaced the alive state set above. Empty cells read as the
    // last fading state in the mirror, not as 25.
    EXPECT_EQ(playfield->m_bitmapRows[0][0], 1);
    EXPECT_EQ(playfield->m_bitmapRows[0][1], kCellAlive);
    EXPECT_EQ(playfield->m_bitmapRows[1][0], kCellLastFading);
}

TEST_F(CellRendererTest, DrawBitmap_WithoutMirror_DrawsNothing)
{
    const auto playfield = MakePlayfield({"#"}, {"#"}, false);
    // There is no fallback to drawing single cells: without a bitmap the call leaves the target
    // untouched, without even a Clear.
    DrawBitmap(*playfield, m_target, CRect{0, 0, 64, 48}, true);
    EXPECT_TRUE(m_target.Calls().empty());
}

} // namespace
