// Where a reader stopped in a text, as every refusal of a pattern names it:
// the line and position counted one way for the JSON reader and the text
// pattern readers, the message's head, and the part of the line it shows.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// A line of the text shown after a refusal is cut after this many bytes: a
// pattern written on one line would otherwise put megabytes into the message.
constexpr std::size_t kShownErrorLineBytes = 1000;

// Byte `at` of a text as a message names it.
struct CTextPosition
{
    int nLine = 1;              // 1-based
    int nPos = 1;               // 1-based, in bytes and tab stops (see FindTextPosition)
    std::size_t nLineStart = 0; // the first byte of that line
    bool bAtEnd = false;        // the count ran into the text's end before reaching `at`
};

// Counts the lines before byte `at` (at most the text's size): LF, CR LF and
// a lone CR each end one, a CR LF being taken whole even when `at` is its LF
// (the position is then the next line's first). The position is 1 plus the
// bytes from the line's start, each tab among them adding the distance from
// its column (0-based) to the next multiple of 8. Line and position are
// saturated at the largest int. bAtEnd is set when `at` lies at or past the
// text's end, or at the LF of a CR LF that ends it: the JSON reader reports
// no position then.
[[nodiscard]] CTextPosition FindTextPosition(std::string_view text, std::size_t at);

// The bytes of the line starting at lineStart, up to its CR or LF, at most
// maxBytes of them (only those are looked at).
[[nodiscard]] std::string_view LineFrom(std::string_view text, std::size_t lineStart,
                                        std::size_t maxBytes = std::string_view::npos);

// "Format error at line L, pos P: ", the head of every refusal's message.
[[nodiscard]] std::string FormatErrorHead(int line, int pos);

// What follows the shown bytes of a line that was cut.
constexpr const char* kErrorLineCutMark = "...";

// The part of an error's line a message shows: its first kShownErrorLineBytes
// bytes; bCut when the line is longer, and kErrorLineCutMark then follows
// them. (A caller that decodes the bytes appends the mark after decoding, so
// that a character cut in two stays one replacement character.)
struct CShownErrorLine
{
    std::string_view text;
    bool bCut = false;
};
[[nodiscard]] CShownErrorLine ShowErrorLine(std::string_view line);
// ShowErrorLine's bytes with kErrorLineCutMark appended when cut.
[[nodiscard]] std::string ShownErrorLineText(std::string_view line);
