// Checks on a picture of circles drawn by the view: every live cell a whole
// red disc of one shape, no two discs touching.
#pragma once

#include "core/playfield.h"
#include "render/view_transform.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <string>
#include <vector>

namespace cell_discs
{

// A pixel with any red ink in it: more red than green.
inline bool Reddish(QRgb p)
{
    return qRed(p) > qGreen(p);
}

// The live cells of `field` whose square [c - r, c + r) lies in `image`.
inline std::vector<CPoint> LiveCellsInView(const CPlayfield& field, const CViewTransform& view,
                                           const QImage& image, int r)
{
    std::vector<CPoint> cells;
    for (int y = 0; y < field.m_nHeight; ++y)
        for (int x = 0; x < field.m_nWidth; ++x)
        {
            if (field.m_current[std::size_t(y)][x] != kCellAlive)
                continue;
            const int cx = view.CentreX(x);
            const int cy = view.CentreY(y);
            if (cx - r - 1 >= 0 && cy - r - 1 >= 0 && cx + r + 1 < image.width() &&
                cy + r + 1 < image.height())
                cells.push_back({x, y});
        }
    return cells;
}

// Every live cell in view has a red centre pixel (r >= 2; a circle of radius
// 1 covers no pixel whole), and the red ink of two live cells never joins: the 8-connected areas of
// reddish pixels each hold at most one live cell's centre. Returns the number of live cells
// checked.
inline int ExpectSeparateRedDiscs(const QImage& picture, const CPlayfield& field,
                                  const CViewTransform& view, int r, const std::string& when)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const int w = image.width();
    const int h = image.height();
    const std::vector<CPoint> cells = LiveCellsInView(field, view, image, r);
    // The cell whose centre a pixel is, + 1; 0 for none.
    std::vector<int> centreOf(std::size_t(w) * std::size_t(h), 0);
    for (std::size_t i = 0; i < cells.size(); ++i)
    {
        const int cx = view.CentreX(cells[i].x);
        const int cy = view.CentreY(cells[i].y);
        if (r >= 2)
        {
            EXPECT_EQ(image.pixel(cx, cy) | 0xFF000000u, 0xFFFF0000u)
                << when << ": cell " << cells[i].x << ", " << cells[i].y;
        }
        centreOf[std::size_t(cy) * std::size_t(w) + std::size_t(cx)] = int(i) + 1;
    }
    std::vector<bool> seen(centreOf.size(), false);
    std::vector<std::size_t> stack;
    int joined = 0;
    for (std::size_t start = 0; start < centreOf.size(); ++start)
    {
        if (seen[start] ||
            !Reddish(image.pixel(int(start % std::size_t(w)), int(start / std::size_t(w)))))
            continue;
        int owner = 0;
        stack.push_back(start);
        seen[start] = true;
        while (!stack.empty())
        {
            const std::size_t at = stack.back();
            stack.pop_back();
            if (centreOf[at] != 0)
            {
                if (owner != 0 && owner != centreOf[at] && joined++ < 5)
                {
                    const CPoint a = cells[std::size_t(owner - 1)];
                    const CPoint b = cells[std::size_t(centreOf[at] - 1)];
                    ADD_FAILURE() << when << ": the discs of " << a.x << ", " << a.y << " and "
                                  << b.x << ", " << b.y << " touch";
                }
                owner = centreOf[at];
            }
            const int x = int(at % std::size_t(w));
            const int y = int(at / std::size_t(w));
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                {
                    const int nx = x + dx;
                    const int ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                        continue;
                    const std::size_t n = std::size_t(ny) * std::size_t(w) + std::size_t(nx);
                    if (!seen[n] && Reddish(image.pixel(nx, ny)))
                    {
                        seen[n] = true;
                        stack.push_back(n);
                    }
                }
        }
    }
    return int(cells.size());
}

// Every live cell in view is drawn exactly as the first: the pixels of its
// square [c - r, c + r) agree within `tolerance` per channel. Returns the
// number of cells compared.
inline int ExpectOneDiscShape(const QImage& picture, const CPlayfield& field,
                              const CViewTransform& view, int r, int tolerance,
                              const std::string& when)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const std::vector<CPoint> cells = LiveCellsInView(field, view, image, r);
    if (cells.empty())
        return 0;
    const int x0 = view.CentreX(cells.front().x);
    const int y0 = view.CentreY(cells.front().y);
    int failures = 0;
    for (const CPoint& c : cells)
    {
        const int cx = view.CentreX(c.x);
        const int cy = view.CentreY(c.y);
        for (int dy = -r; dy < r && failures < 5; ++dy)
            for (int dx = -r; dx < r && failures < 5; ++dx)
            {
                const QRgb a = image.pixel(x0 + dx, y0 + dy);
                const QRgb b = image.pixel(cx + dx, cy + dy);
                if (std::abs(qRed(a) - qRed(b)) > tolerance ||
                    std::abs(qGreen(a) - qGreen(b)) > tolerance ||
                    std::abs(qBlue(a) - qBlue(b)) > tolerance)
                {
                    ++failures;
                    ADD_FAILURE() << when << ": cell " << c.x << ", " << c.y << " differs at " << dx
                                  << ", " << dy << ": " << std::hex << b << " against " << a;
                }
            }
    }
    return int(cells.size());
}

} // namespace cell_discs
