/*
 * Turns the bytes of a file or a text into one CPatternOutcome, and writes a playfield out again
 * under a name whose extension picks the format. OpenPatternFile and ReadPatternText wrap their
 * bytes in a CPatternBytes and meet in ReadBytes, which chooses between ReadJson and ReadText.
 * Both readers ask whether the mapping is unchanged after their last look at the bytes and before
 * they release it, so a pattern drawn from altered bytes is never returned as loaded. Loading
 * turns the exceptions it catches into error kinds, while saving throws. SavePatternFile makes its
 * own refusals before it opens the target and commits only after the archive is closed.
 */
#include "patterns/pattern_pipeline.h"

#include "core/playfield.h"
#include "patterns/error_position.h"
#include "patterns/json_document.h"
#include "patterns/life106.h"
#include "patterns/mapped_file.h"
#include "patterns/packed_pattern.h"
#include "patterns/pattern_file.h"
#include "patterns/plaintext.h"
#include "patterns/rle.h"
#include "platform/base/archive.h"
#include "platform/base/save_file.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <exception>
#include <new>
#include <stdexcept>
#include <utility>

const char* const kPatternMemoryText = "Out of memory.";

namespace
{

// Entries with the same description must stand next to each other, because SavePatternFilter joins
// neighbours only. The extensions must be lower case, because FindSaveFormat lowers the path's
// extension but not these. The order here is also the order in the dialog and in
// UnsavableNameText.
constexpr std::array kSaveFormatTable = {
    CSaveFormat{".gameoflife", CPatternFormat::Json, "Game of Life files"},
    CSaveFormat{".rle", CPatternFormat::Rle, "RLE files"},
    CSaveFormat{".cells", CPatternFormat::Plaintext, "Plaintext files"},
    CSaveFormat{".lif", CPatternFormat::Life106, "Life 1.06 files"},
    CSaveFormat{".life", CPatternFormat::Life106, "Life 1.06 files"},
};

// Line, position and texts keep their defaults; the caller fills in those its kind uses.
CPatternError MakeError(EPatternError kind, const std::string& file)
{
    CPatternError error;
    error.kind = kind;
    error.strFile = file;
    return error;
}

// Sets strReason and leaves strMessage empty: for this kind PatternErrorText makes the message
// from the path, and PatternErrorDetail shows the reason.
CPatternOutcome Unreadable(const std::string& file, std::string reason)
{
    CPatternError error = MakeError(EPatternError::unreadable, file);
    error.strReason = std::move(reason);
    return CPatternOutcome(std::move(error));
}

// PatternErrorText shows this message only for the kinds format and content; for memory and
// unknownFormat it returns its own fixed text.
CPatternOutcome Refused(EPatternError kind, const std::string& file, std::string message)
{
    CPatternError error = MakeError(kind, file);
    error.strMessage = std::move(message);
    return CPatternOutcome(std::move(error));
}

// The refusal of a JSON text that the reader rejected: line, position and
// the line's first bytes, taken while the bytes are still there.
CPatternOutcome JsonFormatError(const CJsonDocument& document, const std::string& file)
{
    CPatternError error = MakeError(EPatternError::format, file);
    // One byte more than is shown tells whether the line was cut.
    const std::string text =
        document.GetErrorPosition(error.nLine, error.nPos, kShownErrorLineBytes + 1);
    error.strLine = ShownErrorLineText(text);
    // Uses nLine and nPos, which GetErrorPosition has filled in above, so that call has to come
    // first.
    error.strMessage = FormatErrorHead(error.nLine, error.nPos) + document.GetErrorReason() +
                       "\r\n" + error.strLine;
    return CPatternOutcome(std::move(error));
}

// Where the bytes come from: a mapped file, whose bytes count only while it
// is unchanged, or a caller's text.
class CPatternBytes
{
public:
    // Holds a view, not a copy: the caller's text must outlive this object. With m_pFile null,
    // Unchanged() is true and Release() only drops the view.
    explicit CPatternBytes(std::string_view text) : m_text(text) {}
    // The file must be open and mapped by now, since its pointer and length are taken once, here.
    explicit CPatternBytes(CMappedFile& file)
        : m_text(reinterpret_cast<const char*>(file.GetData()), file.GetDataLength()),
          m_pFile(&file)
    {
    }

    [[nodiscard]] std::string_view Text() const { return m_text; }
    // Whether what was read from the bytes is the file's; true for a text.
    [[nodiscard]] bool Unchanged() const { return m_pFile == nullptr || m_pFile->CheckUnchanged(); }
    // Meant to be asked after Unchanged() has returned false, which for a text never happens.
    [[nodiscard]] std::string FailureText() const
    {
        return m_pFile == nullptr ? std::string() : m_pFile->GetFailureText();
    }
    // Gives the mapping back: nothing of the text is used afterwards.
    void Release()
    {
        // The view is cleared along with the mapping, so that no pointer into closed memory stays
        // behind.
        if (m_pFile != nullptr)
            m_pFile->Close();
        m_text = {};
    }

private:
    std::string_view m_text;
    // Borrowed: the mapped file belongs to OpenPatternFile, which declares it before this object
    // and so destroys it after.
    CMappedFile* m_pFile = nullptr;
};

// `outcome`, unless the file changed while it was read: that is then the
// failure to report, since what was read after the change is not the file's.
CPatternOutcome UnlessChanged(const CPatternBytes& bytes, const std::string& file,
                              CPatternOutcome outcome)
{
    // `outcome` is an argument and therefore complete before this check runs. A check made before
    // the outcome was built would miss a change that happened during the building.
    if (!bytes.Unchanged())
        return Unreadable(file, bytes.FailureText());
    return outcome;
}

CPatternOutcome ReadJson(CPatternBytes& bytes, const std::string& file,
                         const CPatternRequest& request)
{
    const std::string_view text = bytes.Text();
    const auto* begin = reinterpret_cast<const std::uint8_t*>(text.data());
    // The document's nodes point into these bytes, so the mapping has to stay open until the
    // playfield is built.
    const CJsonDocument document(begin, begin + text.size());
    if (document.m_nStatus == kJsonNothingRead)
        return Unreadable(file, "the file is empty");
    if (document.m_nStatus != kJsonValid)
        return UnlessChanged(bytes, file, JsonFormatError(document, file));
    CLoadedPattern pattern;
    pattern.format = CPatternFormat::Json;
    pattern.strFile = file;
    try
    {
        pattern.pPlayfield = BuildPatternPlayfield(document, request.bOwnFieldAsBitmap);
    }
    catch (const CBadAllocation& e)
    {
        // This handler stands before the std::bad_alloc one, so that the playfield's own refusal
        // is reported as content with its text and not as memory.
        return UnlessChanged(bytes, file, Refused(EPatternError::content, file, e.what()));
    }
    catch (const std::bad_alloc&)
    {
        return Refused(EPatternError::memory, file, kPatternMemoryText);
    }
    catch (const std::exception& e)
    {
        return UnlessChanged(bytes, file, Refused(EPatternError::content, file, e.what()));
    }
    // The playfield now holds the cells and the bytes are not read again. The check has to come
    // before Release(), which closes the file it asks about.
    if (!bytes.Unchanged())
        return Unreadable(file, bytes.FailureText());
    bytes.Release();
    // The file's own size fills field, box and placement alike: a 100 x 80 file gives 100 x 80
    // three times, whatever nWidth and nHeight the request has. Of the request only
    // bOwnFieldAsBitmap counts here.
    const CPlayfield& playfield = *pattern.pPlayfield;
    pattern.rule = {playfield.m_rule, playfield.m_topology};
    pattern.nFieldWidth = playfield.m_nWidth;
    pattern.nFieldHeight = playfield.m_nHeight;
    pattern.nBoxWidth = playfield.m_nWidth;
    pattern.nBoxHeight = playfield.m_nHeight;
    pattern.placement.nWidth = playfield.m_nWidth;
    pattern.placement.nHeight = playfield.m_nHeight;
    pattern.placement.bDrawAsBitmap = request.bOwnFieldAsBitmap;
    return CPatternOutcome(std::move(pattern));
}

CPatternOutcome ReadText(CPatternFormat format, CPatternBytes& bytes, const std::string& file,
                         const CPatternRequest& request)
{
    CLoadedPattern pattern;
    pattern.format = format;
    pattern.strFile = file;
    try
    {
        pattern.cells = ReadTextPattern(format, bytes.Text());
    }
    catch (const CPatternFormatError& e)
    {
        // Caught ahead of std::exception, whose handler would keep the text but lose the line and
        // position.
        CPatternError error = MakeError(EPatternError::format, file);
        error.nLine = e.m_nLine;
        error.nPos = e.m_nPos;
        error.strLine = e.m_strLine;
        error.strMessage = e.what();
        return UnlessChanged(bytes, file, CPatternOutcome(std::move(error)));
    }
    catch (const std::bad_alloc&)
    {
        return Refused(EPatternError::memory, file, kPatternMemoryText);
    }
    catch (const std::exception& e)
    {
        return UnlessChanged(bytes, file, Refused(EPatternError::content, file, e.what()));
    }
    // Cells read after the file changed are not the file's.
    if (!bytes.Unchanged())
        return Unreadable(file, bytes.FailureText());
    bytes.Release();

    // What the result needs from the cells is taken now, because TakeLoadedPlayfield below
    // replaces them with an empty CTextPattern.
    CTextPattern& cells = pattern.cells;
    pattern.notes = std::move(cells.m_notes);
    pattern.rule = {cells.m_rule, cells.m_topology};
    // The field is the size the text names, the box the extent of the cells read; the two are
    // independent, and the field may be 0 x 0 beside a filled box.
    pattern.nFieldWidth = cells.m_nFieldWidth;
    pattern.nFieldHeight = cells.m_nFieldHeight;
    pattern.nBoxWidth = cells.m_nWidth;
    pattern.nBoxHeight = cells.m_nHeight;
    pattern.placement = PlacePattern(cells, request.nWidth, request.nHeight, request.bDrawAsBitmap);
    // The placement is already set and the cells stay in the result: together they are what
    // TakeLoadedPlayfield or MakeLoadedBitLife needs to build the field later.
    if (!request.bBuildPlayfield)
        return CPatternOutcome(std::move(pattern));
    // From here on only the cells in memory are used, so these refusals go out without
    // UnlessChanged; the bytes are released already.
    try
    {
        pattern.pPlayfield = TakeLoadedPlayfield(pattern);
    }
    catch (const CBadAllocation& e)
    {
        return Refused(EPatternError::content, file, e.what());
    }
    catch (const std::bad_alloc&)
    {
        return Refused(EPatternError::memory, file, kPatternMemoryText);
    }
    catch (const std::exception& e)
    {
        return Refused(EPatternError::content, file, e.what());
    }
    return CPatternOutcome(std::move(pattern));
}

// Reads `bytes` of a file called `fileName` (empty for a pasted text).
CPatternOutcome ReadBytes(CPatternBytes& bytes, const std::string& file,
                          const std::string& fileName, const CPatternRequest& request)
{
    // These outer handlers catch memory failures outside the readers' own try blocks, such as one
    // while the format is being told.
    try
    {
        const CPatternFormat format = fileName.empty() ? SniffPatternFormat(bytes.Text())
                                                       : SniffPatternFile(fileName, bytes.Text());
        switch (format)
        {
        case CPatternFormat::Unknown:
            // A file in none of the formats goes to the JSON reader, whose
            // report says where it went wrong; a pasted text is told so.
            if (fileName.empty())
                return Refused(EPatternError::unknownFormat, file, kUnknownPatternText);
            return ReadJson(bytes, file, request);
        case CPatternFormat::Json:
            return ReadJson(bytes, file, request);
        // Every other format is a text format. Life105 comes this way too, although WritePatternAs
        // has no writer for it.
        default:
            return ReadText(format, bytes, file, request);
        }
    }
    catch (const CMemoryException&)
    {
        return Refused(EPatternError::memory, file, kPatternMemoryText);
    }
    catch (const std::bad_alloc&)
    {
        return Refused(EPatternError::memory, file, kPatternMemoryText);
    }
}

// Only the last extension counts: "a.b.LIF" gives ".lif", while "name" and a file called just
// ".rle" give an empty string, which matches no entry of the table.
std::string LowerExtension(const std::string& path)
{
    std::string extension = std::filesystem::path(path).extension().string();
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char above 127 can be.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

} // namespace

// A view of a table with static storage, so the pointers FindSaveFormat returns stay valid for the
// whole run.
const std::span<const CSaveFormat> kSaveFormats(kSaveFormatTable);

CPatternOutcome OpenPatternFile(const std::filesystem::path& path, const CPatternRequest& request)
{
    const std::string file = path.string();
    CMappedFile mapped;
    // Map is tried only on a file that opened, so the failure text is that of the step that
    // failed.
    if (!mapped.Open(path) || !mapped.Map(static_cast<std::uint32_t>(mapped.GetFileSize())))
        return Unreadable(file, mapped.GetFailureText());
    CPatternBytes bytes(mapped);
    // The full path goes into the messages and the bare file name into the choice of format:
    // "dir/a.rle" and "a.rle".
    return ReadBytes(bytes, file, path.filename().string(), request);
}

CPatternOutcome ReadPatternText(std::string_view text, const CPatternRequest& request,
                                const std::string& fileName)
{
    // Only a named file is refused here; an empty pasted text goes on to SniffPatternFormat like
    // any other.
    if (!fileName.empty() && text.empty())
        return Unreadable(fileName, "the file is empty");
    CPatternBytes bytes(text);
    return ReadBytes(bytes, fileName, fileName, request);
}

std::unique_ptr<CPlayfield> TakeLoadedPlayfield(CLoadedPattern& pattern)
{
    // A pattern gives its playfield once: the move leaves pPlayfield null, and the cells it came
    // from are no longer there to build a second one.
    if (pattern.pPlayfield)
        return std::move(pattern.pPlayfield);
    std::unique_ptr<CPlayfield> playfield =
        BuildTextPatternPlayfield(pattern.cells, pattern.placement);
    // The grid goes back to be kept for the next pattern.
    pattern.cells = CTextPattern();
    return playfield;
}

CBitLife MakeLoadedBitLife(const CLoadedPattern& pattern)
{
    // A built playfield has to be preferred, because `cells` is then empty: reset after a text
    // pattern was built, never filled for a JSON one.
    if (pattern.pPlayfield)
        return PackPlayfield(*pattern.pPlayfield);
    return BuildTextPatternBitLife(pattern.cells, pattern.placement);
}

std::string PatternUnreadableText(const std::string& path)
{
    // Every failure to read is reported as access denied; the system's
    // reason (missing, unreadable, a folder, empty, changed while read)
    // is the informative line.
    return "Access to \"" + path + "\" was denied: the file can't be read, or it is empty.";
}

std::string PatternUnreadableDetail(const std::string& reason)
{
    // An empty result means there is no second line to show. The reason is given without a full
    // stop: "the file is empty" becomes "Reason: the file is empty."
    if (reason.empty())
        return {};
    return "Reason: " + reason + ".";
}

std::string PatternFileLineText(const std::string& path)
{
    // make_preferred uses the system's separator: "a/b.rle" is shown as "a\b.rle" on Windows and
    // unchanged elsewhere.
    return "File: \"" + std::filesystem::path(path).make_preferred().string() + "\"";
}

std::string PatternErrorText(const CPatternError& error)
{
    // There is no default, so a compiler that warns about switches over enums points here when a
    // kind is added.
    switch (error.kind)
    {
    case EPatternError::unreadable:
        return PatternUnreadableText(error.strFile);
    case EPatternError::memory:
        return kPatternMemoryText;
    case EPatternError::unknownFormat:
        return kUnknownPatternText;
    case EPatternError::format:
    case EPatternError::content:
        break;
    }
    return error.strMessage;
}

std::string PatternErrorDetail(const CPatternError& error)
{
    switch (error.kind)
    {
    case EPatternError::unreadable:
        return PatternUnreadableDetail(error.strReason);
    case EPatternError::format:
    case EPatternError::content:
        // A pasted text has no path, so its errors get no second line.
        return error.strFile.empty() ? std::string() : PatternFileLineText(error.strFile);
    case EPatternError::unknownFormat:
    case EPatternError::memory:
        break;
    }
    return {};
}

std::string PatternSaveErrorText(const CFileException& e)
{
    std::string reason;
    switch (e.m_cause)
    {
    case CFileException::accessDenied:
        reason = "access was denied";
        break;
    case CFileException::diskFull:
        reason = "the disk is full";
        break;
    case CFileException::fileNotFound:
    case CFileException::badPath:
        reason = "the folder does not exist";
        break;
    case CFileException::hardIO:
        reason = "the device reported an input/output error";
        break;
    default:
        reason = "the file could not be written";
        break;
    }
    // Zero or less means there is no system error to name. The code is an errno value: diskFull
    // with 28 gives "the disk is full (No space left on device)".
    if (e.m_lOsError > 0)
        reason += " (" + std::string(std::strerror(static_cast<int>(e.m_lOsError))) + ")";
    std::string text = "\"" + e.m_strFileName + "\" could not be saved: " + reason + ".";
    // Only a save that had a file to keep, and kept it, may say so.
    if (e.m_bExistingFileKept)
        text += " An existing file of that name was left unchanged.";
    return text;
}

std::string SavePatternFilter()
{
    std::string filter;
    for (std::size_t i = 0; i < kSaveFormats.size();)
    {
        // The extensions of one description: "*.lif;*.life".
        std::string patterns;
        std::size_t next = i;
        // The first comparison is an entry with itself, so `next` moves on by at least one and the
        // outer loop, which has no step of its own, ends. From ".lif" at index 3 it runs to 5 and
        // gives "Life 1.06 files (*.lif;*.life)|*.lif;*.life|".
        for (; next < kSaveFormats.size() &&
               std::strcmp(kSaveFormats[next].szDescription, kSaveFormats[i].szDescription) == 0;
             ++next)
        {
            if (next > i)
                patterns += ';';
            patterns += '*';
            patterns += kSaveFormats[next].szExtension;
        }
        filter += kSaveFormats[i].szDescription;
        filter += " (";
        filter += patterns;
        filter += ")|";
        filter += patterns;
        filter += '|';
        i = next;
    }
    // The doubled bar marks the end of the whole filter.
    return filter + "All Files (*.*)|*.*||";
}

const CSaveFormat* FindSaveFormat(const std::string& path)
{
    // Compares contents, not pointers: "A.LIFE" is lowered to ".life" and finds the last entry.
    // The result points into the table and is not the caller's to free.
    const std::string extension = LowerExtension(path);
    for (const CSaveFormat& format : kSaveFormats)
    {
        if (extension == format.szExtension)
            return &format;
    }
    return nullptr;
}

CPatternFormat SaveFormatOfPath(const std::string& path)
{
    const CSaveFormat* format = FindSaveFormat(path);
    return format == nullptr ? CPatternFormat::Unknown : format->format;
}

std::string UnsavableNameText(const std::string& path)
{
    std::string extensions;
    for (std::size_t i = 0; i < kSaveFormats.size(); ++i)
    {
        // The last separator is " or ": the five entries give ".gameoflife, .rle, .cells, .lif or
        // .life".
        if (i > 0)
            extensions += i + 1 == kSaveFormats.size() ? " or " : ", ";
        extensions += kSaveFormats[i].szExtension;
    }
    return "\"" + std::filesystem::path(path).filename().string() +
           "\" is not saved: the name must end in " + extensions +
           ", the formats a pattern is written in.";
}

void WritePatternAs(CArchive& ar, const CPlayfield& playfield, CPatternFormat format,
                    const CPatternNotes& notes)
{
    // A text format is built whole in memory and written in one call, so a formatter that throws
    // has put nothing into the archive.
    std::string text;
    switch (format)
    {
    case CPatternFormat::Rle:
        text = FormatRle(playfield, notes, CRleExtent::Field);
        break;
    case CPatternFormat::Plaintext:
        text = FormatPlaintext(playfield, notes);
        break;
    case CPatternFormat::Life106:
        text = FormatLife106(playfield, notes);
        break;
    case CPatternFormat::Json:
        // JSON goes straight to the archive row by row, so this case returns instead of reaching
        // the Write of the empty `text`.
        WritePatternFile(ar, playfield);
        return;
    case CPatternFormat::Life105:
    case CPatternFormat::Unknown:
        throw std::invalid_argument("no writer for this format");
    }
    ar.Write(text.data(), text.size());
}

std::string RuleNotKeptText(const std::string& path, const CPlayfield& playfield)
{
    return RuleNotKeptText(path, playfield.m_rule, playfield.m_topology);
}

std::string RuleNotKeptText(const std::string& path, const CRule& rule, CTopology topology)
{
    const CPatternFormat format = SaveFormatOfPath(path);
    // An Unknown format also gives an empty result, so this alone doesn't tell that a name can be
    // saved; SavePatternFile tests for Unknown first.
    if (format != CPatternFormat::Plaintext && format != CPatternFormat::Life106)
        return {};
    // Both must hold: Conway's Life on a wrapped field is refused for "a.cells" too, with "the
    // rule B3/S23 on a wrapped field".
    if (rule.IsConway() && topology == CTopology::Bounded)
        return {};
    const char* what = format == CPatternFormat::Life106 ? "a Life 1.06" : "a plaintext";
    const std::string game = topology == CTopology::Wrapped
                                 ? "the rule " + RuleText(rule) + " on a wrapped field"
                                 : "the rule " + RuleText(rule);
    return "\"" + std::filesystem::path(path).filename().string() + "\" is not saved: " + what +
           " file has no place for " + game + "; save it as .rle or .gameoflife to keep it.";
}

void SavePatternFile(const std::filesystem::path& path, const CPlayfield& playfield,
                     const CPatternNotes& notes)
{
    const CPatternFormat format = SaveFormatOfPath(path.string());
    // Refused before the file is touched: nothing is written under a name
    // that says another format, nor in a format that would lose the rule.
    if (format == CPatternFormat::Unknown)
        throw std::invalid_argument(UnsavableNameText(path.string()));
    if (const std::string lost = RuleNotKeptText(path.string(), playfield); !lost.empty())
        throw std::invalid_argument(lost);
    CPatternNotes written = notes;
    // Without a name of its own the pattern takes the file's, without the
    // extension.
    if (written.strName.empty())
        written.strName = path.stem().string();
    CSaveFile file(path);
    CArchive ar(&file, CArchive::store, 4096);
    WritePatternAs(ar, playfield, format, written);
    // Closing sends the bytes still in the 4096-byte buffer to the file. It must come before
    // Commit, which would otherwise put an incomplete file in place.
    ar.Close();
    // Reached only when nothing above has thrown, so a failed write never gets as far as replacing
    // an existing file.
    file.Commit();
}
