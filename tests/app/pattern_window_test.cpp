// The window's ways in for patterns: File > Open Sample with the samples
// built into the program, files dropped on the window, and the title that
// names the open file.
#include "app/brimora_app.h"
#include "app/main_frame.h"
#include "app/resources.h"
#include "game/resource.h"
#include "support/app_fixture.h"

#include <gmock/gmock.h>

#include <QAction>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

namespace
{
using ::testing::IsEmpty;

// Builds a real frame on the fixture's fake services, opens patterns in it by several routes, then
// checks the view, the title and the prompts the fakes recorded. Each test calls Load first,
// because DragAndDrop sends its events to the frame kept in m_frame. Patterns are either built-in
// samples under ":/patterns/" or files that Write puts into m_files. Since the prompts are fakes,
// a refused file shows up as an entry in their warning or error list.
class PatternWindowTest : public AppTest
{
protected:
    // EXPECT is used because ASSERT needs a void function, so a failed LoadFrame is recorded and
    // the test goes on. The reference stays good until the fixture ends or Load is called again.
    CMainFrame& Load()
    {
        m_frame = std::make_unique<CMainFrame>(m_fakes.Services());
        EXPECT_TRUE(m_frame->LoadFrame());
        return *m_frame;
    }

    // Returns the full path. The local QFile closes on return, so the content is on disk before
    // the frame reads it.
    QString Write(const QString& name, const QByteArray& content)
    {
        const QString path = m_files.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        return path;
    }

    // Drags `data` over the frame and drops it; returns whether the drag was
    // accepted.
    bool DragAndDrop(const QMimeData& data)
    {
        const QPoint at(20, 20);
        // The event keeps only a pointer to the data. sendEvent delivers before it returns, so an
        // object on the caller's stack lives long enough.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_frame.get(), &enter);
        // Qt sends no drop after a refused enter, so the helper stops here as well.
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_frame.get(), &drop);
        return drop.isAccepted();
    }

    QTemporaryDir m_files;
    // Declared after m_files, so the frame is destroyed before the temporary directory is removed.
    std::unique_ptr<CMainFrame> m_frame;
};

TEST_F(PatternWindowTest, SampleMenu_ListsEverySampleByName_AndOpensOne)
{
    CMainFrame& frame = Load();
    QMenu* menu = frame.GetSampleMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), QStringLiteral("Open &Sample"));
    QStringList names;
    QAction* glider = nullptr;
    for (QAction* action : menu->actions())
    {
        names << action->text();
        // The sample is found by its path, which leaves its text free to be checked on its own
        // below.
        if (action->data().toString() == QStringLiteral(":/patterns/glider.rle"))
            glider = action;
    }
    // One entry per file in res/patterns, each by the name inside it.
    EXPECT_EQ(names.size(), static_cast<qsizetype>(SamplePatterns().size()));
    // Without this floor an empty sample list would pass the comparison above as 0 == 0.
    EXPECT_GE(names.size(), 10);
    EXPECT_TRUE(names.contains(QStringLiteral("Gosper glider gun")))
        << names.join(',').toStdString();
    ASSERT_NE(glider, nullptr);
    EXPECT_EQ(glider->text(), QStringLiteral("Glider"));

    glider->trigger();
    EXPECT_THAT(m_prompts.m_warnings, IsEmpty());
    EXPECT_THAT(m_prompts.m_errors, IsEmpty());
    CChildView& view = frame.m_wndView;
    // A glider has five live cells, and generation 0 shows that the game has not stepped since the
    // file was opened.
    EXPECT_EQ(view.Game().Playfield().m_nPopulation, 5U);
    EXPECT_EQ(view.Game().Playfield().m_nGeneration, 0);
    EXPECT_EQ(view.Fields().FilePath(), QStringLiteral(":/patterns/glider.rle"));
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("glider.rle - Brimora"));
}

TEST_F(PatternWindowTest, EverySample_OpensWithoutAComplaint)
{
    CMainFrame& frame = Load();
    for (const CSamplePattern& sample : SamplePatterns())
    {
        frame.m_wndView.Fields().OpenPattern(sample.strPath);
        // The lists are not cleared between samples, so one complaint fails the later samples too;
        // the first path printed is the one to look at.
        EXPECT_THAT(m_prompts.m_warnings, IsEmpty()) << sample.strPath.toStdString();
        EXPECT_THAT(m_prompts.m_errors, IsEmpty()) << sample.strPath.toStdString();
        EXPECT_GT(frame.m_wndView.Game().Playfield().m_nPopulation, 0U)
            << sample.strPath.toStdString();
    }
}

TEST_F(PatternWindowTest, SaveAsAfterASample_ProposesItsNameAlone)
{
    CMainFrame& frame = Load();
    frame.m_wndView.Fields().OpenPattern(QStringLiteral(":/patterns/acorn.rle"));
    // The answer must be queued before the command, which asks for it while it runs. Cancelling
    // writes no file, yet the dialog's proposed name is still recorded.
    m_prompts.QueueCancel();
    frame.ExecuteCommand(ID_FILE_SAVE_AS);
    ASSERT_EQ(m_prompts.m_dialogs.size(), 1U);
    EXPECT_EQ(m_prompts.m_dialogs[0].strInitialName, QStringLiteral("acorn.rle"));
}

TEST_F(PatternWindowTest, DroppedFile_OpensAsThroughFileOpen)
{
    CMainFrame& frame = Load();
    EXPECT_TRUE(frame.acceptDrops());
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("Brimora"));
    const QString path = Write(QStringLiteral("block.cells"), "OO\nOO\n");
    QMimeData files;
    // The remote address comes first on purpose: the drop has to pass over it and open the local
    // file behind it.
    files.setUrls(
        {QUrl(QStringLiteral("https://example.invalid/x.rle")), QUrl::fromLocalFile(path)});
    EXPECT_TRUE(DragAndDrop(files));
    EXPECT_EQ(frame.m_wndView.Fields().FilePath(), path);
    EXPECT_EQ(frame.m_wndView.Game().Playfield().m_nPopulation, 4U);
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("block.cells - Brimora"));

    // A refused file is reported as File > Open reports it.
    const QString bad = Write(QStringLiteral("bad.rle"), "x = 2, y = 1\n2o\n");
    QMimeData badFiles;
    badFiles.setUrls({QUrl::fromLocalFile(bad)});
    // Accepting the drop says only that a local file was offered; that its content is refused
    // shows in the warning instead.
    EXPECT_TRUE(DragAndDrop(badFiles));
    EXPECT_EQ(m_prompts.m_warnings.size(), 1U);
    EXPECT_EQ(frame.m_wndView.Fields().FilePath(), path);

    // Text and remote addresses are not taken.
    QMimeData text;
    // This is a glider in RLE, so the refusal rests on the kind of data and not on what the text
    // says.
    text.setText(QStringLiteral("bo$2bo$3o!"));
    EXPECT_FALSE(DragAndDrop(text));
    QMimeData remote;
    remote.setUrls({QUrl(QStringLiteral("https://example.invalid/x.rle"))});
    EXPECT_FALSE(DragAndDrop(remote));
    EXPECT_EQ(frame.m_wndView.Fields().FilePath(), path);
}

TEST_F(PatternWindowTest, StartupFile_InATextFormat_OpensWithItsNameInTheTitle)
{
    CMainFrame& frame = Load();
    // Life 1.06 names one live cell per line as x and y, so the five lines after the header give a
    // population of 5.
    const QString path = Write(QStringLiteral("r.lif"), "#Life 1.06\n1 0\n2 0\n0 1\n1 1\n1 2\n");
    CBrimoraApp::OpenStartupFile(frame, path);
    EXPECT_THAT(m_prompts.m_warnings, IsEmpty());
    EXPECT_EQ(frame.m_wndView.Game().Playfield().m_nPopulation, 5U);
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("r.lif - Brimora"));
}

TEST_F(PatternWindowTest, Title_FollowsThePathEvenWhenItIsSetDirectly)
{
    CMainFrame& frame = Load();
    // Only the path is set and nothing is loaded, so the file need not exist. The idle update is
    // then called by hand to bring the title up to date.
    frame.m_wndView.Fields().SetFilePath(QStringLiteral("/x/diehard.rle"));
    frame.OnIdleUpdateCmdUI();
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("diehard.rle - Brimora"));
    // No idle update follows here, so the command itself has to take the old name out of the
    // title.
    frame.ExecuteCommand(ID_FILE_NEW);
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("Brimora"));
}

} // namespace
