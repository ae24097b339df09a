// The application object: sets the names under which the settings live,
// creates and shows the main frame, runs the idle-time update of commands and
// status panes, and answers the application's commands (About, Exit).
#pragma once

#include "app/idle_update.h"

#include <QApplication>
#include <QString>

#include <memory>

class CMainFrame;
class QWidget;
struct CServices;

class CBrimoraApp : public QApplication
{
    Q_OBJECT

public:
    // Sets application name "Brimora", organisation "Vandrel", the desktop
    // file name and the window icon.
    CBrimoraApp(int& argc, char** argv);
    ~CBrimoraApp() override;
    Q_DISABLE_COPY_MOVE(CBrimoraApp)

    // Creates the main frame with the Qt services, whose idle update runs
    // this application's OnIdle(-1), connects the update after input, then
    // loads and shows the frame; then opens `startupFile` (when not empty) as
    // File > Open would, so that a file that can't be loaded is reported and
    // the new game goes on. Returns false when the frame cannot be created;
    // the program then ends.
    bool InitInstance(const QString& startupFile = {});
    // What ExitInstance adds to the base: nothing. Returns `exitCode`.
    int ExitInstance(int exitCode);

    // Whether `event` starts the idle-time update (not timer ticks or mouse
    // moves).
    [[nodiscard]] static bool IsIdleMessage(const QEvent& event)
    {
        return CIdleUpdate::IsIdleMessage(event);
    }
    // The idle-time update: at once for a count of -1, else queued.
    void OnIdle(long count) { m_idle.OnIdle(count); }

    [[nodiscard]] CMainFrame* GetMainFrame() const { return m_pMainFrame.get(); }

    // Makes `idle` update `frame`'s commands and panes after input events,
    // once `idle` filters the application's events. The update the view runs
    // at once is the frame's services' idleUpdate, which the application sets
    // to idle.OnIdle(-1) when it creates the frame. Disconnect undoes this.
    static void ConnectIdleUpdate(CIdleUpdate& idle, CMainFrame& frame);
    static void DisconnectIdleUpdate(CIdleUpdate& idle);

    // The file named on the command line, opened in `frame`'s view as File >
    // Open opens a chosen file (a file that can't be loaded is reported and
    // the game goes on as it was).
    static void OpenStartupFile(CMainFrame& frame, const QString& path);

    // The About box, owned by `owner` (the main window), run through the
    // services' modal runner.
    static void OnAppAbout(QWidget* owner, const CServices& services);
    // The application's end of the command routing: ID_APP_ABOUT shows the
    // About box, ID_HELP the Help window (not modal), ID_APP_EXIT closes
    // `mainWindow`. Returns whether it handled `id`.
    static bool OnAppCmdMsg(unsigned id, QWidget* mainWindow, const CServices& services);

private:
    CIdleUpdate m_idle;
    std::unique_ptr<CMainFrame> m_pMainFrame;
};
