// The Qt prompts' conversion of the framework's file filters, and their
// message boxes: the informative line, one fixed size.
#include "platform/qt/qt_user_prompts.h"
#include "platform/qt/user_prompts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <functional>

namespace
{
TEST(QtFileFilter, FrameworkFilters_BecomeQtNameFilters)
{
    struct Case
    {
        const char* framework;
        const char* qt;
    };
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

// The box that `show` opens is read and closed by a timer inside its modal
// loop, so nothing waits for a user.
struct CShownBox
{
    QString text;
    QString informative;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

CShownBox ReadTheBoxThatOpens(const std::function<void()>& show)
{
    CShownBox shown;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout,
                     [&]
                     {
                         auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                         if (box == nullptr)
                             return;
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
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
        EXPECT_EQ(box->minimumSize(), box->maximumSize()) << informative;
        EXPECT_FALSE(box->isSizeGripEnabled());
        EXPECT_FALSE(box->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    }
}
} // namespace
