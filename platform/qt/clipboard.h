// The system clipboard as the view's Edit commands use it: plain text in and
// out. The view is given one with its services: the program the Qt one
// (QtClipboard), tests a fake that holds a string, so no test touches the
// desktop's clipboard.
#pragma once

#include <QString>

class CClipboard
{
public:
    virtual ~CClipboard() = default;

    // Whether the clipboard holds text (the Paste command is enabled then).
    // Cheap enough for every update pass.
    [[nodiscard]] virtual bool HasText() const = 0;
    // The clipboard's text; empty when it holds none.
    [[nodiscard]] virtual QString GetText() const = 0;
    // Puts `text` on the clipboard in place of what was there.
    virtual void SetText(const QString& text) = 0;
};
