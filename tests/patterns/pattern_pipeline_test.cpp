// The pattern pipeline: each format opened into one result (cells, field,
// placement, name, comments), each bad input into one error value with the
// words the user is shown, the mapping given back before either is returned
// (a huge file refused at its first bytes costs no memory), texts read the
// same way, and the table of formats that saving goes by.
#include "patterns/pattern_pipeline.h"

#include "core/playfield.h"
#include "patterns/mapped_file.h"
#include "platform/base/archive.h"

#include "support/test_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// The live cells of a playfield's current generation as rows of '.' and 'x'.
std::vector<std::string> Board(const CPlayfield& playfield)
{
    std::vector<std::string> rows;
    for (int y = 0; y < playfield.m_nHeight; ++y)
    {
        std::string row;
        for (int x = 0; x < playfield.m_nWidth; ++x)
            row += playfield.m_current[static_cast<std::size_t>(y)][x] == kCellAlive ? 'x' : '.';
        rows.push_back(row);
    }
    return rows;
}

// Whether the process maps anything of `path` now.
bool IsMapped(const fs::path& path)
{
    // Linux lists the mappings of the process here, one to a line, with the path of the mapped
    // file at the end.
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
    {
        // The path may match as a part of the line, so asking for a folder also finds any mapped
        // file inside it.
        if (line.find(path.string()) != std::string::npos)
            return true;
    }
    return false;
}

TEST(PatternPipeline, EachFormat_OneResultWithCellsFieldPlacementAndTexts)
{
    const CTempDir dir;
    struct CCase
    {
        const char* name;
        std::string text;
        CPatternFormat format;
        const char* patternName;
        std::vector<std::string> comments;
        // 0 when the file names no field. The request's size then decides the field.
        std::int32_t fieldWidth; // the file's own field
        std::int32_t fieldHeight;
        std::vector<std::string> board; // the field as placed
    };
    // The glider's rule line asks for a field of 5 x 5, which wins over the 5 x 3 of the request;
    // its box of 3 x 3 is centred at (5 - 3) / 2 = 1 both ways. The two pairs name no field, so
    // their boxes of 3 x 1 land at 1, 1 of the requested 5 x 3. The JSON pattern's field is its
    // own 3 x 2 and is not enlarged to the request.
    const CCase cases[] = {
        {"blinker.gameoflife",
         "{\"version\":1,\"width\":3,\"height\":2,\"data\":[\"xxx\",\"\"]}",
         CPatternFormat::Json,
         "",
         {},
         3,
         2,
         {"xxx", "..."}},
        {"glider.rle",
         "#N Glider\n#C The smallest spaceship.\nx = 3, y = 3, rule = B3/S23:P5,5\nbo$2bo$3o!\n",
         CPatternFormat::Rle,
         "Glider",
         {"The smallest spaceship."},
         5,
         5,
         {".....", "..x..", "...x.", ".xxx.", "....."}},
        {"pair.cells",
         "!Name: Pair\n!two cells\nO.O\n",
         CPatternFormat::Plaintext,
         "Pair",
         {"two cells"},
         0,
         0,
         {".....", ".x.x.", "....."}},
        // Told by its bytes, whatever the extension says.
        {"pair.txt",
         "#Life 1.06\n0 0\n2 0\n",
         CPatternFormat::Life106,
         "",
         {},
         0,
         0,
         {".....", ".x.x.", "....."}},
    };
    CPatternRequest request;
    request.nWidth = 5;
    request.nHeight = 3;
    for (const CCase& c : cases)
    {
        const fs::path path = dir.Write(c.name, c.text);
        CPatternOutcome outcome = OpenPatternFile(path, request);
        ASSERT_TRUE(outcome.IsLoaded()) << c.name << ": " << PatternErrorText(outcome.Error());
        CLoadedPattern& pattern = outcome.Pattern();
        EXPECT_EQ(pattern.format, c.format) << c.name;
        EXPECT_EQ(pattern.strFile, path.string()) << c.name;
        EXPECT_EQ(pattern.notes.strName, c.patternName) << c.name;
        EXPECT_EQ(pattern.notes.comments, c.comments) << c.name;
        // The ":P5,5" of the glider sets the field's size and leaves the rule setting equal to the
        // default.
        EXPECT_EQ(pattern.rule, CRuleSetting{}) << c.name;
        EXPECT_EQ(pattern.pPlayfield->m_rule, kConwayRule) << c.name;
        EXPECT_EQ(pattern.nFieldWidth, c.fieldWidth) << c.name;
        EXPECT_EQ(pattern.nFieldHeight, c.fieldHeight) << c.name;
        ASSERT_NE(pattern.pPlayfield, nullptr) << c.name;
        EXPECT_EQ(Board(*pattern.pPlayfield), c.board) << c.name;
        EXPECT_EQ(pattern.placement.nWidth, pattern.pPlayfield->m_nWidth) << c.name;
        // Just the starting population: a loaded pattern has no past generations.
        EXPECT_EQ(pattern.pPlayfield->m_history.size(), 1u) << c.name;
        // The outcome is still alive here, so the mapping was given back by the reading itself and
        // not by the outcome's destruction.
        EXPECT_FALSE(IsMapped(path)) << c.name;
    }
}

TEST(PatternPipeline, BadInputs_OneErrorWithTheUsersWords_NothingLeftMapped)
{
    const CTempDir dir;
    // Written ahead of the table because an empty `text` in a case means that nothing is written,
    // as for the missing file, the folder and the device.
    const std::string empty = dir.Write("empty.rle", "").string();
    struct CCase
    {
        std::string path;
        std::string text; // written to path unless it is empty
        EPatternError kind;
        std::string message; // the start of PatternErrorText
        std::string detail;  // PatternErrorDetail
    };
    const std::string folder = dir.Path().string();
    const auto at = [&](const char* name) { return (dir.Path() / name).string(); };
    // Positions count from 1 within the line: "width": with its quotes and colon takes 8
    // characters, so the stray brace is at pos 9, and the Z of OOZ is at pos 3. The kinds differ
    // by how far reading got: `format` is text its reader can't parse, `content` is valid JSON
    // whose members are refused, and `unreadable` means there were no bytes to parse. The detail
    // gives the reason for an unreadable file and the file's name for the others.
    const CCase cases[] = {
        {at("missing.rle"), "", EPatternError::unreadable,
         "Access to \"" + at("missing.rle") +
             "\" was denied: the file can't be read, or it is empty.",
         "Reason: the file does not exist."},
        {empty, "", EPatternError::unreadable, "Access to \"" + empty + "\" was denied",
         "Reason: the file is empty."},
        {folder, "", EPatternError::unreadable, "Access to", "Reason: it is a folder, not a file."},
        {"/dev/null", "", EPatternError::unreadable, "Access to \"/dev/null\"",
         "Reason: it is not a regular file."},
        {at("syntax.gameoflife"), "{\"version\":1,\r\n\"width\":}", EPatternError::format,
         "Format error at line 2, pos 9: \r\n\"width\":}",
         "File: \"" + at("syntax.gameoflife") + "\""},
        {at("version.gameoflife"), "{\"width\":1,\"height\":1,\"data\":[\"x\"]}",
         EPatternError::content, "version not numeric",
         "File: \"" + at("version.gameoflife") + "\""},
        {at("negative.gameoflife"), "{\"version\":1,\"width\":-1,\"height\":2,\"data\":[]}",
         EPatternError::content, "vector too long", "File: \"" + at("negative.gameoflife") + "\""},
        // Any other extension holding JSON, or nothing of any format, goes to the
        // JSON reader.
        {at("words.txt"), "hello\n", EPatternError::format,
         "Format error at line 1, pos 1: \r\nhello", "File: \"" + at("words.txt") + "\""},
        {at("bad.rle"), "x = 3, y = 3, rule = B3/S23\nbo$2bo$3o%!\n", EPatternError::format,
         "Format error at line 2", "File: \"" + at("bad.rle") + "\""},
        {at("bad.cells"), "!Name: x\nOOZ\n", EPatternError::format,
         "Format error at line 2, pos 3: ", "File: \"" + at("bad.cells") + "\""},
    };
    for (const CCase& c : cases)
    {
        if (!c.text.empty())
            static_cast<void>(dir.Write(fs::path(c.path).filename().string(), c.text));
        const CPatternOutcome outcome = OpenPatternFile(c.path, CPatternRequest{});
        // Error() is used from here on, so a file that loads ends the test.
        ASSERT_FALSE(outcome.IsLoaded()) << c.path;
        const CPatternError& error = outcome.Error();
        EXPECT_EQ(error.kind, c.kind) << c.path;
        EXPECT_EQ(error.strFile, c.path);
        EXPECT_THAT(PatternErrorText(error), StartsWith(c.message)) << c.path;
        EXPECT_EQ(PatternErrorDetail(error), c.detail) << c.path;
        // The other kinds concern the file as a whole or a JSON member, so a line and a position
        // are asked of this kind alone.
        if (c.kind == EPatternError::format)
        {
            EXPECT_GT(error.nLine, 0) << c.path;
            EXPECT_GT(error.nPos, 0) << c.path;
            EXPECT_THAT(error.strMessage, HasSubstr(error.strLine)) << c.path;
        }
        EXPECT_FALSE(IsMapped(c.path)) << c.path;
    }
}

TEST(PatternPipeline, FormatError_NamesTheLineAndPositionApart)
{
    const CTempDir dir;
    // The x is refused, not the comma after it: "version": takes 10 characters, the 1 is the 11th
    // and the x the 12th. The line is kept without its CR and LF.
    const CPatternOutcome outcome = OpenPatternFile(
        dir.Write("bad.gameoflife", "{\r\n\"version\":1x,\r\n}"), CPatternRequest{});
    ASSERT_FALSE(outcome.IsLoaded());
    EXPECT_EQ(outcome.Error().nLine, 2);
    EXPECT_EQ(outcome.Error().nPos, 12);
    EXPECT_EQ(outcome.Error().strLine, "\"version\":1x,");
}

// The peak memory of `action` run in a child process, over what the child
// held when it started, in bytes.
long PeakGrowthInChild(const std::function<void()>& action)
{
    // The child inherits the parent's pages, so its peak starts at about what the parent holds.
    // That share is subtracted at the end, which leaves what the action added.
    const pid_t child = ::fork();
    if (child == 0)
    {
        // The action reports failure by ending the child with a code other than 0, because a
        // failed expectation in the child would not reach the parent's results. _exit skips the
        // exit handlers and buffers inherited from the parent, which would otherwise run or be
        // flushed twice.
        action();
        ::_exit(0);
    }
    long pagesAtFork = 0;
    {
        std::ifstream statm("/proc/self/statm");
        long size = 0;
        // The first number is the total size and is read merely to get past it; the second is the
        // resident pages. They are the parent's, read just after the fork, and stand for what the
        // child started with.
        statm >> size >> pagesAtFork;
    }
    int status = 0;
    struct rusage usage = {};
    // wait4 reports the usage of this child alone. RUSAGE_CHILDREN would give the largest peak
    // among all children waited for so far, so an earlier case could hide a later one.
    EXPECT_EQ(::wait4(child, &status, 0, &usage), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Linux gives ru_maxrss in kilobytes and statm counts pages, so both are turned into bytes
    // before the subtraction.
    return usage.ru_maxrss * 1024 - pagesAtFork * ::sysconf(_SC_PAGESIZE);
}

// A file of a gigabyte refused at its first bytes: only those pages are read.
TEST(PatternPipeline, HugeFileRefusedAtItsStart_CostsNoMemory)
{
    const CTempDir dir;
    // 1,073,741,824 bytes. off_t is the type truncate takes.
    constexpr off_t kSize = off_t{1} << 30;
    struct CCase
    {
        const char* name;
        const char* start;
    };
    // Each text goes wrong within its first two lines: in a number, in the header, in the body
    // after a good header, and in a row after a comment. In huge.gameoflife and huge_body.rle no
    // line end follows the bad character, so the erring line runs on into the hole, and the search
    // for its end has to stop early as well.
    const CCase cases[] = {
        {"huge.gameoflife", "{\"version\":1x"},
        {"huge.rle", "x = 3, y = q\n"},
        {"huge_body.rle", "x = 3, y = 3\nZZZ"},
        {"huge.cells", "!Name: huge\nOOZ\n"},
    };
    for (const CCase& c : cases)
    {
        const fs::path path = dir.Write(c.name, c.start);
        // The rest is a hole: no disk, but every page would be read on a
        // prefault.
        ASSERT_EQ(::truncate(path.c_str(), kSize), 0);
        const long growth = PeakGrowthInChild(
            [&]
            {
                const CPatternOutcome outcome = OpenPatternFile(path, CPatternRequest{});
                // Loading, or failing for another reason such as an unreadable file, would also
                // take little memory, so the child insists on a format error before its peak
                // counts for anything.
                if (outcome.IsLoaded() || outcome.Error().kind != EPatternError::format)
                    ::_exit(1);
            });
        // 64 MB is a sixteenth of the file: ample room for the reader's own allocations and for
        // the roughness of the measure, and far below what reading every page would take.
        EXPECT_LT(growth, 64L << 20) << c.name;
    }
    // A whole pattern at the start: nothing after its '!' is read.
    const fs::path path = dir.Write("huge_tail.rle", "x = 3, y = 3\nbo$2bo$3o!\n");
    // This one must load. The zero bytes of the hole would not be valid RLE, but the pattern has
    // ended before them.
    ASSERT_EQ(::truncate(path.c_str(), kSize), 0);
    const long growth = PeakGrowthInChild(
        [&]
        {
            if (!OpenPatternFile(path, CPatternRequest{}).IsLoaded())
                ::_exit(1);
        });
    EXPECT_LT(growth, 64L << 20);
}

TEST(PatternPipeline, Texts_ReadAsFilesAre_PastedOnesByTheirBytesAlone)
{
    CPatternRequest request;
    request.nWidth = 4;
    request.nHeight = 3;
    // The header tells RLE without any file name. The box of 2 x 1 is centred in the requested 4 x
    // 3 at (4 - 2) / 2 = 1 and (3 - 1) / 2 = 1.
    CPatternOutcome glider = ReadPatternText("x = 2, y = 1\n2o!\n", request);
    ASSERT_TRUE(glider.IsLoaded());
    EXPECT_EQ(glider.Pattern().format, CPatternFormat::Rle);
    EXPECT_EQ(Board(*glider.Pattern().pPlayfield),
              (std::vector<std::string>{"....", ".xx.", "...."}));
    EXPECT_EQ(glider.Pattern().strFile, "");

    // A file with such bytes goes to the JSON reader and gets a format error. A text without a
    // name has no extension to fall back on, so it is reported as of unknown format, with a fixed
    // text and no detail.
    const CPatternOutcome unknown = ReadPatternText("hello", request);
    ASSERT_FALSE(unknown.IsLoaded());
    EXPECT_EQ(unknown.Error().kind, EPatternError::unknownFormat);
    EXPECT_EQ(PatternErrorText(unknown.Error()), kUnknownPatternText);
    EXPECT_EQ(PatternErrorDetail(unknown.Error()), "");

    // A pasted JSON text's refusal names no file.
    const CPatternOutcome json = ReadPatternText("{\"version\":1,}", request);
    ASSERT_FALSE(json.IsLoaded());
    EXPECT_EQ(json.Error().kind, EPatternError::format);
    EXPECT_THAT(PatternErrorText(json.Error()), StartsWith("Format error at line 1, pos 14: "));
    EXPECT_EQ(PatternErrorDetail(json.Error()), "");

    // The bytes of a named file (a resource): its extension counts.
    const CPatternOutcome named = ReadPatternText("hello", request, ":/patterns/x.rle");
    ASSERT_FALSE(named.IsLoaded());
    EXPECT_EQ(named.Error().kind, EPatternError::format);
    EXPECT_EQ(PatternErrorDetail(named.Error()), "File: \":/patterns/x.rle\"");
    EXPECT_EQ(ReadPatternText("", request, ":/patterns/x.rle").Error().kind,
              EPatternError::unreadable);
}

TEST(PatternPipeline, WithoutThePlayfield_TheBoxIsKeptForTheCallersPlacement)
{
    CPatternRequest request;
    // Leaves the playfield unbuilt, for a caller that wants a packed field or has its own
    // placement to set first.
    request.bBuildPlayfield = false;
    CPatternOutcome outcome = ReadPatternText("x = 3, y = 1\n3o!\n", request);
    ASSERT_TRUE(outcome.IsLoaded());
    CLoadedPattern& pattern = outcome.Pattern();
    EXPECT_EQ(pattern.pPlayfield, nullptr);
    EXPECT_EQ(pattern.nBoxWidth, 3);
    EXPECT_EQ(pattern.nBoxHeight, 1);
    // This leaves the cells in the pattern: the playfield taken below is built from the same ones.
    EXPECT_EQ(MakeLoadedBitLife(pattern).GetPopulation(), 3u);
    // The box of 3 x 1 has no field of its own (0, 0) and is placed in one of 5 x 1, which puts it
    // at (5 - 3) / 2 = 1. The placement has to be set before TakeLoadedPlayfield, which builds the
    // field by it.
    pattern.placement = PlacePattern(3, 1, 0, 0, 5, 1, false);
    EXPECT_EQ(Board(*TakeLoadedPlayfield(pattern)), (std::vector<std::string>{".xxx."}));
}

TEST(PatternPipeline, SaveTable_ByExtensionInAnyCase_AndEachFormatReadsBack)
{
    struct CCase
    {
        const char* path;
        bool known;
        CPatternFormat format; // SaveFormatOfPath
    };
    // The last extension decides: "a.rle.bak" is unknown, and the dot in the folder "x.y" doesn't
    // count. Case is ignored. Both .lif and .life lead to Life 1.06.
    const CCase cases[] = {
        {"a.gameoflife", true, CPatternFormat::Json},
        {"a.RLE", true, CPatternFormat::Rle},
        {"/x.y/a.Cells", true, CPatternFormat::Plaintext},
        {"a.lif", true, CPatternFormat::Life106},
        {"a.LIFE", true, CPatternFormat::Life106},
        {"a.txt", false, CPatternFormat::Unknown},
        {"a", false, CPatternFormat::Unknown},
        {"a.rle.bak", false, CPatternFormat::Unknown},
    };
    for (const CCase& c : cases)
    {
        EXPECT_EQ(FindSaveFormat(c.path) != nullptr, c.known) << c.path;
        EXPECT_EQ(SaveFormatOfPath(c.path), c.format) << c.path;
    }

    // Each label is followed by its masks with '|' between them, and "||" ends the list. A format
    // with two extensions joins its masks with ';'. The entry for all files comes last and belongs
    // to no format.
    EXPECT_EQ(SavePatternFilter(), "Game of Life files (*.gameoflife)|*.gameoflife|"
                                   "RLE files (*.rle)|*.rle|"
                                   "Plaintext files (*.cells)|*.cells|"
                                   "Life 1.06 files (*.lif;*.life)|*.lif;*.life|"
                                   "All Files (*.*)|*.*||");

    const CTempDir dir;
    CPatternRequest request;
    request.nWidth = 4;
    request.nHeight = 3;
    // Three cells in a corner shape, so that a board flipped sideways or upside down on its way
    // through a file would differ.
    CPatternOutcome source = ReadPatternText(".O\nOO\n", request);
    ASSERT_TRUE(source.IsLoaded());
    const CPlayfield& playfield = *source.Pattern().pPlayfield;
    // Going through the table itself means that a format added to it is tested here as well.
    for (const CSaveFormat& format : kSaveFormats)
    {
        const fs::path path = dir.Path() / (std::string("saved") + format.szExtension);
        SavePatternFile(path, playfield);
        // The request that placed the source is used again, so a format that doesn't record a
        // field gets the same 4 x 3 one and the cells land where they were.
        CPatternOutcome back = OpenPatternFile(path, request);
        ASSERT_TRUE(back.IsLoaded()) << path << PatternErrorText(back.Error());
        EXPECT_EQ(back.Pattern().format, format.format) << path;
        EXPECT_EQ(Board(*back.Pattern().pPlayfield), Board(playfield)) << path;
        // Life 1.06 holds comments only.
        if (format.format == CPatternFormat::Rle || format.format == CPatternFormat::Plaintext)
        {
            // No notes were given and the source has no name, so the name that comes back is the
            // file's own without its extension.
            EXPECT_EQ(back.Pattern().notes.strName, "saved") << path;
        }
    }
}

// The notes given go into each text format as far as it holds them; a name
// without an entry in the table is refused before any file is made.
TEST(PatternPipeline, SavePatternFile_WritesTheNotes_RefusesAnUnknownName)
{
    const CTempDir dir;
    CPatternRequest request;
    // Name, author and two comments, so that each kind of note, and the order of the comments, has
    // to survive.
    CPatternOutcome source = ReadPatternText("#N Glider\n#O R. K. Guy\n#C one\n#C two\n"
                                             "x = 3, y = 3\nbo$2bo$3o!\n",
                                             request);
    ASSERT_TRUE(source.IsLoaded());
    const CPatternNotes notes = source.Pattern().notes;
    const CPlayfield& playfield = *source.Pattern().pPlayfield;
    // What can be expected back from Life 1.06: the comments without the name and the author.
    CPatternNotes comments;
    comments.comments = notes.comments;
    for (const auto& [name, expected] :
         {std::pair{"n.rle", notes}, std::pair{"n.cells", notes}, std::pair{"n.lif", comments}})
    {
        const fs::path path = dir.Path() / name;
        SavePatternFile(path, playfield, notes);
        CPatternOutcome back = OpenPatternFile(path, request);
        ASSERT_TRUE(back.IsLoaded()) << path << PatternErrorText(back.Error());
        // Whole notes are compared, so a field lost, or one made up from the file's name, would
        // show.
        EXPECT_EQ(back.Pattern().notes, expected) << path;
        EXPECT_EQ(Board(*back.Pattern().pPlayfield), Board(playfield)) << path;
    }

    const fs::path refused = dir.Path() / "n.txt";
    try
    {
        SavePatternFile(refused, playfield, notes);
        ADD_FAILURE() << "saved";
    }
    catch (const std::invalid_argument& e)
    {
        // The exception carries the text that UnsavableNameText makes for the same path, so the
        // user gets the same words whether the name is checked beforehand or refused by the save.
        EXPECT_EQ(std::string(e.what()), UnsavableNameText(refused.string()));
    }
    // The folder must hold just n.rle, n.cells and n.lif after the refusal. A fourth entry would
    // mean that something was created before the name was checked.
    EXPECT_FALSE(fs::exists(refused));
    // Nor a new file beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 3);
}

TEST(PatternPipeline, FormatsWithoutARuleLine_RefuseAGameTheyWouldChange_NothingWritten)
{
    const CRule highLife = ParseRule("B36/S23").rule;
    struct Case
    {
        const char* name;
        CRule rule;
        CTopology topology;
        bool kept;
    };
    // A .lif or .cells file can hold a game only if it has Conway's rule on a bounded field.
    // Either difference is enough to refuse: a.life has the usual rule but wraps. RLE and JSON
    // write the rule and the torus down, so they keep both.
    const Case cases[] = {
        {"a.lif", CRule(), CTopology::Bounded, true},
        {"a.cells", CRule(), CTopology::Bounded, true},
        {"a.lif", highLife, CTopology::Bounded, false},
        {"a.life", CRule(), CTopology::Wrapped, false},
        {"a.cells", highLife, CTopology::Wrapped, false},
        {"a.rle", highLife, CTopology::Wrapped, true},
        {"a.gameoflife", highLife, CTopology::Wrapped, true},
    };
    for (const Case& c : cases)
    {
        // An empty text means that saving under this name loses nothing.
        const std::string text = RuleNotKeptText(c.name, c.rule, c.topology);
        EXPECT_EQ(text.empty(), c.kept) << c.name << " " << RuleText(c.rule);
    }
    // The message shows the file's name without its folder, and names the rule that would be lost
    // and the formats that keep it.
    EXPECT_EQ(RuleNotKeptText("/x/a.lif", highLife, CTopology::Bounded),
              "\"a.lif\" is not saved: a Life 1.06 file has no place for the rule B36/S23; save it "
              "as .rle or .gameoflife to keep it.");

    const CTempDir dir;
    // Every cell is dead, so nothing but the rule can be the reason for the refusal.
    CPlayfield field(10, 10, false);
    field.m_rule = highLife;
    const fs::path path = dir.Path() / "hl.cells";
    // SavePatternFile makes the check itself, so a caller that didn't ask RuleNotKeptText first
    // can't lose the rule either. It throws before the file is created.
    EXPECT_THROW(SavePatternFile(path, field), std::invalid_argument);
    EXPECT_FALSE(fs::exists(path));
}

TEST(PatternPipeline, SaveErrorText_NamesTheFileTheReasonAndWhatWasKept)
{
    // 28 is ENOSPC on Linux, and the system's text for it is what appears in brackets after the
    // reason.
    CFileException full(CFileException::diskFull, 28, "/p/a.rle");
    // Adds the last sentence about the existing file. The second exception leaves the flag unset
    // and its text ends after the reason.
    full.m_bExistingFileKept = true;
    EXPECT_EQ(PatternSaveErrorText(full),
              "\"/p/a.rle\" could not be saved: the disk is full (No space left on device). An "
              "existing file of that name was left unchanged.");
    // -1 stands for no system error, so the text has no brackets and gives the reason by the cause
    // alone.
    EXPECT_EQ(PatternSaveErrorText(CFileException(CFileException::badPath, -1, "/q/b.cells")),
              "\"/q/b.cells\" could not be saved: the folder does not exist.");
}

} // namespace
