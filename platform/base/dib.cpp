/*
 * Builds and frees palettised bitmaps on the heap. CreateDIBSection reads the header byte by byte,
 * so the block needs no alignment and the host's byte order does not matter, then hands out an
 * object that owns its pixels until DeleteObject. Two file-wide counters serve tests: one forces
 * failures, the other counts the bitmaps still alive.
 */
#include "platform/base/dib.h"

#include <cstring>
#include <new>

namespace
{

int g_nFailNextDibSections = 0;
int g_nLiveDibSections = 0;

std::uint32_t ReadLe32(const BYTE* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

std::int32_t ReadLeInt32(const BYTE* p)
{
    // Copies the bits instead of converting the value: the bytes FF FF FF FF become -1, so a
    // negative height is still negative when the header is checked.
    const std::uint32_t u = ReadLe32(p);
    std::int32_t value;
    std::memcpy(&value, &u, sizeof value);
    return value;
}

std::uint16_t ReadLe16(const BYTE* p)
{
    return std::uint16_t(p[0] | p[1] << 8);
}

} // namespace

CDibSection::~CDibSection()
{
    delete[] m_pBits;
}

HBITMAP CreateDIBSection(void* hdc, const BYTE* bitmapInfo, unsigned usage, void** bits,
                         void* section, std::uint32_t offset)
{
    if (bits != nullptr)
        *bits = nullptr;
    if (g_nFailNextDibSections > 0)
    {
        // A forced failure is used up before the arguments are checked, so a call with bad
        // arguments counts too.
        --g_nFailNextDibSections;
        return nullptr;
    }
    if (hdc != nullptr || section != nullptr || offset != 0 || usage != DIB_RGB_COLORS ||
        bitmapInfo == nullptr || bits == nullptr)
        return nullptr;

    // BITMAPINFOHEADER: biSize, biWidth, biHeight, biPlanes, biBitCount, biCompression ...
    const std::uint32_t headerSize = ReadLe32(bitmapInfo + 0);
    const std::int32_t width = ReadLeInt32(bitmapInfo + 4);
    const std::int32_t height = ReadLeInt32(bitmapInfo + 8);
    const std::uint16_t planes = ReadLe16(bitmapInfo + 12);
    const std::uint16_t bitCount = ReadLe16(bitmapInfo + 14);
    const std::uint32_t compression = ReadLe32(bitmapInfo + 16);
    if (headerSize != kBitmapInfoHeaderSize || width <= 0 || height <= 0 || planes != 1 ||
        bitCount != 8 || compression != 0)
        return nullptr;

    // Rows are padded to whole 32-bit words; the size is computed wide so that
    // no product can overflow before it is checked.
    const long long stride = (static_cast<long long>(width) + 3) / 4 * 4;
    // Width 5 gives stride 8, so height 3 takes 24 bytes. Neither factor exceeds 2^31, so the
    // product fits in 64 bits.
    const long long size = stride * height;
    if (stride > 0x7FFFFFFF || size > static_cast<long long>(static_cast<std::size_t>(-1) / 2))
        return nullptr;

    auto* dib = new (std::nothrow) CDibSection;
    if (dib == nullptr)
        return nullptr;
    dib->m_pBits = new (std::nothrow) BYTE[static_cast<std::size_t>(size)]();
    if (dib->m_pBits == nullptr)
    {
        // The pixel pointer is null here, which delete[] accepts, and the live count has not been
        // raised yet.
        delete dib;
        return nullptr;
    }
    dib->m_nWidth = width;
    dib->m_nHeight = height;
    dib->m_nStride = static_cast<int>(stride);
    // Entries are stored blue, green, red, so the bytes 10, 20, 30 become 0xFF1E140A.
    const BYTE* quad = bitmapInfo + kBitmapInfoHeaderSize;
    for (int i = 0; i < 256; ++i, quad += 4)
        dib->m_palette[i] = 0xFF000000u | std::uint32_t(quad[2]) << 16 |
                            std::uint32_t(quad[1]) << 8 | std::uint32_t(quad[0]);
    *bits = dib->m_pBits;
    ++g_nLiveDibSections;
    return dib;
}

bool DeleteObject(HBITMAP bitmap)
{
    if (bitmap == nullptr)
        return false;
    delete bitmap;
    --g_nLiveDibSections;
    return true;
}

void FailNextDibSectionsForTesting(int count)
{
    g_nFailNextDibSections = count > 0 ? count : 0;
}

int CountLiveDibSectionsForTesting()
{
    return g_nLiveDibSections;
}
