// The About box and its command.
#include "app/about_dlg.h"
#include "app/main_frame.h"
#include "game/options_dlg.h"
#include "game/resource.h"
#include "support/app_fixture.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QtGlobal>

namespace
{
// Reads the About box through a replacement for the modal loop. SetUp installs RecordAbout, which
// gets the finished dialog, copies its title, texts, icon state and owner into g_seen, and presses
// OK. The command tests then compare g_seen, so they need no dialog object once ExecuteCommand has
// returned. The size test takes another path: it builds the dialog itself and shows it without
// running it.
struct Seen
{
    int nRuns = 0;
    QString strTitle;
    QString strText;
    QString strDetails;
    bool bHasIcon = false;
    QString strButton;
    QWidget* pOwner = nullptr;
};
Seen g_seen;

int RecordAbout(QDialog& dlg)
{
    ++g_seen.nRuns;
    g_seen.strTitle = dlg.windowTitle();
    g_seen.strText = dlg.findChild<QLabel*>(QStringLiteral("text"))->text();
    g_seen.strDetails = dlg.findChild<QLabel*>(QStringLiteral("details"))->text();
    const auto* icon = dlg.findChild<QLabel*>(QStringLiteral("icon"));
    g_seen.bHasIcon = icon != nullptr && !icon->pixmap().isNull();
    auto* ok = dlg.findChild<QPushButton*>(QStringLiteral("IDOK"));
    g_seen.strButton = ok->text();
    g_seen.pOwner = dlg.parentWidget();
    // The click has to come before result() is read: a QDialog reports Accepted only once it was
    // accepted, so IDOK comes back only if the button really does that.
    ok->click();
    return dlg.result() == QDialog::Accepted ? IDOK : IDCANCEL;
}

class AboutTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // The record is a global and would otherwise carry the count and texts of an earlier test
        // in the same process.
        g_seen = {};
        m_fakes.m_runModal = &RecordAbout;
    }
};

TEST_F(AboutTest, AboutCommand_ShowsTitleIconVersionAndOk_OwnedByTheMainWindow)
{
    CMainFrame frame(m_fakes.Services());
    ASSERT_TRUE(frame.LoadFrame());
    EXPECT_TRUE(frame.ExecuteCommand(ID_APP_ABOUT));
    EXPECT_EQ(g_seen.nRuns, 1);
    EXPECT_EQ(g_seen.strTitle, QStringLiteral("About Brimora"));
    EXPECT_EQ(g_seen.strText, QStringLiteral("Brimora, Version 1.0"));
    EXPECT_TRUE(g_seen.bHasIcon);
    EXPECT_EQ(g_seen.strButton, QStringLiteral("OK"));
    EXPECT_EQ(g_seen.pOwner, &frame);
}

TEST_F(AboutTest, HelpMenuItem_ReadsAboutBrimora)
{
    CMainFrame frame(m_fakes.Services());
    ASSERT_TRUE(frame.LoadFrame());
    EXPECT_EQ(frame.GetAction(ID_APP_ABOUT)->text(), QStringLiteral("&About Brimora..."));
}
TEST_F(AboutTest, AboutBox_ShowsVersionQtVersionLicenceAndWhereTheSettingsAre)
{
    CMainFrame frame(m_fakes.Services());
    ASSERT_TRUE(frame.LoadFrame());
    EXPECT_TRUE(frame.ExecuteCommand(ID_APP_ABOUT));
    // Comparing the split list as a whole fixes the number and order of the lines, not just their
    // presence.
    const QStringList lines = g_seen.strDetails.split(QLatin1Char('\n'));
    EXPECT_EQ(lines, (QStringList{
                         QStringLiteral("Version 1.0.0.2"),
                         QStringLiteral("Running on Qt %1 (built with Qt %2)")
                             .arg(QString::fromLatin1(qVersion()), QStringLiteral(QT_VERSION_STR)),
                         QStringLiteral("Licence: All rights reserved"),
                         QStringLiteral("Settings: ") + ProfilePath()}));
}

TEST_F(AboutTest, AboutBox_IsNotResizable)
{
    // The long path widens the details, so a box sized without regard to its text would fail the
    // width check at the end.
    CAboutDlg dlg(nullptr, m_fakes.m_runModal, QStringLiteral("/a/rather/long/path/Brimora.conf"));
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    // Equal minimum and maximum sizes leave the user no room to resize.
    EXPECT_EQ(dlg.minimumSize(), dlg.maximumSize());
    EXPECT_EQ(dlg.size(), dlg.minimumSize());
    EXPECT_FALSE(dlg.isSizeGripEnabled());
    EXPECT_FALSE(dlg.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(dlg.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    // The details are whole on the box: nothing cut off.
    const auto* details = dlg.findChild<QLabel*>(QStringLiteral("details"));
    EXPECT_GE(details->width(), details->sizeHint().width());
}
} // namespace
