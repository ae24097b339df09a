// The view's pattern commands: Open and Save As through the scripted prompts,
// LoadPattern's outcomes (loaded, format error, content refused, nothing
// read), and saves that fail without touching an existing file.
#include "game/child_view.h"
#include "game/pattern_commands.h"
#include "game/resource.h"
#include "platform/base/archive.h"
#include "platform/qt/qt_image_render_target.h"
#include "support/field_art.h"
#include "support/test_services.h"
#include "support/view_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <csignal>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace
{
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Open lists every pattern file first, then each format; Save As the formats
// written. The .gameoflife entry keeps its text.
const QString kOpenFilter =
    QStringLiteral("All pattern files (*.gameoflife;*.rle;*.cells;*.lif;*.life)|"
                   "*.gameoflife;*.rle;*.cells;*.lif;*.life|"
                   "Game of Life files (*.gameoflife)|*.gameoflife|RLE files (*.rle)|*.rle|"
                   "Plaintext files (*.cells)|*.cells|Life 1.06 files (*.lif;*.life)|*.lif;*.life|"
                   "All Files (*.*)|*.*||");
// The open filter without its combined first entry. Entries are pairs of label and pattern
// separated by a bar, and two bars end the list.
const QString kSaveFilter =
    QStringLiteral("Game of Life files (*.gameoflife)|*.gameoflife|RLE files (*.rle)|*.rle|"
                   "Plaintext files (*.cells)|*.cells|Life 1.06 files (*.lif;*.life)|*.lif;*.life|"
                   "All Files (*.*)|*.*||");

// The file of the 3 x 2 example: top row alive, dead, empty; bottom row
// empty, alive, alive.
const std::string kExampleFile = "{\r\n\"version\":1,\r\n\"width\":3,\r\n\"height\":2,\r\n"
                                 "\"data\":\r\n[\r\n\"x..\",\r\n\".xx\"\r\n]\r\n}";

// Opened without text translation, so the \r\n line ends come back unchanged. A file that can't be
// opened reads as empty, which fails a comparison with expected content instead of ending the
// test.
QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Adds to the view fixture a folder for pattern files, and a snapshot of the view to compare after
// a command that must change nothing.
class PatternCommandsTest : public CViewFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        ASSERT_TRUE(m_files.isValid());
        CreateView(800, 600);
        // Forgets any owners recorded while the view was created, so that a test sees only those
        // of its own prompts.
        m_prompts.m_owners.clear();
    }

    // Truncates, so a loop of cases can reuse one name. The QFile closes on return, and the
    // content is complete by the time the caller passes the path on.
    QString Write(const QString& name, const std::string& content)
    {
        const QString path = m_files.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content.data(), static_cast<qint64>(content.size()));
        return path;
    }

    // What a failed load must leave: the same playfield, size and path.
    struct CViewState
    {
        // Only compared, never dereferenced, so it does no harm if the playfield it points to has
        // been replaced.
        const CPlayfield* pPlayfield;
        std::int32_t nWidth;
        std::int32_t nHeight;
        QString strFilePath;
        bool bRunning;
    };
    // Call it before the command under test and give the result to ExpectUnchanged afterwards.
    [[nodiscard]] CViewState State() const
    {
        return {&m_view->Game().Playfield(), m_view->Game().Options().m_nWidth,
                m_view->Game().Options().m_nHeight, m_view->Fields().FilePath(),
                m_view->Game().IsRunning()};
    }
    // Comparing the playfield's address also catches a replacement by an equal one. `context`
    // names the case, as several callers loop over a table.
    void ExpectUnchanged(const CViewState& before, const std::string& context) const
    {
        EXPECT_EQ(&m_view->Game().Playfield(), before.pPlayfield) << context;
        EXPECT_EQ(m_view->Game().Options().m_nWidth, before.nWidth) << context;
        EXPECT_EQ(m_view->Game().Options().m_nHeight, before.nHeight) << context;
        EXPECT_EQ(m_view->Fields().FilePath(), before.strFilePath) << context;
        EXPECT_EQ(m_view->Game().IsRunning(), before.bRunning) << context;
    }

    // These references are bound to members of the base fixture, which is constructed first.
    QTemporaryDir& m_home = m_fakes.m_home;
    // A folder of its own, so that listing it shows just the files written by the test and the
    // save commands.
    QTemporaryDir m_files;
    CScriptedPrompts& m_prompts = m_fakes.m_prompts;
};

TEST_F(PatternCommandsTest, Open_AsksWithTheFilterAndLoadsTheChosenFile)
{
    const QString path = Write(QStringLiteral("example.gameoflife"), kExampleFile);
    m_prompts.QueueFileChoice(path);
    // Sent by command id, so the routing from the menu command to its handler is covered too;
    // other tests call OnFileOpen directly.
    ASSERT_TRUE(m_view->OnCmdMsg(ID_FILE_OPEN));

    ASSERT_EQ(m_prompts.m_dialogs.size(), 1u);
    const CFileDialogSpec& dialog = m_prompts.m_dialogs[0];
    EXPECT_TRUE(dialog.bOpen);
    EXPECT_EQ(dialog.strDefaultExt, QStringLiteral("gameoflife"));
    EXPECT_TRUE(dialog.strInitialName.isEmpty());
    EXPECT_EQ(dialog.strFilter, kOpenFilter);
    EXPECT_TRUE(dialog.bFileMustExist);
    // One owner, the view: the file dialog was the only prompt.
    EXPECT_THAT(m_prompts.m_owners, ElementsAre(m_view.get()));

    EXPECT_THAT(m_prompts.m_warnings, IsEmpty());
    EXPECT_THAT(m_prompts.m_errors, IsEmpty());
    const CPlayfield& p = m_view->Game().Playfield();
    EXPECT_THAT(Picture(p), ElementsAre("x..", ".xx"));
    EXPECT_EQ(p.m_nGeneration, 0);
    // The history starts with the number of living cells in generation 0: one in "x.." and two in
    // ".xx" make 3.
    EXPECT_THAT(p.m_history, ElementsAre(3u));
    EXPECT_EQ(m_view->Game().Options().m_nWidth, 3);
    EXPECT_EQ(m_view->Game().Options().m_nHeight, 2);
    EXPECT_EQ(m_view->Fields().FilePath(), path);
}

TEST_F(PatternCommandsTest, Open_WhileRunning_KeepsRunningOnTheLoadedPattern)
{
    // A newly created view is already running; the test depends on that.
    ASSERT_TRUE(m_view->Game().IsRunning());
    // Timer 0 steps the generations and timer 1 is the restart timer, so after the load the first
    // must go on at the same period and the second stay off.
    const int period = m_view->Timers().GetTimerPeriod(0);
    m_prompts.QueueFileChoice(Write(QStringLiteral("a.gameoflife"), kExampleFile));
    m_view->OnFileOpen();
    EXPECT_TRUE(m_view->Game().IsRunning());
    EXPECT_TRUE(m_view->Timers().IsTimerActive(0));
    EXPECT_EQ(m_view->Timers().GetTimerPeriod(0), period);
    EXPECT_FALSE(m_view->Timers().IsTimerActive(1));

    // Opening leaves the pattern at generation 0, so one tick brings it to 1; the width of 3 shows
    // that the loaded field was stepped.
    m_view->OnTimer(0);
    EXPECT_EQ(m_view->Game().Playfield().m_nGeneration, 1);
    EXPECT_EQ(m_view->Game().Playfield().m_nWidth, 3);
}

TEST_F(PatternCommandsTest, Open_Cancelled_ChangesNothing)
{
    const CViewState before = State();
    m_prompts.QueueCancel();
    m_view->OnFileOpen();
    EXPECT_EQ(m_prompts.m_dialogs.size(), 1u);
    // The file path is part of the snapshot, so a cancelled dialog must not clear or alter it
    // either.
    ExpectUnchanged(before, "cancelled");
    EXPECT_THAT(m_prompts.m_warnings, IsEmpty());
    EXPECT_THAT(m_prompts.m_errors, IsEmpty());
}

TEST_F(PatternCommandsTest, LoadPattern_RejectedText_ShowsLinePosAndTheLine)
{
    struct CCase
    {
        std::string content;
        QString message;
    };
    // Line and pos count from 1: in the second line of the first case, the x after "version":1 is
    // the 12th character. In the second case, pos 7 is the closing quote of the repeated "width".
    // The third line has only 16 characters, so pos 21 shows that a tab counts for more than one
    // column. When an element is never closed, no place is known and both numbers are 0.
    const CCase cases[] = {
        {"{\r\n\"version\":1x,\r\n\"width\":1}",
         QStringLiteral("Format error at line 2, pos 12: \r\n\"version\":1x,")},
        {"{\"width\":1,\n\"width\":2}",
         QStringLiteral("Format error at line 2, pos 7: \r\n\"width\":2}")},
        {"{\n\t\"data\": [\"x\t\"]}",
         QStringLiteral("Format error at line 2, pos 21: \r\n\t\"data\": [\"x\t\"]}")},
        {"{\"version\":1,", QStringLiteral("Format error at line 0, pos 0: \r\n(error pos not "
                                           "detected - missing a closing element)")},
    };
    for (const CCase& c : cases)
    {
        m_prompts.m_warnings.clear();
        // Taken anew for each case, so a failure is reported for the case that caused it and not
        // again for those after it.
        const CViewState before = State();
        m_view->LoadPattern(Write(QStringLiteral("bad.gameoflife"), c.content));
        EXPECT_THAT(m_prompts.m_warnings, ElementsAre(c.message)) << c.content;
        ExpectUnchanged(before, c.content);
    }
}

TEST_F(PatternCommandsTest, LoadPattern_VeryLongLine_IsCutInTheMessage)
{
    // One bracket and 100000 digits come before the x, which puts it at pos 100002.
    const std::string content = "[" + std::string(100000, '1') + "x]";
    m_view->LoadPattern(Write(QStringLiteral("long.gameoflife"), content));
    ASSERT_EQ(m_prompts.m_warnings.size(), 1u);
    EXPECT_TRUE(m_prompts.m_warnings[0].startsWith(
        QStringLiteral("Format error at line 1, pos 100002: \r\n[111")));
    // The line has 100003 characters; the message keeps its beginning and ends in dots, so the
    // warning box stays readable.
    EXPECT_LT(m_prompts.m_warnings[0].size(), 1100);
    EXPECT_TRUE(m_prompts.m_warnings[0].endsWith(QStringLiteral("...")));
}

TEST_F(PatternCommandsTest, LoadPattern_NestedTooDeeply_IsAFormatErrorWhereTheBoundPassed)
{
    const std::string content = "\n" + std::string(1u << 20, '[');
    const CViewState before = State();
    m_view->LoadPattern(Write(QStringLiteral("nested.gameoflife"), content));
    ASSERT_EQ(m_prompts.m_warnings.size(), 1u);
    // Here the reason stands between the position and the quoted line, unlike the other format
    // errors. Only 80 characters go into the failure output, as the message quotes a long line.
    EXPECT_TRUE(m_prompts.m_warnings[0].startsWith(
        QStringLiteral("Format error at line 2, pos 100001: nested too deeply\r\n[[[")))
        << m_prompts.m_warnings[0].left(80).toStdString();
    ExpectUnchanged(before, "nested");
}

TEST_F(PatternCommandsTest, LoadPattern_ContentRefused_ShowsTheBareTextAndKeepsTheGame)
{
    struct CCase
    {
        std::string content;
        std::string message;
    };
    const CCase cases[] = {
        {R"({"width":3,"height":2,"data":[]})", "version not numeric"},
        {R"(["x"])", "version not numeric"},
        {R"({"version":1,"height":2,"data":[]})", "width not numeric"},
        {R"({"version":1,"width":3,"data":[]})", "height not numeric"},
        {R"({"version":1,"width":3,"height":2})", "data not an array"},
        {R"({"version":1,"width":3,"height":2,"data":["x","x","x"]})", "array size too small"},
        {R"({"version":1,"width":3,"height":1,"data":[1]})", "data row not string"},
        {R"({"version":1,"width":3,"height":1,"data":["\u0078"]})", "row string has escape chars"},
        {R"({"version":1,"width":3,"height":1,"data":["xxxx"]})", "row string longer than width"},
        {R"({"version":1,"width":-1,"height":1,"data":[""]})", "vector too long"},
        {R"({"version":1,"width":0,"height":5,"data":["","","","",""]})",
         "pattern size 0 x 5 refused: width and height must both be 0 or both at least 1"},
        {R"({"version":1,"width":65536,"height":65536,"data":[]})",
         "pattern size 65536 x 65536 refused: a side may be at most 65535 cells"},
    };
    for (const CCase& c : cases)
    {
        m_prompts.m_warnings.clear();
        const CViewState before = State();
        m_view->LoadPattern(Write(QStringLiteral("refused.gameoflife"), c.content));
        EXPECT_THAT(m_prompts.m_warnings, ElementsAre(QString::fromStdString(c.message)))
            << c.content;
        ExpectUnchanged(before, c.content);
    }
}

TEST_F(PatternCommandsTest, LoadPattern_WithBitmapOption_BuildsTheMirror)
{
    // Set before the load, because the bitmap mirror is built along with the new playfield.
    m_view->Game().Options().m_bDrawAsBitmap = true;
    m_view->LoadPattern(Write(QStringLiteral("a.gameoflife"), kExampleFile));
    const CPlayfield& p = m_view->Game().Playfield();
    ASSERT_NE(p.m_hBitmap, nullptr);
    // The top row is "x..": its living cell is mirrored as kCellAlive, and an empty one as
    // kCellLastFading.
    EXPECT_EQ(p.m_bitmapRows[0][0], kCellAlive);
    EXPECT_EQ(p.m_bitmapRows[0][1], kCellLastFading);
}

// Zero is accepted as a size when both sides are zero; the options then take 0 x 0 too.
TEST_F(PatternCommandsTest, LoadPattern_EmptyPattern_LoadsAZeroByZeroPlayfield)
{
    m_view->LoadPattern(
        Write(QStringLiteral("e.gameoflife"), R"({"version":1,"width":0,"height":0,"data":[]})"));
    EXPECT_THAT(m_prompts.m_warnings, IsEmpty());
    EXPECT_EQ(m_view->Game().Options().m_nWidth, 0);
    EXPECT_EQ(m_view->Game().Options().m_nHeight, 0);
    EXPECT_EQ(m_view->Game().Playfield().m_nCellCount, 0);
}

TEST_F(PatternCommandsTest, LoadPattern_RedrawsTheWholeView)
{
    m_view->ToggleRun(); // stopped, so that only the load changes the picture
    m_view->LoadPattern(Write(QStringLiteral("a.gameoflife"), kExampleFile));
    // Delivers the pending repaint first; the grab then makes sure the widget has painted into the
    // canvas image before its pixels are read.
    QCoreApplication::processEvents();
    (void)m_view->grab();
    const QImage& image = m_view->Canvas().GetImageRenderTarget().Image();
    const CRect client = m_view->GetClientRect();
    const std::vector<std::string> expected = {"x..", ".xx"};
    for (int i = 0; i < 2; ++i)
    {
        for (int k = 0; k < 3; ++k)
        {
            // Samples the middle of each cell: three columns lie at quarters of the client width
            // and two rows at thirds of its height. In an area of 800 x 600 that is x = 200, 400,
            // 600 and y = 200, 400.
            const int x = client.left + ((k + 1) * client.Width()) / 4;
            const int y = client.top + ((i + 1) * client.Height()) / 3;
            const QRgb want = expected[i][k] == 'x' ? qRgb(255, 0, 0) : qRgb(255, 255, 255);
            // The alpha byte is forced to opaque, as qRgb has it, so only the colours are
            // compared.
            EXPECT_EQ(image.pixel(x, y) | 0xFF000000U, want) << "cell " << k << "," << i;
        }
    }
}

TEST_F(PatternCommandsTest, Restart_ReloadsTheLoadedFile)
{
    const QString path = Write(QStringLiteral("a.gameoflife"), kExampleFile);
    m_view->LoadPattern(path);
    // Moves the field away from the loaded picture, so that the restart has something to undo.
    for (int i = 0; i < 5; ++i)
        m_view->OnTimer(0);
    m_view->ToggleRun(); // stop, then the restart timer of restart mode
    m_view->OnTimer(1);
    // Loaded afresh, then started: starting computes one generation at once.
    EXPECT_EQ(m_view->Game().Playfield().m_nGeneration, 1);
    // The first history entry is again the three living cells of the file, which a game merely
    // continued or newly randomised would not guarantee.
    EXPECT_EQ(m_view->Game().Playfield().m_history.front(), 3u);
    EXPECT_EQ(m_view->Game().Playfield().m_nWidth, 3);
    EXPECT_EQ(m_view->Fields().FilePath(), path);
    EXPECT_TRUE(m_view->Game().IsRunning());
}

// ---------------------------------------------------------------------------

TEST_F(PatternCommandsTest, SaveAs_AsksWithTheFilterAndWritesTheExactBytes)
{
    m_view->LoadPattern(Write(QStringLiteral("example.gameoflife"), kExampleFile));
    // This cell is '.' in the example, so the saved bytes must still equal kExampleFile.
    m_view->Game().Playfield().m_current[0][1] = 3; // fading: written as '.'
    const QString target = m_files.filePath(QStringLiteral("saved.gameoflife"));
    m_prompts.QueueFileChoice(target);
    ASSERT_TRUE(m_view->OnCmdMsg(ID_FILE_SAVE_AS));

    ASSERT_EQ(m_prompts.m_dialogs.size(), 1u);
    const CFileDialogSpec& dialog = m_prompts.m_dialogs[0];
    EXPECT_FALSE(dialog.bOpen);
    EXPECT_EQ(dialog.strDefaultExt, QStringLiteral("gameoflife"));
    // The full path of the loaded file is proposed, which makes saving over it the default choice.
    EXPECT_EQ(dialog.strInitialName, m_files.filePath(QStringLiteral("example.gameoflife")));
    EXPECT_EQ(dialog.strFilter, kSaveFilter);
    EXPECT_TRUE(dialog.bOverwritePrompt);
    EXPECT_FALSE(dialog.bFileMustExist);

    EXPECT_THAT(m_prompts.m_errors, IsEmpty());
    EXPECT_THAT(m_prompts.m_warnings, IsEmpty());
    // Compared byte for byte, including the \r\n line ends and the absence of one after the
    // closing brace.
    EXPECT_EQ(ReadBytes(target), QByteArray::fromStdString(kExampleFile));
    // Saving doesn't change which file a restart reloads.
    EXPECT_EQ(m_view->Fields().FilePath(), m_files.filePath(QStringLiteral("example.gameoflife")));
    // Hidden files are listed as well, so a temporary file left behind by the save would show up
    // here.
    EXPECT_THAT(
        QDir(m_files.path()).entryList(QDir::Files | QDir::Hidden),
        ElementsAre(QStringLiteral("example.gameoflife"), QStringLiteral("saved.gameoflife")));
}

TEST_F(PatternCommandsTest, SaveAs_AfterANewGame_ProposesNoName)
{
    m_view->LoadPattern(Write(QStringLiteral("example.gameoflife"), kExampleFile));
    // A new game drops the path of the loaded file, leaving Save As no name to propose.
    m_view->NewGame();
    m_prompts.QueueCancel();
    m_view->OnFileSaveAs();
    ASSERT_EQ(m_prompts.m_dialogs.size(), 1u);
    EXPECT_TRUE(m_prompts.m_dialogs[0].strInitialName.isEmpty());
    // Cancelling must not create anything, not even a temporary file.
    EXPECT_THAT(QDir(m_files.path()).entryList(QDir::Files | QDir::Hidden),
                ElementsAre(QStringLiteral("example.gameoflife")));
}

TEST_F(PatternCommandsTest, SaveThenOpen_RestoresTheLivingCellsAndTheSize)
{
    m_view->Game().Options().m_nWidth = 17;
    m_view->Game().Options().m_nHeight = 9;
    // The size in the options takes effect only when a new game is made.
    m_view->NewGame();
    // A few generations leave fading cells behind, which the file format can't hold.
    for (int i = 0; i < 3; ++i)
        m_view->OnTimer(0);
    const std::vector<std::string> before = Picture(m_view->Game().Playfield());
    const QString target = m_files.filePath(QStringLiteral("round.gameoflife"));
    m_prompts.QueueFileChoice(target);
    m_view->OnFileSaveAs();
    // Replaces the saved picture, so that a match at the end can only come from the file.
    m_view->NewGame();
    m_prompts.QueueFileChoice(target);
    m_view->OnFileOpen();

    // A file records just alive or not, so every mark other than 'x' is turned into '.' before the
    // comparison.
    std::vector<std::string> aliveOnly = before;
    for (std::string& row : aliveOnly)
        for (char& c : row)
            c = c == 'x' ? 'x' : '.';
    EXPECT_EQ(Picture(m_view->Game().Playfield()), aliveOnly);
    EXPECT_EQ(m_view->Game().Options().m_nWidth, 17);
    EXPECT_EQ(m_view->Game().Options().m_nHeight, 9);
    EXPECT_THAT(m_prompts.m_errors, IsEmpty());
}

TEST_F(PatternCommandsTest, SaveAs_CantCreate_ReportsNamingTheFile)
{
    // The folder is missing, so the system refuses to create a file in it; the report has to name
    // the path that was chosen.
    const QString target = m_files.filePath(QStringLiteral("no-such-folder/a.gameoflife"));
    m_prompts.QueueFileChoice(target);
    m_view->OnFileSaveAs();
    ASSERT_EQ(m_prompts.m_errors.size(), 1u);
    EXPECT_THAT(m_prompts.m_errors[0].toStdString(), HasSubstr(target.toStdString()));
    EXPECT_THAT(m_prompts.m_errors[0].toStdString(), HasSubstr("could not be saved"));
}

TEST_F(PatternCommandsTest, SaveAs_WriteFails_ExistingFileIsLeftAsItWas)
{
    // 300 rows of 300 cells take at least 90000 bytes, far above the limit of 8192 set below, so
    // the write is bound to fail partway.
    m_view->Game().Options().m_nWidth = 300;
    m_view->Game().Options().m_nHeight = 300;
    m_view->NewGame();
    const std::string original = kExampleFile;
    // Written before the limit is set; it is the file that the failed save must leave alone.
    const QString target = Write(QStringLiteral("keep.gameoflife"), original);

    // A file size limit makes the system refuse the bytes, as a full disk would.
    rlimit saved = {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Exceeding the limit raises SIGXFSZ, which ends the process by default. Once it is ignored,
    // the write returns an error instead and the save can report it.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // Only the soft limit is lowered; the hard one stays, so the process may raise the soft limit
    // again afterwards.
    limited.rlim_cur = 8192;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    m_prompts.QueueFileChoice(target);
    m_view->OnFileSaveAs();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // Limit and handler apply to the whole process, so both are restored before the checks: a
    // failing ASSERT returns from the test at once and would leave them in force for later tests.
    std::signal(SIGXFSZ, previousHandler);

    ASSERT_EQ(m_prompts.m_errors.size(), 1u);
    EXPECT_THAT(m_prompts.m_errors[0].toStdString(), HasSubstr(target.toStdString()));
    EXPECT_THAT(m_prompts.m_errors[0].toStdString(), HasSubstr("disk is full"));
    EXPECT_EQ(ReadBytes(target), QByteArray::fromStdString(original));
    // The partly written file has to be gone too, whatever its name.
    EXPECT_THAT(QDir(m_files.path()).entryList(QDir::Files | QDir::Hidden),
                ElementsAre(QStringLiteral("keep.gameoflife")));
}

TEST(PatternFileErrorText, NamesTheFileAndTheReason)
{
    struct CCase
    {
        CFileException::Cause cause;
        long osError;
        bool saving;
        std::string contains;
    };
    // The same cause reads differently for loading and saving, as the first two rows show. While
    // saving, a file not found is put down to the folder, since the target itself need not exist
    // yet.
    const CCase cases[] = {
        {CFileException::accessDenied, -1, false, "Access to \"/p/a.gameoflife\" was denied"},
        {CFileException::accessDenied, 13, true,
         "\"/p/a.gameoflife\" could not be saved: access was denied"},
        {CFileException::diskFull, 28, true, "the disk is full"},
        {CFileException::fileNotFound, 2, true, "the folder does not exist"},
        {CFileException::hardIO, 5, true, "input/output error"},
        {CFileException::genericException, 0, true, "could not be written. An existing file"},
    };
    for (const CCase& c : cases)
    {
        CFileException e(c.cause, c.osError, "/p/a.gameoflife");
        e.m_bExistingFileKept = true;
        EXPECT_THAT(PatternFileErrorText(e, c.saving).toStdString(), HasSubstr(c.contains))
            << "cause " << c.cause;
    }
}

TEST(RunReportingErrors, ReportsTheFrameworksExceptionsAndStopsThem)
{
    // Carries the name of a temporary file, one the user never chose; the renamed case below
    // expects the chosen name in its place.
    const CFileException diskFull(CFileException::diskFull, 28, "/p/.a.gameoflife.tmp");
    struct CCase
    {
        const char* what;
        std::function<void()> action;
        bool saving;
        QString fileName;
        QString report; // empty: the action ends normally, nothing is reported
    };
    // An empty file name keeps the one in the exception, so the plain saving case reports the
    // temporary name. Both kinds of memory failure, the framework's and the standard library's,
    // give the same text.
    const CCase cases[] = {
        {"nothing thrown", [] {}, false, {}, {}},
        {"file exception while loading",
         [] { AfxThrowFileException(CFileException::accessDenied, -1, "/p/a.gameoflife"); },
         false,
         {},
         PatternFileErrorText(CFileException(CFileException::accessDenied, -1, "/p/a.gameoflife"),
                              false)},
        {"file exception while saving",
         [&] { throw diskFull; },
         true,
         {},
         PatternFileErrorText(diskFull, true)},
        {"file exception renamed", [&] { throw diskFull; }, true, QStringLiteral("/p/a.gameoflife"),
         PatternFileErrorText(CFileException(CFileException::diskFull, 28, "/p/a.gameoflife"),
                              true)},
        {"framework memory exception",
         [] { throw CMemoryException(); },
         true,
         {},
         PatternMemoryErrorText()},
        {"library allocation failure",
         [] { throw std::bad_alloc(); },
         false,
         {},
         PatternMemoryErrorText()},
    };
    for (const CCase& c : cases)
    {
        // New prompts for each case, so nothing has to be cleared in between.
        CScriptedPrompts prompts;
        QWidget owner;
        // Returns true only if the action ran to its end; a reported exception gives false, which
        // lets a caller skip the steps that depend on success.
        const bool completed = RunReportingErrors(prompts, &owner, c.saving, c.action, c.fileName);
        EXPECT_EQ(completed, c.report.isEmpty()) << c.what;
        if (c.report.isEmpty())
        {
            EXPECT_THAT(prompts.m_errors, IsEmpty()) << c.what;
            continue;
        }
        // Exactly one error box, owned by the given widget, and no warning besides it.
        EXPECT_THAT(prompts.m_errors, ElementsAre(c.report)) << c.what;
        EXPECT_THAT(prompts.m_owners, ElementsAre(&owner)) << c.what;
        EXPECT_THAT(prompts.m_warnings, IsEmpty()) << c.what;
    }
}

// An exception of any type it does not report has to reach the caller unchanged, not be swallowed
// or described as a file error.
TEST(RunReportingErrors, LetsOtherExceptionsThrough)
{
    CScriptedPrompts prompts;
    EXPECT_THROW(RunReportingErrors(prompts, nullptr, false,
                                    [] { throw std::runtime_error("not the boundary's"); }),
                 std::runtime_error);
    // Nothing may be shown on the way out either, or the user would see a report for an error that
    // is still travelling.
    EXPECT_THAT(prompts.m_errors, IsEmpty());
}

} // namespace
