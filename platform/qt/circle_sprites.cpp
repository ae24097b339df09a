/*
 * Draws a circle through QPainter once per cache key and cuts its non-transparent pixels into
 * horizontal runs for blitting. Find calls Make only when its slot holds another key, and Make
 * renders only if the map lacks the sprite too. The map owns sprites on the heap, so slot pointers
 * survive a rehash.
 */
#include "platform/qt/circle_sprites.h"

#include <QImage>
#include <QPen>

#include <cmath>

void PaintEllipse(QPainter& painter, bool outline, QPointF centre, qreal rx, qreal ry,
                  const QColor& colour, qreal strokeWidth)
{
    // Each branch sets both pen and brush, as the painter keeps whatever earlier drawing left.
    if (outline)
    {
        QPen pen(colour, strokeWidth);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
    }
    else
    {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
    }
    painter.drawEllipse(centre, rx, ry);
}

namespace
{

std::unique_ptr<CCircleSprite> RenderSprite(CircleKind kind, std::uint32_t argb, int radius,
                                            float strokeWidth, bool antialiased)
{
    // The circle is drawn around an integer centre c of a transparent image
    // wide enough for the stroke and the antialiased rim.
    const int margin = 3 + int(std::ceil(strokeWidth));
    // Radius 5 and stroke 1.5 give margin 5, so c is 10 and the image 20 pixels wide.
    const int c = radius + margin;
    const int size = 2 * c;
    QImage canvas(size, size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(0u);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing, antialiased);
        PaintEllipse(painter, kind == CircleKind::Outline, QPointF(c, c), radius, radius,
                     QColor::fromRgba(argb), strokeWidth);
    }

    auto sprite = std::make_unique<CCircleSprite>();
    // Premultiplied like the canvas, so that the two compare directly.
    sprite->solidColour = qPremultiply(argb);
    const bool opaqueColour = qAlpha(argb) == 255;
    for (int y = 0; y < size; ++y)
    {
        const auto* line = reinterpret_cast<const std::uint32_t*>(canvas.constScanLine(y));
        int x = 0;
        while (x < size)
        {
            if (line[x] == 0)
            {
                ++x;
                continue;
            }
            // A translucent colour never makes a solid run: even its interior must be blended.
            const bool solid = opaqueColour && line[x] == sprite->solidColour;
            int end = x + 1;
            while (end < size && line[end] != 0 &&
                   (opaqueColour && line[end] == sprite->solidColour) == solid)
                ++end;
            // The offset is taken before the insert below, so it indexes the run's first pixel.
            CCircleSprite::Run run{y - c, x - c, end - x, solid,
                                   std::uint32_t(sprite->pixels.size())};
            if (!solid)
                sprite->pixels.insert(sprite->pixels.end(), line + x, line + end);
            sprite->runs.push_back(run);
            sprite->minDx = std::min(sprite->minDx, run.dx);
            // Bounds are inclusive: dx -3 with length 4 ends at 0.
            sprite->maxDx = std::max(sprite->maxDx, run.dx + run.length - 1);
            sprite->minDy = std::min(sprite->minDy, run.dy);
            sprite->maxDy = std::max(sprite->maxDy, run.dy);
            x = end;
        }
    }
    return sprite;
}

} // namespace

const CCircleSprite& CCircleSpriteCache::Make(std::uint64_t key, CircleKind kind,
                                              std::uint32_t argb, int radius, float strokeWidth,
                                              bool antialiased)
{
    auto it = m_sprites.find(key);
    if (it == m_sprites.end())
        it = m_sprites.emplace(key, RenderSprite(kind, argb, radius, strokeWidth, antialiased))
                 .first;
    return *it->second;
}

void CCircleSpriteCache::Clear()
{
    // Slots point into the map's sprites, so both are emptied together; references from Find
    // dangle afterwards.
    m_sprites.clear();
    m_slots.fill(Slot{});
}
