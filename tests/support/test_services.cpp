/*
 * Ties the fakes to a CServices through pointers and lambdas that capture `this`, so later changes
 * to m_now or m_runModal also reach services handed out before.
 */
#include "support/test_services.h"

#include "game/options_dlg.h"

CServices CTestServices::Services(bool bWithMessageBar)
{
    CServices services;
    services.tickCount = [this] { return m_now; };
    services.pPrompts = &m_prompts;
    services.profile = Profile();
    services.pMessageBar = bWithMessageBar ? &m_bar : nullptr;
    services.idleUpdate = [this] { ++m_nIdleUpdates; };
    services.runModal = [this](QDialog& dialog)
    { return m_runModal ? m_runModal(dialog) : IDCANCEL; };
    services.pClipboard = &m_clipboard;
    return services;
}

QString CTestServices::ProfilePath() const
{
    return m_home.filePath(QStringLiteral("profile.ini"));
}
