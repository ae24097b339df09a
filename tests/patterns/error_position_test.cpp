// The refusals' line and position, shared by the JSON reader and the text
// pattern readers, and the cut of a long line.
#include "patterns/error_position.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

TEST(ErrorPosition, LineEndsAndTabs_GiveLineAndPos)
{
    struct CCase
    {
        std::string text;
        std::size_t at;
        int line;
        int pos;
        std::string shownLine;
        bool atEnd;
    };
    const CCase cases[] = {
        {"abc", 0, 1, 1, "abc", false},
        {"abc", 2, 1, 3, "abc", false},
        {"ab\ncd", 4, 2, 2, "cd", false},
        {"ab\r\ncd", 4, 2, 1, "cd", false},
        {"ab\rcd\n", 4, 2, 2, "cd", false},
        {"a\n\n\nb", 4, 4, 1, "b", false},
        // A tab adds, besides its own byte, the distance from its column to the
        // next multiple of 8.
        {"\tx", 1, 1, 10, "\tx", false},
        {"ab\tx", 3, 1, 10, "ab\tx", false},
        {"12345678\tx", 9, 1, 18, "12345678\tx", false},
        // At the LF of a CR LF: the pair is one line end.
        {"ab\r\ncd", 3, 2, 1, "cd", false},
        // At or past the end: counted to the end, and flagged.
        {"ab\ncd", 5, 2, 3, "cd", true},
        {"ab\ncd", 99, 2, 3, "cd", true},
        {"ab\r\n", 3, 2, 1, "", true},
        {"", 0, 1, 1, "", true},
    };
    for (const CCase& c : cases)
    {
        const CTextPosition position = FindTextPosition(c.text, c.at);
        EXPECT_EQ(position.nLine, c.line) << c.text << " @" << c.at;
        EXPECT_EQ(position.nPos, c.pos) << c.text << " @" << c.at;
        EXPECT_EQ(position.bAtEnd, c.atEnd) << c.text << " @" << c.at;
        EXPECT_EQ(LineFrom(c.text, position.nLineStart), c.shownLine) << c.text << " @" << c.at;
    }
}

TEST(ErrorPosition, LongLine_IsCutAfter1000BytesAndMarked)
{
    const std::string exact(kShownErrorLineBytes, 'o');
    EXPECT_EQ(ShownErrorLineText(exact), exact);
    EXPECT_FALSE(ShowErrorLine(exact).bCut);
    const std::string longer = exact + "b";
    EXPECT_TRUE(ShowErrorLine(longer).bCut);
    EXPECT_EQ(ShownErrorLineText(longer), exact + "...");
    // Only maxBytes of a line are looked at.
    EXPECT_EQ(LineFrom(longer + "\nnext", 0, 5), "ooooo");
    EXPECT_EQ(FormatErrorHead(3, 14), "Format error at line 3, pos 14: ");
}

} // namespace
