// The cell renderer's passes drawn into the image render target: the colours
// of cells and bitmap mirrors as they reach the pixels.
#include "core/playfield.h"
#include "platform/qt/qt_image_render_target.h"
#include "render/cell_renderer.h"
#include "support/image_compare.h"
#include "support/renderer_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{

using renderer_test::MakeCellBrushes;
using renderer_test::MakePlayfield;

TEST(ImageRenderTargetCellTest, LiveCellIsRedAtItsCentre_EachShadeIsItsGrey)
{
    // 25 cells in one row: states 0 ... 24, centres at 20, 40, ..., 500; row at 20.
    std::string row;
    row += '#';
    for (char c = 'A'; c <= 'X'; ++c)
        row += c;
    const auto playfield = MakePlayfield({row});
    for (const bool antialias : {true, false})
    {
        CImageRenderTarget target;
        target.Resize(520, 40, 1.0);
        target.SetAntialiasMode(antialias ? D2DAntialiasMode::PerPrimitive
                                          : D2DAntialiasMode::Aliased);
        const auto brushes = MakeCellBrushes(target);
        target.BeginDraw();
        DrawAll(*playfield, target, CRect{0, 0, 520, 40}, brushes.data(), 6, antialias);
        ASSERT_EQ(target.EndDraw(), 0);
        EXPECT_EQ(Pixel(target, 20, 20), 0xFFFF0000u) << "live cell, antialias " << antialias;
        EXPECT_EQ(Pixel(target, 19, 19), 0xFFFF0000u) << "live cell, antialias " << antialias;
        for (int k = 1; k <= 24; ++k)
        {
            const int x = 20 * (k + 1);
            const QRgb grey = qRgb(CellShade(k), CellShade(k), CellShade(k));
            EXPECT_EQ(Pixel(target, x, 20), grey) << "state " << k << ", antialias " << antialias;
            EXPECT_EQ(Pixel(target, x - 1, 19), grey)
                << "state " << k << ", antialias " << antialias;
        }
        // Between the cells the background stays white.
        EXPECT_EQ(Pixel(target, 30, 20), 0xFFFFFFFFu);
        EXPECT_EQ(Pixel(target, 20, 30), 0xFFFFFFFFu);
    }
}

// How much redder than grey the reddest pixel is.
int RedExcess(const QImage& image)
{
    int worst = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
        {
            const QRgb p = image.pixel(x, y);
            worst = std::max(worst, qRed(p) - std::max(qGreen(p), qBlue(p)));
        }
    return worst;
}

TEST(ImageRenderTargetCellTest, DeathOutlineCoversTheRedRim_FadeOutLeavesNoTrace)
{
    // A live cell antialiased, then its death (0 -> 1): with the white
    // outline far less of the red rim shows than with the grey circle alone.
    // At 24 the white square erases every trace.
    const CRect client{0, 0, 40, 40};
    int excess[2] = {};
    for (const bool outline : {false, true})
    {
        CImageRenderTarget target;
        target.Resize(40, 40, 1.0);
        const auto brushes = MakeCellBrushes(target);
        auto playfield = MakePlayfield({"#"}, {"A"});
        target.BeginDraw();
        DrawAll(*playfield, target, client, brushes.data(), 6, true);
        DrawChanges(*playfield, target, client, brushes.data(), 6, outline);
        ASSERT_EQ(target.EndDraw(), 0);
        excess[outline] = RedExcess(target.Image());

        renderer_test::FillRows(playfield->m_current, {"W"});
        renderer_test::FillRows(playfield->m_next, {"X"});
        target.BeginDraw();
        DrawChanges(*playfield, target, client, brushes.data(), 6, outline);
        ASSERT_EQ(target.EndDraw(), 0);
        QImage white(40, 40, QImage::Format_ARGB32_Premultiplied);
        white.fill(0xFFFFFFFFu);
        EXPECT_EQ(MaxChannelDifference(target.Image(), white), 0) << "outline " << outline;
    }
    EXPECT_GT(excess[false], 40);
    EXPECT_LT(excess[true], excess[false] / 2);
}

// ---- Bitmaps ------------------------------------------------------------------

TEST(ImageRenderTargetBitmapTest, NearestIsSharp_LinearBlendsBetweenCells)
{
    // A 2 x 1 mirror, red then grey 180, into a 44 x 14 client: the bitmap
    // fills (2, 2, 42, 12), 20 pixels per cell.
    const auto playfield = MakePlayfield({"#A"}, {}, true);
    playfield->m_bitmapRows[0][0] = 0;
    playfield->m_bitmapRows[0][1] = 1;
    const QRgb red = 0xFFFF0000u;
    const QRgb grey = qRgb(180, 180, 180);
    const CRect client{0, 0, 44, 14};

    CImageRenderTarget target;
    target.Resize(44, 14, 1.0);
    const auto brushes = MakeCellBrushes(target);
    target.BeginDraw();
    DrawAll(*playfield, target, client, brushes.data(), 6, false);
    ASSERT_EQ(target.EndDraw(), 0);
    for (int x = 2; x < 42; ++x)
        for (const int y : {2, 7, 11})
            EXPECT_EQ(Pixel(target, x, y), x < 22 ? red : grey) << "nearest at " << x << ',' << y;

    target.BeginDraw();
    DrawAll(*playfield, target, client, brushes.data(), 6, true);
    ASSERT_EQ(target.EndDraw(), 0);
    // The outer half cells are clamped to the edge pixels; between the two
    // pixel centres (x = 12 and 32) the red falls off step by step.
    EXPECT_EQ(Pixel(target, 2, 7), red);
    EXPECT_EQ(Pixel(target, 11, 7), red);
    EXPECT_EQ(Pixel(target, 41, 7), grey);
    int previousGreen = -1;
    for (int x = 12; x < 32; ++x)
    {
        const QRgb p = Pixel(target, x, 7);
        EXPECT_GT(qGreen(p), previousGreen) << "linear at " << x;
        EXPECT_EQ(qGreen(p), qBlue(p)) << "linear at " << x;
        previousGreen = qGreen(p);
    }
    const QRgb middle = Pixel(target, 22, 7);
    EXPECT_NEAR(qRed(middle), (255 + 180) / 2, 4) << Hex(middle);
    EXPECT_NEAR(qGreen(middle), 180 / 2, 4) << Hex(middle);
}

TEST(ImageRenderTargetBitmapTest, RowsBottomUp_TopRowOfPlayfieldAtTop)
{
    const auto playfield = MakePlayfield({".", "."}, {}, true);
    playfield->m_bitmapRows[0][0] = 0; // top row red, bottom row stays white
    CImageRenderTarget target;
    target.Resize(14, 24, 1.0);
    const auto brushes = MakeCellBrushes(target);
    for (const bool antialias : {false, true})
    {
        target.BeginDraw();
        DrawAll(*playfield, target, CRect{0, 0, 14, 24}, brushes.data(), 6, antialias);
        ASSERT_EQ(target.EndDraw(), 0);
        EXPECT_EQ(Pixel(target, 7, 3), 0xFFFF0000u) << "antialias " << antialias;
        EXPECT_EQ(Pixel(target, 7, 20), 0xFFFFFFFFu) << "antialias " << antialias;
    }
}

TEST(ImageRenderTargetBitmapTest, IncrementalFrame_KeepsTheTwoPixelBorder_DrawsTheInside)
{
    const CRect client{0, 0, 30, 20};
    for (const bool antialias : {false, true})
    {
        const auto playfield = MakePlayfield({"##", "##"}, {"AA", "AA"}, true);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                playfield->m_bitmapRows[std::size_t(y)][x] = 0;
        CImageRenderTarget target;
        target.Resize(30, 20, 1.0);
        const auto brushes = MakeCellBrushes(target);
        target.BeginDraw();
        DrawAll(*playfield, target, client, brushes.data(), 6, antialias);
        ASSERT_EQ(target.EndDraw(), 0);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; ++x)
            {
                const bool border = x < 2 || y < 2 || x >= 28 || y >= 18;
                EXPECT_EQ(Pixel(target, x, y), border ? 0xFFFFFFFFu : 0xFFFF0000u)
                    << "full redraw, antialias " << antialias << " at " << x << ',' << y;
            }
        // Mark the border, then run an incremental frame: the border keeps
        // the mark, the inside shows the updated mirror (grey 180).
        CD2DSolidColorBrush* blue = target.CreateSolidColorBrush(0, 0, 255, 255);
        target.BeginDraw();
        target.FillRectangle(CD2DRectF(0, 0, 30, 20), *blue);
        DrawBitmap(*playfield, target, client, antialias);
        ASSERT_EQ(target.EndDraw(), 0);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; ++x)
            {
                const bool border = x < 2 || y < 2 || x >= 28 || y >= 18;
                EXPECT_EQ(Pixel(target, x, y), border ? 0xFF0000FFu : qRgb(180, 180, 180))
                    << "incremental, antialias " << antialias << " at " << x << ',' << y;
            }
    }
}

} // namespace
