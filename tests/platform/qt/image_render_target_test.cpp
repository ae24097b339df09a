// The QImage render target: its pixel mapping, the fast paths against
// QPainter's own drawing, bitmaps, text metrics and the target's life cycle.
#include "platform/qt/qt_image_render_target.h"

#include "support/image_compare.h"
#include "support/test_dib.h"

#include <QFontInfo>
#include <QPainter>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// A busy opaque background, so that blending errors show.
void PaintBackground(QImage& image)
{
    // The factors wrap at 256, so neighbouring pixels differ in all three colours: pixel (7, 0)
    // gets red 259 & 255 = 3, green 0 and blue 203. A circle drawn one pixel off therefore meets
    // other background values. qRgb sets alpha to 255.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 37) & 255, (y * 53) & 255, ((x + y) * 29) & 255));
}

// ---- Circles: the sprite path against QPainter's ellipse --------------------

struct CircleCase
{
    bool antialias;
    bool outline;
    // Not premultiplied: both drawing helpers take the channels apart as plain colour and alpha.
    QRgb argb;
    int radius;
    QPoint centre;
};

// Used by the failure messages, for example "antialiased fill #96006c6c r5 at 40,40". The stream
// keeps its number base, so it has to go back to decimal before the radius and the centre.
std::ostream& operator<<(std::ostream& out, const CircleCase& c)
{
    return out << (c.antialias ? "antialiased " : "aliased ") << (c.outline ? "outline" : "fill")
               << " #" << std::hex << c.argb << std::dec << " r" << c.radius << " at "
               << c.centre.x() << ',' << c.centre.y();
}

// What QPainter draws for the case onto `image`, with `transform` applied.
void QPainterCircle(QImage& image, const CircleCase& c, const QTransform& transform = {})
{
    // The painter ends when the function returns, so the image is complete for the caller.
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, c.antialias);
    painter.setWorldTransform(transform);
    const QColor colour = QColor::fromRgba(c.argb);
    if (c.outline)
    {
        painter.setPen(QPen(colour, 1.0));
        painter.setBrush(Qt::NoBrush);
    }
    else
    {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
    }
    // A whole-number centre lies on the corner between four pixels, not in the middle of one: a
    // radius of 6 around x 40 spans 34 to 46, which is columns 34 to 45.
    painter.drawEllipse(QPointF(c.centre), c.radius, c.radius);
}

void TargetCircle(CImageRenderTarget& target, const CircleCase& c)
{
    // Sets up the same drawing as QPainterCircle, but through the target's own calls, so that the
    // two images can be compared. It returns void because ASSERT_EQ needs that.
    target.SetAntialiasMode(c.antialias ? D2DAntialiasMode::PerPrimitive
                                        : D2DAntialiasMode::Aliased);
    CD2DSolidColorBrush* brush = target.CreateSolidColorBrush(
        BYTE(qRed(c.argb)), BYTE(qGreen(c.argb)), BYTE(qBlue(c.argb)), BYTE(qAlpha(c.argb)));
    const CD2DEllipse e{
        {float(c.centre.x()), float(c.centre.y())}, float(c.radius), float(c.radius)};
    target.BeginDraw();
    if (c.outline)
        target.DrawEllipse(e, *brush, 1.0f);
    else
        target.FillEllipse(e, *brush);
    ASSERT_EQ(target.EndDraw(), 0);
}

// Channel values of `a` that differ from `b` by more than one level.
int CountOffByMoreThanOne(const QImage& a, const QImage& b)
{
    // Counts channels, not pixels: a pixel that is two levels off in red, green and blue adds
    // three. `b` has to be at least as large as `a`.
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
        {
            const QRgb pa = a.pixel(x, y);
            const QRgb pb = b.pixel(x, y);
            for (const int shift : {0, 8, 16, 24})
                count += std::abs(int((pa >> shift) & 255) - int((pb >> shift) & 255)) > 1;
        }
    return count;
}

// Fills: identical when aliased, within one level antialiased (the rounding
// of one premultiplied blend against two). Outlines antialiased: QPainter's
// one-pixel pen blends a few pixels twice where its line segments meet, and
// there the rounding of the two blends can reach two levels; such pixels are
// rare, so they are counted.
TEST(ImageRenderTargetCircleTest, SpritesMatchQPainterEllipse_ExactAliased_OneLevelAntialiased)
{
    const QRgb colours[] = {0xFFFF0000u, 0xFFB4B4B4u, 0xFFFFFFFFu, qRgba(0, 108, 108, 150)};
    // Even the largest radius stays inside the 80 by 80 image: around (17, 18) radius 16 starts at
    // x 1, and around (41, 57) it ends at y 73. That matters because a circle across an edge does
    // not use its sprite.
    const QPoint centres[] = {{40, 40}, {41, 57}, {17, 18}};
    int outlineOffByTwo = 0;
    // The loops make 2 * 2 * 4 * 16 * 3 = 768 circles, a quarter of them antialiased outlines.
    for (const bool antialias : {false, true})
        for (const bool outline : {false, true})
            for (const QRgb argb : colours)
                for (int radius = 1; radius <= 16; ++radius)
                    for (const QPoint centre : centres)
                    {
                        const CircleCase c{antialias, outline, argb, radius, centre};
                        // A new target for each circle, so that the sprite count of 1 below
                        // belongs to this circle and not to an earlier one.
                        CImageRenderTarget target;
                        target.Resize(80, 80, 1.0);
                        PaintBackground(target.Image());
                        // Taken before anything is drawn. It is the start for the expected image
                        // and later shows that the circle changed something.
                        const QImage background = target.Image().copy();
                        QImage expected = background.copy();
                        QPainterCircle(expected, c);
                        TargetCircle(target, c);
                        // Shows that the target made a sprite. Without this check the test could
                        // pass with the target drawing the circle through QPainter, and the sprite
                        // path would go untested.
                        ASSERT_EQ(target.SpriteCount(), 1u) << c;
                        QPoint where;
                        const int difference =
                            MaxChannelDifference(target.Image(), expected, &where);
                        // Aliased circles must match exactly, antialiased fills may differ by one
                        // level and antialiased outlines by two. The outlines that use this wider
                        // allowance are also counted over the whole run.
                        const int allowed = !antialias ? 0 : outline ? 2 : 1;
                        EXPECT_LE(difference, allowed)
                            << c << ": worst at " << where.x() << ',' << where.y();
                        // The circle shows: agreeing on an untouched
                        // background would prove nothing.
                        EXPECT_GT(MaxChannelDifference(target.Image(), background), 16) << c;
                        if (antialias && outline)
                            outlineOffByTwo += CountOffByMoreThanOne(target.Image(), expected);
                    }
    // 192 antialiased outlines cover some 30000 channel values.
    EXPECT_LE(outlineOffByTwo, 20);
}

TEST(ImageRenderTargetCircleTest, TransformOddShapesAndEdges_DrawnByQPainterItself)
{
    struct Case
    {
        const char* what;
        CD2DMatrix3x2F transform;
        CD2DEllipse ellipse;
    };
    // The matrix lists m11, m12, m21, m22, dx, dy. The rotation takes the centre (30, 40) to x =
    // -40 + 80 = 40 and y = 30, so the turned circle lies well inside the image. The scale makes a
    // radius of 12 around (40, 40).
    const Case cases[] = {
        {"half-pixel shift", {1, 0, 0, 1, 0.5f, 0.5f}, {{40, 40}, 6, 6}},
        {"scale", {2, 0, 0, 2, 0, 0}, {{20, 20}, 6, 6}},
        {"rotation", {0, 1, -1, 0, 80, 0}, {{30, 40}, 6, 6}},
        {"ellipse", {}, {{40, 40}, 6, 4}},
        {"fractional centre", {}, {{40.5f, 40}, 6, 6}},
        {"fractional radius", {}, {{40, 40}, 5.5f, 5.5f}},
        {"across the left edge", {}, {{2, 40}, 6, 6}},
        {"across the bottom edge", {}, {{40, 78}, 6, 6}},
    };
    for (const bool antialias : {false, true})
        for (const Case& c : cases)
        {
            CImageRenderTarget target;
            target.Resize(80, 80, 1.0);
            PaintBackground(target.Image());
            QImage expected = target.Image().copy();
            {
                // The block ends the painter before the expected image is read.
                QPainter painter(&expected);
                painter.setRenderHint(QPainter::Antialiasing, antialias);
                // QTransform takes its six values in the same order as the matrix of the case, so
                // they pass over without transposing.
                painter.setWorldTransform(QTransform(c.transform.m11, c.transform.m12,
                                                     c.transform.m21, c.transform.m22,
                                                     c.transform.dx, c.transform.dy));
                painter.setPen(Qt::NoPen);
                painter.setBrush(QColor(255, 0, 0));
                painter.drawEllipse(QPointF(c.ellipse.point.x, c.ellipse.point.y),
                                    c.ellipse.radiusX, c.ellipse.radiusY);
            }
            target.SetAntialiasMode(antialias ? D2DAntialiasMode::PerPrimitive
                                              : D2DAntialiasMode::Aliased);
            target.SetTransform(c.transform);
            CD2DSolidColorBrush* red = target.CreateSolidColorBrush(255, 0, 0, 255);
            target.BeginDraw();
            target.FillEllipse(c.ellipse, *red);
            ASSERT_EQ(target.EndDraw(), 0);
            // The first letter of the label decides: the two "across" cases start with 'a' and
            // skip the sprite check. A new case whose label starts with 'a' would skip it too.
            if (c.what[0] != 'a') // circles across an edge make their sprite but do not use it
            {
                EXPECT_EQ(target.SpriteCount(), 0u) << c.what;
            }
            // No tolerance here, antialiased or not, because these circles have to be drawn by the
            // same QPainter code as the expected ones.
            EXPECT_EQ(MaxChannelDifference(target.Image(), expected), 0)
                << c.what << (antialias ? " antialiased" : " aliased");
        }
}

TEST(ImageRenderTargetCircleTest, DipUnitsAtRatio2_ScaleTheCircle)
{
    CImageRenderTarget target;
    // The size is in image pixels and is not multiplied by the ratio. The ratio only scales
    // coordinates given in DIPs.
    target.Resize(80, 80, 2.0);
    CD2DSolidColorBrush* red = target.CreateSolidColorBrush(255, 0, 0, 255);
    target.BeginDraw();
    target.FillEllipse({{20, 20}, 6, 6}, *red); // DIPs: centre (40, 40), radius 12
    ASSERT_EQ(target.EndDraw(), 0);
    // Pixel 50 is 10 away from the centre at 40, inside radius 12. With the radius left at 6 it
    // would be white.
    EXPECT_EQ(Pixel(target, 40 + 10, 40), 0xFFFF0000u);
    target.SetUnitMode(D2DUnitMode::Pixels);
    target.BeginDraw();
    target.FillEllipse({{20, 20}, 6, 6}, *red);
    ASSERT_EQ(target.EndDraw(), 0);
    // In pixel units the circle keeps centre (20, 20) and radius 6, so 8 to the right is outside
    // and 4 is inside. The first circle does not disturb this: its centre is about 23 pixels from
    // (28, 20), well beyond its radius of 12.
    EXPECT_EQ(Pixel(target, 20 + 8, 20), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(target, 20 + 4, 20), 0xFFFF0000u);
}

// ---- Rectangles, lines and the pixel grid ------------------------------------

TEST(ImageRenderTargetPixelTest, FillRectangle_CoversExactlyThePixelsInside)
{
    struct Case
    {
        const char* what;
        BYTE alpha;
        D2DAntialiasMode mode;
    };
    const Case cases[] = {
        {"opaque, antialiased", 255, D2DAntialiasMode::PerPrimitive},
        {"opaque, aliased", 255, D2DAntialiasMode::Aliased},
        {"translucent, antialiased", 150, D2DAntialiasMode::PerPrimitive},
        {"translucent, aliased", 150, D2DAntialiasMode::Aliased},
    };
    for (const Case& c : cases)
    {
        CImageRenderTarget target;
        target.Resize(10, 10, 1.0);
        target.SetAntialiasMode(c.mode);
        CD2DSolidColorBrush* brush = target.CreateSolidColorBrush(0, 0, 0, c.alpha);
        target.BeginDraw();
        // Left and top belong to the rectangle, right and bottom do not: columns 2 to 4 and rows 3
        // to 6, twelve pixels in all. The check asks which pixels changed and leaves the blended
        // colour open, so one test serves both alphas.
        target.FillRectangle(CD2DRectF(2, 3, 5, 7), *brush);
        ASSERT_EQ(target.EndDraw(), 0);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
            {
                const bool inside = x >= 2 && x < 5 && y >= 3 && y < 7;
                const QRgb pixel = Pixel(target, x, y);
                if (inside)
                    EXPECT_NE(pixel, 0xFFFFFFFFu) << c.what << " at " << x << ',' << y;
                else
                    EXPECT_EQ(pixel, 0xFFFFFFFFu) << c.what << " at " << x << ',' << y;
            }
    }
}

TEST(ImageRenderTargetPixelTest, FillRectangles_SamePixelsAsOneFillAfterAnother)
{
    // Grid-like columns and rows, overlapping ones, ones leaving the image,
    // an empty one and an odd one (not on whole pixels, so filled by the
    // painter), opaque and translucent.
    const std::vector<CD2DRectF> rects = {
        {3, 0, 4, 40},    {9, 2, 10, 38}, {0, 5, 30, 6},    {-5, 20, 45, 21},
        {25, -3, 26, 50}, {4, 4, 4, 9},   {12, 12, 18, 16}, {14, 14, 20.5f, 19.25f},
    };
    // The translucent round is the stricter one where rectangles overlap. Pixel (3, 5) lies in the
    // first column and in the row at y 5, so it must be blended twice; with an opaque brush a
    // missing second blend would not show.
    for (const BYTE alpha : {BYTE(255), BYTE(150)})
    {
        CImageRenderTarget together;
        CImageRenderTarget apart;
        together.Resize(30, 40, 1.0);
        apart.Resize(30, 40, 1.0);
        together.SetUnitMode(D2DUnitMode::Pixels);
        apart.SetUnitMode(D2DUnitMode::Pixels);
        // The brush is built on its own, not by a target, so both targets draw with the same
        // object.
        const CD2DSolidColorBrush brush(200, 30, 60, alpha);
        together.BeginDraw();
        together.FillRectangles(rects, brush);
        ASSERT_EQ(together.EndDraw(), 0);
        apart.BeginDraw();
        for (const CD2DRectF& r : rects)
            apart.FillRectangle(r, brush);
        ASSERT_EQ(apart.EndDraw(), 0);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 30; ++x)
                ASSERT_EQ(Pixel(together, x, y), Pixel(apart, x, y))
                    << "alpha " << int(alpha) << " at " << x << ", " << y;
    }
}

TEST(ImageRenderTargetPixelTest, OnePixelLineOnHalfPixelShift_CoversOneRowAndOneColumn)
{
    for (const D2DAntialiasMode mode : {D2DAntialiasMode::PerPrimitive, D2DAntialiasMode::Aliased})
    {
        CImageRenderTarget target;
        target.Resize(20, 20, 1.0);
        target.SetAntialiasMode(mode);
        // The shift puts the line at y 5 on 5.5. One pixel wide, it then covers y 5 to 6, which is
        // exactly row 5. Without the shift it would straddle rows 4 and 5.
        target.SetTransform({1, 0, 0, 1, 0.5f, 0.5f});
        CD2DSolidColorBrush* black = target.CreateSolidColorBrush(0, 0, 0, 255);
        target.BeginDraw();
        target.DrawLine({2, 5}, {12, 5}, *black);
        target.DrawLine({15, 8}, {15, 18}, *black);
        ASSERT_EQ(target.EndDraw(), 0);
        const bool aa = mode == D2DAntialiasMode::PerPrimitive;
        // The lines run from x 2.5 to 12.5 and from y 8.5 to 18.5 with flat
        // ends: the pixels at the ends are half covered (antialiased) or
        // taken or not (aliased); every other pixel is all line or all white.
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
            {
                const bool onLine = (y == 5 && x > 2 && x < 12) || (x == 15 && y > 8 && y < 18);
                const bool end =
                    (y == 5 && (x == 2 || x == 12)) || (x == 15 && (y == 8 || y == 18));
                const QRgb p = Pixel(target, x, y);
                // Half-covered black on white gives about 127.5, hence 128 with a tolerance of 2.
                // Aliased end pixels fall through both branches, since either result is allowed
                // there.
                if (end && aa)
                    EXPECT_NEAR(qRed(p), 128, 2) << "antialiased end at " << x << ',' << y;
                else if (!end)
                {
                    EXPECT_EQ(p, onLine ? 0xFF000000u : 0xFFFFFFFFu)
                        << (aa ? "antialiased" : "aliased") << " at " << x << ',' << y;
                }
            }
    }
}

// ---- Bitmaps ------------------------------------------------------------------

// Palette entries are opaque whatever their reserved byte holds (0 here, as
// in the playfield's mirror past its 25 colours).
TEST(ImageRenderTargetBitmapTest, PaletteEntriesAreOpaque_NothingShowsThrough)
{
    // The single pixel uses index 200 while no colours are passed for the palette.
    const CDibPtr bitmap = MakeTestDib(1, 1, {200}, {});
    ASSERT_TRUE(bitmap);
    for (const D2DInterpolation mode :
         {D2DInterpolation::NearestNeighbor, D2DInterpolation::Linear})
    {
        CImageRenderTarget target;
        target.Resize(10, 10, 1.0);
        CD2DSolidColorBrush* green = target.CreateSolidColorBrush(0, 255, 0, 255);
        target.BeginDraw();
        // The green ground is the detector: a palette entry treated as transparent or partly
        // transparent would let green through, and the green channel would not be 0.
        target.FillRectangle(CD2DRectF(0, 0, 10, 10), *green);
        target.DrawBitmap(*bitmap, CD2DRectF(2, 2, 8, 8), 1.0f, mode);
        ASSERT_EQ(target.EndDraw(), 0);
        EXPECT_EQ(qAlpha(Pixel(target, 5, 5)), 255);
        EXPECT_EQ(qGreen(Pixel(target, 5, 5)), 0) << Hex(Pixel(target, 5, 5));
    }
}

TEST(ImageRenderTargetBitmapTest, FastScalerAgreesWithQPainterNearest_OnAnEvenEnlargement)
{
    // With an integer enlargement both pick the same source pixel everywhere.
    const CDibPtr bitmap = MakeTestDib(3, 2, {0, 4, 8, 12, 16, 20},
                                       {0xFF0000, 0, 0, 0, 0xB4B4B4, 0, 0, 0, 0x102030, 0, 0, 0,
                                        0x00FF80, 0, 0, 0, 0x808080, 0, 0, 0, 0x4000C0});
    ASSERT_TRUE(bitmap);
    CImageRenderTarget fast;
    CImageRenderTarget painted;
    // Both targets run the same calls and differ only in the fast path switch, so a difference in
    // the result comes from the fast path.
    for (CImageRenderTarget* target : {&fast, &painted})
    {
        target->Resize(34, 24, 1.0);
        target->SetFastPathsEnabled(target == &fast);
        target->BeginDraw();
        // The bitmap of 3 by 2 pixels goes to 30 by 20, so each source pixel becomes a block of 10
        // by 10. The indices 0, 4, 8 and so on up to 20 point at the six listed colours, and the
        // entries between them are 0.
        target->DrawBitmap(*bitmap, CD2DRectF(2, 2, 32, 22), 1.0f,
                           D2DInterpolation::NearestNeighbor);
        ASSERT_EQ(target->EndDraw(), 0);
    }
    EXPECT_EQ(MaxChannelDifference(fast.Image(), painted.Image()), 0);
}

TEST(ImageRenderTargetLineTest, HeldBackLineRuns_SamePixelsAsQPainterLineByLine)
{
    // A jagged polyline in two pens, broken by a pixel-aligned line, a fill
    // and a transform change: the fast target holds the runs back and draws
    // them in batches, the other draws each line as it comes.
    for (const bool antialias : {true, false})
    {
        CImageRenderTarget fast;
        CImageRenderTarget painted;
        for (CImageRenderTarget* target : {&fast, &painted})
        {
            target->Resize(120, 80, 1.0);
            target->SetFastPathsEnabled(target == &fast);
            target->SetAntialiasMode(antialias ? D2DAntialiasMode::PerPrimitive
                                               : D2DAntialiasMode::Aliased);
            // Both pens are translucent, so a segment drawn twice, left out or drawn in the wrong
            // order changes the pixels where lines cross.
            CD2DSolidColorBrush* blue = target->CreateSolidColorBrush(0, 0, 255, 150);
            CD2DSolidColorBrush* green = target->CreateSolidColorBrush(0, 200, 0, 150);
            target->BeginDraw();
            CD2DPointF previous{2.0f, 40.0f};
            for (int i = 1; i < 100; ++i)
            {
                // Each step goes one pixel to the right while y jumps between 25 and 53.6. For i =
                // 1, 37 % 23 is 14, so the point is (3, 43.2).
                const CD2DPointF next{2.0f + float(i), 40.0f + float((i * 37) % 23) * 1.3f - 15.0f};
                // The pen changes inside the polyline: segments 1 to 19 are blue, 20 to 30 green,
                // 31 to 50 blue again. A held-back run must not go on across such a change.
                target->DrawLine(previous, next, i % 31 < 20 ? *blue : *green, 1.0f);
                // For i = 20 this is a vertical line at x 22.5, on pixel centres. At i = 80 the
                // shift set below moves it to 82.75, so the same call also comes without that
                // alignment.
                if (i % 20 == 0)
                    target->DrawLine({next.x + 0.5f, 5.5f}, {next.x + 0.5f, 75.5f}, *green);
                // At this point the polyline has reached x 52, inside the rectangle. Segments up
                // to here must lie under the translucent fill and later ones over it, so a run
                // held back past the fill would show.
                if (i == 50)
                    target->FillRectangle(CD2DRectF(40, 30, 60, 50), *green);
                if (i == 70)
                {
                    // Applies from segment 71 on. Lines held back from before must still be drawn
                    // with the old transform.
                    CD2DMatrix3x2F shift = CD2DMatrix3x2F::Identity();
                    shift.dx = 0.25f;
                    shift.dy = 0.5f;
                    target->SetTransform(shift);
                }
                previous = next;
            }
            ASSERT_EQ(target->EndDraw(), 0);
        }
        QPoint where;
        EXPECT_EQ(MaxChannelDifference(fast.Image(), painted.Image(), &where), 0)
            << (antialias ? "antialiased" : "aliased") << " at " << where.x() << ", " << where.y();
    }
}

TEST(ImageRenderTargetLineTest, RowLinesAtAnyHeight_SamePixelsAsQPainter)
{
    // Antialiased horizontal lines between pixel centres at heights that are
    // not pixel centres (the chart's grid), each way round, translucent and
    // opaque, crossing each other: written directly, they must be QPainter's.
    struct Case
    {
        float y;
        bool leftToRight;
        int alpha;
    };
    std::vector<Case> cases;
    // For k = 1 the height is 6 + 2.37 + 1/7, about 8.51, and the last one is near 60.9. Each
    // third line runs from right to left and each fourth is opaque, so direction and alpha combine
    // in different ways.
    for (int k = 0; k < 24; ++k)
        cases.push_back(
            {6.0f + float(k) * 2.37f + float(k % 5) / 7.0f, k % 3 != 0, k % 4 == 0 ? 255 : 150});
    // These heights test how coverage is split between two rows. At 30.25 the line covers y 29.75
    // to 30.75, a quarter of row 29 and three quarters of row 30. 30.5 is exactly one row, and
    // 31.999 and 32.001 lie on either side of a pixel border. The lines around 30 also overlap.
    for (const float y : {30.0f, 30.25f, 30.5f, 30.75f, 31.999f, 32.001f})
        cases.push_back({y, true, 150});
    CImageRenderTarget fast;
    CImageRenderTarget painted;
    for (CImageRenderTarget* target : {&fast, &painted})
    {
        target->Resize(90, 80, 1.0);
        target->SetFastPathsEnabled(target == &fast);
        CD2DSolidColorBrush* green = target->CreateSolidColorBrush(0, 200, 0, 150);
        CD2DSolidColorBrush* opaque = target->CreateSolidColorBrush(200, 20, 90, 255);
        target->BeginDraw();
        for (std::size_t i = 0; i < cases.size(); ++i)
        {
            const Case& c = cases[i];
            // The ends vary from line to line but stay on pixel centres, so the first and last
            // pixel of a line are half covered lengthwise and their coverage combines with that of
            // the row.
            const float left = 2.5f + float(i % 7);
            const float right = 85.5f - float(i % 5);
            target->DrawLine({c.leftToRight ? left : right, c.y},
                             {c.leftToRight ? right : left, c.y}, c.alpha == 255 ? *opaque : *green,
                             1.0f);
        }
        ASSERT_EQ(target->EndDraw(), 0);
    }
    QPoint where;
    EXPECT_EQ(MaxChannelDifference(fast.Image(), painted.Image(), &where), 0)
        << "at " << where.x() << ", " << where.y();
}

TEST(ImageRenderTargetPixelTest, FillOnPixelCentres_SamePixelsAsQPainter)
{
    // Antialiased fills shifted half a pixel (the chart's background), small
    // and large enough to be split over threads, translucent and opaque,
    // overlapping: written directly, they must be QPainter's.
    struct Case
    {
        float left, top, right, bottom;
        int alpha;
    };
    // With the shift, {2, 2, 5, 5} covers 2.5 to 5.5: columns 3 and 4 are full, 2 and 5 half, and
    // the corner pixels a quarter. The last rectangle ends at 319.5 and 299.5, in the last column
    // and row of the image, so its partly covered edge must not run past the border.
    const Case cases[] = {{2, 2, 5, 5, 150},       {4, 3, 300, 290, 150}, {10, 20, 12, 60, 150},
                          {1, 100, 310, 104, 255}, {50, 50, 250, 70, 90}, {0, 0, 319, 299, 40}};
    CImageRenderTarget fast;
    CImageRenderTarget painted;
    for (CImageRenderTarget* target : {&fast, &painted})
    {
        target->Resize(320, 300, 1.0);
        target->SetFastPathsEnabled(target == &fast);
        CD2DMatrix3x2F shift = CD2DMatrix3x2F::Identity();
        shift.dx = 0.5f;
        shift.dy = 0.5f;
        target->SetTransform(shift);
        target->BeginDraw();
        for (const Case& c : cases)
        {
            CD2DSolidColorBrush* brush = target->CreateSolidColorBrush(190, 40, 120, c.alpha);
            target->FillRectangle(CD2DRectF(c.left, c.top, c.right, c.bottom), *brush);
        }
        ASSERT_EQ(target->EndDraw(), 0);
    }
    QPoint where;
    EXPECT_EQ(MaxChannelDifference(fast.Image(), painted.Image(), &where), 0)
        << "at " << where.x() << ", " << where.y();
}

// ---- Text ---------------------------------------------------------------------

TEST(ImageRenderTargetTextTest, ArialResolvesAndMetricsFollowTheAlignment)
{
    CImageRenderTarget target;
    target.Resize(200, 40, 1.0);
    CD2DTextFormat* format = target.CreateTextFormat("Arial", 10.0f);
    // The expected widths and heights below rest on this font, which has the advance widths of
    // Arial. On a system that resolves Arial to another family this check fails first and explains
    // the later ones.
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("Arial"))).family(),
              QStringLiteral("Liberation Sans"));

    const CD2DSizeF box{100.0f, 20.0f};
    struct Case
    {
        DWriteTextAlignment alignment;
        const char* what;
    };
    float width = 0.0f;
    for (const Case& c : {Case{DWriteTextAlignment::Leading, "leading"},
                          Case{DWriteTextAlignment::Center, "centre"},
                          Case{DWriteTextAlignment::Trailing, "trailing"}})
    {
        // The alignment is set before the layout is made, and the metrics are expected to follow
        // it.
        format->SetTextAlignment(c.alignment);
        const auto layout = target.CreateTextLayout("250000", *format, box);
        const DWriteTextMetrics m = layout->GetMetrics();
        // Kept for the ink check after the loop. The width is expected to be the same for all
        // three alignments; only the left edge moves.
        width = m.width;
        // Six digits of a 10-pixel Arial are 0.556 em wide each; a line is 1.15 em.
        EXPECT_NEAR(m.width, 6 * 5.56f, 1.0f) << c.what;
        EXPECT_NEAR(m.height, 11.5f, 0.6f) << c.what;
        // With a width of about 33.4 in a box of 100, the left edge is 0, about 33.3 when centred
        // and about 66.6 when trailing.
        const float expectedLeft = c.alignment == DWriteTextAlignment::Leading ? 0.0f
                                   : c.alignment == DWriteTextAlignment::Center
                                       ? (box.width - m.width) / 2.0f
                                       : box.width - m.width;
        EXPECT_FLOAT_EQ(m.left, expectedLeft) << c.what;
        EXPECT_EQ(layout->Text(), "250000");
    }

    // Drawn trailing at (0, 0): the ink lies within the measured box.
    format->SetTextAlignment(DWriteTextAlignment::Trailing);
    const auto layout = target.CreateTextLayout("250000", *format, box);
    CD2DSolidColorBrush* black = target.CreateSolidColorBrush(0, 0, 0, 255);
    target.BeginDraw();
    target.DrawTextLayout({0, 0}, *layout, *black);
    ASSERT_EQ(target.EndDraw(), 0);
    int inkLeft = 200, inkRight = -1, inkBottom = -1;
    // Pixels darker than half count as ink, so faint antialiased rims do not widen the measured
    // extent.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x)
            if (qRed(Pixel(target, x, y)) < 128)
            {
                inkLeft = std::min(inkLeft, x);
                inkRight = std::max(inkRight, x);
                inkBottom = std::max(inkBottom, y);
            }
    // Trailing text starts near x 66, and one more pixel is allowed for rounding and glyph
    // overhang. The bottom limit of 12 follows in the same way from the line height of 11.5.
    EXPECT_GE(inkLeft, int(100 - width) - 1);
    EXPECT_LE(inkRight, 100);
    EXPECT_LE(inkBottom, 12);
}

TEST(ImageRenderTargetTextTest, LayoutsOfRepeatedFormatsAndTexts_MeasureAsAFreshTarget)
{
    // The target keeps one font per distinct format and the advances of the
    // texts it measured: a long-lived target measures as a new one does.
    CImageRenderTarget used;
    used.Resize(10, 10, 1.0);
    struct Case
    {
        float size;
        int weight;
        const char* text;
    };
    // The same text comes in two sizes and two weights, and the same format with different texts,
    // so a stored advance found by text alone or by format alone would give a wrong width. The
    // fifth case repeats the first after others came between, and the second round repeats them
    // all.
    const Case cases[] = {{10.0f, 400, "2400"}, {14.0f, 400, "2400"}, {10.0f, 700, "2400"},
                          {10.0f, 400, "120"},  {10.0f, 400, "2400"}, {14.0f, 400, "9"}};
    for (int round = 0; round < 2; ++round)
    {
        for (const Case& c : cases)
        {
            // A new target has stored nothing, so its measurements are the reference. They must
            // agree exactly, not just nearly.
            CImageRenderTarget fresh;
            fresh.Resize(10, 10, 1.0);
            const CD2DTextFormat format("Arial", c.size, c.weight);
            const auto a = used.CreateTextLayout(c.text, format, {50.0f, 20.0f});
            const auto b = fresh.CreateTextLayout(c.text, format, {50.0f, 20.0f});
            const DWriteTextMetrics ma = a->GetMetrics();
            const DWriteTextMetrics mb = b->GetMetrics();
            EXPECT_EQ(ma.width, mb.width) << c.text << " at " << c.size << "/" << c.weight;
            EXPECT_EQ(ma.height, mb.height) << c.text << " at " << c.size << "/" << c.weight;
            EXPECT_EQ(a->Text(), c.text);
        }
    }
    const CD2DTextFormat small("Arial", 10.0f);
    const CD2DTextFormat large("Arial", 14.0f);
    // Guards the comparison above: if both targets ignored the size, they would still agree with
    // each other.
    EXPECT_GT(used.CreateTextLayout("2400", large, {50.0f, 20.0f})->GetMetrics().width,
              used.CreateTextLayout("2400", small, {50.0f, 20.0f})->GetMetrics().width);
}

TEST(ImageRenderTargetTextTest, LabelsOfTwoFormatsInOnePass_DrawnAsEachInAPassOfItsOwn)
{
    // The painter keeps its font from one label to the next: a label of
    // another format must still come out in its own font.
    CImageRenderTarget together;
    CImageRenderTarget apart;
    for (CImageRenderTarget* target : {&together, &apart})
    {
        target->Resize(160, 60, 1.0);
        CD2DTextFormat* small = target->CreateTextFormat("Arial", 10.0f);
        CD2DTextFormat* large = target->CreateTextFormat("Arial", 14.0f);
        CD2DSolidColorBrush* ink = target->CreateSolidColorBrush(0, 0, 0, 200);
        // The order covers a change of font, a repeat of the same font and a change back.
        const CD2DTextFormat* formats[] = {small, large, large, small};
        target->BeginDraw();
        for (int i = 0; i < 4; ++i)
        {
            // This target closes its pass before each label after the first, so it draws four
            // passes of one label. The last pass is closed after the loop for both targets.
            if (target == &apart && i > 0)
            {
                ASSERT_EQ(target->EndDraw(), 0);
                target->BeginDraw();
            }
            const auto layout =
                target->CreateTextLayout(std::to_string(1200 + i), *formats[i], {60.0f, 20.0f});
            // The labels step by 37.3 pixels, while four digits at size 14 take about 31, so they
            // do not overlap. The fractional positions also compare glyphs that do not start on
            // whole pixels.
            target->DrawTextLayout({2.0f + 37.3f * float(i), 5.0f + 11.0f * float(i)}, *layout,
                                   *ink);
        }
        ASSERT_EQ(target->EndDraw(), 0);
    }
    QPoint where;
    EXPECT_EQ(MaxChannelDifference(together.Image(), apart.Image(), &where), 0)
        << "at " << where.x() << ", " << where.y();
}

// ---- Life cycle ----------------------------------------------------------------

TEST(ImageRenderTargetLifeTest, ResizeDpiReCreateAndFailedEndDraw)
{
    CImageRenderTarget target;
    // These are the values before the first Resize: 96 dpi stands for ratio 1.
    EXPECT_EQ(target.GetAntialiasMode(), D2DAntialiasMode::PerPrimitive);
    EXPECT_EQ(target.GetDpi(), (CD2DSizeF{96.0f, 96.0f}));
    target.Resize(30, 20, 1.5);
    EXPECT_EQ(target.Image().size(), QSize(30, 20));
    EXPECT_EQ(target.Image().format(), QImage::Format_ARGB32_Premultiplied);
    // 96 * 1.5 = 144, while the image keeps the 30 by 20 pixels it was asked for.
    EXPECT_EQ(target.GetDpi(), (CD2DSizeF{144.0f, 144.0f}));
    EXPECT_EQ(Pixel(target, 29, 19), 0xFFFFFFFFu);

    CD2DSolidColorBrush* red = target.CreateSolidColorBrush(255, 0, 0, 255);
    target.SetAntialiasMode(D2DAntialiasMode::Aliased);
    target.SetTransform({1, 0, 0, 1, 3, 4});
    // Makes one EndDraw report the code with which Direct2D asks for the target to be recreated.
    // The empty pass after it shows that the request is used up.
    target.FailNextEndDrawForTesting();
    target.BeginDraw();
    target.SetUnitMode(D2DUnitMode::Pixels);
    target.FillEllipse({{10, 10}, 3, 3}, *red);
    EXPECT_EQ(target.EndDraw(), D2DERR_RECREATE_TARGET);
    target.BeginDraw();
    EXPECT_EQ(target.EndDraw(), 0) << "only the next EndDraw fails";

    // ReCreate resets the transform to identity and drops the sprites, but keeps the size, the
    // antialias mode and the brushes. The brush pointer is still the same, so `red` can be used
    // again below.
    target.ReCreate();
    EXPECT_EQ(target.Image().size(), QSize(30, 20));
    EXPECT_EQ(target.GetTransform(), CD2DMatrix3x2F::Identity());
    EXPECT_EQ(target.GetAntialiasMode(), D2DAntialiasMode::Aliased);
    EXPECT_EQ(target.BrushCount(), 1u);
    EXPECT_EQ(target.BrushAt(0), red);
    EXPECT_EQ(target.SpriteCount(), 0u);

    target.BeginDraw();
    target.Clear(0, 0, 255, 255);
    EXPECT_EQ(target.EndDraw(), 0);
    EXPECT_EQ(Pixel(target, 0, 0), 0xFF0000FFu);
    // A zero or negative size is accepted and gives an empty target. Clear, fill and bitmap calls
    // on it must do nothing, and EndDraw must still return 0.
    target.Resize(0, -3, 1.0);
    target.BeginDraw();
    target.Clear(255, 255, 255, 255);
    target.FillEllipse({{10, 10}, 3, 3}, *red);
    target.DrawBitmap(*MakeTestDib(1, 1, {0}, {0xFF0000}), CD2DRectF(0, 0, 5, 5), 1.0f,
                      D2DInterpolation::Linear);
    EXPECT_EQ(target.EndDraw(), 0) << "an empty target draws nothing and fails nothing";
}

} // namespace
