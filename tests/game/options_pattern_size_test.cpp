// The options dialog after a pattern of a size the dialog itself would refuse
// was opened: the size is kept as long as it is left alone, and any new size
// (or the same size in the other drawing mode) must fit the limits.
#include "game/child_view.h"
#include "game/options_dlg.h"
#include "support/test_services.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFile>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace
{
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// An empty pattern of width x height.
std::string EmptyPattern(int width, int height)
{
    // Hand-built JSON: EmptyPattern(3, 2) gives
    // {"version":1,"width":3,"height":2,"data":["...","..."]}.
    std::string text = "{\"version\":1,\"width\":" + std::to_string(width) +
                       ",\"height\":" + std::to_string(height) + ",\"data\":[";
    // The comma goes in front of each row but the first, so no trailing comma can spoil the JSON;
    // height 0 leaves the array empty.
    for (int y = 0; y < height; ++y)
        text += (y == 0 ? "\"" : ",\"") + std::string(static_cast<std::size_t>(width), '.') + "\"";
    return text + "]}";
}

struct CSizeCase
{
    int width;
    int height;
    bool bitmap;
};

// GoogleTest prints the parameter through this in test listings and failures; without it the
// struct would show up as raw bytes.
std::ostream& operator<<(std::ostream& os, const CSizeCase& c)
{
    return os << c.width << " x " << c.height << (c.bitmap ? " as a bitmap" : " as circles");
}

// Each test starts with a pattern of the parameter's size already open and no warning shown.
class OptionsPatternSizeTest : public ::testing::TestWithParam<CSizeCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_fakes.m_home.isValid());
        m_view = std::make_unique<CChildView>(nullptr, m_fakes.Services());
        m_view->resize(400, 300);
        ASSERT_EQ(m_view->OnCreate(), 0);
        const CSizeCase& c = GetParam();
        // Set straight in the options, before the load, so the dialog's limits are not consulted
        // for the starting state.
        m_view->Game().Options().m_bDrawAsBitmap = c.bitmap;
        const QString path = m_fakes.m_home.filePath(QStringLiteral("odd.gameoflife"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const std::string text = EmptyPattern(c.width, c.height);
        file.write(text.data(), static_cast<qint64>(text.size()));
        // Closing flushes QFile's buffer; the view opens the file by its path and must find all of
        // it.
        file.close();
        m_view->LoadPattern(path);
        // Loading has to take the odd size without complaint, otherwise the tests would run on
        // some other size.
        ASSERT_THAT(m_fakes.m_prompts.m_warnings, IsEmpty());
        ASSERT_EQ(m_view->Game().Options().m_nWidth, c.width);
        ASSERT_EQ(m_view->Game().Options().m_nHeight, c.height);
    }

    // Runs the Options command: `fill` acts on the dialog, then OK. Returns
    // whether the dialog accepted.
    bool RunOptions(const std::function<void(COptionsDlg&)>& fill)
    {
        bool accepted = false;
        // The hook stands in for the modal loop. It holds references to `accepted` and `fill`, so
        // it is valid only during this call, and every call installs a new one before OnOptions.
        m_fakes.m_runModal = [&](QDialog& dialog)
        {
            // The cast is unchecked: the hook fits only a command that runs a COptionsDlg.
            auto& dlg = static_cast<COptionsDlg&>(dialog);
            fill(dlg);
            // A refused entry leaves the dialog open with its result not Accepted, which is then
            // passed on to the command as IDCANCEL.
            dlg.OnOK();
            accepted = dlg.result() == QDialog::Accepted;
            return accepted ? IDOK : IDCANCEL;
        };
        m_view->OnOptions();
        return accepted;
    }

    CTestServices m_fakes;
    std::unique_ptr<CChildView> m_view;
};

TEST_P(OptionsPatternSizeTest, SizeLeftAsShown_IsKeptAndOtherChangesApply)
{
    const CSizeCase& c = GetParam();
    // The address identifies the game: a new playfield object would show that OK had started
    // another one.
    const CPlayfield* before = &m_view->Game().Playfield();
    EXPECT_TRUE(
        RunOptions([](COptionsDlg& d) { d.SetDlgItemText(IDC_INTERVAL, QStringLiteral("250")); }));
    EXPECT_THAT(m_fakes.m_prompts.m_warnings, IsEmpty());
    EXPECT_EQ(m_view->Game().Options().m_nInterval, 250);
    EXPECT_EQ(&m_view->Game().Playfield(), before) << "the same size makes no new game";
    EXPECT_EQ(m_view->Game().Options().m_nWidth, c.width);
    EXPECT_EQ(m_view->Game().Options().m_nHeight, c.height);
}

TEST_P(OptionsPatternSizeTest, NewSizeOrOtherDrawingMode_MustFitTheLimits)
{
    const CSizeCase& c = GetParam();
    // The upper limit depends on the drawing mode, 2500 cells a side for bitmaps and 500 for
    // circles, so the message tells which mode the size was checked against.
    const std::string limits = c.bitmap ? "between 10 and 2500" : "between 10 and 500";
    const std::string otherLimits = c.bitmap ? "between 10 and 500" : "between 10 and 2500";
    struct CChange
    {
        const char* what;
        std::function<void(COptionsDlg&)> fill;
        std::string message;
    };
    // The first change turns 5 into 4 or 3 into 2, still below 10; the second leaves the size
    // alone and alters only the mode.
    const CChange changes[] = {
        {"a height one less, out of range as well",
         [&c](COptionsDlg& d) { d.SetDlgItemText(IDC_HEIGHT, QString::number(c.height - 1)); },
         limits},
        {"the drawing mode switched",
         [&c](COptionsDlg& d) { d.CheckDlgButton(IDC_DRAW_AS_BITMAP, !c.bitmap); }, otherLimits},
    };
    for (const CChange& change : changes)
    {
        // The prompts collect warnings across calls, and exactly one is expected per change.
        m_fakes.m_prompts.m_warnings.clear();
        EXPECT_FALSE(RunOptions(change.fill)) << change.what;
        ASSERT_EQ(m_fakes.m_prompts.m_warnings.size(), 1U) << change.what;
        EXPECT_THAT(m_fakes.m_prompts.m_warnings[0].toStdString(), HasSubstr(change.message))
            << change.what;
        EXPECT_EQ(m_view->Game().Options().m_nWidth, c.width) << change.what;
    }
}

// Both sizes break the limits of both modes: 5 is below 10, and 3000 is above 2500 as well as 500.
// Switching the mode therefore can't make either of them valid.
INSTANTIATE_TEST_SUITE_P(OpenedPatterns, OptionsPatternSizeTest,
                         ::testing::Values(CSizeCase{5, 5, false}, CSizeCase{5, 5, true},
                                           CSizeCase{3000, 3, true}, CSizeCase{3000, 3, false}));
} // namespace
