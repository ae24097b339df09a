// What the view needs of the main window without knowing it: its message bar
// (the status bar). The frame hands its own to the view with the services;
// view tests hand one that records.
#pragma once

#include <QString>

// The status bar as the view sees it: pane 0 the message pane, pane 1
// generation, pane 2 population.
class CMessageBar
{
public:
    // How long a message of ShowMessage stays: long enough to be read.
    static constexpr int kMessageMs = 4000;

    virtual ~CMessageBar() = default;
    [[nodiscard]] virtual bool IsVisible() const = 0;
    // Sets a pane's text and repaints it at once.
    virtual void SetPaneText(int pane, const QString& text) = 0;
    // Shows `text` in the message pane for `durationMs`, after which the
    // pane shows its idle text again; a command's prompt or another message
    // replaces it earlier.
    virtual void ShowMessage(const QString& text, int durationMs = kMessageMs) = 0;
};
