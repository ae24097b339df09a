// The Qt prompts' conversion of the framework's file filters.
#include "platform/qt/qt_user_prompts.h"

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QTest>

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
TEST(QtWarningBox, HasTheTitleIconTextAndOk_AndIsNotResizable)
{
    const auto box = CreateWarningBox(nullptr, QStringLiteral("Please enter an integer between 10 "
                                                              "and 500."));
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
    EXPECT_FALSE(box->windowTitle().isEmpty());
    box->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
    EXPECT_EQ(box->minimumSize(), box->maximumSize());
    EXPECT_FALSE(box->isSizeGripEnabled());
    EXPECT_FALSE(box->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
}
} // namespace
