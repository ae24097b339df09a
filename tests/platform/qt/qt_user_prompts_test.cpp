// The Qt prompts' conversion of the framework's file filters, the save
// dialog's extension that follows the filter chosen, and their message boxes:
// the informative line, one fixed size.
#include "platform/qt/qt_user_prompts.h"
#include "platform/qt/user_prompts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <functional>

namespace
{
// Checks the helpers around Qt's file dialogs and message boxes. The filter tests run tables of
// inputs through the conversion and through FollowChosenFilter on a dialog that is not shown. The
// prompt test goes through QtUserPrompts, whose boxes block until closed, so ReadTheBoxThatOpens
// reads and dismisses them from a timer. The last test shows the box from CreateWarningBox without
// blocking and examines it directly.
TEST(QtFileFilter, FrameworkFilters_BecomeQtNameFilters)
{
    struct Case
    {
        const char* framework;
        const char* qt;
    };
    // A framework filter alternates descriptions and patterns, split by single bars. A pattern
    // list already in the description is replaced, not doubled, and one that is absent is added:
    // "Text|*.txt||" gives "Text (*.txt)". Semicolons between patterns become spaces, *.* becomes
    // *, and the closing bars may be missing.
    const Case cases[] = {
        {"Game of Life files (*.gameoflife)|*.gameoflife|All Files (*.*)|*.*||",
         "Game of Life files (*.gameoflife);;All Files (*)"},
        {"Text|*.txt||", "Text (*.txt)"},
        {"Images (*.png; *.jpg)|*.png;*.jpg||", "Images (*.png *.jpg)"},
        {"Everything|*.*", "Everything (*)"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QtFilterFromFrameworkFilter(QString::fromLatin1(c.framework)).toStdString(), c.qt)
            << c.framework;
}

TEST(QtFileFilter, ChosenFilter_GivesTheExtensionOfATypedName)
{
    struct Case
    {
        const char* filter;
        const char* suffix; // the dialog's default suffix afterwards
    };
    // With several patterns the first one counts, so (*.lif *.life) gives lif.
    const Case cases[] = {
        {"RLE files (*.rle)", "rle"},
        {"Plaintext files (*.cells)", "cells"},
        {"Life 1.06 files (*.lif *.life)", "lif"},
        {"Game of Life files (*.gameoflife)", "gameoflife"},
        // No extension of its own: the dialog's default.
        {"All Files (*)", "gameoflife"},
    };
    QFileDialog dialog;
    for (const Case& c : cases)
    {
        // The reset keeps an earlier result from passing for a new one. The last two rows both
        // expect gameoflife, so without it a call that did nothing for All Files would still pass.
        dialog.setDefaultSuffix(QStringLiteral("x"));
        FollowChosenFilter(dialog, QString::fromLatin1(c.filter), QStringLiteral("gameoflife"));
        EXPECT_EQ(dialog.defaultSuffix().toStdString(), c.suffix) << c.filter;
    }
}

// The box that `show` opens is read and closed by a timer inside its modal
// loop, so nothing waits for a user.
struct CShownBox
{
    QString text;
    QString informative;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// The timer has to start before show(), which doesn't return until the box closes. If show()
// returns without a box having been read, the result keeps its empty texts and NoIcon.
CShownBox ReadTheBoxThatOpens(const std::function<void()>& show)
{
    CShownBox shown;
    QTimer poll;
    // The timer repeats, because the first ticks may come before the box is up; those find no
    // message box and simply return.
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout,
                     [&]
                     {
                         auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                         if (box == nullptr)
                             return;
                         // The contents are copied before done() ends the modal loop, as the box
                         // may be gone once show() carries on.
                         shown = {box->text(), box->informativeText(), box->icon()};
                         box->done(QMessageBox::Ok);
                     });
    poll.start();
    show();
    return shown;
}

TEST(QtUserPrompts, WarningAndReport_ShowTheInformativeLineBeneathTheText)
{
    CUserPrompts& prompts = QtUserPrompts();
    const CShownBox warning = ReadTheBoxThatOpens(
        [&]
        {
            prompts.ShowWarning(nullptr, QStringLiteral("vector too long"),
                                QStringLiteral("File: \"/p/a\""));
        });
    EXPECT_EQ(warning.text, QStringLiteral("vector too long"));
    EXPECT_EQ(warning.informative, QStringLiteral("File: \"/p/a\""));
    EXPECT_EQ(warning.icon, QMessageBox::Warning);

    const CShownBox report = ReadTheBoxThatOpens(
        [&] { prompts.ReportError(nullptr, QStringLiteral("Out of memory.")); });
    EXPECT_EQ(report.text, QStringLiteral("Out of memory."));
    EXPECT_TRUE(report.informative.isEmpty());
}

TEST(QtWarningBox, HasTheTitleIconTextAndOk_AndIsNotResizable)
{
    // The size must be fixed both with and without the informative line, which changes how much
    // room the box needs.
    for (const char* informative : {"", "File: \"/p/a\""})
    {
        const auto box =
            CreateWarningBox(nullptr, QStringLiteral("Please enter an integer between 10 and 500."),
                             QString::fromUtf8(informative));
        EXPECT_EQ(box->icon(), QMessageBox::Warning);
        EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
        EXPECT_EQ(box->informativeText(), QString::fromUtf8(informative));
        EXPECT_FALSE(box->windowTitle().isEmpty());
        box->show();
        // The sizes are compared only once the window is really on screen, after its layout has
        // been settled. Equal minimum and maximum sizes are what stop the user from resizing it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
        EXPECT_EQ(box->minimumSize(), box->maximumSize()) << informative;
        EXPECT_FALSE(box->isSizeGripEnabled());
        EXPECT_FALSE(box->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    }
}
} // namespace
