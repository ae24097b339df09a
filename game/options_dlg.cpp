/*
 * Builds the options dialog in code, fills it from an options value and a rule setting, and hands
 * back edited copies. The caller first gives the values to Edit and EditRule, which store them in
 * members; DoModal writes the members to the controls and runs the dialog. DoDataExchange carries
 * values both ways between members and controls, which are looked up by id in the map that
 * BuildControls fills. On OK it reads and checks field by field, and the first bad entry brings a
 * warning and keeps the dialog open. After an accepted run, Result and RuleResult turn the members
 * back into an options value and a rule setting.
 */
#include "game/options_dlg.h"

#include "platform/qt/user_prompts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace
{
// Parses a whole integer field: optional blanks, an optional sign, digits,
// optional blanks. Anything else, or a number beyond 32 bits, is no integer.
bool ParseInt(const QString& text, std::int32_t& value)
{
    const QByteArray bytes = text.trimmed().toLatin1();
    if (bytes.isEmpty())
        return false;
    const char* begin = bytes.constData();
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an ERANGE left by an
    // earlier call would refuse a good number.
    errno = 0;
    const long parsed = std::strtol(begin, &end, 10);
    // "abc" leaves end at begin, and "12x" leaves it at the x. Where long has 64 bits, 3000000000
    // parses without ERANGE, and only the comparison with INT32_MAX refuses it; where long has 32
    // bits, ERANGE does.
    if (end == begin || *end != '\0' || errno == ERANGE || parsed < INT32_MIN || parsed > INT32_MAX)
        return false;
    // strtol takes leading blanks; they were trimmed, so a blank here would
    // follow the sign ("- 5").
    for (const char* p = begin; p != end; ++p)
        if (*p == ' ' || *p == '\t')
            return false;
    // Written only on success, so a refused text leaves the caller's variable as it was.
    value = static_cast<std::int32_t>(parsed);
    return true;
}

QString RangeMessage(std::int32_t min, std::int32_t max)
{
    return QStringLiteral("Please enter an integer between %1 and %2.").arg(min).arg(max);
}

// Sizes in dialog units of the dialog's font: a horizontal unit is a quarter
// of the average character width, a vertical one an eighth of the height.
int DluX(const QFontMetrics& fm, int units)
{
    // Multiplying before dividing keeps the fraction: 38 units at an average width of 7 give 266 /
    // 4 = 66 pixels, while 7 / 4 first would round to 1 and give 38.
    return units * fm.averageCharWidth() / 4;
}

int DluY(const QFontMetrics& fm, int units)
{
    return units * fm.height() / 8;
}
} // namespace

// Only creates the controls; they get their values in DoModal, so Edit and EditRule can follow
// construction.
COptionsDlg::COptionsDlg(QWidget* parent, const CServices& services)
    : QDialog(parent), m_pPrompts(services.pPrompts), m_runModal(services.runModal)
{
    setWindowTitle(QStringLiteral("Options"));
    setObjectName(QStringLiteral("IDD_OPTIONS"));
    BuildControls();
}

COptionsDlg::~COptionsDlg() = default;

// Creates each control with the dialog as parent. Adding it to a group's layout later moves it to
// that group box, and Qt's parent ownership frees it with the dialog, so nothing is deleted by
// hand. The controls must exist before the tab order at the end, which looks them up by id.
void COptionsDlg::BuildControls()
{
    const QFontMetrics fm(font());
    const int labelWidth = DluX(fm, 38);
    const int editWidth = DluX(fm, 67);

    // Registers a control under its id, the way the exchange code finds it. Each id must be
    // registered once, since GetDlgItem hands out a single widget for it.
    auto addControl = [this](int id, QWidget* widget, const char* name)
    {
        widget->setObjectName(QString::fromLatin1(name));
        m_controls.emplace(id, widget);
        return widget;
    };
    auto makeEdit = [&](int id, const char* name, int width)
    {
        auto* edit = new QLineEdit(this);
        edit->setFixedWidth(width);
        addControl(id, edit, name);
        return edit;
    };
    // The buddy receives the focus when the label's & shortcut is pressed. Labels have no id and
    // are not registered, so GetDlgItem cannot find them.
    auto makeLabel = [&](const QString& text, QWidget* buddy = nullptr, int minWidth = 0)
    {
        auto* label = new QLabel(text, this);
        if (buddy != nullptr)
            label->setBuddy(buddy);
        if (minWidth > 0)
            label->setMinimumWidth(minWidth);
        return label;
    };
    auto makeRadio = [&](int id, const char* name, const QString& text)
    {
        auto* radio = new QRadioButton(text, this);
        addControl(id, radio, name);
        return radio;
    };
    auto makeCheck = [&](int id, const char* name, const QString& text)
    {
        auto* check = new QCheckBox(text, this);
        addControl(id, check, name);
        return check;
    };
    // Rows of a group start at the label column's indent (22 - 7 units).
    auto makeGroup = [&](const QString& title)
    {
        auto* box = new QGroupBox(title, this);
        auto* grid = new QGridLayout(box);
        grid->setContentsMargins(DluX(fm, 15), DluY(fm, 6), DluX(fm, 8), DluY(fm, 5));
        grid->setHorizontalSpacing(DluX(fm, 3));
        grid->setVerticalSpacing(DluY(fm, 5));
        // Column 0 keeps the label width even in rows that have no label, so that radio buttons
        // and check boxes line up with the edit fields in column 1.
        grid->setColumnMinimumWidth(0, labelWidth);
        return std::pair{box, grid};
    };

    // Playfield Size
    auto [sizeBox, sizeGrid] = makeGroup(QStringLiteral("Playfield Size"));
    QLineEdit* width = makeEdit(IDC_WIDTH, "IDC_WIDTH", editWidth);
    QLineEdit* height = makeEdit(IDC_HEIGHT, "IDC_HEIGHT", editWidth);
    sizeGrid->addWidget(makeLabel(QStringLiteral("&Width:"), width, labelWidth), 0, 0);
    sizeGrid->addWidget(width, 0, 1);
    sizeGrid->addWidget(makeLabel(QStringLiteral("&Height:"), height, labelWidth), 1, 0);
    sizeGrid->addWidget(height, 1, 1);
    // An empty last column takes the spare width, so the edit fields stay next to their labels.
    sizeGrid->setColumnStretch(2, 1);

    // Population
    auto [densityBox, densityGrid] = makeGroup(QStringLiteral("Population"));
    m_pDensityGroup = new QButtonGroup(this);
    QRadioButton* sparse = makeRadio(IDC_SPARSE, "IDC_SPARSE", QStringLiteral("Sparse"));
    QRadioButton* normal = makeRadio(IDC_NORMAL, "IDC_NORMAL", QStringLiteral("Normal"));
    QRadioButton* crowded =
        makeRadio(IDC_OVERCROWDED, "IDC_OVERCROWDED", QStringLiteral("Overcrowded"));
    // The group ids are the density values themselves: ExchangeRadio stores checkedId() straight
    // into m_nDensity, and SeedDraws reads 0 as sparse and 1 as normal. Renumbering the buttons
    // would change the meaning of stored options.
    m_pDensityGroup->addButton(sparse, 0);
    m_pDensityGroup->addButton(normal, 1);
    m_pDensityGroup->addButton(crowded, 2);
    densityGrid->setVerticalSpacing(DluY(fm, 2));
    densityGrid->addWidget(sparse, 0, 1);
    densityGrid->addWidget(normal, 1, 1);
    densityGrid->addWidget(crowded, 2, 1);
    densityGrid->setColumnStretch(2, 1);

    // Update
    auto [updateBox, updateGrid] = makeGroup(QStringLiteral("Update"));
    QLineEdit* interval = makeEdit(IDC_INTERVAL, "IDC_INTERVAL", editWidth);
    updateGrid->addWidget(makeLabel(QStringLiteral("&every"), interval, labelWidth), 0, 0);
    updateGrid->addWidget(interval, 0, 1);
    updateGrid->addItem(new QSpacerItem(DluX(fm, 9), 0), 0, 2);
    updateGrid->addWidget(makeLabel(QStringLiteral("milliseconds")), 0, 3);
    updateGrid->setColumnStretch(4, 1);

    // Rule: a text box with the named rules to pick from, and the topology.
    auto [ruleBox, ruleGrid] = makeGroup(QStringLiteral("Rule"));
    auto* rule = new QComboBox(this);
    rule->setEditable(true);
    // Without NoInsert, pressing Enter in the text box could add the typed text to the list. The
    // items must stay exactly those of kNamedRules, in the same order, because the handler below
    // uses the item index as an index into that table.
    rule->setInsertPolicy(QComboBox::NoInsert);
    // ExchangeRule recognises a named rule by rebuilding this same "name (rule)" text, so the two
    // formats must stay alike.
    for (const CNamedRule& named : kNamedRules)
        rule->addItem(QStringLiteral("%1 (%2)").arg(QString::fromUtf8(named.pszName),
                                                    QString::fromLatin1(named.pszRule)));
    // A rule picked by name shows as its text, ready to be edited.
    connect(rule, &QComboBox::activated, rule,
            [rule](int index)
            {
                // The signal used is activated, which comes from a pick by the user; setting the
                // text from code does not run this.
                if (index >= 0 && static_cast<std::size_t>(index) < kNamedRules.size())
                    rule->setEditText(
                        QString::fromLatin1(kNamedRules[static_cast<std::size_t>(index)].pszRule));
            });
    addControl(IDC_RULE, rule, "IDC_RULE");
    auto* topology = new QComboBox(this);
    // The item order matters: index 0 is Bounded and 1 is Wrapped, both in m_nTopology and in
    // ExchangeRule.
    topology->addItem(QStringLiteral("Bounded"));
    topology->addItem(QStringLiteral("Wrapped"));
    addControl(IDC_TOPOLOGY, topology, "IDC_TOPOLOGY");
    ruleGrid->addWidget(makeLabel(QStringLiteral("R&ule:"), rule, labelWidth), 0, 0);
    ruleGrid->addWidget(rule, 0, 1);
    ruleGrid->addWidget(makeLabel(QStringLiteral("To&pology:"), topology, labelWidth), 1, 0);
    ruleGrid->addWidget(topology, 1, 1, Qt::AlignLeft);
    ruleGrid->setColumnStretch(1, 1);

    // If population does not change anymore
    auto [stagnationBox, stagnationGrid] =
        makeGroup(QStringLiteral("If population does not change anymore"));
    m_pStagnationGroup = new QButtonGroup(this);
    QRadioButton* keepOn = makeRadio(IDC_CONTINUE, "IDC_CONTINUE", QStringLiteral("Continue"));
    QRadioButton* stop = makeRadio(IDC_STOP, "IDC_STOP", QStringLiteral("Stop"));
    QRadioButton* restart =
        makeRadio(IDC_RESTART, "IDC_RESTART", QStringLiteral("Start a new Game after "));
    // These ids equal the values of CStagnationMode (Continue 0, Stop 1, Restart 2), since the
    // checked id becomes the stored mode.
    m_pStagnationGroup->addButton(keepOn, 0);
    m_pStagnationGroup->addButton(stop, 1);
    m_pStagnationGroup->addButton(restart, 2);
    QLineEdit* delay = makeEdit(IDC_RESTART_DELAY, "IDC_RESTART_DELAY", DluX(fm, 40));
    auto* restartRow = new QHBoxLayout;
    restartRow->setSpacing(DluX(fm, 4));
    restartRow->addWidget(restart);
    restartRow->addWidget(delay);
    restartRow->addWidget(makeLabel(QStringLiteral("millisec")));
    restartRow->addStretch(1);
    stagnationGrid->addWidget(keepOn, 0, 1);
    stagnationGrid->addWidget(stop, 1, 1);
    stagnationGrid->addLayout(restartRow, 2, 1);
    stagnationGrid->setColumnStretch(1, 1);

    // Graphics
    auto [graphicsBox, graphicsGrid] = makeGroup(QStringLiteral("Graphics"));
    QLineEdit* radius = makeEdit(IDC_CELL_RADIUS, "IDC_CELL_RADIUS", editWidth);
    QCheckBox* antialias =
        makeCheck(IDC_ANTIALIAS, "IDC_ANTIALIAS", QStringLiteral("Antialiased draw"));
    QCheckBox* bitmap = makeCheck(IDC_DRAW_AS_BITMAP, "IDC_DRAW_AS_BITMAP",
                                  QStringLiteral("Draw as bitmap (for big playfield size)"));
    auto* radiusRow = new QHBoxLayout;
    radiusRow->setSpacing(DluX(fm, 7));
    radiusRow->addWidget(radius);
    radiusRow->addWidget(makeLabel(QStringLiteral("pixels")));
    radiusRow->addSpacing(DluX(fm, 6));
    radiusRow->addWidget(antialias);
    radiusRow->addStretch(1);
    graphicsGrid->addWidget(makeLabel(QStringLiteral("Cell radius"), nullptr, labelWidth), 0, 0);
    graphicsGrid->addLayout(radiusRow, 0, 1);
    graphicsGrid->addWidget(bitmap, 1, 1);
    graphicsGrid->setColumnStretch(1, 1);

    // Chart
    auto [chartBox, chartGrid] = makeGroup(QStringLiteral("Chart"));
    QLineEdit* zoom = makeEdit(IDC_XZOOM, "IDC_XZOOM", editWidth);
    QCheckBox* grid = makeCheck(IDC_DRAW_GRID, "IDC_DRAW_GRID", QStringLiteral("Draw grid"));
    QCheckBox* axis =
        makeCheck(IDC_DRAW_AXIS_VALUES, "IDC_DRAW_AXIS_VALUES", QStringLiteral("Draw axis values"));
    chartGrid->setVerticalSpacing(DluY(fm, 3));
    chartGrid->addWidget(makeLabel(QStringLiteral("X Zoom"), nullptr, labelWidth), 0, 0);
    chartGrid->addWidget(zoom, 0, 1, Qt::AlignLeft);
    chartGrid->addWidget(grid, 1, 1);
    chartGrid->addWidget(axis, 2, 1);
    chartGrid->setColumnStretch(1, 1);

    // OK and Cancel
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    addControl(IDOK, ok, "IDOK");
    addControl(IDCANCEL, cancel, "IDCANCEL");
    // OK is the default button, so Enter in an edit field presses it. Cancel has autoDefault off
    // and so does not take over that role when it gets the focus.
    ok->setDefault(true);
    ok->setAutoDefault(true);
    cancel->setAutoDefault(false);
    // Connected to OnOK and not to QDialog::accept, which would close the dialog without reading
    // or checking the fields.
    connect(ok, &QPushButton::clicked, this, &COptionsDlg::OnOK);
    connect(cancel, &QPushButton::clicked, this, &COptionsDlg::OnCancel);
    // Qt emits clicked for a user's click but not for setChecked, so filling the dialog does not
    // run this handler; OnInitDialog calls it directly.
    connect(bitmap, &QCheckBox::clicked, this, &COptionsDlg::OnBnClickedDrawAsBitmap);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(DluX(fm, 7), DluY(fm, 7), DluX(fm, 7), DluY(fm, 7));
    layout->setSpacing(DluY(fm, 4));
    // Two columns, so that the dialog fits a small or highly scaled screen.
    auto* columns = new QHBoxLayout;
    columns->setSpacing(DluX(fm, 7));
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    left->setSpacing(DluY(fm, 4));
    right->setSpacing(DluY(fm, 4));
    for (QGroupBox* box : {sizeBox, densityBox, updateBox, ruleBox})
        left->addWidget(box);
    for (QGroupBox* box : {stagnationBox, graphicsBox, chartBox})
        right->addWidget(box);
    left->addStretch(1);
    right->addStretch(1);
    columns->addLayout(left);
    columns->addLayout(right);
    layout->addLayout(columns);
    layout->addSpacing(DluY(fm, 4));
    layout->addLayout(buttons);
    // The dialog takes the size its layout asks for and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(DluX(fm, 248));

    // The tab order of the controls; the bitmap box comes last.
    const int tabOrder[] = {IDC_WIDTH,
                            IDC_HEIGHT,
                            IDC_SPARSE,
                            IDC_NORMAL,
                            IDC_OVERCROWDED,
                            IDC_INTERVAL,
                            IDC_CONTINUE,
                            IDC_STOP,
                            IDC_RESTART,
                            IDC_RESTART_DELAY,
                            IDC_CELL_RADIUS,
                            IDC_ANTIALIAS,
                            IDC_XZOOM,
                            IDC_DRAW_GRID,
                            IDC_DRAW_AXIS_VALUES,
                            IDOK,
                            IDCANCEL,
                            IDC_DRAW_AS_BITMAP,
                            IDC_RULE,
                            IDC_TOPOLOGY};
    // Each call puts one control right after its predecessor, so the pairs have to be linked from
    // front to back. Every id in the table must be registered by now. The chain ends with the rule
    // and topology boxes.
    for (std::size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(GetDlgItem(tabOrder[i - 1]), GetDlgItem(tabOrder[i]));
}

namespace
{
// Keeps 0 and 1 and turns every other number into 2, so 7 gives 2 and so does -1. The result is
// thus one of the three valid choices.
std::int32_t ChoiceOf(std::int32_t value)
{
    return value == 0 || value == 1 ? value : 2;
}
} // namespace

// Copies the values, so the caller's options stay untouched while the dialog is open. Flags become
// 0 or 1 because ExchangeCheck works on integers. Call it before DoModal, which fills the controls
// from these members.
void COptionsDlg::Edit(const COptions& options)
{
    m_nWidth = options.m_nWidth;
    m_nHeight = options.m_nHeight;
    m_nDensity = options.m_nDensity;
    m_nInterval = options.m_nInterval;
    m_nCellRadius = options.m_nCellRadius;
    m_bAntialias = options.m_bAntialias ? 1 : 0;
    m_nStagnationMode = options.m_nStagnationMode;
    m_nXZoom = options.m_nXZoom;
    m_bDrawGrid = options.m_bDrawGrid ? 1 : 0;
    m_bDrawAxisValues = options.m_bDrawAxisValues ? 1 : 0;
    m_nRestartDelay = options.m_nRestartDelay;
    m_bDrawAsBitmap = options.m_bDrawAsBitmap ? 1 : 0;
}

// Holds the rule as text, the form in which the user edits it, and the topology as the index of
// its list item.
void COptionsDlg::EditRule(const CRuleSetting& setting)
{
    m_strRule = QString::fromStdString(RuleText(setting.rule));
    m_nTopology = setting.topology == CTopology::Wrapped ? 1 : 0;
}

// After an accepted dialog the text is the one ExchangeRule wrote from a parsed rule. A text that
// does not parse leaves the rule that a new CRuleSetting starts with.
CRuleSetting COptionsDlg::RuleResult() const
{
    CRuleSetting setting;
    const CRuleText parsed = ParseRule(m_strRule.toStdString());
    if (parsed.IsValid())
        setting.rule = parsed.rule;
    setting.topology = m_nTopology == 1 ? CTopology::Wrapped : CTopology::Bounded;
    return setting;
}

// Meant for use after OK was accepted: a refused OK has already stored the fields before the bad
// one, so after Cancel the members can be a mixture. A field added to COptions needs a line here,
// in Edit and in DoDataExchange; without the one here the result would carry the field's default
// instead of the user's value.
COptions COptionsDlg::Result() const
{
    COptions options;
    options.m_nWidth = m_nWidth;
    options.m_nHeight = m_nHeight;
    options.m_nDensity = ChoiceOf(m_nDensity);
    options.m_nStagnationMode = ChoiceOf(m_nStagnationMode);
    options.m_bAntialias = m_bAntialias != 0;
    options.m_nXZoom = m_nXZoom;
    options.m_bDrawGrid = m_bDrawGrid != 0;
    options.m_bDrawAxisValues = m_bDrawAxisValues != 0;
    options.m_nRestartDelay = m_nRestartDelay;
    options.m_nCellRadius = m_nCellRadius;
    options.m_nInterval = m_nInterval;
    options.m_bDrawAsBitmap = m_bDrawAsBitmap != 0;
    return options;
}

// Fills the controls anew on each call, then leaves the event loop to the service passed to the
// constructor and returns its result, which the caller compares with IDOK.
int COptionsDlg::DoModal()
{
    OnInitDialog();
    return m_runModal(*this);
}

void COptionsDlg::OnInitDialog()
{
    // Filling comes first: the next call reads the bitmap box, and selectAll needs the width's
    // text to be there.
    DoDataExchange(false);
    OnBnClickedDrawAsBitmap();
    auto* width = static_cast<QLineEdit*>(GetDlgItem(IDC_WIDTH));
    width->setFocus(Qt::TabFocusReason);
    width->selectAll();
}

// Greys out the cell radius while the bitmap box is checked. The text stays in the disabled field,
// and OK still reads it.
void COptionsDlg::OnBnClickedDrawAsBitmap()
{
    GetDlgItem(IDC_CELL_RADIUS)->setEnabled(!IsDlgButtonChecked(IDC_DRAW_AS_BITMAP));
}

// When the exchange returns false, Fail has already shown the reason and moved the focus, so the
// dialog just stays open for a correction.
void COptionsDlg::OnOK()
{
    if (DoDataExchange(true))
        done(QDialog::Accepted);
}

void COptionsDlg::OnCancel()
{
    done(QDialog::Rejected);
}

// With bSave false it fills the controls and returns true; with bSave true it reads them and
// returns false at the first field refused. Fields read before that one are already in the
// members, which does no harm to a second try, as it reads them all again.
bool COptionsDlg::DoDataExchange(bool bSave)
{
    // Ranges are checked only on the way back; filling shows values as they
    // are, even those that came from the profile out of range.
    const auto inRange = [this, bSave](int id, std::int32_t value, COptionRange range)
    { return !bSave || CheckRange(id, value, range); };
    const COptionLimits& limits = kOptionLimits;
    // Recorded only while filling. A refused OK may already have overwritten m_nWidth, and the
    // next try must still compare with the size the dialog opened with.
    if (!bSave)
    {
        m_nShownWidth = m_nWidth;
        m_nShownHeight = m_nHeight;
        m_bShownDrawAsBitmap = m_bDrawAsBitmap != 0;
    }
    // The drawing mode is read before the size because it selects the side limits: a width of 1200
    // fits the 10 to 2500 of bitmap mode but not the 10 to 500 of cell mode.
    ExchangeCheck(bSave, IDC_DRAW_AS_BITMAP, m_bDrawAsBitmap);
    const COptionRange side = limits.Side(m_bDrawAsBitmap != 0);
    // An opened pattern brings its own size, which may lie outside the
    // limits: a size left as it was shown, in the drawing mode shown, is kept
    // without a check. A new size, or the same in the other mode, makes a new
    // game and must fit.
    const bool modeKept = (m_bDrawAsBitmap != 0) == m_bShownDrawAsBitmap;
    // Example: a pattern 700 cells wide was opened in cell mode. Left at 700 it passes unchecked,
    // while 701 is refused because the limit is 500. With the bitmap box newly ticked, 700 is
    // checked after all, against 10 to 2500, and passes.
    const auto sideInRange = [&](int id, std::int32_t value, std::int32_t shown)
    { return (modeKept && value == shown) || inRange(id, value, side); };
    // The range is looked at only if the text was an integer, so one bad field brings one message.
    // The same pattern serves the other number fields.
    if (!ExchangeInt(bSave, IDC_WIDTH, m_nWidth) ||
        !sideInRange(IDC_WIDTH, m_nWidth, m_nShownWidth))
        return false;
    if (!ExchangeInt(bSave, IDC_HEIGHT, m_nHeight) ||
        !sideInRange(IDC_HEIGHT, m_nHeight, m_nShownHeight))
        return false;
    ExchangeRadio(bSave, m_pDensityGroup, m_nDensity);
    // With no button checked the value read is -1, which lies below the range 0 to 2, so OK is
    // refused and the focus goes to the first density button.
    if (!inRange(IDC_SPARSE, m_nDensity, limits.density))
        return false;
    if (!ExchangeInt(bSave, IDC_INTERVAL, m_nInterval) ||
        !inRange(IDC_INTERVAL, m_nInterval, limits.interval))
        return false;
    ExchangeRadio(bSave, m_pStagnationGroup, m_nStagnationMode);
    if (!ExchangeInt(bSave, IDC_CELL_RADIUS, m_nCellRadius) ||
        !inRange(IDC_CELL_RADIUS, m_nCellRadius, limits.cellRadius))
        return false;
    ExchangeCheck(bSave, IDC_ANTIALIAS, m_bAntialias);
    // Two checks with two messages: 300 fails in ExchangeByte with the bounds 0 and 255, while 5
    // fits a byte and then fails here with the bounds 1 and 4.
    if (!ExchangeByte(bSave, IDC_XZOOM, m_nXZoom) || !inRange(IDC_XZOOM, m_nXZoom, limits.xZoom))
        return false;
    ExchangeCheck(bSave, IDC_DRAW_GRID, m_bDrawGrid);
    ExchangeCheck(bSave, IDC_DRAW_AXIS_VALUES, m_bDrawAxisValues);
    if (!ExchangeInt(bSave, IDC_RESTART_DELAY, m_nRestartDelay) ||
        !inRange(IDC_RESTART_DELAY, m_nRestartDelay, limits.restartDelay))
        return false;
    if (!ExchangeRule(bSave))
        return false;
    return true;
}

bool COptionsDlg::ExchangeRule(bool bSave)
{
    auto* topology = qobject_cast<QComboBox*>(GetDlgItem(IDC_TOPOLOGY));
    if (!bSave)
    {
        // This sets only the edit text, not the selected item, so the list's current item need not
        // match the text. Reading back therefore goes by the text.
        SetDlgItemText(IDC_RULE, m_strRule);
        if (topology != nullptr)
            topology->setCurrentIndex(m_nTopology == 1 ? 1 : 0);
        return true;
    }
    // A named rule as the list shows it ("HighLife (B36/S23)") stands for its
    // rule; a field suffix has no place here (the field is the size above).
    QString text = GetDlgItemText(IDC_RULE).trimmed();
    // The match is exact apart from outer blanks, and it replaces the whole text with the bare
    // rule, so that "HighLife (B36/S23)" reaches the parser as "B36/S23".
    for (const CNamedRule& named : kNamedRules)
        if (text == QStringLiteral("%1 (%2)").arg(QString::fromUtf8(named.pszName),
                                                  QString::fromLatin1(named.pszRule)))
            text = QString::fromLatin1(named.pszRule);
    const CRuleText parsed = ParseRule(text.toStdString());
    // A valid rule is still refused if its text carries a field size or a topology other than
    // Bounded: the topology is chosen in its own box, and accepting it here would silently drop
    // what was typed.
    if (!parsed.IsValid() || parsed.nFieldWidth != 0 || parsed.nFieldHeight != 0 ||
        parsed.topology != CTopology::Bounded)
        return Fail(IDC_RULE, QStringLiteral("Please enter a rule such as B3/S23."));
    // Stores the text RuleText makes of the parsed rule, not the user's spelling, so RuleResult
    // starts from a text that came from a valid rule.
    m_strRule = QString::fromStdString(RuleText(parsed.rule));
    m_nTopology = topology != nullptr && topology->currentIndex() == 1 ? 1 : 0;
    return true;
}

// On failure the member keeps its earlier value. Fail returns false, so its result serves directly
// as the answer "refused".
bool COptionsDlg::ExchangeInt(bool bSave, int id, std::int32_t& value)
{
    if (!bSave)
    {
        SetDlgItemText(id, QString::number(value));
        return true;
    }
    std::int32_t parsed = 0;
    if (!ParseInt(GetDlgItemText(id), parsed))
        return Fail(id, QStringLiteral("Please enter an integer."));
    value = parsed;
    return true;
}

bool COptionsDlg::ExchangeByte(bool bSave, int id, std::uint8_t& value)
{
    if (!bSave)
    {
        SetDlgItemText(id, QString::number(value));
        return true;
    }
    std::int32_t parsed = 0;
    // The check must come before the cast: 258 would shrink to 2, which lies within the zoom
    // limits of 1 to 4 and would be accepted as if it had been typed.
    if (!ParseInt(GetDlgItemText(id), parsed) || parsed < 0 || parsed > 255)
        return Fail(id, RangeMessage(0, 255));
    value = static_cast<std::uint8_t>(parsed);
    return true;
}

// Both bounds count as inside: with the interval limits, 30 passes and 29 is refused with a
// message naming 30 and 5000.
bool COptionsDlg::CheckRange(int id, std::int32_t value, COptionRange range)
{
    if (range.Contains(value))
        return true;
    return Fail(id, RangeMessage(range.nMin, range.nMax));
}

// Reading yields exactly 0 or 1; when filling, any value other than 0 checks the box.
void COptionsDlg::ExchangeCheck(bool bSave, int id, std::int32_t& value)
{
    if (bSave)
        value = IsDlgButtonChecked(id) ? 1 : 0;
    else
        CheckDlgButton(id, value != 0);
}

// Converts between the checked button and its group id, which is the option's value. Filling also
// decides which button of the group Tab can reach.
void COptionsDlg::ExchangeRadio(bool bSave, QButtonGroup* group, std::int32_t& value)
{
    if (bSave)
    {
        value = group->checkedId(); // -1 when no button is checked
        return;
    }
    // A value that names no button leaves them all unchecked.
    group->setExclusive(false);
    // The group is not exclusive during this loop, because Qt does not let the checked button of
    // an exclusive group be unchecked. Otherwise an old choice would survive a value that matches
    // no button.
    for (QAbstractButton* button : group->buttons())
        button->setChecked(group->id(button) == value);
    // Exclusive again, so that a click on one button unchecks the others.
    group->setExclusive(true);

    // The group is one tab stop, its checked button (the first when none is
    // checked), so that Tab never lands where Space would change the choice.
    // Qt moves the stop itself once a button of the group has had the focus.
    QAbstractButton* stop = group->checkedButton();
    if (stop == nullptr && !group->buttons().isEmpty())
        stop = group->buttons().front();
    for (QAbstractButton* button : group->buttons())
    {
        // Only the Tab bit changes; the rest of the policy, such as focus by click, stays as it
        // was.
        const Qt::FocusPolicy policy = button->focusPolicy();
        button->setFocusPolicy(button == stop ? Qt::FocusPolicy(policy | Qt::TabFocus)
                                              : Qt::FocusPolicy(policy & ~Qt::TabFocus));
    }
}

// Reports a refused field and leads the user to it. The focus is set after the warning call, and
// the text is selected so that typing replaces it; a radio button just gets the focus. It always
// returns false, so callers can report and refuse in one statement.
bool COptionsDlg::Fail(int id, const QString& text)
{
    m_pPrompts->ShowWarning(this, text);
    QWidget* control = GetDlgItem(id);
    if (control != nullptr)
    {
        control->setFocus(Qt::OtherFocusReason);
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            edit->selectAll();
        else if (auto* combo = qobject_cast<QComboBox*>(control); combo && combo->lineEdit())
            combo->lineEdit()->selectAll();
    }
    return false;
}

// Gives null for an id that was not registered. Callers that go through qobject_cast tolerate
// this, since casting null gives null, but OnInitDialog and OnBnClickedDrawAsBitmap use the
// pointer directly and rely on BuildControls having registered their ids.
QWidget* COptionsDlg::GetDlgItem(int id) const
{
    const auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

// Works for line edits and editable combo boxes; for another kind of control, such as the topology
// list, it does nothing.
void COptionsDlg::SetDlgItemText(int id, const QString& text)
{
    if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(id)))
        edit->setText(text);
    else if (auto* combo = qobject_cast<QComboBox*>(GetDlgItem(id)); combo && combo->isEditable())
        combo->setEditText(text);
}

// For an editable combo box currentText is what stands in its edit field, typed or picked. An id
// without a text control gives an empty text, which ParseInt refuses.
QString COptionsDlg::GetDlgItemText(int id) const
{
    if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(id)))
        return edit->text();
    if (auto* combo = qobject_cast<QComboBox*>(GetDlgItem(id)))
        return combo->currentText();
    return {};
}

// QAbstractButton is the common base of check boxes and radio buttons, so one cast serves both; an
// id that names no button is ignored.
void COptionsDlg::CheckDlgButton(int id, bool check)
{
    if (auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(id)))
        button->setChecked(check);
}

// An id that names no button counts as unchecked.
bool COptionsDlg::IsDlgButtonChecked(int id) const
{
    if (auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(id)))
        return button->isChecked();
    return false;
}
