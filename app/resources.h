// The compiled-in resources (toolbar images, application icon, the sample
// patterns) live in the static app library; this makes sure they are linked
// in and registered.
#pragma once

#include <QString>

#include <vector>

class QIcon;

void InitBrimoraResources();

// The application icon: the installed theme icon "brimora", else the
// compiled-in images of 16 to 256 pixels.
QIcon ApplicationIcon();

// One of the sample patterns of File > Open Sample.
struct CSamplePattern
{
    QString strName; // the pattern's own name (RLE "#N"), else its file name
    QString strPath; // the resource path, ":/patterns/glider.rle"
};

// The sample patterns built into the program, in the order of their file
// names.
[[nodiscard]] std::vector<CSamplePattern> SamplePatterns();
