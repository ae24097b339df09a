// What the view needs of the application and its main window without knowing
// them: the main window's message bar (the status bar) and the application's
// idle-time update. The shell installs both; tests install their own.
#pragma once

#include <QString>

#include <functional>

// The status bar as the view sees it: pane 1 generation, pane 2 population.
class CMessageBar
{
public:
    virtual ~CMessageBar() = default;
    [[nodiscard]] virtual bool IsVisible() const = 0;
    // Sets a pane's text and repaints it at once.
    virtual void SetPaneText(int pane, const QString& text) = 0;
};

// The main window's message bar, or null when there is none.
CMessageBar* GetMainMessageBar();
void SetMainMessageBar(CMessageBar* bar);

// Runs the application's idle-time update once, at once (OnIdle(-1)); does
// nothing until a handler is installed.
void RunIdleUpdate();
void SetIdleUpdateHandler(std::function<void()> handler);
