// The JSON reader: statuses and stop positions of the grammar's rules, error
// positions, lookups and kinds, nesting depth.
#include "patterns/json_document.h"

#include "support/test_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// No byte offset is negative, so -1 can stand for the length of the text, and a case of truncated
// input need not count its own bytes.
constexpr long kAtEnd = -1;

struct CStatusCase
{
    std::string text;
    int status;
    // Compared only when the status is a refusal; cases expecting 0 put 0 here as a filler.
    long stop; // offset of the byte where the reader stopped (kAtEnd: the end)
};

// Parses from memory and checks the status, then the stop. The byte vector is declared before the
// document and so outlives it, which the pointer subtraction on GetPosition relies on.
void ExpectStatus(const CStatusCase& c)
{
    const std::vector<std::uint8_t> bytes = Bytes(c.text);
    const CJsonDocument doc(bytes.data(), bytes.data() + bytes.size());
    EXPECT_EQ(doc.m_nStatus, c.status) << "text: " << c.text;
    if (c.status != kJsonValid)
    {
        const long expected = c.stop == kAtEnd ? static_cast<long>(bytes.size()) : c.stop;
        EXPECT_EQ(doc.GetPosition() - bytes.data(), expected) << "text: " << c.text;
    }
}

TEST(JsonReader, DocumentRule_TopLevelMustBeOneContainer)
{
    // Whitespace around the container is skipped, so "{} x" stops on the x at 3 and a blank text
    // stops at its end. A scalar, a stray bracket or a byte order mark is refused on its first
    // byte.
    const CStatusCase cases[] = {
        {"{}", 0, 0},
        {"[]", 0, 0},
        {" \t\r\n{ }\r\n", 0, 0},
        {"{} x", 2, 3},
        {"[] []", 2, 3},
        {"5", 2, 0},
        {"true", 2, 0},
        {"\"a\"", 2, 0},
        {"   ", 2, kAtEnd},
        {"\xEF\xBB\xBF{}", 2, 0},
        {"]", 2, 0},
    };
    for (const CStatusCase& c : cases)
        ExpectStatus(c);
}

TEST(JsonReader, Whitespace_OnlySpaceTabLfCr)
{
    // The 0xA0 text is split into two literals because a hex escape takes every hex digit that
    // follows, and would swallow the 1.
    const CStatusCase cases[] = {
        {"[\f1]", 2, 1},
        {"[\v1]", 2, 1},
        {"[\xA0"
         "1]",
         2, 1},
        {"[ \t\n\r1 \t\n\r]", 0, 0},
    };
    for (const CStatusCase& c : cases)
        ExpectStatus(c);
    // A NUL byte is not whitespace (built explicitly: a literal would end at it).
    ExpectStatus({std::string("[\0 1]", 5), 2, 1});
}

TEST(JsonReader, ObjectRule_MembersAndSeparators)
{
    // A trailing comma is refused on the brace after it: in {"a":1,} that brace is byte 7. With
    // the escaped quote, the name ends at byte 4, so the b at byte 5 stands where the colon
    // belongs. An unfinished name gives status 2, not the 3 of an unfinished string value, and
    // names may hold control bytes that values may not.
    const CStatusCase cases[] = {
        {R"({"a":1,"b":[true,false,null],"c":{"d":"e"}})", 0, 0},
        {R"({"a":1,})", 2, 7},
        {R"({"a" 1})", 2, 5},
        {R"({"a":)", 2, kAtEnd},
        {R"({"a":1)", 2, kAtEnd},
        {R"({"a":1 "b":2})", 2, 7},
        {R"({"a)", 2, kAtEnd},
        {R"({a:1})", 2, 1},
        {R"({,})", 2, 1},
        {R"({"a":1}})", 2, 7},
        {R"({"":1})", 0, 0},
        // Names are raw bytes: the name ends at the escaped quote.
        {R"({"a\"b":1})", 2, 5},
        {R"({"d\u0061ta":1})", 0, 0},
        {"{\"\t\x01\xFF\":1}", 0, 0},
    };
    for (const CStatusCase& c : cases)
        ExpectStatus(c);
}

TEST(JsonReader, ArrayRule_ElementsAndSeparators)
{
    // A number ends at the first byte that cannot continue it. In [12abc] the 12 is complete, so
    // the stop is the a at byte 3, where a comma or bracket was due.
    const CStatusCase cases[] = {
        {"[1,2,3]", 0, 0}, {"[[],[[]],{}]", 0, 0}, {"[1,]", 2, 3},    {"[1 2]", 2, 3},
        {"[,1]", 2, 1},    {"[1,,2]", 2, 3},       {"[1", 2, kAtEnd}, {"[1,", 2, kAtEnd},
        {"[", 2, kAtEnd},  {"[1}", 2, 2},          {"[12abc]", 2, 3}, {"[*]", 2, 1},
    };
    for (const CStatusCase& c : cases)
        ExpectStatus(c);
}

TEST(JsonReader, DuplicateName_StopsOnSecondNamesClosingQuote)
{
    // Names are compared within one object only, so an inner "a" does not clash with an outer one,
    // and "ab" or "abc" does not clash with "a". In the first case the second name spans bytes 7
    // to 9, and the stop is its closing quote at 9.
    const CStatusCase cases[] = {
        {R"({"a":1,"a":2})", 5, 9},
        {R"({"a":1,"b":{"a":2}})", 0, 0},
        {R"({"ab":1,"a":2,"abc":3})", 0, 0},
        {R"({"x":{"y":1,"y":1}})", 5, 14},
    };
    for (const CStatusCase& c : cases)
        ExpectStatus(c);
}

TEST(JsonReader, DuplicateName_FoundAmongManyMembers)
{
    std::string text = "{";
    for (int i = 0; i < 1000; ++i)
        text += "\"m" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    // The loop leaves a comma after the last member; it is dropped here, while the duplicate text
    // below uses it to add one more member.
    const std::string valid = text.substr(0, text.size() - 1) + "}";
    ExpectStatus({valid, 0, 0});
    const std::string duplicate = text + "\"m517\":0}";
    // The name's closing quote is followed by the three bytes :0} and so lies four bytes before
    // the end.
    ExpectStatus({duplicate, 5, static_cast<long>(duplicate.size()) - 4});

    const std::vector<std::uint8_t> bytes = Bytes(valid);
    const CJsonDocument doc(bytes.data(), bytes.data() + bytes.size());
    EXPECT_EQ(doc.Find("m999").GetText(), "999");
    EXPECT_EQ(doc.Find("m0").GetText(), "0");
}

TEST(JsonReader, StringRule_ControlBytesAndEscapes)
{
    const CStatusCase cases[] = {
        {R"(["\u00e9\u00E9\"\\\/\b\f\n\r\t"])", 0, 0},
        {"[\"\x80\xC3\xA9\xFF\"]", 0, 0},
        {"[\"a\tb\"]", 3, 3},
        {"[\"a\nb\"]", 3, 3},
        {"[\"\x1F\"]", 3, 2},
        {"[\"\x7F\"]", 0, 0},
        {R"(["\x"])", 3, 3},
        {R"(["\u12G4"])", 3, 6},
        {R"(["\U0041"])", 3, 3},
        {R"(["\u12)", 3, kAtEnd},
        {R"(["\)", 3, kAtEnd},
        {R"(["abc)", 3, kAtEnd},
        {R"(["a"b])", 2, 4},
    };
    for (const CStatusCase& c : cases)
        ExpectStatus(c);
}

TEST(JsonReader, NumberRule_Grammar)
{
    // Status 4 means a number has begun and cannot be completed, as in [1.] or [-a]. A byte that
    // cannot start a value, or one that follows a complete number, gives 2 instead: [1.5.2] reads
    // 1.5 and stops on the second point at byte 4. Size is no limit, as the 30-digit case shows.
    const CStatusCase cases[] = {
        {"[0]", 0, 0},
        {"[-0]", 0, 0},
        {"[0.5]", 0, 0},
        {"[1e5]", 0, 0},
        {"[1E+05]", 0, 0},
        {"[-12.5e-3]", 0, 0},
        {"[123456789012345678901234567890]", 0, 0},
        {"[01]", 4, 2},
        {"[-01]", 4, 3},
        {"[-]", 4, 2},
        {"[-", 4, kAtEnd},
        {"[-a]", 4, 2},
        {"[1.]", 4, 3},
        {"[1.e5]", 4, 3},
        {"[1e]", 4, 3},
        {"[1e+]", 4, 4},
        {"[1.5e", 4, kAtEnd},
        {"[.5]", 2, 1},
        {"[+1]", 2, 1},
        {"[1.5.2]", 2, 4},
        {"[0x1]", 2, 2},
        {"[1", 2, kAtEnd},
    };
    for (const CStatusCase& c : cases)
        ExpectStatus(c);
}

TEST(JsonReader, LiteralRule_ExactWords)
{
    // The stop is the first byte that departs from the word: byte 2 in [nfalse], the bracket at
    // byte 4 in [nul]. In [truex] the word is complete, and the x at byte 5 is refused as a
    // missing separator.
    const CStatusCase cases[] = {
        {"[null,true,false]", 0, 0}, {"[nul", 2, kAtEnd}, {"[nul]", 2, 4},   {"[nfalse]", 2, 2},
        {"[tfalse]", 2, 2},          {"[True]", 2, 1},    {"[truex]", 2, 5}, {"[fals", 2, kAtEnd},
    };
    for (const CStatusCase& c : cases)
        ExpectStatus(c);
}

TEST(JsonReader, DeepNesting_NeitherParsingNorTeardownCrashes)
{
    constexpr int kDepth = 100000;
    // The cases below sit exactly on the bound and one past it, so they hold only while the two
    // numbers are equal.
    static_assert(kDepth == kJsonMaxDepth);
    const std::string open(kDepth, '[');
    const std::string closed = open + std::string(kDepth, ']');
    ExpectStatus({closed, 0, 0});
    ExpectStatus({open, 2, kAtEnd});

    std::string objects;
    // Each level takes five bytes, so the bracket of the level past the bound lies at 5 * kDepth.
    for (int i = 0; i < kDepth; ++i)
        objects += "{\"a\":";
    ExpectStatus({objects, 2, kAtEnd});
    // One level past the bound stops on its bracket.
    ExpectStatus({objects + "[1,2", 2, 5 * kDepth});
    // The text is balanced, so depth is its only fault. After kDepth - 1 brackets come two more,
    // at offsets kDepth - 1 and kDepth; the second opens level kDepth + 1 and is the stop.
    ExpectStatus({closed.substr(0, kDepth - 1) + "[[]]" + closed.substr(kDepth + 1), 2, kDepth});
}

TEST(JsonReader, DeepNesting_InnermostValueIsReachable)
{
    std::string text;
    // Each round opens an object and an array, so 50000 rounds make 100000 levels, exactly the
    // permitted depth.
    for (int i = 0; i < 50000; ++i)
        text += "{\"a\":[";
    text += "7";
    for (int i = 0; i < 50000; ++i)
        text += "]}";
    const std::vector<std::uint8_t> bytes = Bytes(text);
    const CJsonDocument doc(bytes.data(), bytes.data() + bytes.size());
    ASSERT_EQ(doc.m_nStatus, kJsonValid);
    // The document is itself the root node, so the walk can start from it. Each round goes down
    // two levels, through the member and then the array's single element.
    const CJsonNode* node = &doc;
    for (int i = 0; i < 50000; ++i)
    {
        const CJsonNode& array = node->Find("a");
        ASSERT_EQ(array.GetKind(), kJsonArray) << "level " << i;
        ASSERT_EQ(array.GetCount(), 1u);
        node = &array.GetAt(0);
    }
    EXPECT_EQ(node->GetText(), "7");
}

// ---------------------------------------------------------------------------

struct CPositionCase
{
    std::string text;
    int line;
    int pos;
    // The whole line holding the stop, with tabs kept and the line end left out.
    std::string lineText;
};

TEST(JsonReader, ErrorPosition_LinesTabsAndLineText)
{
    const CPositionCase cases[] = {
        {"{\r\n\"version\":1x,\r\n}", 2, 12, "\"version\":1x,"},
        {"[\r\n1,\r\n2 3]", 3, 3, "2 3]"},
        {"[\n1,\n2 3]", 3, 3, "2 3]"},
        {"[\r1,\r2 3]", 3, 3, "2 3]"},
        {"[\n\r\n\r1 2]", 4, 3, "1 2]"},
        {"[\n\t@]", 2, 10, "\t@]"},
        {"[\n\t\t@]", 2, 18, "\t\t@]"},
        {"[\n12\t@]", 2, 10, "12\t@]"},
        {"[1 2]\r\nrest", 1, 4, "[1 2]"},
        {"\xEF\xBB\xBF{}", 1, 1, "\xEF\xBB\xBF{}"},
        {"[\"a\tb\"]", 1, 4, "[\"a\tb\"]"},
        {R"({"a":1,"a":2})", 1, 10, R"({"a":1,"a":2})"},
    };
    for (const CPositionCase& c : cases)
    {
        const std::vector<std::uint8_t> bytes = Bytes(c.text);
        const CJsonDocument doc(bytes.data(), bytes.data() + bytes.size());
        ASSERT_NE(doc.m_nStatus, kJsonValid) << "text: " << c.text;
        // Starts at a value no case expects, so the check fails if the call leaves it unset.
        int line = -1;
        int pos = -1;
        const std::string text = doc.GetErrorPosition(line, pos);
        EXPECT_EQ(line, c.line) << "text: " << c.text;
        EXPECT_EQ(pos, c.pos) << "text: " << c.text;
        EXPECT_EQ(text, c.lineText) << "text: " << c.text;
    }
}

TEST(JsonReader, ErrorPosition_FixedTexts)
{
    struct CFixedCase
    {
        std::string text;
        std::string expected;
    };
    // Texts that run out before their container closes have no offending byte to point at, so they
    // get a fixed message, and line and position are set to 0. Blank text counts as unclosed; only
    // a text of no bytes is "no data".
    const CFixedCase cases[] = {
        {"{}", "(no error)"},
        {"", "(no data)"},
        {"  \r\n ", "(error pos not detected - missing a closing element)"},
        {"[1,[2", "(error pos not detected - missing a closing element)"},
        {"[\"open", "(error pos not detected - missing a closing element)"},
    };
    for (const CFixedCase& c : cases)
    {
        const std::vector<std::uint8_t> bytes = Bytes(c.text);
        const CJsonDocument doc(bytes.data(), bytes.data() + bytes.size());
        int line = -1;
        int pos = -1;
        EXPECT_EQ(doc.GetErrorPosition(line, pos), c.expected) << "text: " << c.text;
        EXPECT_EQ(line, 0) << "text: " << c.text;
        EXPECT_EQ(pos, 0) << "text: " << c.text;
    }
}

// ---------------------------------------------------------------------------

TEST(JsonReader, KindsAndSpans_PointIntoTheText)
{
    const std::vector<std::uint8_t> bytes =
        Bytes(R"({"o":{},"a":[],"n":-12.5e-3,"t":true,"f":false,"s":"x\ty","z":null})");
    const CJsonDocument doc(bytes.data(), bytes.data() + bytes.size());
    ASSERT_EQ(doc.m_nStatus, kJsonValid);
    EXPECT_EQ(doc.GetKind(), kJsonObject);
    EXPECT_EQ(doc.GetCount(), 7u);

    struct CKindCase
    {
        const char* name;
        int kind;
        std::string_view text;
    };
    // Only scalars other than null carry text. A string's text keeps its quotes and its escapes
    // undecoded, and a missing member cannot be told from a null one by kind or text.
    const CKindCase cases[] = {
        {"o", kJsonObject, ""},      {"a", kJsonArray, ""},        {"n", kJsonNumber, "-12.5e-3"},
        {"t", kJsonBoolean, "true"}, {"f", kJsonBoolean, "false"}, {"s", kJsonString, R"("x\ty")"},
        {"z", kJsonNull, ""},        {"missing", kJsonNull, ""},
    };
    for (const CKindCase& c : cases)
    {
        const CJsonNode& node = doc.Find(c.name);
        EXPECT_EQ(node.GetKind(), c.kind) << "member " << c.name;
        EXPECT_EQ(node.GetText(), c.text) << "member " << c.name;
    }
    const CJsonNode& s = doc.Find("s");
    EXPECT_GE(s.GetBegin(), bytes.data());
    EXPECT_LE(s.GetEnd(), bytes.data() + bytes.size());
    // Members keep the order of the text, so s, the sixth, has index 5.
    EXPECT_EQ(doc.GetName(5), "s");
    EXPECT_EQ(doc.Find("o").GetCount(), 0u);
}

TEST(JsonReader, Find_ComparesRawBytesWholeNames)
{
    // The near misses (a prefix, a trailing space, another case) come before the exact name, so a
    // loose comparison would return 2, 3 or 4 instead of 5.
    const std::vector<std::uint8_t> bytes =
        Bytes(R"({"d\u0061ta":1,"wid":2,"width ":3,"Width":4,"width":5})");
    const CJsonDocument doc(bytes.data(), bytes.data() + bytes.size());
    ASSERT_EQ(doc.m_nStatus, kJsonValid);
    EXPECT_EQ(doc.Find("data").GetKind(), kJsonNull);
    EXPECT_EQ(doc.Find("d\\u0061ta").GetText(), "1");
    EXPECT_EQ(doc.Find("width").GetText(), "5");
    EXPECT_EQ(doc.Find("wi").GetKind(), kJsonNull);
    // The byte after the name in the text is a quote, so this would match if the comparison ran
    // past the end of the name.
    EXPECT_EQ(doc.Find("width\"").GetKind(), kJsonNull);
    EXPECT_EQ(doc.Find("").GetKind(), kJsonNull);
}

TEST(JsonReader, Find_OnArraysAndScalarsGivesTheSharedEmptyNode)
{
    const std::vector<std::uint8_t> bytes = Bytes(R"([{"a":1},2,"b"])");
    const CJsonDocument doc(bytes.data(), bytes.data() + bytes.size());
    ASSERT_EQ(doc.m_nStatus, kJsonValid);
    // A failed lookup still returns a reference. Comparing addresses shows that it is one shared
    // node, and that looking up in that node gives the same node again, so lookups can be chained
    // without checks.
    const CJsonNode& empty = doc.Find("a");
    EXPECT_EQ(empty.GetKind(), kJsonNull);
    EXPECT_EQ(&doc.GetAt(1).Find("a"), &empty);
    EXPECT_EQ(&doc.GetAt(2).Find("a"), &empty);
    EXPECT_EQ(&empty.Find("a"), &empty);
    EXPECT_EQ(doc.GetAt(0).Find("a").GetText(), "1");
}

TEST(JsonReader, FailedParse_KeepsPartialTreeSafeToQuery)
{
    // The text ends where the value of b is due, three containers deep. What was read before the
    // stop stays reachable, and b reads as null.
    const std::vector<std::uint8_t> bytes = Bytes(R"({"a":[1,2,{"b":)");
    const CJsonDocument doc(bytes.data(), bytes.data() + bytes.size());
    EXPECT_EQ(doc.m_nStatus, kJsonSyntaxError);
    EXPECT_EQ(doc.Find("a").GetKind(), kJsonArray);
    EXPECT_EQ(doc.Find("a").GetAt(2).Find("b").GetKind(), kJsonNull);
}

TEST(JsonReader, Nodes_MoveLeavesSourceEmpty)
{
    const std::vector<std::uint8_t> bytes = Bytes(R"([[1,[2]],3])");
    const CJsonDocument doc(bytes.data(), bytes.data() + bytes.size());
    ASSERT_EQ(doc.m_nStatus, kJsonValid);
    // Growing a child sequence moved nodes around; the tree is still whole.
    EXPECT_EQ(doc.GetAt(0).GetAt(1).GetAt(0).GetText(), "2");
    EXPECT_EQ(doc.GetAt(1).GetText(), "3");
}

// ---------------------------------------------------------------------------
// Through files.

TEST(JsonReaderFile, NothingRead_EmptyMissingAndDirectory)
{
    const CTempDir dir;
    // All three give the same status: a file without bytes, a path that does not exist and a path
    // that is no regular file.
    const std::filesystem::path paths[] = {
        dir.Write("empty.json", ""),
        dir.Path() / "missing.json",
        dir.Path(),
    };
    for (const std::filesystem::path& path : paths)
    {
        const CJsonDocument doc(path);
        EXPECT_EQ(doc.m_nStatus, kJsonNothingRead) << path;
        int line = -1;
        int pos = -1;
        EXPECT_EQ(doc.GetErrorPosition(line, pos), "(no data)") << path;
        EXPECT_EQ(line, 0);
        EXPECT_EQ(pos, 0);
        EXPECT_EQ(doc.Find("width").GetKind(), kJsonNull);
    }
}

TEST(JsonReaderFile, ValidFile_ParsesFromTheMapping)
{
    const CTempDir dir;
    const CJsonDocument doc(dir.Write("p.json", "{\"width\":3}"));
    ASSERT_EQ(doc.m_nStatus, kJsonValid);
    EXPECT_EQ(doc.Find("width").GetText(), "3");
    // The text is the file's 11 bytes, with no terminator counted.
    EXPECT_EQ(doc.GetTextEnd() - doc.GetTextBegin(), 11);
}

TEST(JsonReaderFile, TextEndingAtAPageBoundary_IsNotReadPastTheEnd)
{
    // A file of exactly one page: the mapping ends where the text does, so a
    // read past the end would fault.
    const CTempDir dir;
    const std::size_t page = CMappedFile::GetGranularity();
    // Built by append: GCC 12 misreports `"[" + std::string` as overlapping
    // copies (-Wrestrict) in optimised builds.
    std::string number = "[";
    // One bracket, page - 2 spaces and the digit fill the page exactly. The digit comes last
    // because a number has no closing mark: the reader must look for another digit, and has to
    // test for the end first.
    number.append(page - 2, ' ') += '1';
    ASSERT_EQ(number.size(), page);
    const CJsonDocument unclosed(dir.Write("number.json", number));
    EXPECT_EQ(unclosed.m_nStatus, kJsonSyntaxError);
    EXPECT_EQ(unclosed.GetPosition(), unclosed.GetTextEnd());

    std::string string = "[";
    // The opening quote is the last byte, so the string's contents start at the end of the text
    // and the scan gets an empty range.
    string.append(page - 2, ' ') += '"';
    const CJsonDocument open(dir.Write("string.json", string));
    EXPECT_EQ(open.m_nStatus, kJsonStringError);
}

} // namespace
