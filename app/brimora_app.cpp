/*
 * Starts the program, answers its application-wide commands and ties the idle-time update to the
 * main frame. InitInstance creates the frame, connects the update to it, and then loads, sizes and
 * shows it. From then on m_idle filters the application's events and runs the update on the frame.
 * The update refers to the frame, so it is disconnected wherever the frame is destroyed.
 */
#include "app/brimora_app.h"

#include "app/about_dlg.h"
#include "app/help_wnd.h"
#include "app/main_frame.h"
#include "app/resources.h"
#include "game/resource.h"
#include "game/services.h"

#include <QGuiApplication>
#include <QIcon>
#include <QScreen>

#include <algorithm>

CBrimoraApp::CBrimoraApp(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Brimora"));
    setOrganizationName(QStringLiteral("Vandrel"));
    setApplicationVersion(QStringLiteral(BRIMORA_VERSION));
    // Window managers match the window to the installed com.vandrel.Brimora.desktop.
    setDesktopFileName(QStringLiteral("com.vandrel.Brimora"));
    InitBrimoraResources();
    setWindowIcon(ApplicationIcon());
}

CBrimoraApp::~CBrimoraApp()
{
    // The pass holds a reference to the frame, so the filter and the pass go first; otherwise an
    // event during the frame's destruction could run the update on a dying object.
    removeEventFilter(&m_idle);
    DisconnectIdleUpdate(m_idle);
    m_pMainFrame.reset();
}

void CBrimoraApp::ConnectIdleUpdate(CIdleUpdate& idle, CMainFrame& frame)
{
    idle.SetPass([&frame]
                 { frame.m_wndView.RunAtEventBoundary([&frame] { frame.OnIdleUpdateCmdUI(); }); });
}

void CBrimoraApp::DisconnectIdleUpdate(CIdleUpdate& idle)
{
    idle.SetPass({});
}

bool CBrimoraApp::InitInstance(const QString& startupFile)
{
    CServices services = QtServices();
    // Captures the application, not the frame, which does not exist yet when the services are put
    // together.
    services.idleUpdate = [this] { m_idle.OnIdle(-1); };
    m_pMainFrame = std::make_unique<CMainFrame>(std::move(services));
    ConnectIdleUpdate(m_idle, *m_pMainFrame);
    installEventFilter(&m_idle);

    if (!m_pMainFrame->LoadFrame())
    {
        removeEventFilter(&m_idle);
        DisconnectIdleUpdate(m_idle);
        m_pMainFrame.reset();
        return false;
    }

    // The window system places the window; start it at a comfortable size.
    if (const QScreen* screen = QGuiApplication::primaryScreen(); screen != nullptr)
    {
        // Two thirds of the available area, but at least 640 x 480: 1920 x 1080 gives 1280 x 720,
        // while 900 x 600 would give 600 x 400 and is raised to 640 x 480.
        const QSize available = screen->availableSize();
        m_pMainFrame->resize(std::max(640, available.width() * 2 / 3),
                             std::max(480, available.height() * 2 / 3));
    }
    m_pMainFrame->show();
    if (!startupFile.isEmpty())
        OpenStartupFile(*m_pMainFrame, startupFile);
    return true;
}

void CBrimoraApp::OpenStartupFile(CMainFrame& frame, const QString& path)
{
    frame.m_wndView.Fields().OpenPattern(path);
}

int CBrimoraApp::ExitInstance(int exitCode)
{
    return exitCode;
}

void CBrimoraApp::OnAppAbout(QWidget* owner, const CServices& services)
{
    CAboutDlg dlg(owner, services.runModal, services.profile.Location());
    dlg.DoModal();
}

bool CBrimoraApp::OnAppCmdMsg(unsigned id, QWidget* mainWindow, const CServices& services)
{
    switch (id)
    {
    case ID_APP_ABOUT:
        OnAppAbout(mainWindow, services);
        return true;
    case ID_HELP:
        CHelpWnd::ShowFor(mainWindow);
        return true;
    case ID_APP_EXIT:
        if (mainWindow != nullptr)
            mainWindow->close();
        return true;
    default:
        return false;
    }
}
