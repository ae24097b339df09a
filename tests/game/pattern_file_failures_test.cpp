// Why a pattern file could not be read travels with the file exception and is
// shown as the report's informative line; the fixed texts about a file's
// content name the file there. A failed save claims to have kept an existing
// file only when there was one. While a message about a file is up, nothing
// of the file is mapped any more, and its words are the pattern pipeline's.
#include "game/child_view.h"
#include "patterns/pattern_pipeline.h"
#include "platform/base/archive.h"
#include "support/test_services.h"
#include "support/view_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <fstream>
#include <memory>
#include <string>

namespace
{
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Drives a view whose dialogs are scripted through file opens and saves, most of them bound to
// fail, and checks what gets recorded. The same four unreadable paths go through two layers:
// LoadPattern, where the CFileException is caught and inspected, and OnFileOpen, where the prompts
// hold the resulting message and detail. Unreadable files land in the error list and malformed
// content in the warning list, so the tests also check that the other list stays empty. A file
// choice has to be queued before the command that shows the dialog. Playfield addresses are
// compared to show that a failed open did not replace the field.
class PatternFileFailuresTest : public CViewFixture
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so no test runs without its
        // folder.
        ASSERT_TRUE(m_files.isValid());
        CreateView(400, 300, false);
    }

    // Removes the folder and its contents when the fixture is destroyed. As a member of the
    // derived class it goes before the base fixture's members do.
    QTemporaryDir m_files;
};

TEST_F(PatternFileFailuresTest, NothingRead_ExceptionIsAccessDeniedWithTheSystemsReason)
{
    struct CCase
    {
        QString path;
        std::string reason;
    };
    const QString empty = m_files.filePath(QStringLiteral("empty.gameoflife"));
    // The temporary QFile creates the file and closes it at the end of this statement, leaving
    // zero bytes on disk.
    ASSERT_TRUE(QFile(empty).open(QIODevice::WriteOnly));
    const CCase cases[] = {
        {m_files.filePath(QStringLiteral("missing.gameoflife")), "the file does not exist"},
        {empty, "the file is empty"},
        {m_files.path(), "it is a folder, not a file"},
        {QStringLiteral("/dev/null"), "it is not a regular file"},
    };
    const CPlayfield* before = &m_view->Game().Playfield();
    for (const CCase& c : cases)
    {
        try
        {
            m_view->LoadPattern(c.path);
            // Non-fatal, so the remaining cases still run after one that does not throw.
            ADD_FAILURE() << "no exception for " << c.path.toStdString();
        }
        catch (const CFileException& e)
        {
            EXPECT_EQ(e.m_cause, CFileException::accessDenied) << c.path.toStdString();
            EXPECT_EQ(e.m_lOsError, -1) << c.path.toStdString();
            EXPECT_EQ(e.m_strFileName, c.path.toStdString());
            EXPECT_EQ(e.m_strReason, c.reason) << c.path.toStdString();
        }
        // Nothing read, nothing changed.
        EXPECT_EQ(&m_view->Game().Playfield(), before) << c.path.toStdString();
        // The refused path must not become the file the field belongs to.
        EXPECT_TRUE(m_view->Fields().FilePath().isEmpty()) << c.path.toStdString();
    }
}

TEST_F(PatternFileFailuresTest, OpenThatReadsNothing_ReportsAccessDeniedWithTheReasonBeneath)
{
    struct CCase
    {
        QString path;
        QString detail;
    };
    const QString empty = m_files.filePath(QStringLiteral("empty.gameoflife"));
    ASSERT_TRUE(QFile(empty).open(QIODevice::WriteOnly));
    const CCase cases[] = {
        {m_files.filePath(QStringLiteral("missing.gameoflife")),
         QStringLiteral("Reason: the file does not exist.")},
        {empty, QStringLiteral("Reason: the file is empty.")},
        {m_files.path(), QStringLiteral("Reason: it is a folder, not a file.")},
        {QStringLiteral("/dev/null"), QStringLiteral("Reason: it is not a regular file.")},
    };
    CScriptedPrompts& prompts = m_fakes.m_prompts;
    const CPlayfield* before = &m_view->Game().Playfield();
    for (const CCase& c : cases)
    {
        // The prompts accumulate across cases, while ElementsAre below demands exactly one entry
        // for this case.
        prompts.m_errors.clear();
        prompts.m_errorDetails.clear();
        prompts.QueueFileChoice(c.path);
        m_view->OnFileOpen();
        EXPECT_THAT(prompts.m_errors,
                    ElementsAre(QStringLiteral("Access to \"%1\" was denied: the file can't be "
                                               "read, or it is empty.")
                                    .arg(c.path)))
            << c.path.toStdString();
        EXPECT_THAT(prompts.m_errorDetails, ElementsAre(c.detail)) << c.path.toStdString();
        EXPECT_EQ(&m_view->Game().Playfield(), before) << c.path.toStdString();
    }
    // Warnings are not cleared in the loop, so one raised by any case would still be here.
    EXPECT_THAT(prompts.m_warnings, IsEmpty());
}

TEST_F(PatternFileFailuresTest, OpenOfABadContent_KeepsTheFixedTextAndNamesTheFileBeneath)
{
    struct CCase
    {
        const char* content;
        QString text;
    };
    const CCase cases[] = {
        {"{\"version\":1,\r\n\"width\":}",
         QStringLiteral("Format error at line 2, pos 9: \r\n\"width\":}")},
        {"{\"version\":1,\"width\":-1,\"height\":2,\"data\":[]}",
         QStringLiteral("vector too long")},
        {"{\"width\":1,\"height\":1,\"data\":[\"x\"]}", QStringLiteral("version not numeric")},
    };
    CScriptedPrompts& prompts = m_fakes.m_prompts;
    for (const CCase& c : cases)
    {
        const QString path = m_files.filePath(QStringLiteral("bad.gameoflife"));
        {
            // The inner scope closes the file, which flushes the buffered bytes before the open
            // below reads them. Each case reuses the path, hence Truncate.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(c.content);
        }
        prompts.m_warnings.clear();
        prompts.m_warningDetails.clear();
        prompts.QueueFileChoice(path);
        m_view->OnFileOpen();
        EXPECT_THAT(prompts.m_warnings, ElementsAre(c.text)) << c.content;
        EXPECT_THAT(prompts.m_warningDetails, ElementsAre(QStringLiteral("File: \"%1\"").arg(path)))
            << c.content;
    }
    EXPECT_THAT(prompts.m_errors, IsEmpty());
}

// Whether the process maps anything of `path` now.
bool IsMapped(const QString& path)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
    {
        // A substring match, because the path is only the last column of a maps line and Linux
        // appends a marker to it once the file is deleted.
        if (line.find(path.toStdString()) != std::string::npos)
            return true;
    }
    return false;
}

TEST_F(PatternFileFailuresTest, MessageAboutAFile_ShownWithTheFileNoLongerMapped)
{
    // The name stays refused.rle for JSON, RLE and plain text alike. In the third entry the rows
    // bo, 2bo and 3o fit the 3 x 3 header, so the percent sign is what is out of place.
    const char* const contents[] = {
        "{\"version\":1,\r\n\"width\":}",
        "{\"width\":1,\"height\":1,\"data\":[\"x\"]}",
        "x = 3, y = 3, rule = B3/S23\nbo$2bo$3o%!\n",
        "hello\n",
    };
    CScriptedPrompts& prompts = m_fakes.m_prompts;
    for (const char* content : contents)
    {
        const QString path = m_files.filePath(QStringLiteral("refused.rle"));
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(content);
        }
        int shown = 0;
        // The mapping has to be looked up from inside the callback, while the message is up; after
        // OnFileOpen returns it would be too late to tell.
        prompts.m_onWarning = [&](const QString&)
        {
            ++shown;
            EXPECT_FALSE(IsMapped(path)) << content;
        };
        prompts.m_warnings.clear();
        prompts.QueueFileChoice(path);
        m_view->OnFileOpen();
        // Proves the callback ran; without this the mapping check inside it could pass by never
        // being reached.
        EXPECT_EQ(shown, 1) << content;
        // The command line prints the same words.
        const CPatternOutcome outcome =
            OpenPatternFile(QFile::encodeName(path).toStdString(), CPatternRequest{});
        ASSERT_FALSE(outcome.IsLoaded()) << content;
        EXPECT_THAT(prompts.m_warnings,
                    ElementsAre(QString::fromStdString(PatternErrorText(outcome.Error()))))
            << content;
    }
    // The callback holds references to locals of the loop body, which no longer exist here.
    prompts.m_onWarning = nullptr;
}

TEST_F(PatternFileFailuresTest, SaveAs_FailedNewFile_DoesNotClaimAnExistingFile)
{
    // The folder is never created, so the write fails and there is no earlier file at the target.
    const QString target = m_files.filePath(QStringLiteral("no-such-folder/new.gameoflife"));
    m_fakes.m_prompts.QueueFileChoice(target);
    m_view->OnFileSaveAs();
    // Fatal, because the next line indexes the first entry.
    ASSERT_EQ(m_fakes.m_prompts.m_errors.size(), 1u);
    const std::string text = m_fakes.m_prompts.m_errors[0].toStdString();
    EXPECT_THAT(text, HasSubstr("could not be saved"));
    EXPECT_THAT(text, Not(HasSubstr("existing file")));
}

TEST_F(PatternFileFailuresTest, SaveAs_LongName_Saves)
{
    // 244 letters plus the 11 characters of the extension make 255, the longest file name common
    // Linux file systems accept. A save that went through a sibling file with a longer name would
    // fail here.
    const QString name = QString(255 - 11, QLatin1Char('n')) + QStringLiteral(".gameoflife");
    const QString target = m_files.filePath(name);
    m_fakes.m_prompts.QueueFileChoice(target);
    m_view->OnFileSaveAs();
    EXPECT_TRUE(m_fakes.m_prompts.m_errors.empty());
    EXPECT_TRUE(QFile::exists(target));
}

} // namespace
