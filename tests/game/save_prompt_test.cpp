// Never losing an edit: what makes the field "changed", the '*' in the
// title, and "Save the changes to NAME?" before every way out of the view
// that would discard a changed field, with each of its three answers; the
// restart after a settled population never asks and never discards.
#include "game/child_view.h"
#include "game/resource.h"
#include "support/test_services.h"
#include "support/view_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <string>

namespace
{
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char* kGlider = "x = 3, y = 3\nbo$2bo$3o!\n";

class SavePromptTest : public CViewFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_files.isValid());
        CreateView(640, 480);
        m_view->ToggleRun(); // stopped
    }

    QString Write(const QString& name, const std::string& content)
    {
        const QString path = m_files.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content.data(), qint64(content.size()));
        return path;
    }
    // An edit by the user: a stroke that turns the top left cell.
    void Edit()
    {
        const bool alive = m_view->Game().Playfield().m_current[0][0] == kCellAlive;
        m_view->Game().Stroke().Begin(alive ? kCellEmpty : kCellAlive,
                                      CPoint{m_view->Canvas().ViewTransform().CentreX(0),
                                             m_view->Canvas().ViewTransform().CentreY(0)});
        (void)m_view->Game().Stroke().To(m_view->Game().Playfield(),
                                         m_view->Canvas().ViewTransform(),
                                         CPoint{m_view->Canvas().ViewTransform().CentreX(0),
                                                m_view->Canvas().ViewTransform().CentreY(0)});
        m_view->Game().EndStroke();
    }
    [[nodiscard]] QString Title() const { return m_view->window()->windowTitle(); }

    CScriptedPrompts& m_prompts = m_fakes.m_prompts;
    QTemporaryDir m_files;
};

TEST_F(SavePromptTest, EditsChangeTheField_RunningAndSavingDoNot)
{
    EXPECT_FALSE(m_view->Game().Editor().IsChanged()) << "a new game is unchanged";
    m_view->StepAndDraw();
    EXPECT_FALSE(m_view->Game().Editor().IsChanged()) << "running is no change";
    EXPECT_EQ(Title(), QStringLiteral("Brimora"));

    const std::function<void()> edits[] = {
        [this] { Edit(); },
        [this] { m_view->OnCmdMsg(ID_EDIT_CLEAR); },
        [this] { m_view->OnCmdMsg(ID_EDIT_FILL_RANDOM); },
        [this] { m_view->OnCmdMsg(ID_EDIT_FLIP_LEFT_RIGHT); },
        [this] { m_view->OnCmdMsg(ID_EDIT_CUT); },
    };
    int n = 0;
    for (const std::function<void()>& edit : edits)
    {
        m_view->OnCmdMsg(ID_FILE_NEW);
        ASSERT_FALSE(m_view->Game().Editor().IsChanged()) << n;
        edit();
        EXPECT_TRUE(m_view->Game().Editor().IsChanged()) << n;
        EXPECT_EQ(Title(), QStringLiteral("*Brimora")) << n;
        ++n;
    }

    // A save that worked leaves the field unchanged, under its new name.
    Edit();
    const QString path = m_files.filePath(QStringLiteral("saved.rle"));
    m_prompts.QueueFileChoice(path);
    m_view->OnCmdMsg(ID_FILE_SAVE_AS);
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_FALSE(m_view->Game().Editor().IsChanged());
    EXPECT_FALSE(Title().startsWith(QLatin1Char('*')));
    // Opening a file gives an unchanged field too.
    Edit();
    m_view->Fields().OpenPattern(Write(QStringLiteral("glider.rle"), kGlider));
    EXPECT_FALSE(m_view->Game().Editor().IsChanged());
    EXPECT_EQ(Title(), QStringLiteral("glider.rle - Brimora"));
    Edit();
    EXPECT_EQ(Title(), QStringLiteral("*glider.rle - Brimora"));
}

TEST_F(SavePromptTest, UndoOfAWholeField_BringsBackTheGameWithItsOwnChangedState)
{
    // Two files opened, neither edited: undoing the second Open brings back
    // the first unchanged, and redoing it the second.
    m_view->Fields().OpenPattern(Write(QStringLiteral("glider.rle"), kGlider));
    m_view->Fields().OpenPattern(Write(QStringLiteral("block.rle"), "x = 2, y = 2\n2o$2o!\n"));
    m_view->OnCmdMsg(ID_EDIT_UNDO);
    EXPECT_FALSE(m_view->Game().Editor().IsChanged());
    EXPECT_EQ(Title(), QStringLiteral("glider.rle - Brimora"));
    m_view->OnCmdMsg(ID_EDIT_REDO);
    EXPECT_FALSE(m_view->Game().Editor().IsChanged());
    EXPECT_EQ(Title(), QStringLiteral("block.rle - Brimora"));

    // An edited game left by an Open (Discard) comes back edited.
    Edit();
    m_prompts.QueueSaveChangesAnswer(CSaveChangesAnswer::Discard);
    m_view->Fields().OpenPattern(Write(QStringLiteral("glider2.rle"), kGlider));
    ASSERT_FALSE(m_view->Game().Editor().IsChanged());
    m_view->OnCmdMsg(ID_EDIT_UNDO);
    EXPECT_TRUE(m_view->Game().Editor().IsChanged());
    EXPECT_EQ(Title(), QStringLiteral("*block.rle - Brimora"));

    // Clear then its Undo: the field as it was, unchanged as it was.
    m_view->Fields().OpenPattern(Write(QStringLiteral("glider3.rle"), kGlider));
    m_view->OnCmdMsg(ID_EDIT_CLEAR);
    EXPECT_TRUE(m_view->Game().Editor().IsChanged());
    m_view->OnCmdMsg(ID_EDIT_UNDO);
    EXPECT_FALSE(m_view->Game().Editor().IsChanged());
}

TEST_F(SavePromptTest, StampAndUndo_AreChanges)
{
    m_view->Fields().OpenPattern(Write(QStringLiteral("glider.rle"), kGlider));
    m_fakes.m_clipboard.m_strText = QString::fromLatin1(kGlider);
    m_view->OnCmdMsg(ID_EDIT_PASTE);
    ASSERT_TRUE(m_view->Game().Editor().IsPasting());
    EXPECT_FALSE(m_view->Game().Editor().IsChanged()) << "a floating paste changes nothing yet";
    const CViewTransform& view = m_view->Canvas().ViewTransform();
    const qreal dpr = m_view->devicePixelRatioF();
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {},
                      QPoint(int(view.CentreX(5) / dpr), int(view.CentreY(5) / dpr)));
    EXPECT_FALSE(m_view->Game().Editor().IsPasting());
    EXPECT_TRUE(m_view->Game().Editor().IsChanged()) << "the stamp";
    m_prompts.QueueFileChoice(m_files.filePath(QStringLiteral("stamped.rle")));
    m_view->OnCmdMsg(ID_FILE_SAVE_AS);
    ASSERT_FALSE(m_view->Game().Editor().IsChanged());
    m_view->OnCmdMsg(ID_EDIT_UNDO);
    EXPECT_TRUE(m_view->Game().Editor().IsChanged()) << "the Undo";
}

// Undo back to the game as it was opened or saved takes the '*' away, and
// only then: an edit before the save, a Clear before it, a Redo away from it
// leave the game changed.
TEST_F(SavePromptTest, UndoBackToTheOpenedOrSavedGame_IsUnchanged)
{
    m_view->Fields().OpenPattern(Write(QStringLiteral("glider.rle"), kGlider));
    Edit();
    m_view->OnCmdMsg(ID_EDIT_FLIP_LEFT_RIGHT);
    ASSERT_TRUE(m_view->Game().Editor().IsChanged());
    m_view->OnCmdMsg(ID_EDIT_UNDO);
    EXPECT_TRUE(m_view->Game().Editor().IsChanged()) << "the stroke is still there";
    m_view->OnCmdMsg(ID_EDIT_UNDO);
    EXPECT_FALSE(m_view->Game().Editor().IsChanged()) << "back to the file";
    EXPECT_EQ(Title(), QStringLiteral("glider.rle - Brimora"));
    m_view->OnCmdMsg(ID_EDIT_REDO);
    EXPECT_TRUE(m_view->Game().Editor().IsChanged()) << "the stroke again";

    // After a save the saved game is the one to come back to.
    m_prompts.QueueFileChoice(m_files.filePath(QStringLiteral("saved.rle")));
    m_view->OnCmdMsg(ID_FILE_SAVE_AS);
    ASSERT_FALSE(m_view->Game().Editor().IsChanged());
    m_view->OnCmdMsg(ID_EDIT_UNDO);
    EXPECT_TRUE(m_view->Game().Editor().IsChanged()) << "the stroke taken back is no saved game";
    m_view->OnCmdMsg(ID_EDIT_REDO);
    Edit();
    m_view->OnCmdMsg(ID_EDIT_UNDO);
    EXPECT_FALSE(m_view->Game().Editor().IsChanged()) << "back to the saved game";

    // A Clear saved, then undone: the field before the Clear is no saved game.
    m_view->OnCmdMsg(ID_EDIT_CLEAR);
    m_prompts.QueueFileChoice(m_files.filePath(QStringLiteral("cleared.rle")));
    m_view->OnCmdMsg(ID_FILE_SAVE_AS);
    ASSERT_FALSE(m_view->Game().Editor().IsChanged());
    m_view->OnCmdMsg(ID_EDIT_UNDO);
    EXPECT_TRUE(m_view->Game().Editor().IsChanged());
}

// Each way out of the view that replaces the field, with each answer.
struct WayOut
{
    const char* name;
    // Sets up what the way out needs (a file, the clipboard) and takes it;
    // `openChoice` is queued first when the way out shows an open dialog.
    std::function<void(SavePromptTest&, CChildView&, CScriptedPrompts&, CTestServices&,
                       const QString& pattern)>
        take;
    bool bOpenDialogFirst;
};

class SavePromptWayOutTest : public SavePromptTest,
                             public ::testing::WithParamInterface<std::tuple<int, int>>
{
};

const WayOut kWaysOut[] = {
    {"New",
     [](SavePromptTest&, CChildView& view, CScriptedPrompts&, CTestServices&, const QString&)
     { view.OnCmdMsg(ID_FILE_NEW); },
     false},
    {"Open",
     [](SavePromptTest&, CChildView& view, CScriptedPrompts&, CTestServices&, const QString&)
     { view.OnCmdMsg(ID_FILE_OPEN); },
     true},
    {"Open Sample or a drop",
     [](SavePromptTest&, CChildView& view, CScriptedPrompts&, CTestServices&,
        const QString& pattern) { view.Fields().OpenPattern(pattern); },
     false},
    {"Paste as New Game",
     [](SavePromptTest&, CChildView& view, CScriptedPrompts&, CTestServices& fakes, const QString&)
     {
         fakes.m_clipboard.m_strText = QString::fromLatin1(kGlider);
         view.OnCmdMsg(ID_EDIT_PASTE_NEW_GAME);
     },
     false},
    {"Paste larger than the field",
     [](SavePromptTest&, CChildView& view, CScriptedPrompts&, CTestServices& fakes, const QString&)
     {
         fakes.m_clipboard.m_strText = QStringLiteral("x = 90, y = 1\n90o!\n");
         view.OnCmdMsg(ID_EDIT_PASTE);
     },
     false},
};

const CSaveChangesAnswer kAnswers[] = {CSaveChangesAnswer::Save, CSaveChangesAnswer::Discard,
                                       CSaveChangesAnswer::Cancel};

TEST_P(SavePromptWayOutTest, AsksOnce_AndEachAnswerDoesWhatItSays)
{
    const WayOut& way = kWaysOut[std::get<0>(GetParam())];
    const CSaveChangesAnswer answer = kAnswers[std::get<1>(GetParam())];
    const std::string label =
        std::string(way.name) + ", answer " + std::to_string(std::get<1>(GetParam()));
    const QString pattern = Write(QStringLiteral("glider.rle"), kGlider);
    Edit();
    ASSERT_TRUE(m_view->Game().Editor().IsChanged());
    const CPlayfield* edited = &m_view->Game().Playfield();
    const std::size_t steps = m_view->Game().UndoStack().UndoCount();
    const QString saved = m_files.filePath(QStringLiteral("edited.rle"));
    if (way.bOpenDialogFirst)
        m_prompts.QueueFileChoice(pattern);
    m_prompts.QueueSaveChangesAnswer(answer);
    if (answer == CSaveChangesAnswer::Save)
        m_prompts.QueueFileChoice(saved);

    way.take(*this, *m_view, m_prompts, m_fakes, pattern);

    EXPECT_THAT(m_prompts.m_saveQuestions,
                ElementsAre(QStringLiteral("Save the changes to Untitled?")))
        << label;
    if (answer == CSaveChangesAnswer::Cancel)
    {
        // Everything as it was.
        EXPECT_EQ(&m_view->Game().Playfield(), edited) << label;
        EXPECT_TRUE(m_view->Game().Editor().IsChanged()) << label;
        EXPECT_EQ(m_view->Game().UndoStack().UndoCount(), steps) << label;
        EXPECT_FALSE(m_view->Game().Editor().IsPasting()) << label;
        EXPECT_EQ(Title(), QStringLiteral("*Brimora")) << label;
        return;
    }
    EXPECT_NE(&m_view->Game().Playfield(), edited) << label;
    EXPECT_FALSE(m_view->Game().Editor().IsChanged()) << label;
    EXPECT_FALSE(Title().startsWith(QLatin1Char('*'))) << label;
    // Save wrote the edited field before it went; Discard wrote nothing.
    EXPECT_EQ(QFileInfo::exists(saved), answer == CSaveChangesAnswer::Save) << label;
    EXPECT_THAT(m_prompts.m_warnings, IsEmpty()) << label;
}

INSTANTIATE_TEST_SUITE_P(EveryWayAndAnswer, SavePromptWayOutTest,
                         ::testing::Combine(::testing::Range(0, int(std::size(kWaysOut))),
                                            ::testing::Range(0, 3)));

TEST_F(SavePromptTest, SaveWhoseDialogIsCancelled_CancelsTheWayOut)
{
    Edit();
    const CPlayfield* edited = &m_view->Game().Playfield();
    m_prompts.QueueSaveChangesAnswer(CSaveChangesAnswer::Save);
    m_prompts.QueueCancel();
    m_view->OnCmdMsg(ID_FILE_NEW);
    EXPECT_EQ(&m_view->Game().Playfield(), edited);
    EXPECT_TRUE(m_view->Game().Editor().IsChanged());
}

TEST_F(SavePromptTest, UnchangedField_GoesWithoutAQuestion_AndTheQuestionNamesTheFile)
{
    m_view->OnCmdMsg(ID_FILE_NEW);
    m_view->Fields().OpenPattern(Write(QStringLiteral("glider.rle"), kGlider));
    EXPECT_THAT(m_prompts.m_saveQuestions, IsEmpty());
    Edit();
    m_prompts.QueueSaveChangesAnswer(CSaveChangesAnswer::Cancel);
    m_view->OnCmdMsg(ID_FILE_NEW);
    EXPECT_THAT(m_prompts.m_saveQuestions,
                ElementsAre(QStringLiteral("Save the changes to glider.rle?")));
}

TEST_F(SavePromptTest, RestartAfterSettling_NeverAsks_AndStopsAChangedField)
{
    m_view->Game().Options().m_nStagnationMode = int(CStagnationMode::Restart);
    // A block on a field of its own settles at once; an edit changes it.
    m_view->Fields().OpenPattern(Write(QStringLiteral("block.rle"), "x = 2, y = 2\n2o$2o!\n"));
    Edit();
    const CPlayfield* edited = &m_view->Game().Playfield();
    m_view->ToggleRun();
    for (int i = 0; i < 200 && m_view->Game().IsRunning(); ++i)
        m_view->OnTimer(0);
    EXPECT_FALSE(m_view->Game().IsRunning());
    EXPECT_FALSE(m_view->Game().IsRestartPending()) << "no restart of a changed field";
    EXPECT_FALSE(m_view->Timers().IsTimerActive(1));
    EXPECT_EQ(&m_view->Game().Playfield(), edited);
    EXPECT_THAT(m_prompts.m_saveQuestions, IsEmpty());
    ASSERT_FALSE(m_fakes.m_bar.m_messages.empty());
    EXPECT_EQ(m_fakes.m_bar.m_messages.back().first,
              QStringLiteral("Stopped: the playfield has changes a new game would discard"));

    // Unchanged, the same field restarts as it always did (opening it asks
    // about the stopped, changed one first; the script discards it).
    m_view->Fields().OpenPattern(Write(QStringLiteral("block.rle"), "x = 2, y = 2\n2o$2o!\n"));
    ASSERT_EQ(m_prompts.m_saveQuestions.size(), 1U);
    m_prompts.m_saveQuestions.clear();
    m_view->ToggleRun();
    for (int i = 0; i < 200 && m_view->Game().IsRunning(); ++i)
        m_view->OnTimer(0);
    EXPECT_TRUE(m_view->Game().IsRestartPending());
    EXPECT_THAT(m_prompts.m_saveQuestions, IsEmpty());
}

} // namespace
