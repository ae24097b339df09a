// The direct one-pixel lines and rectangle outlines against QPainter's own
// stroke of the same shapes, on a noisy translucent background.
#include "platform/base/pixel_lines.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPen>
#include <QTransform>

#include <cstdint>
#include <random>
#include <string>

namespace
{

// Draws the same shape twice over identical noise, once with QPainter and once with the direct
// drawing functions, and demands that the two pictures match pixel for pixel. NoisyImage supplies
// a repeatable background, BufferOf lets the direct functions write into a QImage's own memory,
// and Difference names the first mismatch. The two comparison tests run their shapes with and
// without antialiasing. The last test covers shapes that the direct functions must decline: they
// return false and leave the picture as it was.
constexpr int kWidth = 48;
constexpr int kHeight = 40;

QImage NoisyImage(std::uint32_t seed)
{
    // In this format no colour channel may exceed its alpha, so each random 32-bit value goes
    // through qPremultiply before it is stored. The alpha is random too, which makes the blending
    // depend on the background.
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    std::mt19937 random(seed);
    for (int y = 0; y < kHeight; ++y)
    {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kWidth; ++x)
            row[x] = qPremultiply(random());
    }
    return image;
}

CPixelBuffer BufferOf(QImage& image)
{
    // The buffer only points into the image, so the image must outlive it. The last value is the
    // row stride in pixels, not bytes: 192 bytes per line give 48.
    return {reinterpret_cast<std::uint32_t*>(image.bits()), image.width(), image.height(),
            int(image.bytesPerLine() / 4)};
}

// First differing pixel, or an empty text.
std::string Difference(const QImage& a, const QImage& b)
{
    // Both images must have the same size, as b is read at a's coordinates. Rows are scanned from
    // the top, so the mismatch reported is the leftmost one in the highest differing row.
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return "pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                       "): " + std::to_string(a.pixel(x, y)) + " vs QPainter " +
                       std::to_string(b.pixel(x, y));
    return {};
}

struct LineCase
{
    int x1, y1, x2, y2;
};

// Integer ends drawn with a half-pixel translation, as the chart draws them;
// some run out of the image.
const LineCase kLines[] = {
    {3, 5, 10, 5},  {10, 5, 3, 5},    {3, 2, 3, 9},    {3, 9, 3, 2},     {0, 0, 47, 0},
    {-5, 7, 60, 7}, {20, -3, 20, 50}, {0, 39, 47, 39}, {47, 0, 47, 39},  {5, 12, 6, 12},
    {8, 30, 8, 31}, {-9, 3, -2, 3},   {60, 3, 70, 3},  {12, 45, 30, 45},
};

TEST(PixelAlignedLine, SamePixelsAsQPainter)
{
    // The alphas include both extremes, 255 and 1. At alpha 1, white premultiplies to 1 in each
    // channel, where a rounding slip in the blend would show.
    const QColor colours[] = {QColor(0, 200, 0, 150), QColor(10, 10, 10, 150),
                              QColor(0, 0, 255, 255), QColor(255, 255, 255, 1),
                              QColor(0, 108, 108, 200)};
    std::uint32_t seed = 1;
    for (const bool antialiased : {true, false})
        for (const QColor& colour : colours)
            for (const LineCase& c : kLines)
            {
                // The copy is taken before anything is drawn, so both strokes blend with the same
                // noise.
                QImage expected = NoisyImage(seed);
                QImage actual = expected.copy();
                ++seed;
                {
                    QPainter painter(&expected);
                    painter.setRenderHint(QPainter::Antialiasing, antialiased);
                    // The shift puts the stroke on pixel centres: a line at y = 5 runs along 5.5
                    // and, one pixel wide, covers 5.0 to 6.0, which is exactly row 5.
                    painter.setTransform(QTransform::fromTranslate(0.5, 0.5));
                    QPen pen(colour, 1.0);
                    // QPen's default square cap would lengthen the line by half a pixel at each
                    // end. With the flat cap a line from 3 to 10 spans 3.5 to 10.5, covering only
                    // half of pixels 3 and 10.
                    pen.setCapStyle(Qt::FlatCap);
                    painter.setPen(pen);
                    painter.drawLine(QPointF(c.x1, c.y1), QPointF(c.x2, c.y2));
                }
                CPixelBuffer buffer = BufferOf(actual);
                // True is expected even for lines wholly outside the image, such as (60, 3) to
                // (70, 3): they count as handled although no pixel changes.
                ASSERT_TRUE(DrawPixelAlignedLine(buffer, float(c.x1) + 0.5f, float(c.y1) + 0.5f,
                                                 float(c.x2) + 0.5f, float(c.y2) + 0.5f, 1.0f,
                                                 qPremultiply(colour.rgba()), antialiased));
                EXPECT_EQ(Difference(actual, expected), "")
                    << "line (" << c.x1 << ", " << c.y1 << ") - (" << c.x2 << ", " << c.y2
                    << "), alpha " << colour.alpha() << (antialiased ? ", antialiased" : "");
            }
}

struct RectCase
{
    int left, top, right, bottom;
};

TEST(PixelAlignedRectangle, SamePixelsAsQPainter)
{
    // Besides a plain rectangle, these run along the image's outermost pixels, lie with all four
    // sides outside it, and leave an interior just one column (6) or one row (21) wide.
    const RectCase rects[] = {
        {2, 2, 9, 7}, {0, 0, 47, 39}, {-3, -3, 60, 50}, {5, 5, 7, 9}, {30, 20, 44, 22},
    };
    std::uint32_t seed = 100;
    for (const bool antialiased : {true, false})
        for (const RectCase& r : rects)
        {
            QImage expected = NoisyImage(seed);
            QImage actual = expected.copy();
            ++seed;
            const QColor colour(0, 108, 108, 150);
            {
                QPainter painter(&expected);
                painter.setRenderHint(QPainter::Antialiasing, antialiased);
                painter.setTransform(QTransform::fromTranslate(0.5, 0.5));
                painter.setPen(QPen(colour, 1.0));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom)));
            }
            CPixelBuffer buffer = BufferOf(actual);
            ASSERT_TRUE(DrawPixelAlignedRectangle(buffer, float(r.left) + 0.5f, float(r.top) + 0.5f,
                                                  float(r.right) + 0.5f, float(r.bottom) + 0.5f,
                                                  1.0f, qPremultiply(colour.rgba()), antialiased));
            EXPECT_EQ(Difference(actual, expected), "")
                << "rectangle (" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom
                << ")" << (antialiased ? ", antialiased" : "");
        }
}

TEST(PixelAlignedLine, OtherLinesAreLeftToTheCaller)
{
    QImage image = NoisyImage(7);
    const QImage before = image.copy();
    CPixelBuffer buffer = BufferOf(image);
    const std::uint32_t colour = 0xFF0000FFu;
    // In turn: a slanted line, one on pixel edges, one a quarter pixel off centre, one two pixels
    // wide and one of no length. Then come rectangles with no width, with a left side off centre,
    // and with sides in the neighbouring columns 5 and 6, leaving no interior.
    EXPECT_FALSE(DrawPixelAlignedLine(buffer, 3.5f, 4.5f, 9.5f, 7.5f, 1.0f, colour, true));
    EXPECT_FALSE(DrawPixelAlignedLine(buffer, 3.0f, 4.0f, 9.0f, 4.0f, 1.0f, colour, true));
    EXPECT_FALSE(DrawPixelAlignedLine(buffer, 3.5f, 4.25f, 9.5f, 4.25f, 1.0f, colour, true));
    EXPECT_FALSE(DrawPixelAlignedLine(buffer, 3.5f, 4.5f, 9.5f, 4.5f, 2.0f, colour, true));
    EXPECT_FALSE(DrawPixelAlignedLine(buffer, 3.5f, 4.5f, 3.5f, 4.5f, 1.0f, colour, true));
    EXPECT_FALSE(DrawPixelAlignedRectangle(buffer, 3.5f, 4.5f, 3.5f, 9.5f, 1.0f, colour, true));
    EXPECT_FALSE(DrawPixelAlignedRectangle(buffer, 3.0f, 4.5f, 8.5f, 9.5f, 1.0f, colour, true));
    EXPECT_FALSE(DrawPixelAlignedRectangle(buffer, 5.5f, 5.5f, 6.5f, 9.5f, 1.0f, colour, false));
    // A refusal must come before any pixel is written, or a caller that then draws the shape by
    // other means would blend over a half-drawn one.
    EXPECT_EQ(Difference(image, before), "");
}

} // namespace
