// The twelve user options in one value: the fields with their defaults, the
// 28-byte record they are stored in, its scrambling, the limits a value must
// keep, and what a change from one value to another asks of the game.
//
// The record, in this order: the version byte 1; width and height (4 bytes
// each, little-endian); the low bytes of density and stagnation mode; the
// antialias flag; cell radius and interval (4 bytes each); x zoom; the grid
// and axis-value flags; restart delay (4 bytes); the bitmap flag. Stored, its
// every whole 32-bit word is XORed with one fixed mask (ScrambleBlob).
//
// Settings kept beside the record (under their own profile keys) are not
// part of this value's bytes.
//
// Pure C++: no window, no Qt.
#pragma once

#include "game/option_limits.h"
#include "platform/base/archive.h"

#include <cstdint>
#include <vector>

// XORs every whole 32-bit little-endian word of data[0 .. length) with the
// options mask; the last length % 4 bytes stay. Its own inverse.
void ScrambleBlob(BYTE* data, UINT length);

// What the game does when its population has settled.
enum class CStagnationMode : std::int32_t
{
    Continue = 0,
    Stop = 1,
    Restart = 2, // a new game after the restart delay
};

// What a change of the options asks for.
struct COptionsChange
{
    // Size, density or drawing mode differ: a new game.
    bool bNewGame = false;
    // The interval differs: the generation timer's period.
    bool bTimer = false;
    // Radius, antialiasing, chart zoom, grid or axis values differ: a full
    // redraw with the new drawing settings.
    bool bRedraw = false;
};

struct COptions
{
    std::int32_t m_nWidth = kDefaultFieldWidth;
    std::int32_t m_nHeight = kDefaultFieldHeight;
    std::int32_t m_nDensity = 1;        // 0 sparse, 1 normal, 2 overcrowded
    std::int32_t m_nStagnationMode = 0; // a CStagnationMode
    bool m_bAntialias = true;
    std::uint8_t m_nXZoom = 2;
    bool m_bDrawGrid = true;
    bool m_bDrawAxisValues = true;
    std::int32_t m_nRestartDelay = 500; // milliseconds
    std::int32_t m_nCellRadius = 6;     // pixels at 96 dpi
    std::int32_t m_nInterval = 400;     // milliseconds
    bool m_bDrawAsBitmap = false;

    // The stored size of the record.
    static constexpr UINT kRecordBytes = 28;

    // The stagnation mode by name; Continue for a value outside the three.
    [[nodiscard]] CStagnationMode StagnationMode() const;
    // The random draws that seed `cells` cells at the density: cells / 20
    // sparse, cells / 8 normal, every cell's count overcrowded.
    [[nodiscard]] std::int32_t SeedDraws(std::int32_t cells) const;

    // Writes the record to `ar` when it is storing, reads it when it is
    // loading: each field is assigned as soon as it is read, so a short
    // record keeps what it holds and leaves the rest as they were; a density
    // or stagnation byte of 3 or more leaves that field as it was. Throws
    // what the archive throws (end of file on a short record).
    void Serialize(CArchive& ar);
    void Store(CArchive& ar) const;
    void Load(CArchive& ar);

    // The record's bytes, unscrambled.
    [[nodiscard]] std::vector<BYTE> Record() const;
    // The stored form: the record, scrambled.
    [[nodiscard]] std::vector<BYTE> StoredRecord() const;
    // Reads a stored (scrambled) record of `length` bytes over this value, as
    // Serialize does, then puts every numeric field outside its limits back
    // to the value it had before. A block too short for a field leaves that
    // field and the ones after it unchanged.
    void LoadStoredRecord(const BYTE* data, UINT length);

    // Puts every numeric field outside its limits (kOptionLimits; the side
    // limit by the drawing mode) back to its value in `earlier`.
    void KeepInLimits(const COptions& earlier);

    friend bool operator==(const COptions&, const COptions&) = default;
};

// What changing the options from `before` to `after` asks for.
[[nodiscard]] COptionsChange ChangeBetween(const COptions& before, const COptions& after);
