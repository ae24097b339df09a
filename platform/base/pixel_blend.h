// Arithmetic on premultiplied 32-bit ARGB pixels (QImage's
// ARGB32_Premultiplied), rounded exactly as Qt's raster engine rounds, so that
// pixels written directly match the ones QPainter would give.
#pragma once

#include <cstdint>

// x * a / 255 on the four channels of a premultiplied pixel.
inline std::uint32_t ByteMul(std::uint32_t x, std::uint32_t a)
{
    std::uint32_t t = (x & 0xff00ffu) * a;
    t = (t + ((t >> 8) & 0xff00ffu) + 0x800080u) >> 8;
    t &= 0xff00ffu;
    x = ((x >> 8) & 0xff00ffu) * a;
    x = x + ((x >> 8) & 0xff00ffu) + 0x800080u;
    x &= 0xff00ff00u;
    return x | t;
}

// Source-over of a premultiplied pixel.
inline std::uint32_t BlendOver(std::uint32_t src, std::uint32_t dst)
{
    return src + ByteMul(dst, 255u - (src >> 24));
}
