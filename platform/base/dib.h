// A device-independent bitmap section in plain memory: the stand-in for
// CreateDIBSection / HBITMAP / DeleteObject.
//
// Only what the playfield's mirror needs: an 8-bit palettised, bottom-up DIB
// described by a BITMAPINFO-shaped block (40-byte header, then 256 RGBQUAD
// entries of blue, green, red, reserved). Rows are stored bottom-up with a
// stride of the width rounded up to a multiple of 4 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

using BYTE = std::uint8_t;

constexpr int kBitmapInfoHeaderSize = 40;
constexpr int kBitmapInfoSize = kBitmapInfoHeaderSize + 256 * 4; // 1064

class CDibSection;
using HBITMAP = CDibSection*; // null when there is no bitmap

constexpr unsigned DIB_RGB_COLORS = 0;

// The bitmap a handle stands for. Pixel (x, y) with y counted from the top of
// the image lives at Bits() + (Height() - 1 - y) * Stride() + x.
class CDibSection
{
public:
    CDibSection(const CDibSection&) = delete;
    CDibSection& operator=(const CDibSection&) = delete;

    [[nodiscard]] int Width() const { return m_nWidth; }
    [[nodiscard]] int Height() const { return m_nHeight; }
    [[nodiscard]] int Stride() const { return m_nStride; }
    [[nodiscard]] BYTE* Bits() { return m_pBits; }
    [[nodiscard]] const BYTE* Bits() const { return m_pBits; }
    // Palette entry i as 0xAARRGGBB with alpha 0xFF (the RGBQUAD's reserved byte is ignored).
    [[nodiscard]] std::uint32_t PaletteArgb(int i) const { return m_palette[i]; }
    [[nodiscard]] const std::uint32_t* Palette() const { return m_palette; }

private:
    friend HBITMAP CreateDIBSection(void*, const BYTE*, unsigned, void**, void*, std::uint32_t);
    friend bool DeleteObject(HBITMAP);
    CDibSection() = default;
    ~CDibSection();

    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nStride = 0;
    BYTE* m_pBits = nullptr;
    std::uint32_t m_palette[256] = {};
};

// Creates an 8-bit bottom-up DIB section from the BITMAPINFO block `bitmapInfo`
// (kBitmapInfoSize bytes). The device context, section and offset arguments
// exist for the shape of the call and must be null / 0. On success stores the
// pixel memory (zero-filled) in *bits and returns the handle; returns null
// (and sets *bits to null) when the header is not an 8-bit positive-height
// BI_RGB DIB or memory cannot be had.
HBITMAP CreateDIBSection(void* hdc, const BYTE* bitmapInfo, unsigned usage, void** bits,
                         void* section, std::uint32_t offset);

// Releases a DIB section; returns false for a null handle.
bool DeleteObject(HBITMAP bitmap);

// Tests: make the next `count` CreateDIBSection calls fail (0 restores).
void FailNextDibSectionsForTesting(int count);
// Tests: the number of DIB sections created and not yet deleted.
[[nodiscard]] int CountLiveDibSectionsForTesting();
