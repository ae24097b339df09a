// Pixel checks shared by the tests that draw into the image render target.
#pragma once

#include "platform/qt/qt_image_render_target.h"

#include <QImage>
#include <QPoint>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>

inline QRgb Pixel(const CImageRenderTarget& target, int x, int y)
{
    return target.Image().pixel(x, y);
}

inline std::string Hex(QRgb pixel)
{
    std::ostringstream out;
    out << std::hex << pixel;
    return out.str();
}

// The largest difference of any channel between two images of equal size;
// `where` gets the first pixel that differs by that much.
inline int MaxChannelDifference(const QImage& a, const QImage& b, QPoint* where = nullptr)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
    {
        const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
        {
            const int d = std::max(
                {std::abs(qRed(pa[x]) - qRed(pb[x])), std::abs(qGreen(pa[x]) - qGreen(pb[x])),
                 std::abs(qBlue(pa[x]) - qBlue(pb[x])), std::abs(qAlpha(pa[x]) - qAlpha(pb[x]))});
            if (d > worst)
            {
                worst = d;
                if (where != nullptr)
                    *where = QPoint(x, y);
            }
        }
    }
    return worst;
}
