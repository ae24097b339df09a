// The circles the cell renderer draws by the hundred thousand, rendered once
// by QPainter per colour, radius, stroke and antialias mode and then blitted
// as runs of pixels.
#pragma once

#include "platform/base/pixel_blend.h"

#include <QColor>
#include <QPainter>
#include <QPointF>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

// The one way an ellipse is handed to QPainter, so that the sprites and the
// target's own drawing give exactly the same shape.
void PaintEllipse(QPainter& painter, bool outline, QPointF centre, qreal rx, qreal ry,
                  const QColor& colour, qreal strokeWidth);

enum class CircleKind : std::uint8_t
{
    Fill,
    Outline,
};

// A circle rendered by QPainter, as runs relative to its centre: solid runs
// are filled with one opaque colour, the others blended pixel by pixel.
struct CCircleSprite
{
    struct Run
    {
        int dy;
        int dx;
        int length;
        bool solid;
        std::uint32_t offset; // first pixel of a blended run in `pixels`
    };
    std::uint32_t solidColour = 0;
    int minDx = 0, maxDx = -1, minDy = 0, maxDy = -1;
    std::vector<Run> runs;
    std::vector<std::uint32_t> pixels;
};

// Blits the sprite with its centre at (cx, cy); false, with nothing drawn,
// when it would leave the buffer.
inline bool BlitSprite(const CCircleSprite& sprite, const CPixelBuffer& target, int cx, int cy)
{
    if (sprite.runs.empty())
        return true;
    if (cx + sprite.minDx < 0 || cx + sprite.maxDx >= target.width || cy + sprite.minDy < 0 ||
        cy + sprite.maxDy >= target.height)
        return false;
    const std::ptrdiff_t stride = target.stride;
    std::uint32_t* centre = target.bits + cy * stride + cx;
    for (const CCircleSprite::Run& run : sprite.runs)
    {
        std::uint32_t* dst = centre + run.dy * stride + run.dx;
        if (run.solid)
            std::fill_n(dst, run.length, sprite.solidColour);
        else
            BlendRun(dst, sprite.pixels.data() + run.offset, run.length);
    }
    return true;
}

// The sprites made so far, kept until Clear.
class CCircleSpriteCache
{
public:
    // The sprite of a circle of the colour (non-premultiplied ARGB), radius
    // and stroke width (outlines), made on first use.
    [[nodiscard]] const CCircleSprite& Find(CircleKind kind, std::uint32_t argb, int radius,
                                            float strokeWidth, bool antialiased)
    {
        const std::uint64_t key = std::uint64_t(argb) | std::uint64_t(radius) << 32 |
                                  std::uint64_t(antialiased) << 40 | std::uint64_t(kind) << 41;
        const std::uint64_t mixed = key * 0x9E3779B97F4A7C15ull;
        Slot& slot = m_slots[std::size_t(mixed >> 56)];
        if (slot.key != key)
        {
            slot.sprite = &Make(key, kind, argb, radius, strokeWidth, antialiased);
            slot.key = key;
        }
        return *slot.sprite;
    }
    void Clear();
    [[nodiscard]] std::size_t Count() const { return m_sprites.size(); }

private:
    const CCircleSprite& Make(std::uint64_t key, CircleKind kind, std::uint32_t argb, int radius,
                              float strokeWidth, bool antialiased);

    std::unordered_map<std::uint64_t, std::unique_ptr<CCircleSprite>> m_sprites;
    // A direct-mapped memo in front of m_sprites: cell passes alternate
    // between a few dozen sprites, a hash-map probe per cell is too slow.
    struct Slot
    {
        std::uint64_t key = ~std::uint64_t(0);
        const CCircleSprite* sprite = nullptr;
    };
    std::array<Slot, 256> m_slots{};
};
