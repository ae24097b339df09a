// The view's user options: loading and saving them through the profile, and
// the Options command, in which the dialog edits a copy and OK applies what
// changed (a new game, the timer period, the drawing settings) and stores
// them all.
#include "game/child_view.h"
#include "game/field_commands.h"
#include "game/game_model.h"
#include "game/options_dlg.h"
#include "game/stored_options.h"
#include "game/view_canvas.h"
#include "platform/base/render_target.h"
#include "platform/qt/qt_profile.h"

#include <memory>

namespace
{
constexpr std::size_t kMaxRecordBytes = 65536;

const QString kSection = QString::fromLatin1(kProfileSection);
const QString kUserOptions = QStringLiteral("Useroptions");
const QString kRule = QStringLiteral("Rule");
const QString kTopology = QStringLiteral("Topology");
const QString kWrapped = QStringLiteral("Wrapped");
const QString kBounded = QStringLiteral("Bounded");
} // namespace

CRuleSetting ReadStoredRule(const CProfile& profile)
{
    CRuleSetting setting;
    const CRuleText parsed =
        ParseRule(profile.GetProfileString(kSection, kRule, QString()).toStdString());
    // A suffix names a pattern's field, not a setting: such a text is unreadable.
    if (parsed.IsValid() && parsed.nFieldWidth == 0 && parsed.nFieldHeight == 0)
        setting.rule = parsed.rule;
    if (profile.GetProfileString(kSection, kTopology, kBounded) == kWrapped)
        setting.topology = CTopology::Wrapped;
    return setting;
}

void WriteStoredRule(const CProfile& profile, const CRuleSetting& setting)
{
    (void)profile.WriteProfileString(kSection, kRule,
                                     QString::fromStdString(RuleText(setting.rule)));
    (void)profile.WriteProfileString(kSection, kTopology,
                                     setting.topology == CTopology::Wrapped ? kWrapped : kBounded);
}

void CChildView::SerializeOptions(CArchive& ar)
{
    m_pGame->Options().Serialize(ar);
}

bool ReadStoredOptions(const CProfile& profile, COptions& options)
{
    std::unique_ptr<BYTE[]> data;
    UINT bytes = 0;
    if (!profile.GetProfileBinary(kSection, kUserOptions, data, bytes))
        return false;
    options.LoadStoredRecord(data.get(), bytes);
    return true;
}

COptions StoredOptions(const CProfile& profile)
{
    COptions options;
    ReadStoredOptions(profile, options);
    return options;
}

void WriteStoredOptions(const CProfile& profile, const COptions& options)
{
    const std::vector<BYTE> stored = options.StoredRecord();
    if (stored.size() > kMaxRecordBytes)
        return;
    // A failed write leaves the options in memory as they are; nothing to do.
    (void)profile.WriteProfileBinary(kSection, kUserOptions, stored.data(),
                                     static_cast<UINT>(stored.size()));
}

void CChildView::LoadOptions()
{
    // Missing: the options stay as they are. Nothing to report.
    ReadStoredOptions(m_services.profile, m_pGame->Options());
    m_pGame->NewGameRule() = ReadStoredRule(m_services.profile);
}

void CChildView::SaveOptions()
{
    WriteStoredOptions(m_services.profile, m_pGame->Options());
}

void CChildView::OnOptions()
{
    COptions& options = m_pGame->Options();
    // Owned by the main window, so it is centred on it and stays in front.
    COptionsDlg dlg(window(), m_services);
    dlg.Edit(options);
    CPlayfield& field = m_pGame->Playfield();
    dlg.EditRule(CRuleSetting{field.m_rule, field.m_topology});
    if (dlg.DoModal() != IDOK)
        return;
    const COptions chosen = dlg.Result();
    const COptionsChange change = ChangeBetween(options, chosen);

    // The rule and topology: stored for new games, and the current game goes
    // on under them from its next generation.
    const CRuleSetting rule = dlg.RuleResult();
    m_pGame->NewGameRule() = rule;
    WriteStoredRule(m_services.profile, rule);
    if (field.m_rule != rule.rule || field.m_topology != rule.topology)
    {
        field.m_rule = rule.rule;
        field.m_topology = rule.topology;
        m_pFields->UpdateWindowTitle();
    }

    // The playfield: a new game of the new size, density or drawing mode.
    if (change.bNewGame)
    {
        const COptions before = options;
        options.m_nWidth = chosen.m_nWidth;
        options.m_nHeight = chosen.m_nHeight;
        options.m_bDrawAsBitmap = chosen.m_bDrawAsBitmap;
        options.m_nDensity = chosen.m_nDensity;
        bool built = true;
        m_pGame->RunFieldCommand([&] { built = NewGame(); });
        if (!built)
        {
            // The old playfield stays, and NewGame has put the drawing mode
            // back to its own; the size goes back too, so that the options
            // shown and stored next are the ones in effect.
            options.m_nWidth = before.m_nWidth;
            options.m_nHeight = before.m_nHeight;
        }
    }

    options.m_nStagnationMode = chosen.m_nStagnationMode;
    options.m_nRestartDelay = chosen.m_nRestartDelay;

    // The speed: on every OK the next generation follows one new period from
    // now. A pending restart keeps its own timer.
    options.m_nInterval = chosen.m_nInterval;
    m_pGame->ApplyInterval();

    // The drawing settings: a full redraw with the new ones.
    if (change.bRedraw)
    {
        options.m_nCellRadius = chosen.m_nCellRadius;
        options.m_bAntialias = chosen.m_bAntialias;
        options.m_nXZoom = chosen.m_nXZoom;
        options.m_bDrawGrid = chosen.m_bDrawGrid;
        options.m_bDrawAxisValues = chosen.m_bDrawAxisValues;
        m_pCanvas->GetRenderTarget().SetAntialiasMode(
            options.m_bAntialias ? D2DAntialiasMode::PerPrimitive : D2DAntialiasMode::Aliased);
        OnRepaintRequest();
    }

    SaveOptions();
}
