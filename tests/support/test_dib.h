// 8-bit DIB sections made for a test: a palette and the pixels, set from the
// top row down, without going through the playfield. Header only: the binary
// that includes it links platform/base.
#pragma once

#include "platform/base/dib.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

struct CDibDeleter
{
    void operator()(CDibSection* bitmap) const { DeleteObject(bitmap); }
};
using CDibPtr = std::unique_ptr<CDibSection, CDibDeleter>;

// A width x height DIB (both at least 1) whose palette entry i is
// palette[i] as 0xRRGGBB (the reserved byte 0, entries past the list black)
// and whose pixel (x, y), y counted from the top, is indices[y * width + x].
inline CDibPtr MakeTestDib(int width, int height, const std::vector<BYTE>& indices,
                           const std::vector<std::uint32_t>& palette)
{
    std::array<BYTE, kBitmapInfoSize> info{};
    const auto put32 = [&info](int offset, std::uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            info[std::size_t(offset + i)] = BYTE(value >> (8 * i));
    };
    put32(0, kBitmapInfoHeaderSize);
    put32(4, std::uint32_t(width));
    put32(8, std::uint32_t(height));
    info[12] = 1; // planes
    info[14] = 8; // bits per pixel
    for (std::size_t i = 0; i < palette.size() && i < 256; ++i)
    {
        BYTE* entry = info.data() + kBitmapInfoHeaderSize + 4 * i;
        entry[0] = BYTE(palette[i]);
        entry[1] = BYTE(palette[i] >> 8);
        entry[2] = BYTE(palette[i] >> 16);
    }
    void* bits = nullptr;
    CDibPtr bitmap(CreateDIBSection(nullptr, info.data(), DIB_RGB_COLORS, &bits, nullptr, 0));
    if (bitmap)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                bitmap->Bits()[std::ptrdiff_t(height - 1 - y) * bitmap->Stride() + x] =
                    indices[std::size_t(y * width + x)];
    return bitmap;
}
