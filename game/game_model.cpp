// The game model: run states and timers, the step cycle and the fastest
// mode with their one stagnation policy, the restart, whole-field changes,
// the Reset point, Undo and Redo, and the speeds.
#include "game/game_model.h"

#include "game/stagnation_policy.h"

#include <chrono>
#include <exception>
#include <new>

namespace
{
constexpr std::uint64_t kStatusRefreshMs = 200;
// A flat-out tick never computes more generations than this, so that the
// picture, the panes and the chart keep up with the game. A small field
// reaches it in a millisecond and a 2500 x 2500 field on many cores in
// about 8; the history's thinning keeps the population history below
// 8 MiB however fast it grows.
constexpr unsigned kMaxGenerationsPerTick = 1000;
static_assert(kLastGeneration <= 2147483647 - 2 * std::int64_t{kMaxGenerationsPerTick},
              "a tick from below kLastGeneration must not pass the largest generation");

// Milliseconds of real work, whatever clock the program's timers follow.
std::uint64_t WorkClockMs()
{
    return std::uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now().time_since_epoch())
                             .count());
}

// A step cycle that an exception leaves between the step and the end of its
// frame (memory ran out while it was drawn) is completed on the way out: the
// generation that was counted becomes the current one, and a full redraw
// replaces the half-drawn frame.
class CUnfinishedCycle
{
public:
    CUnfinishedCycle(CPlayfield& field, CGameHost& host) : m_field(field), m_host(host) {}
    ~CUnfinishedCycle()
    {
        if (m_bFinished)
            return;
        m_field.SwapGenerations();
        try
        {
            m_host.RequestFullRedraw();
        }
        catch (const std::bad_alloc&)
        {
            // The picture stays as it is until the next repaint.
        }
    }
    CUnfinishedCycle(const CUnfinishedCycle&) = delete;
    CUnfinishedCycle& operator=(const CUnfinishedCycle&) = delete;

    void Finished() { m_bFinished = true; }

private:
    CPlayfield& m_field;
    CGameHost& m_host;
    bool m_bFinished = false;
};
} // namespace

CGameModel::CGameModel(CGameHost& host, CGameScheduler& scheduler,
                       std::function<std::uint64_t()> tickCount, CRandomSource random)
    : m_host(host), m_scheduler(scheduler), m_tickCount(std::move(tickCount)),
      m_random(std::move(random)), m_pPlayfield(std::make_unique<CPlayfield>(0, 0, false))
{
    m_nNextStatusTick = m_tickCount() + kStatusRefreshMs;
}

void CGameModel::SetFilePath(const std::string& path)
{
    m_strFilePath = path;
    m_host.FilePathChanged();
}

bool CGameModel::NewGame()
{
    bool built = true;
    try
    {
        auto playfield = std::make_unique<CPlayfield>(m_options.m_nWidth, m_options.m_nHeight,
                                                      m_options.m_bDrawAsBitmap);
        playfield->m_rule = m_newGameRule.rule;
        playfield->m_topology = m_newGameRule.topology;
        Replace(std::move(playfield), m_options.m_bDrawAsBitmap, {});
    }
    catch (const std::exception& e)
    {
        // The old playfield stays and is seeded once more below. Frames are
        // drawn by the flag, so it follows the playfield that stays: a mode
        // that had just been chosen would otherwise draw the old playfield
        // with a mirror it lacks, or leave its mirror stale.
        built = false;
        m_options.m_bDrawAsBitmap = m_pPlayfield->m_bHasBitmap;
        m_host.ShowFailure(e.what());
    }
    // 32-bit product as the playfield computes it; the sizes are far below
    // overflow within the options' limits.
    const auto cells = static_cast<std::int32_t>(static_cast<std::uint32_t>(m_options.m_nWidth) *
                                                 static_cast<std::uint32_t>(m_options.m_nHeight));
    m_pPlayfield->Seed(m_options.SeedDraws(cells), m_random);
    SetFilePath({});
    m_host.RequestFullRedraw();
    return built;
}

void CGameModel::ToggleRun()
{
    const bool wasRunning = m_bRunning;
    m_bRunning = !wasRunning;
    if (wasRunning)
    {
        m_scheduler.KillTimer(kGenerationTimer);
        return;
    }
    m_scheduler.SetTimer(kGenerationTimer, m_bFlatOut ? 0 : m_options.m_nInterval);
    m_host.StepAndDraw();
}

void CGameModel::OnTimer(int timerId)
{
    if (timerId == kGenerationTimer)
    {
        if (m_bFlatOut)
            FlatOutTick();
        else
            m_host.StepAndDraw();
        return;
    }
    if (timerId != kRestartTimer)
        return;
    m_scheduler.KillTimer(kRestartTimer);
    m_bRestartPending = false;
    if (m_strFilePath.empty())
    {
        NewGame();
    }
    else
    {
        // The path is forgotten before the file is read again and comes back
        // only with a successful load: a file that became broken, empty or
        // unreadable is reported this once, and the next restart, even one
        // that comes while the report is open, is a random game. Either way
        // the game goes on.
        const std::string path = m_strFilePath;
        SetFilePath({});
        m_host.ReloadPattern(path);
    }
    ToggleRun();
}

bool CGameModel::StopsAtTheLastGeneration()
{
    if (m_pPlayfield->m_nGeneration < kLastGeneration)
        return false;
    if (m_bRunning)
        ToggleRun();
    m_host.ShowStatusMessage("Stopped: generation " + std::to_string(m_pPlayfield->m_nGeneration) +
                             " is as far as the game counts");
    m_host.IdleUpdate();
    return true;
}

void CGameModel::StepCycle()
{
    if (!m_host.HasClientArea() || StopsAtTheLastGeneration())
        return;
    TakeResetPoint();
    const bool fading = m_pPlayfield->Step();
    CUnfinishedCycle unfinished(*m_pPlayfield, m_host);
    m_host.DrawFrame();
    unfinished.Finished();
    m_pPlayfield->SwapGenerations();
    AfterStep(fading);
}

void CGameModel::AfterStep(bool fading)
{
    const std::uint64_t now = m_tickCount();
    if (now >= m_nNextStatusTick)
    {
        m_nNextStatusTick = now + kStatusRefreshMs;
        m_host.WritePane(1, m_pPlayfield->m_nGeneration);
        m_host.WritePane(2, m_pPlayfield->m_nPopulation);
    }
    if (!m_bRunning)
        return;
    switch (StagnationActionAfter(m_options.StagnationMode(), fading, m_pPlayfield->m_nGeneration))
    {
    case CStagnationAction::Stop:
        ToggleRun();
        m_host.ShowStatusMessage("Stopped: the population settled at generation " +
                                 std::to_string(m_pPlayfield->m_nGeneration));
        m_host.IdleUpdate();
        break;
    case CStagnationAction::Restart:
        // A new game would discard the user's edits: the game stops.
        if (m_editor.IsChanged())
        {
            ToggleRun();
            m_host.ShowStatusMessage("Stopped: the playfield has changes a new game would discard");
            m_host.IdleUpdate();
            break;
        }
        m_bRestartPending = true;
        ToggleRun();
        m_scheduler.SetTimer(kRestartTimer, m_options.m_nRestartDelay);
        break;
    case CStagnationAction::None:
        break;
    }
}

void CGameModel::FlatOutTick()
{
    if (!m_host.HasClientArea() || StopsAtTheLastGeneration())
        return;
    const std::uint64_t start = WorkClockMs();
    TakeResetPoint();
    const CStagnationMode mode = m_options.StagnationMode();
    bool fading = true;
    unsigned counted = 0;
    const unsigned done = m_flatOut.Run(
        *m_pPlayfield,
        [&](const CGenerationReport& report)
        {
            fading = report.bFading;
            ++counted;
            // The policy acts on this
            // generation, as after a frame.
            const bool policyDue =
                StagnationActionAfter(mode, report.bFading, report.nGeneration) !=
                CStagnationAction::None;
            return !policyDue && counted < kMaxGenerationsPerTick &&
                   CFlatOutMeter::ComputeAnother(counted, start, WorkClockMs());
        },
        // A policy that never acts needs no generation's flag
        // before the next is computed.
        mode == CStagnationMode::Continue);
    m_host.RequestFullRedraw();
    if (m_flatOutMeter.Add(done, m_tickCount()))
        m_host.ShowStatusMessage(FlatOutRateText(m_flatOutMeter.Rate()));
    AfterStep(fading);
}

void CGameModel::StopAfterOutOfMemory()
{
    m_scheduler.KillTimer(kGenerationTimer);
    m_scheduler.KillTimer(kRestartTimer);
    m_bRunning = false;
    m_bRestartPending = false;
}

// ---- Whole-field changes and the Reset point ----------------------------

void CGameModel::Replace(std::unique_ptr<CPlayfield> playfield, bool bDrawAsBitmap,
                         const std::string& filePath)
{
    BeforeFieldReplaced();
    m_pPlayfield.swap(playfield);
    // The previous playfield goes only once the new one is in place.
    playfield.reset();
    m_options.m_nWidth = m_pPlayfield->m_nWidth;
    m_options.m_nHeight = m_pPlayfield->m_nHeight;
    m_options.m_bDrawAsBitmap = bDrawAsBitmap;
    SetFilePath(filePath);
    m_editor.OnFieldReplaced();
    m_pResetPoint.reset();
    m_host.FieldReplaced();
    m_host.RequestFullRedraw();
}

void CGameModel::InstallPlayfield(std::unique_ptr<CPlayfield> playfield)
{
    m_pPlayfield = std::move(playfield);
}

void CGameModel::RunFieldCommand(const std::function<void()>& command)
{
    // Restored however the command ends (it may throw a file exception).
    struct CRecording
    {
        bool& flag;
        explicit CRecording(bool& f) : flag(f) { flag = true; }
        ~CRecording() { flag = false; }
        CRecording(const CRecording&) = delete;
        CRecording& operator=(const CRecording&) = delete;
    } recording(m_bRecordFieldChange);
    command();
    // However the command came (a menu, a key, a drop, the command line),
    // the panes show the field it left at once.
    m_host.WritePane(1, m_pPlayfield->m_nGeneration);
    m_host.WritePane(2, m_pPlayfield->m_nPopulation);
}

void CGameModel::BeforeFieldReplaced()
{
    if (m_stroke.IsActive())
        EndStroke();
    if (m_bRecordFieldChange)
        m_undo.PushField(std::make_unique<CFieldSnapshot>(*m_pPlayfield, FieldState()));
    else
        m_undo.Clear();
}

void CGameModel::TakeResetPoint()
{
    // Generation 0 with whatever was drawn on it; taken again after a Reset,
    // so that drawing done then belongs to the game's start as well.
    if (m_pPlayfield->m_nGeneration == 0)
        m_pResetPoint = std::make_shared<const CFieldSnapshot>(
            *m_pPlayfield,
            CViewFieldState{m_strFilePath, m_options.m_nWidth, m_options.m_nHeight, {}});
}

CViewFieldState CGameModel::FieldState() const
{
    return CViewFieldState{m_strFilePath, m_options.m_nWidth, m_options.m_nHeight, m_pResetPoint,
                           m_editor.IsChanged()};
}

// ---- Undo, Clear, Reset ---------------------------------------------------

void CGameModel::Undo()
{
    UndoOrRedo(true);
}

void CGameModel::Redo()
{
    UndoOrRedo(false);
}

void CGameModel::UndoOrRedo(bool undo)
{
    if (m_stroke.IsActive())
        EndStroke();
    try
    {
        const bool bitmap = m_options.m_bDrawAsBitmap;
        CUndoOutcome outcome = undo ? m_undo.Undo(*m_pPlayfield, FieldState(), bitmap)
                                    : m_undo.Redo(*m_pPlayfield, FieldState(), bitmap);
        if (outcome.kind == CUndoOutcome::Kind::Field)
        {
            m_pPlayfield = std::move(outcome.field);
            SetFilePath(outcome.view.strPath);
            m_options.m_nWidth = outcome.view.nWidth;
            m_options.m_nHeight = outcome.view.nHeight;
            m_pResetPoint = outcome.view.pResetPoint;
            // The selection and the paste belonged to the field that went.
            m_editor.RemoveSelection();
            m_editor.DropPaste();
            m_host.RequestFullRedraw();
        }
        else if (outcome.bRedrawAll)
        {
            m_host.WritePane(2, m_pPlayfield->m_nPopulation);
            m_host.RequestFullRedraw();
        }
        else
        {
            m_host.RedrawCells(outcome.cells);
        }
        // A whole field comes back with its own changed state (an Open
        // undone brings back the game as it was), an edit taken back with
        // the state from before it.
        if (outcome.kind != CUndoOutcome::Kind::None)
        {
            if (outcome.bChanged)
                m_editor.MarkChanged();
            else
                m_editor.MarkUnchanged();
            m_host.FilePathChanged();
        }
    }
    catch (const std::exception& e)
    {
        // The field could not be built: the history and the game stay.
        m_host.ShowFailure(e.what());
    }
}

void CGameModel::Clear()
{
    if (m_stroke.IsActive())
        EndStroke();
    if (m_editor.HasSelection())
    {
        AfterRegionEdit(m_editor.ClearSelection(*m_pPlayfield));
        return;
    }
    // The field as it was, with whether it had changes, is the undo step.
    m_undo.PushField(std::make_unique<CFieldSnapshot>(*m_pPlayfield, FieldState()));
    m_editor.MarkChanged();
    m_host.FilePathChanged();
    m_pPlayfield->ClearCells();
    m_host.WritePane(2, m_pPlayfield->m_nPopulation);
    m_host.RequestFullRedraw();
}

void CGameModel::Reset()
{
    if (m_stroke.IsActive())
        EndStroke();
    if (m_bRunning)
        ToggleRun();
    if (m_bRestartPending)
    {
        m_scheduler.KillTimer(kRestartTimer);
        m_bRestartPending = false;
    }
    // Without a Reset point the game has not left generation 0.
    if (m_pResetPoint && m_pPlayfield->m_nGeneration != 0)
    {
        try
        {
            std::unique_ptr<CPlayfield> start = m_pResetPoint->Restore(m_options.m_bDrawAsBitmap);
            m_undo.PushField(std::make_unique<CFieldSnapshot>(*m_pPlayfield, FieldState()));
            m_pPlayfield = std::move(start);
        }
        catch (const std::exception& e)
        {
            m_host.ShowFailure(e.what());
        }
        m_host.WritePane(1, m_pPlayfield->m_nGeneration);
        m_host.WritePane(2, m_pPlayfield->m_nPopulation);
        m_host.RequestFullRedraw();
    }
    m_host.IdleUpdate();
}

void CGameModel::MarkSaved()
{
    m_editor.MarkUnchanged();
    m_undo.MarkSaved();
}

void CGameModel::EndStroke()
{
    std::vector<CCellChange> cells = m_stroke.End();
    if (cells.empty())
        return;
    m_undo.PushStroke(std::move(cells), m_editor.IsChanged());
    m_editor.MarkChanged();
    m_host.FilePathChanged();
}

void CGameModel::AfterRegionEdit(CRegionEdit edit)
{
    if (edit.IsEmpty())
        return;
    const bool large = edit.IsLarge();
    std::vector<CPoint> cells = large ? std::vector<CPoint>{} : edit.ChangedCells();
    m_undo.PushRegion(std::move(edit), m_editor.IsChanged());
    m_editor.MarkChanged();
    m_host.FilePathChanged();
    if (large)
    {
        m_host.WritePane(2, m_pPlayfield->m_nPopulation);
        m_host.RequestFullRedraw();
    }
    else
    {
        m_host.RedrawCells(cells);
    }
}

// ---- Speed ----------------------------------------------------------------

bool CGameModel::CanGoSlower() const
{
    return m_bFlatOut || m_options.m_nInterval < kSpeedStepsMs.back();
}

void CGameModel::ApplyInterval()
{
    m_bFlatOut = false;
    if (m_bRunning)
        m_scheduler.SetTimer(kGenerationTimer, m_options.m_nInterval);
}

void CGameModel::ChangeSpeed(bool faster)
{
    const int now = m_bFlatOut ? kFlatOut : m_options.m_nInterval;
    const int interval = faster ? FasterInterval(now) : SlowerInterval(now);
    const bool wasFlatOut = m_bFlatOut;
    m_bFlatOut = interval == kFlatOut;
    // "As fast as possible" keeps the fastest interval in the stored record.
    if (!m_bFlatOut)
        m_options.m_nInterval = interval;
    if (m_bRunning)
        m_scheduler.SetTimer(kGenerationTimer, m_bFlatOut ? 0 : m_options.m_nInterval);
    if (m_bFlatOut && !wasFlatOut)
        m_flatOutMeter.Restart(m_tickCount());
    m_host.OptionsChanged();
    m_host.ShowStatusMessage(SpeedText(interval));
}
