// The one way a pattern comes in and goes out, for every caller: the window's
// Open, a dropped file, the file given at start-up, the restart's reload,
// Paste and the run without a window.
//
// Opening maps the file once, tells its format once (a .gameoflife file is
// JSON whatever it holds; any other file by its first bytes, then its
// extension), reads it with that format's reader and releases the mapping
// before it returns: the outcome is one CLoadedPattern or one CPatternError,
// never a mapping left open while a message is shown. A text (the clipboard's,
// a resource's bytes) takes the same way without the mapping.
//
// The texts a user is shown about a pattern, for the window and the command
// line alike, are made here (PatternErrorText, PatternErrorDetail,
// PatternSaveErrorText), as UTF-8 or the system's own bytes; nothing here
// uses Qt.
//
// Saving goes through one table of formats by extension (kSaveFormats).
#pragma once

#include "core/bit_life.h"
#include "core/rule.h"
#include "patterns/text_pattern.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class CArchive;
class CFileException;
class CPlayfield;

// What the caller's own field is: where a pattern that brings no field is
// placed and in which drawing mode (PlacePattern's rules with nWidth,
// nHeight and bDrawAsBitmap; 60 x 40 are the options' first values), and the
// drawing mode of a .gameoflife file's playfield, whose size is its own.
struct CPatternRequest
{
    std::int32_t nWidth = 60;
    std::int32_t nHeight = 40;
    bool bDrawAsBitmap = false;
    bool bOwnFieldAsBitmap = false;
    // Whether the result's playfield is built (pPlayfield). A caller that
    // places the cells itself (the run's --size) or wants them packed
    // (MakeLoadedBitLife) leaves it clear: a text pattern then keeps only its
    // box in `cells`.
    bool bBuildPlayfield = true;
};

// One pattern as read.
struct CLoadedPattern
{
    CPatternFormat format = CPatternFormat::Unknown;
    std::string strFile; // the path it was read from; empty for a pasted text
    CPatternNotes notes; // name, author and comments, as the format gives them
    // The rule and the field's topology the file names (Conway's Life on a
    // bounded field when it names none); the playfield plays them.
    CRuleSetting rule;
    // The field the file names: a .gameoflife file's width and height, an
    // RLE ":Pw,h"; 0 x 0 when it names none.
    std::int32_t nFieldWidth = 0;
    std::int32_t nFieldHeight = 0;
    // The live cells' box (a .gameoflife file: its whole field).
    std::int32_t nBoxWidth = 0;
    std::int32_t nBoxHeight = 0;
    // The field the request gives it, its drawing mode and where the box's
    // top-left lands.
    CPatternPlacement placement;
    // The cells: a text pattern's box (kept unless the playfield was built
    // from it); a .gameoflife file's cells come as its playfield only.
    CTextPattern cells;
    // The playfield as placed: always for a .gameoflife file, for a text
    // pattern when the request asked for it.
    std::unique_ptr<CPlayfield> pPlayfield;
};

// What went wrong with a pattern.
enum class EPatternError
{
    unreadable,    // the file can't be opened, mapped or read, is empty, or changed while read
    format,        // the reader refused the text at a line and position
    content,       // a valid text whose members, sizes or rows are refused
    unknownFormat, // a pasted text in none of the formats
    memory,        // memory ran out
};

struct CPatternError
{
    EPatternError kind = EPatternError::content;
    std::string strFile;   // the path; empty for a pasted text
    std::string strReason; // unreadable: the system's reason ("the file does not exist")
    // format: where the reader stopped (1-based; 0 when it ran into the
    // text's end) and the line's shown bytes (cut after kShownErrorLineBytes,
    // kErrorLineCutMark then follows).
    int nLine = 0;
    int nPos = 0;
    std::string strLine;
    // format and content: the whole message, as the user sees it.
    std::string strMessage;
};

// Either the pattern or the error.
class CPatternOutcome
{
public:
    explicit CPatternOutcome(CLoadedPattern pattern) : m_pattern(std::move(pattern)) {}
    explicit CPatternOutcome(CPatternError error) : m_error(std::move(error)) {}

    [[nodiscard]] bool IsLoaded() const { return m_pattern.has_value(); }
    // Expects IsLoaded().
    [[nodiscard]] CLoadedPattern& Pattern() { return *m_pattern; }
    [[nodiscard]] const CLoadedPattern& Pattern() const { return *m_pattern; }
    // Expects !IsLoaded().
    [[nodiscard]] const CPatternError& Error() const { return *m_error; }

private:
    std::optional<CLoadedPattern> m_pattern;
    std::optional<CPatternError> m_error;
};

// Opens, reads and places the pattern file at `path`. Memory that runs out
// while the cells are read or the playfield built is an error of kind memory,
// except the playfield's own refusals ("vector too long", "bad allocation"),
// which are content errors with their text, as every other refusal.
[[nodiscard]] CPatternOutcome OpenPatternFile(const std::filesystem::path& path,
                                              const CPatternRequest& request);

// Reads and places a pattern given as text. `fileName` names the file the
// bytes came from (a resource built into the program) for the choice of
// format and for the messages; empty for a pasted text, whose format only its
// bytes tell (an unknown one is an error of kind unknownFormat). An empty
// file's bytes are unreadable, as an empty file is.
[[nodiscard]] CPatternOutcome ReadPatternText(std::string_view text, const CPatternRequest& request,
                                              const std::string& fileName = {});

// The playfield of a loaded pattern placed as pattern.placement says (built
// when the pipeline did not build it, else handed over). Throws as the
// CPlayfield constructor does.
[[nodiscard]] std::unique_ptr<CPlayfield> TakeLoadedPlayfield(CLoadedPattern& pattern);

// The loaded pattern's live cells on a packed field of pattern.placement's
// size. Throws std::bad_alloc when the memory can't be had.
[[nodiscard]] CBitLife MakeLoadedBitLife(const CLoadedPattern& pattern);

// The message of an error, the same words in the window and on the command
// line:
//   unreadable     Access to "<file>" was denied: the file can't be read, or it is empty.
//   format         Format error at line L, pos P: ... and the line
//   content        the refusal's text alone ("width not numeric")
//   unknownFormat  kUnknownPatternText
//   memory         Out of memory.
[[nodiscard]] std::string PatternErrorText(const CPatternError& error);

// The line shown under the message: "Reason: <the system's reason>." for an
// unreadable file, "File: \"<path>\"" for a file's format or content, empty
// otherwise.
[[nodiscard]] std::string PatternErrorDetail(const CPatternError& error);

// The message of a load that read nothing, for `path` with the system's
// reason (the file exception's m_strReason); the same as PatternErrorText of
// an unreadable error.
[[nodiscard]] std::string PatternUnreadableText(const std::string& path);
[[nodiscard]] std::string PatternUnreadableDetail(const std::string& reason);

// "File: \"<path>\"".
[[nodiscard]] std::string PatternFileLineText(const std::string& path);

// "Out of memory."
extern const char* const kPatternMemoryText;

// The message of a save that failed with `e`: names the file, says what
// went wrong (with the system's words for e.m_lOsError) and, when
// e.m_bExistingFileKept, that an existing file was left unchanged.
[[nodiscard]] std::string PatternSaveErrorText(const CFileException& e);

// The formats a pattern is saved in, by the file name's extension: the one
// table Save As, its dialog's filter and the run's --output use.
struct CSaveFormat
{
    const char* szExtension; // with its dot, lower case
    CPatternFormat format;
    const char* szDescription; // the filter's name: "RLE files"
};
extern const std::span<const CSaveFormat> kSaveFormats;

// The save dialog's filter in the framework's form, from the table: each
// description with its extensions (entries of one description together),
// then every file: "Game of Life files (*.gameoflife)|*.gameoflife|...|All
// Files (*.*)|*.*||".
[[nodiscard]] std::string SavePatternFilter();

// The table's entry for the extension of `path` (any case), or null.
[[nodiscard]] const CSaveFormat* FindSaveFormat(const std::string& path);

// The format Save As writes to `path`: its extension's; Unknown for a name
// the table has no entry for, which is never written.
[[nodiscard]] CPatternFormat SaveFormatOfPath(const std::string& path);

// The refusal of a name the table has no entry for: "\"a.txt\" is not saved:
// the name must end in .gameoflife, .rle, ... or .life, the formats a pattern
// is written in."
[[nodiscard]] std::string UnsavableNameText(const std::string& path);

// Empty when the format of `path` keeps the playfield's rule and topology
// (.gameoflife and RLE keep every one; plaintext and Life 1.06, which have no
// rule line, only Conway's Life on a bounded field); otherwise the refusal:
// "\"a.lif\" is not saved: a Life 1.06 file has no place for the rule
// B36/S23; save it as .rle or .gameoflife to keep it."
[[nodiscard]] std::string RuleNotKeptText(const std::string& path, const CRule& rule,
                                          CTopology topology);
[[nodiscard]] std::string RuleNotKeptText(const std::string& path, const CPlayfield& playfield);

// Writes the playfield's current generation to `ar` in `format` (Json, Rle,
// Plaintext or Life106); a text format carries `notes` as far as it holds
// them (an RLE text the whole field). Throws std::invalid_argument for a
// format without a writer.
void WritePatternAs(CArchive& ar, const CPlayfield& playfield, CPatternFormat format,
                    const CPatternNotes& notes);

// Writes the playfield to `path` in SaveFormatOfPath's format with `notes`
// (the pattern named after the file, its name without the extension, when
// the notes give no name), through a new file that replaces an existing one
// only once every byte is written. Throws CFileException; for a name the
// table has no entry for, or a format that would lose the rule,
// std::invalid_argument (UnsavableNameText, RuleNotKeptText) before anything
// is written.
void SavePatternFile(const std::filesystem::path& path, const CPlayfield& playfield,
                     const CPatternNotes& notes = {});
