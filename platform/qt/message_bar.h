// What the view needs of the main window without knowing it: its message bar
// (the status bar). The frame hands its own to the view with the services;
// view tests hand one that records.
#pragma once

#include <QString>

// The status bar as the view sees it: pane 1 generation, pane 2 population.
class CMessageBar
{
public:
    virtual ~CMessageBar() = default;
    [[nodiscard]] virtual bool IsVisible() const = 0;
    // Sets a pane's text and repaints it at once.
    virtual void SetPaneText(int pane, const QString& text) = 0;
};
