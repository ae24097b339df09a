// The coverage QPainter's antialiased raster engine gives the two shapes the
// population chart draws half a pixel shifted, found by drawing a probe of the
// same shape at the same fraction of a pixel in opaque white on transparent
// pixels: each pixel's alpha is its coverage, which depends on the fractions
// alone. The image target blends those coverages itself, pixel for pixel as
// QPainter would, in place of stroking or filling through QPainter.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>

// A one-pixel antialiased line with flat ends along a row between two pixel
// centres, at a fraction of a pixel below a row boundary: for each of the
// rows around it the coverage of the left end, inner and right end pixels.
// Unusable when the probe did not show that shape.
struct CLineCoverage
{
    static constexpr int kRowOffset = 4; // rows above the line's own row
    static constexpr std::size_t kRows = 2 * kRowOffset + 1;
    bool usable = false;
    std::array<std::array<std::uint8_t, 3>, kRows> rows{};
};

// An antialiased fill whose edges all lie on pixel centres: the coverage of
// rows top, inside, bottom by columns left, inside, right (the inside full).
// Unusable when the probe did not show that shape.
struct CCentredFillCoverage
{
    bool usable = false;
    std::array<std::uint8_t, 9> cover{};
};

// The probes, each drawn once and remembered.
class CCoverageProbes
{
public:
    // The line at `fraction` (0 <= fraction < 1) drawn left to right or back.
    [[nodiscard]] const CLineCoverage& Line(double fraction, bool leftToRight);
    [[nodiscard]] const CCentredFillCoverage& CentredFill();

private:
    static constexpr std::size_t kMaxLines = 1024;
    std::unordered_map<std::uint64_t, CLineCoverage> m_lines;
    CCentredFillCoverage m_centredFill;
    bool m_bCentredFillProbed = false;
};
