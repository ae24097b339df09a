// The view as the game model's host.
#include "game/view_host.h"

#include "game/child_view.h"
#include "game/field_commands.h"
#include "game/game_model.h"
#include "game/pattern_commands.h"
#include "game/stored_options.h"
#include "game/view_canvas.h"
#include "platform/qt/message_bar.h"
#include "platform/qt/user_prompts.h"

#include <QString>

void CViewHost::StepAndDraw()
{
    m_view.StepAndDraw();
}

bool CViewHost::HasClientArea()
{
    return !m_view.GetClientRect().IsRectEmpty();
}

void CViewHost::DrawFrame()
{
    m_view.Canvas().DrawFrame();
}

void CViewHost::RequestFullRedraw()
{
    m_view.OnRepaintRequest();
}

void CViewHost::RedrawCells(const std::vector<CPoint>& cells)
{
    if (cells.empty())
        return;
    WritePane(2, m_view.Game().Playfield().m_nPopulation);
    m_view.Canvas().RedrawCells(cells);
}

void CViewHost::WritePane(int pane, std::int64_t value)
{
    CMessageBar* bar = m_view.GetServices().pMessageBar;
    if (bar != nullptr && bar->IsVisible())
        bar->SetPaneText(pane, QString::number(value));
}

void CViewHost::ShowStatusMessage(const std::string& text)
{
    CMessageBar* bar = m_view.GetServices().pMessageBar;
    if (bar != nullptr)
        bar->ShowMessage(QString::fromStdString(text));
}

void CViewHost::IdleUpdate()
{
    if (m_view.GetServices().idleUpdate)
        m_view.GetServices().idleUpdate();
}

void CViewHost::ShowFailure(const std::string& what)
{
    m_view.GetServices().pPrompts->ShowWarning(&m_view, QStringLiteral("Failed: ") +
                                                            QString::fromLocal8Bit(what.c_str()));
}

void CViewHost::ReloadPattern(const std::string& path)
{
    const QString file = QString::fromStdString(path);
    RunReportingErrors(*m_view.GetServices().pPrompts, &m_view, false,
                       [&] { m_view.LoadPattern(file); });
}

void CViewHost::FilePathChanged()
{
    m_view.Fields().UpdateWindowTitle();
}

void CViewHost::FieldReplaced()
{
    // The new field has no changes of the user's and is in no saved file:
    // the title loses its mark and names where the field came from.
    m_view.Fields().ForgetSavedPath();
    m_view.Fields().UpdateWindowTitle();
    m_view.Canvas().Navigation().Fit();
}

void CViewHost::OptionsChanged()
{
    // The new interval with the size and drawing mode the user last
    // confirmed, not those a loaded pattern brought.
    const CProfile& profile = m_view.GetServices().profile;
    COptions stored = m_view.Game().Options();
    const COptions confirmed = StoredOptions(profile);
    stored.m_nWidth = confirmed.m_nWidth;
    stored.m_nHeight = confirmed.m_nHeight;
    stored.m_bDrawAsBitmap = confirmed.m_bDrawAsBitmap;
    WriteStoredOptions(profile, stored);
}
