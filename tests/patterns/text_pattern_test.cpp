// The text pattern formats: the readers' good and bad texts, sniffing,
// placement, stamping and the writers' round trips through the readers.
#include "patterns/life106.h"
#include "patterns/plaintext.h"
#include "patterns/rle.h"
#include "patterns/text_pattern.h"
#include "support/field_art.h"

#include "core/playfield.h"

#include "support/test_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// The reader over an exact-size copy of `text`, so that a read past its end
// is caught by the address sanitizer.
CTextPattern Read(CPatternFormat format, const std::string& text)
{
    // A std::string keeps a terminating null after its last character, so reading one byte too far
    // in it would go unnoticed; the vector has nothing after the text. It is destroyed when this
    // function returns, so the returned pattern must own its strings and cells and hold no view
    // into it.
    const std::vector<std::uint8_t> bytes = Bytes(text);
    return ReadTextPattern(
        format, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// The refusal's text, or "(accepted)".
std::string Refusal(CPatternFormat format, const std::string& text)
{
    // Just std::runtime_error counts as a refusal. Another kind of exception passes through and
    // fails the calling test.
    try
    {
        (void)Read(format, text);
    }
    catch (const std::runtime_error& e)
    {
        return e.what();
    }
    // This marker matches none of the expected reasons, so a bad text that is accepted fails its
    // comparison and the marker shows up in the failure output.
    return "(accepted)";
}

// The box drawn as rows: 'x' alive, '.' dead.
std::vector<std::string> Picture(const CTextPattern& pattern)
{
    // Rows run from the top down, one string for each row of the box, so an empty box gives an
    // empty vector.
    std::vector<std::string> rows;
    for (std::int32_t y = 0; y < pattern.m_nHeight; ++y)
    {
        std::string row;
        for (std::int32_t x = 0; x < pattern.m_nWidth; ++x)
            row += pattern.IsAlive(x, y) ? 'x' : '.';
        rows.push_back(row);
    }
    return rows;
}

// The glider with its five live cells, rows from the top. Most formats below spell this one shape,
// so their readers are held to the same result.
const std::vector<std::string> kGlider = {".x.", "..x", "xxx"};

// One accepted text and what must be read from it. The field sizes come last and have defaults, so
// the rows whose rule names no field can leave them out.
struct CGoodText
{
    CPatternFormat format;
    std::string text;
    std::vector<std::string> picture;
    // Zero by zero means that the text sets no field of its own. The rule suffix ":P0,0" reads the
    // same way, as its row in the table shows.
    std::int32_t nFieldWidth = 0;
    std::int32_t nFieldHeight = 0;
};

TEST(TextPatternRead, GoodTexts_GiveTheirCellsAndBox)
{
    // 1250 pairs make 2500 cells, the widest row allowed, with every run one cell long. The body
    // is a single line of more than 2500 characters, so the reader must not depend on the
    // 70-character lines of the writer.
    const std::string longRow = []
    {
        std::string row;
        for (int i = 0; i < 1250; ++i)
            row += "ob";
        return row;
    }();
    std::string alternating;
    for (int i = 0; i < 1250; ++i)
        alternating += "x.";
    // The live cell sits in column 2499 counted from 0, the last one within the limit of 2500.
    const std::string wide2500 = std::string(2499, '.') + "x";

    // In "11bo3$o!" the first live cell lands in column 11, "3$" steps from row 0 to row 3, and
    // the header's y = 5 keeps the empty fifth row. A run of dead cells does not widen the box:
    // 2147483647b under x = 2 stays two cells wide. An empty line is an empty row in plaintext,
    // but takes no row in a Life 1.05 block: there "*.*" at row 2 is followed by ".*" at row 3.
    // Life boxes start at the outermost live cells, wherever the coordinates lie.
    const CGoodText cases[] = {
        {CPatternFormat::Rle, "x = 3, y = 3\nbo$2bo$3o!", kGlider},
        {CPatternFormat::Rle, "#N Glider\r\nx = 3, y = 3, rule = B3/S23\r\nbo$2bo$\r\n3o!\r\n",
         kGlider},
        {CPatternFormat::Rle, "x = 3, y = 3, rule = b3/s23\nbo$2bo$3o!", kGlider},
        {CPatternFormat::Rle, "x = 3, y = 3, rule = 23/3\nbo$2bo$3o!", kGlider},
        {CPatternFormat::Rle, "x = 3, y = 3, rule = B3/S23:P10,8\nbo$2bo$3o!", kGlider, 10, 8},
        {CPatternFormat::Rle, "x = 3, y = 3, rule = B3/S23:P0,0\nbo$2bo$3o!", kGlider},
        {CPatternFormat::Rle, "x=3,y=3\n b o $ 2 b o\t$\n\n3o\n!", kGlider},
        {CPatternFormat::Rle, "x = 3, y = 3\nbo$2bo$3o! trailing text 99$", kGlider},
        // Any letter but b is alive; a box smaller than its cells grows.
        {CPatternFormat::Rle, "x = 1, y = 1\nAbC$o!", {"x.x", "x.."}},
        {CPatternFormat::Rle,
         "x = 12, y = 5\n11bo3$o!",
         {"...........x", "............", "............", "x...........", "............"}},
        {CPatternFormat::Rle, "x = 5, y = 1\n2o3o!", {"xxxxx"}},
        {CPatternFormat::Rle,
         "x = 40, y = 2\n17ob2o$40o!",
         {std::string(17, 'x') + "." + "xx" + std::string(20, '.'), std::string(40, 'x')}},
        {CPatternFormat::Rle, "x = 2500, y = 1\n" + longRow + "!", {alternating}},
        {CPatternFormat::Rle, "x = 2500, y = 1\n2499bo!", {wide2500}},
        {CPatternFormat::Rle, "x = 2, y = 1\n2147483647b!", {".."}},
        {CPatternFormat::Rle, "x = 0, y = 0\n!", {}},
        {CPatternFormat::Plaintext, "!Name: Glider\n!\n.O\n..O\nOOO\n", kGlider},
        {CPatternFormat::Plaintext, ".*.\r\n..*  \r\n***\r\n\r\n\r\n", kGlider},
        {CPatternFormat::Plaintext, "O\n\n.O", {"x.", "..", ".x"}},
        {CPatternFormat::Plaintext, "O..\n!a comment between rows\n", {"x.."}},
        {CPatternFormat::Plaintext, "!only a comment\n", {}},
        {CPatternFormat::Life106, "#Life 1.06\n0 -1\n1 0\n-1 1\n0 1\n1 1\n", kGlider},
        {CPatternFormat::Life106,
         "#Life 1.06\r\n#D a comment\r\n\r\n 5\t7 \r\n5 7\r\n+6 8\r\n",
         {"x.", ".x"}},
        {CPatternFormat::Life106,
         "#Life 1.06\n2147483647 -2147483648\n2147483646 -2147483648\n",
         {"xx"}},
        {CPatternFormat::Life106, "#Life 1.06\n", {}},
        // Several blocks, each at its own place: the box is theirs together.
        {CPatternFormat::Life105,
         "#Life 1.05\n#D two blocks\n#N\n#P -2 -1\n.*\n..*\n#P 2 2\n*.*\n\n.*\n",
         {"x.....", ".x....", "......", "...x.x", "....x."}},
        {CPatternFormat::Life105, "#Life 1.05\r\n#P\r\n.*\r\n..*  \r\n***\r\n", kGlider},
        // Rows before the first block start at 0 0; a later block may overlap.
        {CPatternFormat::Life105, "#Life 1.05\n*\n#P 1 -1\n*\n#P 0 0\n.*\n", {".x", "xx"}},
        {CPatternFormat::Life105, "#Life 1.05\n#P +3 -2\n..\n*\n#P 5 -2\n.*\n", {"...x", "x..."}},
        {CPatternFormat::Life105, "#Life 1.05\n#R 23/3\n#P 0 0\n.*\n..*\n***\n", kGlider},
        {CPatternFormat::Life105, "#Life 1.05\n#R B3/S23:P12,9\n#P 0 0\n.*\n..*\n***\n", kGlider,
         12, 9},
        {CPatternFormat::Life105, "#Life 1.05\n#D nothing alive\n#P 7 7\n...\n", {}},
        {CPatternFormat::Life105, "#Life 1.05\n#P -2147483648 2147483647\n**\n", {"xx"}},
    };
    for (const CGoodText& c : cases)
    {
        // Declared outside the try block so that the checks after it can use the result.
        CTextPattern pattern;
        try
        {
            pattern = Read(c.format, c.text);
        }
        catch (const std::exception& e)
        {
            // A refused text is reported and the loop goes on, so one failure does not hide the
            // results of the rows after it.
            ADD_FAILURE() << "refused: " << e.what() << "\ntext: " << c.text;
            continue;
        }
        EXPECT_EQ(Picture(pattern), c.picture) << "text: " << c.text;
        // A negative height would also draw as no rows and equal an empty picture, so the number
        // itself is compared as well.
        EXPECT_EQ(pattern.m_nHeight, static_cast<std::int32_t>(c.picture.size())) << c.text;
        EXPECT_EQ(pattern.m_nFieldWidth, c.nFieldWidth) << "text: " << c.text;
        EXPECT_EQ(pattern.m_nFieldHeight, c.nFieldHeight) << "text: " << c.text;
        // The expected population is counted from the expected picture, not from the pattern read.
        // This catches a cell counted twice: one Life 1.06 text lists 5 7 two times, and its
        // population must still be 2.
        std::uint32_t alive = 0;
        for (const std::string& row : c.picture)
            for (const char cell : row)
                alive += cell == 'x';
        EXPECT_EQ(pattern.m_nPopulation, alive) << "text: " << c.text;
    }
}

TEST(TextPatternRead, NamesAndComments_AreKept)
{
    // The notes are given in the order name, author, comments.
    struct CCase
    {
        CPatternFormat format;
        const char* text;
        CPatternNotes notes;
    };
    // A bare "#C", "!" or "#D" is kept as an empty comment, so blank lines between comments
    // survive. Lines such as "#r" in RLE and "#N" in Life 1.05 add no note. Blanks around a note
    // are dropped, as is the carriage return of a CR LF line end. In the Life 1.06 text the last
    // comment follows the cells and is still collected.
    const CCase cases[] = {
        {CPatternFormat::Rle,
         "#N Glider\n#O Richard K. Guy\n#C first\n#c second\n#C\n#r B3/S23\nx = 3, y = 3\n"
         "bo$2bo$3o!",
         {"Glider", "Richard K. Guy", {"first", "second", ""}}},
        {CPatternFormat::Plaintext,
         "!Name: Blinker \r\n!Author: J. Conway\n!period 2\n!\nOOO",
         {"Blinker", "J. Conway", {"period 2", ""}}},
        {CPatternFormat::Life105,
         "#Life 1.05\n#D Acorn\n#D   by C. Corderman  \n#N\n#P 0 0\n*",
         {"", "", {"Acorn", "by C. Corderman"}}},
        {CPatternFormat::Life106, "#Life 1.06\n#D a cell\n0 0\n#D\n", {"", "", {"a cell", ""}}},
    };
    // The notes are compared as a whole, so a stray extra comment fails as surely as a missing
    // one.
    for (const CCase& c : cases)
        EXPECT_EQ(Read(c.format, c.text).m_notes, c.notes) << c.text;
}

// A refused text with the place and reason its message must give. Lines and positions count from
// 1: the y of "x = 3, y = 2501" stands at position 8. An empty place means that the message is
// checked for its reason alone.
struct CBadText
{
    CPatternFormat format;
    std::string text;
    std::string where;  // "line L, pos P"
    std::string reason; // a part of the message
};

TEST(TextPatternRead, BadTexts_NameTheLineAndPosition)
{
    std::string bigHeader = "#C 23 cells in a box that claims billions\n"
                            "x = 210515, y = 183739, rule = B3/S23\n";
    bigHeader += "23o!\n";
    // One cell over the limit. Plaintext counts dead cells too, so 2501 dots are refused at
    // position 2501, while a long dead run in RLE is accepted.
    const std::string plainWide = std::string(2501, '.') + "\n";
    // The same limit for the height: 2501 rows of one live cell, refused at the start of the last
    // row.
    std::string plainTall;
    for (int i = 0; i < 2501; ++i)
        plainTall += "O\n";

    // An overlong run count is reported at the digit that takes it past 2147483647: the tenth,
    // both for 2147483648 and for the row of 23 nines. A run leaving the limit is reported at its
    // letter, so "2499b2o" gives position 7. A refused rule is reported where its text starts,
    // position 22 after the 21 characters of "x = 3, y = 3, rule = ". A tab counts as nine
    // positions: in "\tbo$#!" the '#' is the fifth character but is expected at position 13.
    const CBadText cases[] = {
        {CPatternFormat::Rle, bigHeader, "line 2, pos 5",
         "the pattern's box of 210515 x 183739 cells exceeds the limit of 2500 x 2500"},
        {CPatternFormat::Rle, "x = 3, y = 2501\no!", "line 1, pos 8", "limit of 2500 x 2500"},
        {CPatternFormat::Rle, "x = 3, y = 3\n2147483648o!", "line 2, pos 10",
         "run count beyond 2147483647"},
        {CPatternFormat::Rle, "x = 3, y = 3\n3000000000b!", "line 2, pos 10",
         "run count beyond 2147483647"},
        {CPatternFormat::Rle, "x = 3, y = 3\n99999999999999999999999$o!", "line 2, pos 10",
         "run count beyond"},
        {CPatternFormat::Rle, "x = 3, y = 3\nbo$2bo$3o", "line 2, pos 10", "without '!'"},
        {CPatternFormat::Rle, "x = 3, y = 3\r\nbo$2bo$3o\r\n", "line 3, pos 1", "without '!'"},
        {CPatternFormat::Rle, "x = 3, y = 3\r\nbo$2b?!", "line 2, pos 6", "unexpected '?'"},
        {CPatternFormat::Rle, "x = 3, y = 3, rule = B36/S23/3\nbo$2bo$3o!", "line 1, pos 22",
         "rule \"B36/S23/3\" refused"},
        {CPatternFormat::Rle, "x = 3, y = 3, rule = Life\nbo$2bo$3o!", "line 1, pos 22",
         "rule \"Life\" refused"},
        {CPatternFormat::Rle, "x = 3, y = 3, rule = B3/S23:T2,2\nbo$2bo$3o!", "line 1, pos 22",
         "does not fit the field of its rule, 2 x 2"},
        {CPatternFormat::Rle, "x = 3, y = 3, rule = B3/S23:P10\nbo$2bo$3o!", "line 1, pos 22",
         "rule \"B3/S23:P10\" refused"},
        {CPatternFormat::Rle, "x = 3, y = 3, rule = B3/S23:P3000,20\n!", "line 1, pos 22",
         "exceeds the limit of 2500 x 2500"},
        {CPatternFormat::Rle, "x = 3, y = 3, rule = B3/S23:P3,2\nbo$2bo$3o!", "line 1, pos 22",
         "box of 3 x 3 cells does not fit the field of its rule, 3 x 2"},
        {CPatternFormat::Rle, "x = 1, y = 1\n2500bo!", "line 2, pos 6",
         "live cells beyond the limit of 2500 x 2500"},
        {CPatternFormat::Rle, "x = 1, y = 1\n2499b2o!", "line 2, pos 7", "beyond the limit"},
        {CPatternFormat::Rle, "x = 1, y = 1\n2500$o!", "line 2, pos 6", "beyond the limit"},
        {CPatternFormat::Rle, "x = 1, y = 1\n2147483647$2147483647$o!", "line 2, pos 23",
         "beyond the limit"},
        {CPatternFormat::Rle, "x = 1, y = 1\no3!", "line 2, pos 3", "run count without"},
        {CPatternFormat::Rle, "bo$2bo$3o!", "line 1, pos 1", "header"},
        {CPatternFormat::Rle, "#N no header\n", "line 2, pos 1", "header"},
        {CPatternFormat::Rle, "x = 3 y = 3\n!", "line 1, pos 7", "','"},
        {CPatternFormat::Rle, "x = 3, y = 3, size = 2\n!", "line 1, pos 15", "\"rule\""},
        {CPatternFormat::Rle, "x = 3, y = 3 junk\n!", "line 1, pos 14", "after the header"},
        {CPatternFormat::Rle, "x = 3, y = 3\n\tbo$#!", "line 2, pos 13", "unexpected '#'"},
        {CPatternFormat::Plaintext, "!c\n.O.\nO.X\n", "line 3, pos 3", "'X' in a row"},
        {CPatternFormat::Plaintext, plainWide, "line 1, pos 2501", "limit of 2500 x 2500"},
        {CPatternFormat::Plaintext, plainTall, "line 2501, pos 1", "limit of 2500 x 2500"},
        {CPatternFormat::Life106, "0 0\n", "line 1, pos 1", "\"#Life 1.06\" expected"},
        {CPatternFormat::Life106, "#Life 1.05\n0 0\n", "line 1, pos 1", "\"#Life 1.06\""},
        {CPatternFormat::Life106, "#Life 1.06\n1\n", "line 2, pos 2", "a space and the row"},
        {CPatternFormat::Life106, "#Life 1.06\n1 x\n", "line 2, pos 3", "row expected"},
        {CPatternFormat::Life106, "#Life 1.06\n1 2 3\n", "line 2, pos 4", "unexpected text"},
        {CPatternFormat::Life106, "#Life 1.06\n2147483648 0\n", "line 2, pos 1", "32 bits"},
        {CPatternFormat::Life106, "#Life 1.06\r\n0 0\r\n2500 0\r\n", "line 3, pos 1",
         "box of 2501 x 1 cells exceeds the limit"},
        {CPatternFormat::Life106, "#Life 1.06\n-2147483648 0\n2147483647 0\n", "line 3, pos 1",
         "box of 4294967296 x 1 cells"},
        {CPatternFormat::Life106, "#Life 1.04\n0 0\n", "line 1, pos 1",
         "Life version \"1.04\" refused: only Life 1.05 and Life 1.06 are read here"},
        {CPatternFormat::Life106, "\n#Life 2.0\n", "line 2, pos 1", "Life version \"2.0\""},
        {CPatternFormat::Life105, "#Life 1.06\n0 0\n", "line 1, pos 1",
         "the first line \"#Life 1.05\" expected"},
        {CPatternFormat::Life105, "#Life 1.05\n#P 0 0\n.O.\n", "line 3, pos 2",
         "'O' in a row: only '.' and '*' are cells"},
        {CPatternFormat::Life105, "#Life 1.05\n#P 0\n*\n", "line 2, pos 5",
         "a space and the row expected"},
        {CPatternFormat::Life105, "#Life 1.05\n#P 0 x\n*\n", "line 2, pos 6",
         "the block's row expected"},
        {CPatternFormat::Life105, "#Life 1.05\n#P x 0\n*\n", "line 2, pos 4",
         "the block's column and row expected"},
        {CPatternFormat::Life105, "#Life 1.05\n#P 0 0 0\n*\n", "line 2, pos 7",
         "unexpected text after the block's column and row"},
        {CPatternFormat::Life105, "#Life 1.05\n#P 2147483648 0\n*\n", "line 2, pos 4",
         "a number beyond 32 bits"},
        {CPatternFormat::Life105, "#Life 1.05\n#P 0 0\n*\n#P 2500 0\n*\n", "line 5, pos 1",
         "the pattern's box of 2501 x 1 cells exceeds the limit of 2500 x 2500"},
        {CPatternFormat::Life105, "#Life 1.05\n#P -2147483648 0\n*\n#P 2147483647 0\n*\n",
         "line 5, pos 1", "box of 4294967296 x 1 cells"},
        {CPatternFormat::Life105, "#Life 1.05\n#R B36/S23/3\n*\n", "line 2, pos 4",
         "rule \"B36/S23/3\" refused"},
        {CPatternFormat::Life105, "#Life 1.05\n#R B3/S23:P2,2\n***\n", "line 2, pos 4",
         "box of 3 x 1 cells does not fit the field of its rule, 2 x 2"},
        {CPatternFormat::Unknown, "hello", "", "not a pattern"},
    };
    for (const CBadText& c : cases)
    {
        const std::string message = Refusal(c.format, c.text);
        // The unknown format is refused without a line and position, so its row leaves the place
        // empty.
        if (!c.where.empty())
        {
            // Searching backwards from index 0 can match at index 0 alone, which makes this a test
            // of the message's beginning. The ": " after the place keeps "pos 1" from matching
            // "pos 10".
            EXPECT_EQ(message.rfind("Format error at " + c.where + ": ", 0), 0u)
                << "message: " << message << "\ntext: " << c.text;
        }
        // The reason is looked for anywhere in the message, so the table can give a part of the
        // wording.
        EXPECT_NE(message.find(c.reason), std::string::npos)
            << "message: " << message << "\ntext: " << c.text;
    }
}

TEST(TextPatternRead, Refusal_ShowsTheLineAfterTheReason)
{
    // The reason and the line shown are parted by CR LF, and the line comes without its own line
    // end: the text has one after "?!", the message does not.
    EXPECT_EQ(Refusal(CPatternFormat::Rle, "x = 3, y = 3\r\nbo$2b?!\r\n"),
              "Format error at line 2, pos 6: unexpected '?' among the cells\r\nbo$2b?!");
    // The line is 5001 characters long, and the refusal comes at cell 2501, well before the 'X'.
    const std::string message = Refusal(CPatternFormat::Plaintext, std::string(5000, '.') + "X");
    // Ending in dots rather than in 'X', and staying under 1200 characters, the message shows that
    // a long line is cut. Taking off 4 cannot underflow, since even "(accepted)" has ten
    // characters.
    EXPECT_EQ(message.substr(message.size() - 4), "....");
    EXPECT_LT(message.size(), 1200u);
}

// The whole message, reason and line, for each field suffix that is refused:
// it says what is wrong with the numbers.
TEST(TextPatternRead, FieldSuffixes_RefusedSayingWhatIsWrong)
{
    // The rule goes into both formats below, and the reason is the exact wording between "refused:
    // " and the line shown.
    struct CCase
    {
        const char* rule;
        const char* reason;
    };
    // One zero side is refused, while two zero sides, ":P0,0", are accepted as no field in the
    // good texts above. A width of 2147483648 is one more than a signed 32-bit number holds and
    // must still be printed correctly. A sign, a space after the comma and a missing number all
    // get the same reason, as none of them is purely digits.
    const CCase cases[] = {
        {"B3/S23:P0,10", "a width of 0 leaves the plane unbounded from left to right, which is "
                         "not played here"},
        {"B3/S23:P10,0", "a height of 0 leaves the plane unbounded from top to bottom, which is "
                         "not played here"},
        {"B3/S23:P2147483648,1", "its field of 2147483648 x 1 cells exceeds the limit of 2500 x "
                                 "2500"},
        {"B3/S23:P2501,2500", "its field of 2501 x 2500 cells exceeds the limit of 2500 x 2500"},
        {"B3/S23:P+10,10", "the field's width and height are written with the digits 0 to 9 "
                           "alone"},
        {"B3/S23:P10,-10", "the field's width and height are written with the digits 0 to 9 "
                           "alone"},
        {"B3/S23:P10, 10", "the field's width and height are written with the digits 0 to 9 "
                           "alone"},
        {"B3/S23:P,10", "the field's width and height are written with the digits 0 to 9 alone"},
        {"B3/S23:P10", "of the grids only a plane (:Pwidth,height) or a torus (:Twidth,height) "
                       "is played here"},
    };
    // RLE's rule and Life 1.05's "#R" line are read alike.
    for (const CCase& c : cases)
    {
        // The header is kept in a string because the message repeats it as the line shown.
        const std::string header = std::string("x = 3, y = 3, rule = ") + c.rule;
        EXPECT_EQ(Refusal(CPatternFormat::Rle, header + "\nbo$2bo$3o!\n"),
                  "Format error at line 1, pos 22: rule \"" + std::string(c.rule) +
                      "\" refused: " + c.reason + "\r\n" + header)
            << c.rule;
        const std::string ruleLine = std::string("#R ") + c.rule;
        EXPECT_EQ(Refusal(CPatternFormat::Life105, "#Life 1.05\n" + ruleLine + "\n*\n"),
                  "Format error at line 2, pos 4: rule \"" + std::string(c.rule) +
                      "\" refused: " + c.reason + "\r\n" + ruleLine)
            << c.rule;
    }
}

TEST(TextPatternSniff, FirstBytesAndExtensions_PickTheFormat)
{
    // An empty name means that the text alone has to decide.
    struct CCase
    {
        const char* name;
        const char* text;
        CPatternFormat format;
    };
    // The .gameoflife extension wins over the content, even over a valid RLE header. For .lif the
    // content wins when it is recognised, and the extension decides when it is not. Extensions
    // match in either case. A leading byte order mark and blank space are skipped, and "xylophone"
    // shows that an x without its '=' is no RLE header. A hex escape in a C++ literal takes in
    // every hex digit after it, so a text starting with a digit or a to f right after \xBF would
    // need the literal split.
    const CCase cases[] = {
        {"", "{\"version\":1}", CPatternFormat::Json},
        {"", "\xEF\xBB\xBF\r\n  [1]", CPatternFormat::Json},
        {"", "#Life 1.06\n0 0\n", CPatternFormat::Life106},
        {"", "\xEF\xBB\xBF#Life 1.05\n#D Acorn\n#P\n.*\n", CPatternFormat::Life105},
        {"acorn.lif", "#Life 1.05\n#D Acorn\n#P\n.*\n", CPatternFormat::Life105},
        {"", "#Life 1.04\n", CPatternFormat::Life106}, // its reader names the version
        {"", "#N Glider\n#C c\nx = 3, y = 3\nbo$2bo$3o!", CPatternFormat::Rle},
        {"", "x=3,y=3\nbo$2bo$3o!", CPatternFormat::Rle},
        {"", "!Name: Glider\n.O\n", CPatternFormat::Plaintext},
        {"", "\n.O\n..O\nOOO\n", CPatternFormat::Plaintext},
        {"", "OOO", CPatternFormat::Plaintext},
        {"", "*", CPatternFormat::Plaintext},
        {"", "hello", CPatternFormat::Unknown},
        {"", "xylophone", CPatternFormat::Unknown},
        {"", "", CPatternFormat::Unknown},
        {"a.gameoflife", "x = 3, y = 3\n!", CPatternFormat::Json},
        {"A.GAMEOFLIFE", "", CPatternFormat::Json},
        {"a.rle", "garbage", CPatternFormat::Rle},
        {"a.cells", "garbage", CPatternFormat::Plaintext},
        {"a.lif", "garbage", CPatternFormat::Life106},
        {"a.LIFE", "garbage", CPatternFormat::Life106},
        {"a.lif", "x = 3, y = 3\nbo$2bo$3o!", CPatternFormat::Rle},
        {"a.txt", "garbage", CPatternFormat::Unknown},
    };
    for (const CCase& c : cases)
        EXPECT_EQ(SniffPatternFile(c.name, c.text), c.format) << c.name << ": " << c.text;
}

TEST(TextPatternPlace, Cases_GiveFieldBitmapAndOffset)
{
    // The inputs in the order PlacePattern takes them: the pattern's box, the field from its rule
    // with 0 x 0 for none, then the options' field and bitmap flag.
    struct CCase
    {
        std::int32_t boxW, boxH, fieldW, fieldH, optW, optH;
        bool optBitmap;
        // Filled by position in the tables: width, height, bitmap flag, left, top.
        CPatternPlacement expected;
    };
    // The box is centred with the division rounded down: 3 cells on a field of 10 x 8 start at (10
    // - 3) / 2 = 3 and (8 - 3) / 2 = 2. A box 61 wide does not fit 60, so the field becomes 61 +
    // 20 = 81. A width of 480 gives exactly 500 and no bitmap, 481 gives 501 and turns it on. For
    // 2490 the sum 2510 is capped at 2500, leaving a margin of 5.
    const CCase cases[] = {
        // The rule's field wins, the options' bitmap flag stays.
        {3, 3, 10, 8, 60, 40, false, {10, 8, false, 3, 2}},
        {3, 3, 2500, 2500, 60, 40, false, {2500, 2500, false, 1248, 1248}},
        // The options' field when the box fits.
        {3, 3, 0, 0, 60, 40, false, {60, 40, false, 28, 18}},
        {3, 3, 0, 0, 60, 40, true, {60, 40, true, 28, 18}},
        {60, 40, 0, 0, 60, 40, false, {60, 40, false, 0, 0}},
        {0, 0, 0, 0, 60, 40, false, {60, 40, false, 30, 20}},
        // Else the box and 10 cells around it, capped, bitmap past 500.
        {61, 3, 0, 0, 60, 40, false, {81, 23, false, 10, 10}},
        {480, 3, 0, 0, 60, 40, false, {500, 23, false, 10, 10}},
        {481, 3, 0, 0, 60, 40, false, {501, 23, true, 10, 10}},
        {3, 600, 0, 0, 60, 40, false, {23, 620, true, 10, 10}},
        {2490, 2495, 0, 0, 60, 40, false, {2500, 2500, true, 5, 2}},
        {2500, 2500, 0, 0, 60, 40, true, {2500, 2500, true, 0, 0}},
    };
    // The members are compared one by one, so a failure names the value that is wrong, and the box
    // size tells the row.
    for (const CCase& c : cases)
    {
        const CPatternPlacement p =
            PlacePattern(c.boxW, c.boxH, c.fieldW, c.fieldH, c.optW, c.optH, c.optBitmap);
        EXPECT_EQ(p.nWidth, c.expected.nWidth) << c.boxW << " x " << c.boxH;
        EXPECT_EQ(p.nHeight, c.expected.nHeight) << c.boxW << " x " << c.boxH;
        EXPECT_EQ(p.bDrawAsBitmap, c.expected.bDrawAsBitmap) << c.boxW << " x " << c.boxH;
        EXPECT_EQ(p.nLeft, c.expected.nLeft) << c.boxW << " x " << c.boxH;
        EXPECT_EQ(p.nTop, c.expected.nTop) << c.boxW << " x " << c.boxH;
    }
}

TEST(TextPatternBuild, GliderOnItsRulesField_StampedWithMirrorAndHistory)
{
    // The rule's field of 7 x 5 has odd sides of different length, so swapped axes would show in
    // the picture.
    const CTextPattern pattern =
        Read(CPatternFormat::Rle, "x = 3, y = 3, rule = B3/S23:P7,5\nbo$2bo$3o!");
    // The options' 60 x 40 must give way to the rule's field. The flag set to true asks for the
    // bitmap checked at the end. The glider's corner comes to (7 - 3) / 2 = 2 and (5 - 3) / 2 = 1.
    const CPatternPlacement placement = PlacePattern(pattern, 60, 40, true);
    const std::unique_ptr<CPlayfield> playfield = BuildTextPatternPlayfield(pattern, placement);
    EXPECT_EQ(Picture(*playfield), (std::vector<std::string>{
                                       ".......",
                                       "...x...",
                                       "....x..",
                                       "..xxx..",
                                       ".......",
                                   }));
    // Stamping has to set the count, its maximum and the history together: a new field starts at
    // generation 0 with one history entry, its own population.
    EXPECT_EQ(playfield->m_nPopulation, 5u);
    EXPECT_EQ(playfield->m_nMaxPopulation, 5u);
    EXPECT_EQ(playfield->m_history, std::vector<std::uint32_t>{5});
    EXPECT_EQ(playfield->m_nGeneration, 0);
    // Asserted rather than expected, because the loop below reads the bitmap's rows and must not
    // run without a bitmap.
    ASSERT_TRUE(playfield->m_hBitmap != nullptr);
    // Whether a cell is alive is compared, not its raw value, so the mirror is free to hold
    // another value for a cell that is not alive.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(playfield->m_bitmapRows[y][x] == kCellAlive,
                      playfield->m_current[y][x] == kCellAlive)
                << x << ", " << y;
}

TEST(TextPatternWrite, Glider_ExactBytes)
{
    // The cell marked 3 is not alive. It must be written as dead and must not widen the live box,
    // which stays 3 x 3.
    const auto playfield = Board({
        ".....",
        "..x..",
        "...x.",
        ".xxx3",
        ".....",
    });
    // Dead cells at the end of a row are left out: the first row ".x." is written "bo" and not
    // "bob".
    EXPECT_EQ(FormatRle(*playfield, NamedNotes("Glider"), CRleExtent::LiveBox),
              "#N Glider\nx = 3, y = 3, rule = B3/S23\n"
              "bo$2bo$3o!\n");
    EXPECT_EQ(FormatPlaintext(*playfield, NamedNotes("Glider")), "!Name: Glider\n.O\n..O\nOOO\n");
    EXPECT_EQ(FormatRle(*playfield, {}, CRleExtent::LiveBox),
              "x = 3, y = 3, rule = B3/S23\nbo$2bo$3o!\n");
    // A line break inside the name has to become a space, or "lines" would stand on a line of its
    // own before the header and the text could not be read back.
    EXPECT_EQ(FormatRle(*playfield, NamedNotes("two\nlines"), CRleExtent::LiveBox),
              "#N two lines\nx = 3, y = 3, rule = B3/S23\nbo$2bo$3o!\n");
}

TEST(TextPatternWrite, FieldNotesAndLife106_ExactBytes)
{
    const auto playfield = Board({
        ".....",
        "..x..",
        "...x.",
        ".xxx3",
        ".....",
    });
    // These notes carry line breaks, an empty comment and trailing blanks, so each writer must fit
    // them to a format that holds one note per line.
    CPatternNotes notes;
    notes.strName = "Glider";
    // Both characters of the CR LF are replaced, which is why two spaces are expected in the
    // output.
    notes.strAuthor = "R. K. Guy\r\n1970";
    // The empty comment is written as the bare mark without a blank after it, and the trailing
    // blanks of the last comment are dropped.
    notes.comments = {"The smallest spaceship.", "", "two\nlines  "};
    // With the whole field as extent, the header gives 5 x 5 and the rule carries the field. The
    // empty first row becomes a lone "$" at the start, and the empty last row is not written.
    EXPECT_EQ(FormatRle(*playfield, notes, CRleExtent::Field),
              "#N Glider\n#O R. K. Guy  1970\n#C The smallest spaceship.\n#C\n#C two lines\n"
              "x = 5, y = 5, rule = B3/S23:P5,5\n$2bo$3bo$b3o!\n");
    EXPECT_EQ(FormatRle(*playfield, notes, CRleExtent::LiveBox),
              "#N Glider\n#O R. K. Guy  1970\n#C The smallest spaceship.\n#C\n#C two lines\n"
              "x = 3, y = 3, rule = B3/S23\nbo$2bo$3o!\n");
    EXPECT_EQ(FormatPlaintext(*playfield, notes),
              "!Name: Glider\n!Author: R. K. Guy  1970\n!The smallest spaceship.\n!\n!two lines\n"
              ".O\n..O\nOOO\n");
    // Life 1.06 gets the cells' places on the field, counted from 0 at the top left, row by row:
    // the first live cell is column 2, row 1. The name and author are not written in this format.
    EXPECT_EQ(
        FormatLife106(*playfield, notes),
        "#Life 1.06\n#D The smallest spaceship.\n#D\n#D two lines\n2 1\n3 2\n1 3\n2 3\n3 3\n");

    // The empty field keeps its size; a field no reader takes is its live box.
    EXPECT_EQ(FormatRle(*Board({"...", ".3."}), {}, CRleExtent::Field),
              "x = 3, y = 2, rule = B3/S23:P3,2\n!\n");
    // A field without any cells gets no field suffix in its rule.
    EXPECT_EQ(FormatRle(*Board({}), {}, CRleExtent::Field), "x = 0, y = 0, rule = B3/S23\n!\n");
    // One column more than the readers accept. Written as a field, this text would be refused on
    // opening, so the writer falls back to the 1 x 1 box of the one live cell.
    CPlayfield wide(kMaxPatternSide + 1, 3, false);
    wide.m_current[1][7] = kCellAlive;
    EXPECT_EQ(FormatRle(wide, {}, CRleExtent::Field), "x = 1, y = 1, rule = B3/S23\no!\n");
    EXPECT_EQ(FormatLife106(*Board({"..", ".3"}), {}), "#Life 1.06\n");
}

TEST(TextPatternWrite, EmptyRowsAndEmptyField)
{
    // Two empty rows between the live ones: the end of row 0 and the two empty rows join into
    // "3$".
    const auto playfield = Board({"x..", "...", "...", "..x"});
    EXPECT_EQ(FormatRle(*playfield, {}, CRleExtent::LiveBox),
              "x = 3, y = 4, rule = B3/S23\no3$2bo!\n");
    const auto empty = Board({"...", ".3."});
    EXPECT_EQ(FormatRle(*empty, {}, CRleExtent::LiveBox), "x = 0, y = 0, rule = B3/S23\n!\n");
    // With neither notes nor live cells there is nothing to write, so plaintext comes out as an
    // empty string.
    EXPECT_EQ(FormatPlaintext(*empty, {}), "");
    // The header of 0 x 0 with a lone '!' must be readable again, so that an empty field can be
    // saved and opened.
    const CTextPattern read = Read(CPatternFormat::Rle, FormatRle(*empty, {}, CRleExtent::LiveBox));
    EXPECT_EQ(read.m_nWidth, 0);
    EXPECT_EQ(read.m_nPopulation, 0u);
}

// A soup with long runs, single cells and empty rows, written and read back
// by each writer's reader: the same cells in the live cells' box.
TEST(TextPatternWrite, Soup_RoundTripsThroughEachReader)
{
    const int width = 300;
    const int height = 120;
    auto playfield = std::make_unique<CPlayfield>(width, height, false);
    // A fixed start gives the same soup on every run, so a failure can be repeated. The unsigned
    // arithmetic wraps around at 32 bits, which the language defines.
    std::uint32_t state = 99;
    // The live cells keep to rows 3 to 117 and columns 2 to 294. The box therefore starts away
    // from the field's corner, and a writer that forgot the box's offset would be caught.
    for (int y = 3; y < height - 2; ++y)
    {
        if (y % 17 == 0)
            continue; // an empty row now and then
        for (int x = 2; x < width - 5; ++x)
        {
            state = state * 1664525u + 1013904223u;
            // In rows divisible by 5, columns 101 to 179 are all alive: a run of at least 79
            // cells, whose count needs two digits or more.
            const bool longRun = y % 5 == 0 && x > 100 && x < 180;
            // The top byte of the state runs from 0 to 255. Below 85, about a third of the draws,
            // the cell is alive, and from 85 to 99 it is fading. The high bits are used because
            // the low bits of such a generator repeat after short periods.
            if (longRun || (state >> 24) < 85)
                playfield->m_current[y][x] = kCellAlive;
            else if ((state >> 24) < 100)
                playfield->m_current[y][x] = 7; // fading: written as dead
        }
    }
    const CLiveBox box = FindLiveBox(*playfield);
    ASSERT_GT(box.nWidth, 0);

    const std::string rle = FormatRle(*playfield, NamedNotes("soup"), CRleExtent::LiveBox);
    std::size_t lineStart = 0;
    // The loop runs one step past the last character, so that text after the last line break would
    // be measured as well.
    for (std::size_t i = 0; i <= rle.size(); ++i)
    {
        if (i == rle.size() || rle[i] == '\n')
        {
            EXPECT_LE(i - lineStart, 70u) << rle.substr(lineStart, i - lineStart);
            lineStart = i + 1;
        }
    }
    const std::string plain = FormatPlaintext(*playfield, NamedNotes("soup"));
    for (const auto& [format, text] :
         {std::pair{CPatternFormat::Rle, rle}, std::pair{CPatternFormat::Plaintext, plain}})
    {
        const CTextPattern read = Read(format, text);
        EXPECT_EQ(read.m_notes.strName, "soup");
        // The sizes are asserted because the loops below ask for cells all over the box, which
        // must lie inside the pattern read.
        ASSERT_EQ(read.m_nWidth, box.nWidth);
        ASSERT_EQ(read.m_nHeight, box.nHeight);
        // Mismatches are added up and checked once, so that a shifted pattern gives one failure
        // and not thousands.
        int mismatches = 0;
        std::uint32_t alive = 0;
        for (int y = 0; y < box.nHeight; ++y)
        {
            for (int x = 0; x < box.nWidth; ++x)
            {
                // The pattern read starts at 0 0, so the box's corner is added to find the same
                // cell on the field.
                const bool expected =
                    playfield->m_current[box.nTop + y][box.nLeft + x] == kCellAlive;
                alive += expected;
                mismatches += read.IsAlive(x, y) != expected;
            }
        }
        EXPECT_EQ(mismatches, 0);
        EXPECT_EQ(read.m_nPopulation, alive);
    }
}

// What a field reopened from a saved text shows.
struct CReopened
{
    // The whole field as rows, not just the pattern's box, so the place of the cells is compared
    // too.
    std::vector<std::string> field;
    CPatternNotes notes;
    CPatternPlacement placement;
};

// Goes the way of opening a file: read, place, build. The options' size matters just for texts
// that carry no field of their own.
CReopened Reopen(CPatternFormat format, const std::string& text, std::int32_t optionsWidth,
                 std::int32_t optionsHeight)
{
    const CTextPattern pattern = Read(format, text);
    const CPatternPlacement placement = PlacePattern(pattern, optionsWidth, optionsHeight, false);
    // The field is a temporary that lives to the end of this statement, long enough for its
    // picture to be drawn into strings of its own.
    return {Picture(*BuildTextPatternPlayfield(pattern, placement)), pattern.m_notes, placement};
}

// Save, then open again: RLE gives back the same field with the same cells
// at the same places whatever the options' size; plaintext and Life 1.06,
// which carry no field, the same cells in the same box on the options' field
// (a field the size of the saved one here, the pattern at its centre); each
// its notes, as far as its format holds them.
TEST(TextPatternWrite, SaveThenReopen_GivesTheSameFieldCellsAndNotes)
{
    // The live box is 4 x 3 and touches the left edge. A reader that centred it would move it, so
    // this picture passes only if the saved text keeps the field.
    const std::vector<std::string> offCentre = {
        "..........", "x.........", "..xx......", "..x.......", "..........", "..........",
    };
    // The same cells moved three columns to the right, where centring puts a 4 x 3 box on 10 x 6:
    // (10 - 4) / 2 = 3 and (6 - 3) / 2 = 1.
    const std::vector<std::string> centred = {
        "..........", "...x......", ".....xx...", ".....x....", "..........", "..........",
    };
    CPatternNotes notes;
    notes.strName = "soup";
    notes.strAuthor = "someone";
    notes.comments = {"first", "", "third"};
    // Life 1.06 holds comments but no name or author, so this is all that may come back from it.
    CPatternNotes commentsOnly;
    commentsOnly.comments = notes.comments;

    for (const std::vector<std::string>* picture : {&offCentre, &centred})
    {
        const auto playfield = Board(*picture);
        // The options' 60 x 40 differs from the saved 10 x 6 on purpose: the field must come from
        // the text.
        const CReopened rle =
            Reopen(CPatternFormat::Rle, FormatRle(*playfield, notes, CRleExtent::Field), 60, 40);
        EXPECT_EQ(rle.field, *picture);
        EXPECT_EQ(rle.notes, notes);
        // The box read back is the whole field, so centring it on a field of the same size leaves
        // no offset.
        EXPECT_EQ(rle.placement.nLeft, 0);
        EXPECT_EQ(rle.placement.nTop, 0);
    }
    const auto playfield = Board(centred);
    // Options of 10 x 6 match the saved field, and the centred picture is what comes back, since
    // this format keeps just the live box.
    const CReopened plain =
        Reopen(CPatternFormat::Plaintext, FormatPlaintext(*playfield, notes), 10, 6);
    EXPECT_EQ(plain.field, centred);
    EXPECT_EQ(plain.notes, notes);
    const CReopened life = Reopen(CPatternFormat::Life106, FormatLife106(*playfield, notes), 10, 6);
    EXPECT_EQ(life.field, centred);
    EXPECT_EQ(life.notes, commentsOnly);
}

// The body written the plain way, one cell at a time: runs of 'b' and 'o',
// '$' for row ends, a row's trailing dead cells left out, and a line broken
// before an item that would make it longer than 70 characters.
std::string PlainRleBody(const CPlayfield& playfield)
{
    const CLiveBox box = FindLiveBox(playfield);
    std::string body;
    std::size_t line = 0;
    // Appends one item, a count and its letter, and keeps track of the length of the current line.
    // The line is broken before the item, so a count is not parted from its letter.
    const auto add = [&](std::int64_t count, char item)
    {
        // A count of 1 is left out: one live cell is "o", three are "3o".
        const std::string text = (count == 1 ? std::string() : std::to_string(count)) + item;
        if (line + text.size() > 70)
        {
            body += '\n';
            line = 0;
        }
        body += text;
        line += text.size();
    };
    // Row ends are held back until the next run is written, so that empty rows join into one
    // count. For rows "x..", "...", "...", "..x" the count reaches 3 before the last row's run,
    // which gives "o3$2bo!".
    std::int64_t rowEnds = 0;
    for (int y = 0; y < box.nHeight; ++y)
    {
        const CellState* row = playfield.m_current[box.nTop + y] + box.nLeft;
        int x = 0;
        while (x < box.nWidth)
        {
            const bool alive = row[x] == kCellAlive;
            int end = x;
            while (end < box.nWidth && (row[end] == kCellAlive) == alive)
                ++end;
            // A dead run that reaches the box's right edge is skipped. The pending row ends are
            // then kept as well, so a row without live cells adds nothing but one more row end.
            if (alive || end < box.nWidth)
            {
                if (rowEnds != 0)
                    add(rowEnds, '$');
                rowEnds = 0;
                add(end - x, alive ? 'o' : 'b');
            }
            x = end;
        }
        ++rowEnds;
    }
    // The end mark goes through the same line breaking and may start a new line. For an empty box
    // it is the whole body.
    add(1, '!');
    return body + '\n';
}

// Random fields around the 32- and 64-cell word edges, with empty, full,
// sparse, dense and long-run rows and fading cells: the writer's body is
// the plain writer's, byte for byte.
TEST(TextPatternWrite, RandomFields_MatchThePlainWriter)
{
    // A fixed start keeps the fields the same from run to run. Adding or removing a draw below
    // changes all the fields after it.
    std::uint32_t state = 2024;
    const auto next = [&state]
    {
        state = state * 1664525u + 1013904223u;
        // The low eight bits are dropped because they repeat after short periods, and the
        // remainders taken below would lean on them.
        return state >> 8;
    };
    for (const int width : {1, 2, 31, 32, 33, 63, 64, 65, 95, 96, 127, 128, 129, 191, 257, 700})
    {
        for (int trial = 0; trial < 6; ++trial)
        {
            // Heights run from 1 to 40.
            const int height = 1 + static_cast<int>(next() % 40);
            auto playfield = std::make_unique<CPlayfield>(width, height, false);
            for (int y = 0; y < height; ++y)
            {
                // The kind is drawn per row, so one field mixes them, and empty rows can fall
                // between full ones as well as at the edges of the live box.
                const std::uint32_t kind = next() % 6;
                for (int x = 0; x < width; ++x)
                {
                    bool alive = false;
                    switch (kind)
                    {
                    case 0:
                        break; // empty
                    case 1:
                        alive = true;
                        break;
                    case 2:
                        alive = next() % 16 == 0;
                        break;
                    case 3:
                        alive = next() % 16 != 0;
                        break;
                    case 4:
                        // Stripes of y + 1 cells, alive first: row 9 has columns 0 to 9 alive, 10
                        // to 19 dead, and so on. The run ends thus fall at many different places
                        // around the word edges.
                        alive = (x / (1 + static_cast<int>(y % 150))) % 2 == 0;
                        break;
                    default:
                        alive = next() % 2 == 0;
                        break;
                    }
                    if (alive)
                        playfield->m_current[y][x] = kCellAlive;
                    else if (next() % 8 == 0)
                        playfield->m_current[y][x] = 5; // fading: written as dead
                }
            }
            // No notes are passed, so the header is the first line and the body starts right after
            // the first line break.
            const std::string rle = FormatRle(*playfield, {}, CRleExtent::LiveBox);
            const std::size_t header = rle.find('\n') + 1;
            // An all-dead field is possible here. Its header must then say 0 and 0, and both
            // bodies are the lone end mark.
            const CLiveBox box = FindLiveBox(*playfield);
            EXPECT_EQ(rle.substr(0, header), "x = " + std::to_string(box.nWidth) + ", y = " +
                                                 std::to_string(box.nHeight) + ", rule = B3/S23\n");
            // The reference is built one cell at a time, so a difference points to the handling of
            // runs in FormatRle. The width and trial in the output say which field it was.
            EXPECT_EQ(rle.substr(header), PlainRleBody(*playfield))
                << "width " << width << ", trial " << trial;
        }
    }
}

} // namespace
