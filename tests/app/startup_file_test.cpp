// The file named on the command line: opened in the new frame's view as File
// > Open would, or reported with the game going on when it can't be loaded.
#include "app/brimora_app.h"
#include "app/main_frame.h"
#include "support/app_fixture.h"

#include <gmock/gmock.h>

#include <QFile>

#include <memory>

namespace
{
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Passes files to OpenStartupFile, as the command line would, and checks the resulting field and
// the recorded prompts. Load has to run first, because the file is opened into an existing frame
// whose random game is already going. A good file must replace that game without a message, while
// a missing or malformed one must leave it running.
class StartupFileTest : public AppTest
{
protected:
    CMainFrame& Load()
    {
        m_frame = std::make_unique<CMainFrame>(m_fakes.Services());
        EXPECT_TRUE(m_frame->LoadFrame());
        return *m_frame;
    }

    // Files go into the fake home directory and are closed on return, before the frame opens them.
    QString Write(const char* name, const QByteArray& bytes) const
    {
        const QString path = m_fakes.m_home.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    std::unique_ptr<CMainFrame> m_frame;
};

TEST_F(StartupFileTest, GoodFile_IsTheGame)
{
    CMainFrame& frame = Load();
    // The row "..xxx" gives the three live cells, in columns 2 to 4. It is shorter than the width
    // of 7 and still loads without a complaint.
    const QString path = Write("blinker.gameoflife", "{\"version\":1,\"width\":7,\"height\":5,"
                                                     "\"data\":[\"\",\"\",\"..xxx\",\"\",\"\"]}");
    CBrimoraApp::OpenStartupFile(frame, path);
    const CPlayfield& playfield = frame.m_wndView.Game().Playfield();
    EXPECT_EQ(playfield.m_nWidth, 7);
    EXPECT_EQ(playfield.m_nHeight, 5);
    EXPECT_EQ(playfield.m_nPopulation, 3u);
    EXPECT_THAT(m_fakes.m_prompts.m_errors, IsEmpty());
    EXPECT_THAT(m_fakes.m_prompts.m_warnings, IsEmpty());
}

TEST_F(StartupFileTest, MissingOrBrokenFile_IsReported_TheRandomGameGoesOn)
{
    CMainFrame& frame = Load();
    // The address identifies the field: if it is unchanged at the end, neither failed file
    // replaced the game.
    const CPlayfield* random = &frame.m_wndView.Game().Playfield();
    const QString missing = m_fakes.m_home.filePath(QStringLiteral("missing.gameoflife"));
    CBrimoraApp::OpenStartupFile(frame, missing);
    // A file that can't be opened is an error and one that can't be parsed is a warning, so each
    // list must hold exactly one entry.
    ASSERT_EQ(m_fakes.m_prompts.m_errors.size(), 1u);
    EXPECT_THAT(m_fakes.m_prompts.m_errors[0].toStdString(),
                HasSubstr("\"" + missing.toStdString() + "\" was denied"));

    // The JSON breaks off after a key, so the file opens but parsing fails.
    CBrimoraApp::OpenStartupFile(frame, Write("broken.gameoflife", "{\"version\":"));
    ASSERT_EQ(m_fakes.m_prompts.m_warnings.size(), 1u);
    EXPECT_THAT(m_fakes.m_prompts.m_warnings[0].toStdString(), HasSubstr("Format error at line"));

    EXPECT_EQ(&frame.m_wndView.Game().Playfield(), random);
    EXPECT_EQ(frame.m_wndView.Game().Playfield().m_nWidth, 60);
    EXPECT_TRUE(frame.m_wndView.Game().IsRunning());
}

} // namespace
