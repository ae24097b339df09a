// The Qt prompts' conversion of the framework's file filters.
#include "platform/qt/qt_user_prompts.h"

#include <gtest/gtest.h>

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
} // namespace
