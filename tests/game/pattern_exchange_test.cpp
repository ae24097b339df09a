// Patterns in and out of the view beyond the JSON files: opening the text
// formats through the scripted prompts, saving each format and reading it
// back, the clipboard's Copy, Cut and Paste through the fake clipboard, the
// window title and the folder the file dialogs start in.
#include "game/child_view.h"
#include "game/pattern_commands.h"
#include "game/resource.h"
#include "patterns/rle.h"
#include "patterns/text_pattern.h"
#include "support/test_services.h"
#include "support/view_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

namespace
{
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// The glider in each format a file or the clipboard may bring.
struct CGliderText
{
    // Written as a file name under the test's temporary folder, and streamed into the assertions
    // so that a failure tells which glider it was.
    const char* pszFileName;
    // Kept byte for byte, line endings included, since the CR LF entries test just that.
    std::string text;
};
// Other tests pick entries by index: 0 for its name and comment lines, 2 for plaintext, 3 for Life
// 1.06. Add new entries at the end. The entries differ on purpose where a reader must not care:
// the CR LF glider breaks its second row between "2b" and "o", and the two Life 1.06 gliders sit
// around (0, 0) and around (10, 11), yet all must land on the same cells.
const std::vector<CGliderText> kGliders = {
    {"glider.rle", "#N Glider\n#C A comment\nx = 3, y = 3, rule = B3/S23\nbo$2bo$3o!\n"},
    {"glider-crlf.rle", "x = 3, y = 3\r\nbo$2b\r\no$3o!\r\n"},
    {"glider.cells", "!Name: Glider\n.O\n..O\nOOO\n"},
    {"glider.lif", "#Life 1.06\n0 -1\n1 0\n-1 1\n0 1\n1 1\n"},
    {"glider.life", "#Life 1.06\r\n10 10\r\n11 11\r\n9 12\r\n10 12\r\n11 12\r\n"},
    // Names that say nothing: the text decides.
    {"glider.txt", "x = 3, y = 3, rule = b3/s23\nbo$2bo$3o!"},
    {"glider", ".O\n..O\nOOO"},
};

// The glider's cells as they land on the options' 60 x 40 field: the 3 x 3
// box's top-left at ((60 - 3) / 2, (40 - 3) / 2) = (28, 18).
std::vector<std::pair<int, int>> CentredGlider()
{
    // Listed row by row, the order LiveCells gives, because the matchers compare in order. "bo"
    // puts its cell at (1, 0), so at (29, 18) on the field; "2bo" gives (30, 19); "3o" fills x =
    // 28 to 30 of row 20.
    return {{29, 18}, {30, 19}, {28, 20}, {29, 20}, {30, 20}};
}

// Collects (x, y) pairs from the top row down and from left to right, although m_current is
// indexed [y][x]. A cell with any value other than kCellAlive is left out, so a fading cell does
// not count as live.
std::vector<std::pair<int, int>> LiveCells(const CPlayfield& p)
{
    std::vector<std::pair<int, int>> cells;
    for (int y = 0; y < p.m_nHeight; ++y)
        for (int x = 0; x < p.m_nWidth; ++x)
            if (p.m_current[y][x] == kCellAlive)
                cells.emplace_back(x, y);
    return cells;
}

// Gives each test a new view on the fakes and a temporary folder of its own. GoogleTest builds a
// new fixture object for every test, so neither files nor recorded prompts carry over from one
// test to the next.
class PatternExchangeTest : public CViewFixture
{
protected:
    void SetUp() override
    {
        // Without a folder no test here can mean anything. A fatal failure in SetUp keeps
        // GoogleTest from running the test body, so no view is needed then.
        ASSERT_TRUE(m_files.isValid());
        CreateView(800, 600);
    }

    // Returns the full path, ready for Open. The QFile closes as it leaves the scope, so the bytes
    // are on disk before the view reads them. A folder within the name must already exist, as
    // opening a file does not create it.
    QString Write(const QString& name, const std::string& content)
    {
        const QString path = m_files.filePath(name);
        QFile file(path);
        // No QIODevice::Text here: it would turn \n into \r\n on Windows and change the very bytes
        // under test. EXPECT and not ASSERT, because the fatal macros can only be used in
        // functions returning void.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content.data(), static_cast<qint64>(content.size()));
        return path;
    }

    // Gives an empty string when the file can't be opened, so a save that wrote nothing fails the
    // StartsWith checks of its callers instead of stopping the test.
    static std::string ReadFile(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return file.readAll().toStdString();
    }

    // Takes the same way as the menu: the command asks the prompts for a file and gets the queued
    // one. True means that the command was handled, not that the file was accepted, so callers
    // check the warnings themselves. A failed ASSERT leaves only this helper; the calling test
    // goes on.
    void Open(const QString& path)
    {
        // Must come before the command, which asks for its file while it runs.
        m_prompts.QueueFileChoice(path);
        ASSERT_TRUE(m_view->OnCmdMsg(ID_FILE_OPEN));
    }

    // The counterpart of Open. A refused save passes the ASSERT as well, which is why the refusal
    // tests can use this helper and then look at the warnings and the disk.
    void SaveAs(const QString& path)
    {
        m_prompts.QueueFileChoice(path);
        ASSERT_TRUE(m_view->OnCmdMsg(ID_FILE_SAVE_AS));
    }

    // Asks the view as a menu would before it is shown: the handler fills in the CCmdUI, and the
    // flag it left there is the answer.
    [[nodiscard]] bool Enabled(unsigned id) const
    {
        CCmdUI ui(id);
        EXPECT_TRUE(m_view->OnUpdateCmdUI(ui));
        return ui.m_bEnabled;
    }

    // Removes the folder with everything in it when the fixture is destroyed.
    QTemporaryDir m_files;
    // Shorthands for the fakes the base fixture owns. The base is constructed first, so both
    // references are bound to living objects.
    CScriptedPrompts& m_prompts = m_fakes.m_prompts;
    CFakeClipboard& m_clipboard = m_fakes.m_clipboard;
};

TEST_F(PatternExchangeTest, OpenEachTextFormat_PlacesThePatternInTheMiddleOfTheOptionsField)
{
    for (const CGliderText& glider : kGliders)
    {
        // Puts a random game in place of the last glider; otherwise a file that loaded nothing
        // would still find the right cells from the round before.
        m_view->NewGame();
        const QString path = Write(QString::fromLatin1(glider.pszFileName), glider.text);
        Open(path);
        EXPECT_THAT(m_prompts.m_warnings, IsEmpty()) << glider.pszFileName;
        EXPECT_THAT(m_prompts.m_errors, IsEmpty()) << glider.pszFileName;
        // Fetched anew in each round, after Open, since loading may put another playfield object
        // in place.
        const CPlayfield& p = m_view->Game().Playfield();
        EXPECT_EQ(p.m_nWidth, 60) << glider.pszFileName;
        EXPECT_EQ(p.m_nHeight, 40) << glider.pszFileName;
        EXPECT_THAT(LiveCells(p), ElementsAreArray(CentredGlider())) << glider.pszFileName;
        EXPECT_EQ(p.m_nPopulation, 5U) << glider.pszFileName;
        // A single entry: the history of the random game before it must not leak into the loaded
        // one.
        EXPECT_THAT(p.m_history, ElementsAre(5U)) << glider.pszFileName;
        EXPECT_EQ(p.m_nGeneration, 0) << glider.pszFileName;
        EXPECT_EQ(m_view->Fields().FilePath(), path) << glider.pszFileName;
        // A running game goes on from the loaded population.
        EXPECT_TRUE(m_view->Game().IsRunning()) << glider.pszFileName;
    }
}

TEST_F(PatternExchangeTest, OpenAPatternLargerThanTheOptions_TakesItsFieldAndBitmapMode)
{
    // 600 x 3: the box plus 10 cells on every side, in bitmap mode (a side
    // beyond 500).
    Open(Write(QStringLiteral("wide.rle"), "x = 600, y = 3\n$o598bo!\n"));
    // The field's size follows from the box: 600 + 2 * 10 = 620 wide and 3 + 2 * 10 = 23 high.
    EXPECT_THAT(m_prompts.m_warnings, IsEmpty());
    EXPECT_EQ(m_view->Game().Options().m_nWidth, 620);
    EXPECT_EQ(m_view->Game().Options().m_nHeight, 23);
    EXPECT_TRUE(m_view->Game().Options().m_bDrawAsBitmap);
    EXPECT_TRUE(m_view->Game().Playfield().m_bHasBitmap);
    // The leading "$" skips row 0, so both cells are in row 1, at x = 0 and x = 599. The margin of
    // 10 moves them to (10, 11) and (609, 11).
    EXPECT_THAT(LiveCells(m_view->Game().Playfield()),
                ElementsAre(std::pair{10, 11}, std::pair{609, 11}));
    // A later new game uses the taken size and mode.
    m_view->NewGame();
    EXPECT_EQ(m_view->Game().Playfield().m_nWidth, 620);
    EXPECT_TRUE(m_view->Game().Playfield().m_bHasBitmap);

    // A bounded rule names the field itself.
    Open(Write(QStringLiteral("bounded.rle"), "x = 3, y = 1, rule = B3/S23:P7,5\n3o!\n"));
    // P7,5 is taken as it stands, with no margin added, and replaces the 620 x 23 left by the file
    // before. The 3 x 1 box is centred at ((7 - 3) / 2, (5 - 1) / 2) = (2, 2).
    EXPECT_EQ(m_view->Game().Options().m_nWidth, 7);
    EXPECT_EQ(m_view->Game().Options().m_nHeight, 5);
    EXPECT_THAT(LiveCells(m_view->Game().Playfield()),
                ElementsAre(std::pair{2, 2}, std::pair{3, 2}, std::pair{4, 2}));
}

TEST_F(PatternExchangeTest, OpenARefusedText_ShowsTheReadersMessage_AndKeepsTheGame)
{
    struct CCase
    {
        const char* pszFileName;
        std::string text;
        const char* pszExpected; // a piece of the message
    };
    // Each text is near enough to a format to reach that format's reader and then fails there: a
    // rule with a third part, a 2 x 2 torus under a 3 x 3 pattern, a huge size, no closing "!",
    // and a stray character on the second line of the last two.
    const CCase cases[] = {
        {"generations.rle", "x = 3, y = 3, rule = B36/S23/3\nbo$2bo$3o!\n", "B36/S23/3"},
        {"torus.rle", "x = 3, y = 3, rule = B3/S23:T2,2\nbo$2bo$3o!\n", "Format error at line 1"},
        {"huge.rle", "x = 210515, y = 183739\n23o!\n", "2500"},
        {"unended.rle", "x = 3, y = 3\nbo$2bo$3o\n", "Format error at line"},
        {"bad.cells", ".O\n..X\n", "Format error at line 2"},
        {"bad.lif", "#Life 1.06\n1 x\n", "Format error at line 2"},
    };
    for (const CCase& c : cases)
    {
        // The fake collects warnings until they are cleared. Without this the count of 1 below
        // would hold for the first case only, and index 0 would stay on its message.
        m_prompts.m_warnings.clear();
        m_prompts.m_warningDetails.clear();
        // The address serves as the identity of the game: if it is the same after the refusal, no
        // new field was put in its place.
        const CPlayfield* before = &m_view->Game().Playfield();
        const QString path = m_view->Fields().FilePath();
        Open(Write(QString::fromLatin1(c.pszFileName), c.text));
        // Fatal, because the lines below index into the list.
        ASSERT_EQ(m_prompts.m_warnings.size(), 1U) << c.pszFileName;
        EXPECT_THAT(m_prompts.m_warnings[0].toStdString(), HasSubstr(c.pszExpected))
            << c.pszFileName;
        // The file concerned goes on the informative line, as for JSON files.
        EXPECT_THAT(m_prompts.m_warningDetails[0].toStdString(), HasSubstr(c.pszFileName));
        EXPECT_EQ(&m_view->Game().Playfield(), before) << c.pszFileName;
        EXPECT_EQ(m_view->Fields().FilePath(), path) << c.pszFileName;
        EXPECT_EQ(m_view->Game().Options().m_nWidth, 60) << c.pszFileName;
    }
}

TEST_F(PatternExchangeTest, OpenAFileOfNoKnownFormat_GivesTheJsonReadersFormatError)
{
    Open(Write(QStringLiteral("notes.txt"), "hello\n"));
    ASSERT_EQ(m_prompts.m_warnings.size(), 1U);
    // The message quotes the offending line after a line break. Only the start is compared, so
    // what follows the quoted text is left open.
    EXPECT_THAT(m_prompts.m_warnings[0].toStdString(),
                StartsWith("Format error at line 1, pos 1: \r\nhello"));
}

TEST_F(PatternExchangeTest, SaveAsEachFormat_ThenOpen_RoundTrips)
{
    // Opening a known glider gives cells at fixed places; they are compared after each format has
    // been through the disk.
    Open(Write(QStringLiteral("glider.rle"), kGliders[0].text));
    const auto cells = LiveCells(m_view->Game().Playfield());
    struct CCase
    {
        const char* pszFileName;
        const char* pszStart; // how the file starts
    };
    // The order matters, as each round saves what the round before opened. "Glider", the name in
    // the first file, is gone after the trip through out.gameoflife, so the next save is named
    // after its file, "my glider", and LOUD.RLE and out.cells then keep that name. The upper-case
    // names show that the extension's case does not matter.
    const CCase cases[] = {
        {"out.gameoflife", "{\r\n\"version\":1,\r\n\"width\":60,"},
        // RLE keeps the field; plaintext has none. A file without a name
        // of its own takes the file's; the next save keeps it.
        {"my glider.rle", "#N my glider\nx = 60, y = 40, rule = B3/S23:P60,40\n"},
        {"LOUD.RLE", "#N my glider\nx = 60, y = 40, rule = B3/S23:P60,40\n"},
        {"out.cells", "!Name: my glider\n.O\n"},
        {"out.lif", "#Life 1.06\n"},
        {"OUT.LIFE", "#Life 1.06\n"},
    };
    for (const CCase& c : cases)
    {
        const QString target = m_files.filePath(QString::fromLatin1(c.pszFileName));
        SaveAs(target);
        EXPECT_THAT(m_prompts.m_errors, IsEmpty()) << c.pszFileName;
        EXPECT_THAT(ReadFile(target), StartsWith(c.pszStart)) << c.pszFileName;

        // Drops the saved cells first, so that the comparison below can only be met by what the
        // file brings back. Plaintext and Life 1.06 hold no field, but the glider returns to the
        // same cells because its box is centred again on 60 x 40.
        m_view->NewGame();
        Open(target);
        EXPECT_THAT(m_prompts.m_warnings, IsEmpty()) << c.pszFileName;
        EXPECT_THAT(LiveCells(m_view->Game().Playfield()), ElementsAreArray(cells))
            << c.pszFileName;
        EXPECT_EQ(m_view->Game().Options().m_nWidth, 60) << c.pszFileName;
    }
}

// What an opened file says besides its cells goes into every file saved
// from it, as far as the format holds it; a new game's saves are named after
// their file.
TEST_F(PatternExchangeTest, SaveAs_KeepsTheOpenedFilesNotes)
{
    Open(Write(QStringLiteral("glider.rle"), kGliders[0].text));
    const struct
    {
        const char* pszFileName;
        const char* pszStart;
    } cases[] = {
        {"kept.rle", "#N Glider\n#C A comment\nx = 60, y = 40, rule = B3/S23:P60,40\n"},
        {"kept.cells", "!Name: Glider\n!A comment\n.O\n"},
        {"kept.lif", "#Life 1.06\n#D A comment\n"},
    };
    // Nothing is opened between these saves, unlike in the round trip above, so each one starts
    // from the notes of glider.rle. The Life 1.06 file gets the comment as a #D line, and no name
    // line comes before it.
    for (const auto& c : cases)
    {
        const QString target = m_files.filePath(QString::fromLatin1(c.pszFileName));
        SaveAs(target);
        EXPECT_THAT(ReadFile(target), StartsWith(c.pszStart)) << c.pszFileName;
    }
    // A new game lets go of the opened file's notes, so neither "Glider" nor the comment may turn
    // up in the next save.
    m_view->NewGame();
    const QString fresh = m_files.filePath(QStringLiteral("fresh.rle"));
    SaveAs(fresh);
    EXPECT_THAT(ReadFile(fresh), StartsWith("#N fresh\nx = 60, y = 40, rule = B3/S23:P60,40\n"));
    EXPECT_THAT(m_prompts.m_errors, IsEmpty());
}

// A name whose extension is no format written here is refused, naming the
// ones that are, and nothing is written.
TEST_F(PatternExchangeTest, SaveAs_UnknownExtension_IsRefusedAndWritesNothing)
{
    // "out.rle.bak" shows that only the last extension counts, and "out.json" that JSON text is
    // written under .gameoflife alone.
    for (const char* name : {"out.txt", "out.rle.bak", "out.json"})
    {
        m_prompts.m_warnings.clear();
        const QString target = m_files.filePath(QString::fromLatin1(name));
        SaveAs(target);
        // The whole message is compared, and as the only one. It quotes the bare file name, not
        // the path.
        EXPECT_THAT(m_prompts.m_warnings,
                    ElementsAre(QStringLiteral("\"") + QString::fromLatin1(name) +
                                QStringLiteral("\" is not saved: the name must end in "
                                               ".gameoflife, .rle, .cells, .lif or .life, the "
                                               "formats a pattern is written in.")))
            << name;
        EXPECT_FALSE(QFileInfo::exists(target)) << name;
        EXPECT_THAT(m_prompts.m_errors, IsEmpty()) << name;
    }
}

TEST_F(PatternExchangeTest, SaveAsRle_LinesStayWithinSeventyCharacters)
{
    // A random 60 x 40 soup has long runs of items.
    const QString target = m_files.filePath(QStringLiteral("soup.rle"));
    // Saves the game the fixture began with; no file has been opened in this test.
    SaveAs(target);
    const std::string text = ReadFile(target);
    std::size_t start = 0;
    // Walks through the text line by line. The length leaves out the newline, so a line of exactly
    // 70 characters passes. Failing to find a newline is fatal: it would mean that the last line
    // is not ended, and the next start could not be worked out.
    while (start < text.size())
    {
        const std::size_t end = text.find('\n', start);
        ASSERT_NE(end, std::string::npos);
        EXPECT_LE(end - start, 70U);
        start = end + 1;
    }
    // Shows that the line breaks did no harm to the runs. No timer tick comes between the save and
    // this check, so the field still has the population that was written.
    const CTextPattern back = ReadRle(text);
    EXPECT_EQ(back.m_nPopulation, m_view->Game().Playfield().m_nPopulation);
}

TEST_F(PatternExchangeTest, DialogsOfferTheFormats_AndStartInTheLastFolder)
{
    // Nothing stored yet: no folder is proposed.
    m_prompts.QueueCancel();
    m_view->OnFileOpen();
    // The fake records a dialog even when its answer is a cancel. The indexes below count on that:
    // this one is 0, the Open of glider.rle is 1 and the cancelled Save As is 2.
    ASSERT_EQ(m_prompts.m_dialogs.size(), 1U);
    EXPECT_TRUE(m_prompts.m_dialogs[0].strInitialFolder.isEmpty());
    EXPECT_THAT(m_prompts.m_dialogs[0].strFilter.toStdString(),
                HasSubstr("Game of Life files (*.gameoflife)|*.gameoflife|RLE files (*.rle)"));

    // Has to come before Write, which can't create the folder by itself.
    QDir(m_files.path()).mkdir(QStringLiteral("sub"));
    const QString path = Write(QStringLiteral("sub/glider.rle"), kGliders[0].text);
    Open(path);
    const QString folder = m_files.filePath(QStringLiteral("sub"));
    EXPECT_EQ(m_view->Fields().GetLastFolder(), folder);
    {
        // Beside the other settings, which it leaves alone.
        QSettings settings(m_fakes.ProfilePath(), QSettings::IniFormat);
        EXPECT_EQ(settings.value(QStringLiteral("Settings/LastFolder")).toString(), folder);
        EXPECT_FALSE(settings.contains(QStringLiteral("Settings/View")));
        EXPECT_FALSE(settings.contains(QStringLiteral("Settings/Useroptions")));
    }

    m_prompts.QueueCancel();
    m_view->OnFileSaveAs();
    ASSERT_EQ(m_prompts.m_dialogs.size(), 3U);
    const CFileDialogSpec& save = m_prompts.m_dialogs[2];
    EXPECT_EQ(save.strInitialFolder, folder);
    EXPECT_EQ(save.strInitialName, path) << "the loaded file's own folder and name";
    EXPECT_EQ(save.strFilter, QStringLiteral("Game of Life files (*.gameoflife)|*.gameoflife|"
                                             "RLE files (*.rle)|*.rle|Plaintext files "
                                             "(*.cells)|*.cells|Life 1.06 files "
                                             "(*.lif;*.life)|*.lif;*.life|All Files (*.*)|*.*||"));

    // A save elsewhere moves the folder on; Save As then proposes the saved
    // file, wherever the last dialog was.
    const QString saved = m_files.filePath(QStringLiteral("saved.rle"));
    // The file goes one level above "sub", so the remembered folder has to change for the checks
    // below to hold.
    SaveAs(saved);
    EXPECT_EQ(m_view->Fields().GetLastFolder(), m_files.path());
    m_prompts.QueueCancel();
    m_view->OnFileOpen();
    EXPECT_EQ(m_prompts.m_dialogs.back().strInitialFolder, m_files.path());
    m_prompts.QueueCancel();
    m_view->OnFileSaveAs();
    EXPECT_EQ(m_prompts.m_dialogs.back().strInitialName, saved);
}

TEST_F(PatternExchangeTest, PatternInfo_ShowsTheFileFieldRulePopulationAndNotes)
{
    // The pattern is 3 x 3 but the rule names a 20 x 10 torus; the information must give the
    // field, not the pattern's box.
    Open(Write(QStringLiteral("gun.rle"), "#N Little gun\n#O Someone\n#C A first line\n"
                                          "#C and a second.\n"
                                          "x = 3, y = 3, rule = B36/S23:T20,10\nbo$2bo$3o!\n"));
    ASSERT_TRUE(m_view->OnCmdMsg(ID_FILE_PATTERN_INFO));
    ASSERT_EQ(m_prompts.m_information.size(), 1U);
    // Compared in full, because the layout counts too: one blank line parts the facts from the
    // comments, and each #C line keeps a line of its own.
    EXPECT_EQ(m_prompts.m_information[0],
              QStringLiteral("gun.rle\nField: 20 × 10, wrapped\nRule: B36/S23\n"
                             "Generation 0, population 5\nName: Little gun\nAuthor: Someone\n\n"
                             "A first line\nand a second."));
    // A random game: no file, no notes.
    m_view->NewGame();
    ASSERT_TRUE(m_view->OnCmdMsg(ID_FILE_PATTERN_INFO));
    // The list was not cleared, so this is the second message. Only its start is fixed, as a
    // random game's population is not known beforehand.
    EXPECT_TRUE(m_prompts.m_information[1].startsWith(QStringLiteral("Untitled\nField: ")))
        << m_prompts.m_information[1].toStdString();
    EXPECT_FALSE(m_prompts.m_information[1].contains(QStringLiteral("Little gun")));
}

TEST_F(PatternExchangeTest, SaveAs_AFormatWithoutARuleLine_RefusesAGameOfAnotherRule)
{
    Open(Write(QStringLiteral("hl.rle"), "x = 3, y = 3, rule = B36/S23\nbo$2bo$3o!\n"));
    const QString target = m_files.filePath(QStringLiteral("hl.lif"));
    SaveAs(target);
    // The message names the format, the rule that would be lost and the extensions that keep it.
    // The same game then goes into an RLE file without a warning.
    EXPECT_THAT(m_prompts.m_warnings,
                ElementsAre(QStringLiteral("\"hl.lif\" is not saved: a Life 1.06 file has no place "
                                           "for the rule B36/S23; save it as .rle or .gameoflife "
                                           "to keep it.")));
    EXPECT_FALSE(QFile::exists(target));
    m_prompts.m_warnings.clear();
    SaveAs(m_files.filePath(QStringLiteral("hl2.rle")));
    EXPECT_THAT(m_prompts.m_warnings, IsEmpty());
}

TEST_F(PatternExchangeTest, SaveAs_TheTitleNamesTheSavedFile_TheRestartStillReloadsTheOpenedOne)
{
    const QString opened = Write(QStringLiteral("glider.rle"), kGliders[0].text);
    Open(opened);
    const QString saved = m_files.filePath(QStringLiteral("copy.rle"));
    SaveAs(saved);
    EXPECT_EQ(m_view->windowTitle(), QStringLiteral("copy.rle - Brimora"));
    // Two paths are kept apart: the saved one feeds the title and the name Save As proposes, while
    // FilePath stays with the file that was opened.
    EXPECT_EQ(m_view->Fields().FilePath(), opened) << "what a restart reloads";
    // A new field is in no saved file: the title names where it came from.
    Open(opened);
    EXPECT_EQ(m_view->windowTitle(), QStringLiteral("glider.rle - Brimora"));
    m_prompts.QueueCancel();
    m_view->OnFileSaveAs();
    // Opening a file ends the hold of the earlier save: the proposal is glider.rle again and no
    // longer copy.rle.
    EXPECT_EQ(m_prompts.m_dialogs.back().strInitialName, opened);
}

TEST(LastFolder, NamingAFileADeviceOrNothing_StartsInTheFilesFolderOrHome)
{
    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());
    QFile file(files.filePath(QStringLiteral("glider.rle")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Only the file's existence matters here, so it stays empty.
    file.close();
    struct Case
    {
        QString stored;
        QString folder;
    };
    // An empty setting stays empty, so that no folder is proposed; a folder stands for itself and
    // a file for the folder it is in. A path that doesn't exist falls back to home, and so does
    // /dev/null, which on Unix exists but is neither a folder nor a regular file.
    const Case cases[] = {
        {QString(), QString()},
        {files.path(), files.path()},
        {file.fileName(), files.path()},
        {files.filePath(QStringLiteral("missing/folder")), QDir::homePath()},
        {QStringLiteral("/dev/null"), QDir::homePath()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FolderToStartIn(c.stored), c.folder) << c.stored.toStdString();
}

TEST_F(PatternExchangeTest, Title_NamesTheOpenFile_AndIsTheProgramsNameWithoutOne)
{
    EXPECT_EQ(m_view->windowTitle(), QStringLiteral("Brimora"));
    Open(Write(QStringLiteral("glider.rle"), kGliders[0].text));
    EXPECT_EQ(m_view->windowTitle(), QStringLiteral("glider.rle - Brimora"));
    // A refused file leaves the title with the game.
    Open(Write(QStringLiteral("bad.rle"), "x = 1, y = 1\n"));
    EXPECT_EQ(m_view->windowTitle(), QStringLiteral("glider.rle - Brimora"));
    m_clipboard.m_strText = QStringLiteral("OO\nOO\n");
    // A pasted game has no file, so the title must drop glider.rle although that was the last file
    // opened.
    m_view->Fields().OnEditPasteNewGame();
    EXPECT_EQ(m_view->windowTitle(), QStringLiteral("Brimora"));
    Open(Write(QStringLiteral("block.cells"), "OO\nOO\n"));
    m_view->NewGame();
    EXPECT_EQ(m_view->windowTitle(), QStringLiteral("Brimora"));
    // A game of another rule shows it; the file's rule is the game's.
    Open(
        Write(QStringLiteral("highlife.rle"), "x = 3, y = 3, rule = B36/S23:T20,10\nbo$2bo$3o!\n"));
    // Both additions stand in one pair of brackets. Conway's own rule is not mentioned, as the
    // plain glider.rle title above shows, so the torus further down gets "wrapped" alone.
    EXPECT_EQ(m_view->windowTitle(), QStringLiteral("highlife.rle (B36/S23, wrapped) - Brimora"));
    EXPECT_EQ(RuleText(m_view->Game().Playfield().m_rule), "B36/S23");
    EXPECT_EQ(m_view->Game().Playfield().m_topology, CTopology::Wrapped);
    EXPECT_EQ(m_view->Game().Playfield().m_nWidth, 20);
    // A Conway torus says so too.
    Open(Write(QStringLiteral("torus.rle"), "x = 3, y = 3, rule = B3/S23:T20,10\nbo$2bo$3o!\n"));
    EXPECT_EQ(m_view->windowTitle(), QStringLiteral("torus.rle (wrapped) - Brimora"));
}

TEST_F(PatternExchangeTest, Restart_ReloadsATextPatternFile)
{
    const QString path = Write(QStringLiteral("glider.cells"), kGliders[2].text);
    Open(path);
    // An opened game is running, so one toggle stops it; the check for a running game below then
    // proves that the restart took place.
    m_view->ToggleRun(); // stopped
    m_view->OnTimer(1);  // the restart after stagnation
    EXPECT_EQ(m_view->Fields().FilePath(), path);
    EXPECT_TRUE(m_view->Game().IsRunning());
    // The front of the history is the population the game started with. The 5 shows that the
    // glider was loaded again and not a random field.
    EXPECT_EQ(m_view->Game().Playfield().m_history.front(), 5U);
}

TEST_F(PatternExchangeTest, PasteEachFormat_StartsTheGameAsOpeningAFile)
{
    std::vector<std::string> texts;
    for (const CGliderText& glider : kGliders)
        texts.push_back(glider.text);
    for (const std::string& text : texts)
    {
        // Clears away the last paste, so that each text has to bring its own glider.
        m_view->NewGame();
        m_clipboard.m_strText = QString::fromStdString(text);
        ASSERT_TRUE(Enabled(ID_EDIT_PASTE));
        ASSERT_TRUE(m_view->OnCmdMsg(ID_EDIT_PASTE_NEW_GAME));
        EXPECT_THAT(m_prompts.m_warnings, IsEmpty()) << text;
        EXPECT_THAT(LiveCells(m_view->Game().Playfield()), ElementsAreArray(CentredGlider()))
            << text;
        EXPECT_THAT(m_view->Game().Playfield().m_history, ElementsAre(5U)) << text;
        // No file: a restart starts a random game.
        EXPECT_TRUE(m_view->Fields().FilePath().isEmpty()) << text;
        EXPECT_TRUE(m_view->Game().IsRunning()) << text;
    }

    // JSON text brings its own size, as its file would.
    m_clipboard.m_strText = QStringLiteral(
        "{\r\n\"version\":1,\r\n\"width\":3,\r\n\"height\":2,\r\n\"data\":\r\n[\r\n\"x..\",\r\n"
        "\".xx\"\r\n]\r\n}");
    // Kept for the end of the test: it changes the options to 3 x 2, and CentredGlider only holds
    // on the 60 x 40 field.
    m_view->Fields().OnEditPasteNewGame();
    EXPECT_THAT(m_prompts.m_warnings, IsEmpty());
    EXPECT_EQ(m_view->Game().Options().m_nWidth, 3);
    EXPECT_EQ(m_view->Game().Options().m_nHeight, 2);
    // "x" is a live cell and "." a dead one, so "x.." gives (0, 0) and ".xx" gives (1, 1) and (2,
    // 1). The text's rows are the field itself, and nothing is centred.
    EXPECT_THAT(LiveCells(m_view->Game().Playfield()),
                ElementsAre(std::pair{0, 0}, std::pair{1, 1}, std::pair{2, 1}));
}

TEST_F(PatternExchangeTest, PasteOfTextInNoFormat_SaysSo_AndLeavesTheGame)
{
    struct CCase
    {
        const char* pszText;
        std::string expected;
    };
    // Blank text has a message of its own, apart from text in no known format. A leading brace
    // sends the text to the JSON reader, which counts from 1: in {"version":1,,} the second comma
    // is the 14th character. The Life 1.06 text has only two cells, but its box is 10000 wide.
    const CCase cases[] = {
        {"Hello, world", kUnknownPatternText},
        {"   \n\t\r\n", kEmptyClipboardText},
        {"{\"version\":1,,}", "Format error at line 1, pos 14: \r\n{\"version\":1,,}"},
        {"{\"version\":1,\"width\":2}", "height not numeric"},
        {"x = 2, y = 1, rule = B2/S/3\noo!", "B2/S/3"},
        {"#Life 1.06\n0 0\n9999 0\n", "2500"},
    };
    for (const CCase& c : cases)
    {
        m_prompts.m_warnings.clear();
        m_prompts.m_warningDetails.clear();
        // As for refused files, the same address afterwards means that the running game was not
        // replaced.
        const CPlayfield* before = &m_view->Game().Playfield();
        m_clipboard.m_strText = QString::fromLatin1(c.pszText);
        m_view->OnCmdMsg(ID_EDIT_PASTE);
        ASSERT_EQ(m_prompts.m_warnings.size(), 1U) << c.pszText;
        EXPECT_THAT(m_prompts.m_warnings[0].toStdString(), HasSubstr(c.expected)) << c.pszText;
        EXPECT_TRUE(m_prompts.m_warningDetails[0].isEmpty()) << c.pszText; // no file
        EXPECT_EQ(&m_view->Game().Playfield(), before) << c.pszText;
        EXPECT_EQ(m_view->Game().Options().m_nWidth, 60) << c.pszText;
    }
}

TEST_F(PatternExchangeTest, Copy_PutsTheLiveCellsAsRle_TrimmedToTheirBox)
{
    Open(Write(QStringLiteral("glider.rle"), kGliders[0].text));
    // In the far corner on purpose: if it counted, the box would reach from (0, 0) to (30, 20) and
    // the copy would be 31 x 21 instead of 3 x 3.
    m_view->Game().Playfield().m_current[0][0] = 3; // a fading cell is not copied
    ASSERT_TRUE(m_view->OnCmdMsg(ID_EDIT_COPY));
    // Only cells and rule are copied. The name and comment of glider.rle stay behind, and the rule
    // has no ":P60,40", so a paste can place the pattern on any field.
    EXPECT_EQ(m_clipboard.m_strText, QStringLiteral("x = 3, y = 3, rule = B3/S23\nbo$2bo$3o!\n"));
    // The game is left as it was.
    EXPECT_EQ(m_view->Game().Playfield().m_nPopulation, 5U);
    EXPECT_FALSE(m_view->Fields().FilePath().isEmpty());
}

TEST_F(PatternExchangeTest, Cut_CopiesThenClearsTheField_KeepingItsGenerationAndFile)
{
    Open(Write(QStringLiteral("glider.lif"), kGliders[3].text));
    // One generation on, so that the kept generation can be told from a reset to 0. The glider
    // turns into "obo", "b2o" and "bo", which is the text expected on the clipboard.
    m_view->OnTimer(0);
    const CPlayfield* before = &m_view->Game().Playfield();
    const QString file = m_view->Fields().FilePath();
    ASSERT_TRUE(m_view->OnCmdMsg(ID_EDIT_CUT));
    EXPECT_EQ(m_clipboard.m_strText, QStringLiteral("x = 3, y = 3, rule = B3/S23\nobo$b2o$bo!\n"));
    const CPlayfield& p = m_view->Game().Playfield();
    EXPECT_EQ(&p, before) << "Cut clears the field as Clear does";
    EXPECT_EQ(p.m_nGeneration, 1);
    EXPECT_THAT(LiveCells(p), IsEmpty());
    EXPECT_EQ(p.m_nPopulation, 0U);
    EXPECT_EQ(m_view->Fields().FilePath(), file);
    EXPECT_EQ(m_fakes.m_bar.m_panes[2], QStringLiteral("0"));
    // Nothing left to copy or cut; the clipboard's text can come back.
    EXPECT_FALSE(Enabled(ID_EDIT_COPY));
    EXPECT_FALSE(Enabled(ID_EDIT_CUT));
    EXPECT_TRUE(Enabled(ID_EDIT_PASTE));
    m_view->Fields().OnEditPaste();
    EXPECT_EQ(m_view->Game().Playfield().m_nPopulation, 5U);
}

TEST_F(PatternExchangeTest, EditCommands_WithoutAClipboard_AreDisabled)
{
    // A second view with fakes of its own, so that taking its clipboard away does not touch the
    // fixture's view. The fakes are declared before the view and therefore outlive it.
    CTestServices fakes;
    CServices services = fakes.Services();
    services.pClipboard = nullptr;
    CChildView view(nullptr, services);
    EXPECT_EQ(view.OnCreate(), 0);
    for (const unsigned id : {ID_EDIT_COPY, ID_EDIT_CUT, ID_EDIT_PASTE})
    {
        CCmdUI ui(id);
        EXPECT_TRUE(view.OnUpdateCmdUI(ui));
        // Tells a command the view has disabled from one whose state it never set.
        EXPECT_TRUE(ui.m_bEnableSet);
        EXPECT_FALSE(ui.m_bEnabled) << id;
    }
    // The fixture's own view for contrast: it has a clipboard and a field with live cells, so Copy
    // is on, and Paste waits for text.
    EXPECT_TRUE(Enabled(ID_EDIT_COPY));
    EXPECT_FALSE(Enabled(ID_EDIT_PASTE)); // nothing on the fake clipboard yet
}

} // namespace
