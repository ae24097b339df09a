// The frame's ways out of a changed field: closing the window, File > Exit
// and Ctrl+Q, a dropped file and a sample each ask "Save the changes to
// NAME?" first, and each answer does what it says.
#include "app/main_frame.h"
#include "game/resource.h"
#include "support/app_fixture.h"

#include <gmock/gmock.h>

#include <QAction>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>
#include <memory>
#include <string>

namespace
{
using ::testing::ElementsAre;

// Pairs five ways of leaving a changed field with three answers to the save question and runs each
// pair through one parameterized test. The test edits a single cell, queues the answer, takes the
// way out, then checks the question, the saved file, the window and the field. Answers have to be
// queued before the way is taken, because the question is asked and answered inside that call. A
// last test closes an unedited frame and expects no question.
struct WayOut
{
    const char* name;
    std::function<void(CMainFrame&, const QString& file)> take;
    // The window closes (else a new field takes the changed one's place).
    bool bCloses;
};

// The test parameter is an index into this table and the range is taken from its size, so an added
// entry is tested without further changes.
const WayOut kWaysOut[] = {
    {"closing the window", [](CMainFrame& frame, const QString&) { frame.close(); }, true},
    {"File > Exit", [](CMainFrame& frame, const QString&) { frame.ExecuteCommand(ID_APP_EXIT); },
     true},
    {"Ctrl+Q",
     [](CMainFrame& frame, const QString&)
     { QTest::keyClick(&frame.m_wndView, Qt::Key_Q, Qt::ControlModifier); },
     true},
    {"a drop",
     [](CMainFrame& frame, const QString& file)
     {
         QMimeData data;
         data.setUrls({QUrl::fromLocalFile(file)});
         QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton,
                               Qt::NoModifier);
         QCoreApplication::sendEvent(&frame, &enter);
         QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
         // The drop is sent whether or not the enter was accepted; a refusal would show later, as
         // a missing question.
         QCoreApplication::sendEvent(&frame, &drop);
     },
     false},
    {"Open Sample",
     [](CMainFrame& frame, const QString&)
     {
         const QList<QAction*> samples = frame.GetSampleMenu()->actions();
         // This leaves only the lambda, so the test body carries on after a failure here.
         ASSERT_FALSE(samples.isEmpty());
         samples.front()->trigger();
     },
     false},
};

// The number in a failure label is an index into this array: 0 is Save, 1 Discard and 2 Cancel.
const CSaveChangesAnswer kAnswers[] = {CSaveChangesAnswer::Save, CSaveChangesAnswer::Discard,
                                       CSaveChangesAnswer::Cancel};

// The tuple holds the index of the way out, then the index of the answer.
class SavePromptFrameTest : public AppTest,
                            public ::testing::WithParamInterface<std::tuple<int, int>>
{
};

TEST_P(SavePromptFrameTest, AsksOnce_AndEachAnswerDoesWhatItSays)
{
    const WayOut& way = kWaysOut[std::get<0>(GetParam())];
    const CSaveChangesAnswer answer = kAnswers[std::get<1>(GetParam())];
    const std::string label =
        std::string(way.name) + ", answer " + std::to_string(std::get<1>(GetParam()));
    QTemporaryDir files;
    const QString pattern = files.filePath(QStringLiteral("blinker.rle"));
    {
        // The inner scope closes the file, so its content is written out before the drop opens it.
        QFile file(pattern);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x = 3, y = 1\n3o!\n");
    }
    CMainFrame frame(m_fakes.Services());
    ASSERT_TRUE(frame.LoadFrame());
    // Qt fires a window's shortcuts only while that window is active, which the Ctrl+Q case
    // depends on.
    ASSERT_TRUE(ShowActive(frame, frame.m_wndView));
    CChildView& view = frame.m_wndView;
    // A new frame's game is already running, so this toggle stops it and the stroke below is the
    // only change to the cells.
    view.ToggleRun();
    // An edit: a stroke that turns the top left cell.
    const bool alive = view.Game().Playfield().m_current[0][0] == kCellAlive;
    // The field is random, so the stroke paints the opposite of what the cell holds; painting the
    // same state would change nothing. Begin and To both get the centre of cell (0, 0), which
    // keeps the stroke to one cell.
    view.Game().Stroke().Begin(
        alive ? kCellEmpty : kCellAlive,
        CPoint{view.Canvas().ViewTransform().CentreX(0), view.Canvas().ViewTransform().CentreY(0)});
    (void)view.Game().Stroke().To(
        view.Game().Playfield(), view.Canvas().ViewTransform(),
        CPoint{view.Canvas().ViewTransform().CentreX(0), view.Canvas().ViewTransform().CentreY(0)});
    view.Game().EndStroke();
    // The question depends on this flag, so without it the checks below would mean nothing.
    ASSERT_TRUE(view.Game().Editor().IsChanged());
    // Kept only to compare addresses and never dereferenced, since the field may be gone once
    // another one is opened.
    const CPlayfield* edited = &view.Game().Playfield();
    const QString saved = files.filePath(QStringLiteral("edited.rle"));
    m_fakes.m_prompts.QueueSaveChangesAnswer(answer);
    // The field has no file yet, so Save goes on to ask for a name and needs a second answer.
    if (answer == CSaveChangesAnswer::Save)
        m_fakes.m_prompts.QueueFileChoice(saved);

    way.take(frame, pattern);
    QCoreApplication::processEvents();

    // Matching a list of exactly one string checks the wording and also that the question came
    // only once.
    EXPECT_THAT(m_fakes.m_prompts.m_saveQuestions,
                ElementsAre(QStringLiteral("Save the changes to Untitled?")))
        << label;
    EXPECT_EQ(QFileInfo::exists(saved), answer == CSaveChangesAnswer::Save) << label;
    if (answer == CSaveChangesAnswer::Cancel)
    {
        // After Cancel the same field object must still be there, and still count as changed.
        EXPECT_TRUE(frame.isVisible()) << label;
        EXPECT_EQ(&view.Game().Playfield(), edited) << label;
        EXPECT_TRUE(view.Game().Editor().IsChanged()) << label;
        return;
    }
    if (way.bCloses)
    {
        EXPECT_FALSE(frame.isVisible()) << label;
    }
    else
    {
        EXPECT_TRUE(frame.isVisible()) << label;
        EXPECT_NE(&view.Game().Playfield(), edited) << label;
        EXPECT_FALSE(view.Game().Editor().IsChanged()) << label;
    }
}

// Five ways times three answers make 15 tests. The answer range is a literal 3, so a longer
// kAnswers needs it raised too.
INSTANTIATE_TEST_SUITE_P(EveryWayAndAnswer, SavePromptFrameTest,
                         ::testing::Combine(::testing::Range(0, int(std::size(kWaysOut))),
                                            ::testing::Range(0, 3)));

// The random field of a new frame counts as unchanged until it is edited.
TEST_F(AppTest, Closing_AnUnchangedField_AsksNothing)
{
    CMainFrame frame(m_fakes.Services());
    ASSERT_TRUE(frame.LoadFrame());
    frame.show();
    EXPECT_TRUE(frame.close());
    EXPECT_TRUE(m_fakes.m_prompts.m_saveQuestions.empty());
}

} // namespace
