// The view as the game model's host: the model's frames, redraws, status
// panes, messages and reports go to the view, its canvas and the services.
#pragma once

#include "game/game_host.h"

class CChildView;

class CViewHost final : public CGameHost
{
public:
    explicit CViewHost(CChildView& view) : m_view(view) {}

    void StepAndDraw() override;
    bool HasClientArea() override;
    void DrawFrame() override;
    void RequestFullRedraw() override;
    // Writes the population pane, then paints the cells.
    void RedrawCells(const std::vector<CPoint>& cells) override;
    void WritePane(int pane, std::int64_t value) override;
    void ShowStatusMessage(const std::string& text) override;
    void IdleUpdate() override;
    void ShowFailure(const std::string& what) override;
    // LoadPattern of the view, every failure reported.
    void ReloadPattern(const std::string& path) override;
    void FilePathChanged() override;
    void FieldReplaced() override;
    void OptionsChanged() override;

private:
    CChildView& m_view;
};
