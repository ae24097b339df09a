// The Qt prompts' conversion of the framework's file filters, and the save
// dialog's extension that follows the filter chosen.
#include "platform/qt/qt_user_prompts.h"

#include <gtest/gtest.h>

#include <QFileDialog>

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
TEST(QtFileFilter, ChosenFilter_GivesTheExtensionOfATypedName)
{
    struct Case
    {
        const char* filter;
        const char* suffix; // the dialog's default suffix afterwards
    };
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
        dialog.setDefaultSuffix(QStringLiteral("x"));
        FollowChosenFilter(dialog, QString::fromLatin1(c.filter), QStringLiteral("gameoflife"));
        EXPECT_EQ(dialog.defaultSuffix().toStdString(), c.suffix) << c.filter;
    }
}
} // namespace
