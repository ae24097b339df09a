// The options dialog: every user option in one modal box, filled from and read
// back into plain members with range checks on OK. A field that fails its
// check stops the OK with a message naming the bounds, and takes the focus.
//
// Data exchange follows a fixed order; the "Draw as bitmap" box is read first,
// so the limit of width and height (2500 with the box checked, else 500)
// follows the box's state when OK is pressed. Width and height that are still
// the values shown, with the box as shown, pass unchecked: the size of an
// opened pattern may lie outside the limits and is kept.
#pragma once

#include "core/rule.h"
#include "game/options.h"
#include "game/services.h"

#include <QDialog>

#include <cstdint>
#include <functional>
#include <map>

class QButtonGroup;

// Dialog results and control ids.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDC_WIDTH = 1001;
constexpr int IDC_HEIGHT = 1002;
constexpr int IDC_SPARSE = 1003;
constexpr int IDC_NORMAL = 1004;
constexpr int IDC_OVERCROWDED = 1005;
constexpr int IDC_INTERVAL = 1006;
constexpr int IDC_CELL_RADIUS = 1007;
constexpr int IDC_ANTIALIAS = 1008;
constexpr int IDC_XZOOM = 1009;
constexpr int IDC_CONTINUE = 1010;
constexpr int IDC_STOP = 1011;
constexpr int IDC_RESTART = 1012;
constexpr int IDC_DRAW_GRID = 1013;
constexpr int IDC_DRAW_AXIS_VALUES = 1014;
constexpr int IDC_RESTART_DELAY = 1015;
constexpr int IDC_DRAW_AS_BITMAP = 1016;
constexpr int IDC_RULE = 1017;
constexpr int IDC_TOPOLOGY = 1018;

class COptionsDlg : public QDialog
{
    Q_OBJECT

public:
    // Warnings go to the services' prompts; DoModal runs the dialog through
    // their modal runner.
    explicit COptionsDlg(QWidget* parent = nullptr, const CServices& services = QtServices());
    ~COptionsDlg() override;
    Q_DISABLE_COPY_MOVE(COptionsDlg)

    // The members take `options` (the flags as 0 or 1).
    void Edit(const COptions& options);
    // The options as the members hold them: a radio group with nothing
    // checked (-1), like any value beyond its last button, is its last
    // choice; a flag is set when non-zero.
    [[nodiscard]] COptions Result() const;

    // The rule and topology of new games, kept beside the options: the Rule
    // field (a text box with the named rules to pick from) and the Topology
    // choice. RuleResult is the setting as the members hold it after an OK.
    void EditRule(const CRuleSetting& setting);
    [[nodiscard]] CRuleSetting RuleResult() const;
    // Fills the controls, then runs the dialog modally through the services'
    // runner (a test's runner fills and ends it instead). Returns IDOK or
    // IDCANCEL.
    int DoModal();

    // Moves the members into the controls (bSaveAndValidate false) or reads
    // and checks the controls into the members (true). On the way back it
    // stops at the first bad field: the message is shown, the field gets the
    // focus and the result is false; members read before it keep their new
    // values, as the dialog stays open.
    bool DoDataExchange(bool bSaveAndValidate);
    // Fills the controls and applies the state of the bitmap box.
    void OnInitDialog();
    // The radius field is disabled while "Draw as bitmap" is checked.
    void OnBnClickedDrawAsBitmap();
    // OK: validates and, when every field passes, ends the dialog with IDOK.
    void OnOK();
    void OnCancel();

    // The control `id` (an IDC_ value, IDOK or IDCANCEL), or null.
    [[nodiscard]] QWidget* GetDlgItem(int id) const;
    // Convenience for the controls: an edit's text, a button's check state.
    void SetDlgItemText(int id, const QString& text);
    [[nodiscard]] QString GetDlgItemText(int id) const;
    void CheckDlgButton(int id, bool check);
    [[nodiscard]] bool IsDlgButtonChecked(int id) const;

    std::int32_t m_nWidth = 0;
    std::int32_t m_nHeight = 0;
    std::int32_t m_nDensity = 0;
    std::int32_t m_nInterval = 0;
    std::int32_t m_nCellRadius = 0;
    std::int32_t m_bAntialias = 0;
    std::int32_t m_nStagnationMode = 0;
    std::uint8_t m_nXZoom = 0;
    std::int32_t m_bDrawGrid = 0;
    std::int32_t m_bDrawAxisValues = 0;
    std::int32_t m_nRestartDelay = 0;
    std::int32_t m_bDrawAsBitmap = 0;
    // The rule's text ("B36/S23") and the topology (0 bounded, 1 wrapped).
    QString m_strRule;
    std::int32_t m_nTopology = 0;

private:
    void BuildControls();
    bool ExchangeInt(bool bSave, int id, std::int32_t& value);
    // The Rule field and the Topology choice; a rule that does not read is
    // refused ("Please enter a rule such as B3/S23.").
    bool ExchangeRule(bool bSave);
    bool ExchangeByte(bool bSave, int id, std::uint8_t& value);
    bool CheckRange(int id, std::int32_t value, COptionRange range);
    void ExchangeCheck(bool bSave, int id, std::int32_t& value);
    void ExchangeRadio(bool bSave, QButtonGroup* group, std::int32_t& value);
    // Shows `text` and puts the focus (with the text selected) on `id`.
    bool Fail(int id, const QString& text);

    CUserPrompts* m_pPrompts;
    CModalRunner m_runModal;
    // Width, height and bitmap box as the controls were last filled.
    std::int32_t m_nShownWidth = 0;
    std::int32_t m_nShownHeight = 0;
    bool m_bShownDrawAsBitmap = false;
    std::map<int, QWidget*> m_controls;
    QButtonGroup* m_pDensityGroup = nullptr;
    QButtonGroup* m_pStagnationGroup = nullptr;
};
