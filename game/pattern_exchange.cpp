// Patterns in and out beyond Open and Save As: the clipboard's Cut, Copy and
// Paste, what the view asks of the pattern pipeline, the window title and the
// folder the file dialogs start in; and the one place where a whole new field
// takes the old one's place.
#include "game/field_commands.h"

#include "game/child_view.h"
#include "game/game_model.h"
#include "game/pattern_commands.h"
#include "game/stored_options.h"
#include "patterns/rle.h"
#include "platform/qt/clipboard.h"
#include "platform/qt/user_prompts.h"

#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <string>

const char* const kOpenPatternFilter =
    "All pattern files (*.gameoflife;*.rle;*.cells;*.lif;*.life)|"
    "*.gameoflife;*.rle;*.cells;*.lif;*.life|"
    "Game of Life files (*.gameoflife)|*.gameoflife|"
    "RLE files (*.rle)|*.rle|"
    "Plaintext files (*.cells)|*.cells|"
    "Life 1.06 files (*.lif;*.life)|*.lif;*.life|"
    "All Files (*.*)|*.*||";

const char* const kEmptyClipboardText = "The Clipboard holds no text to paste.";

namespace
{
const QString kSection = QString::fromLatin1(kProfileSection);
const QString kLastFolderEntry = QStringLiteral("LastFolder");

} // namespace

bool IsResourcePath(const QString& path)
{
    return path.startsWith(QLatin1String(":/"));
}

QString FolderToStartIn(const QString& stored)
{
    if (stored.isEmpty())
        return {};
    const QFileInfo info(stored);
    if (info.isDir())
        return info.absoluteFilePath();
    if (info.isFile())
        return info.absolutePath();
    return QDir::homePath();
}

QString PatternWindowTitle(const QString& filePath, const CRule& rule, CTopology topology)
{
    QString application = QStringLiteral("Brimora");
    QStringList marks;
    if (!rule.IsConway())
        marks << QString::fromStdString(RuleText(rule));
    if (topology == CTopology::Wrapped)
        marks << QStringLiteral("wrapped");
    const QString ruleText =
        marks.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(marks.join(QStringLiteral(", ")));
    if (filePath.isEmpty())
        return application + ruleText;
    return QFileInfo(filePath).fileName() + ruleText + QStringLiteral(" - ") + application;
}

CPatternRequest PatternRequestOf(const CProfile& profile, const COptions& options)
{
    const COptions confirmed = StoredOptions(profile);
    CPatternRequest request;
    request.nWidth = confirmed.m_nWidth;
    request.nHeight = confirmed.m_nHeight;
    request.bDrawAsBitmap = confirmed.m_bDrawAsBitmap;
    request.bOwnFieldAsBitmap = options.m_bDrawAsBitmap;
    return request;
}

CFieldCommands::CFieldCommands(CChildView& view, CGameModel& game, CGameHost& host,
                               const CServices& services)
    : m_view(view), m_game(game), m_host(host), m_services(services)
{
}

void CFieldCommands::ReplacePlayfield(std::unique_ptr<CPlayfield> playfield, bool bDrawAsBitmap,
                                      const QString& filePath, CPatternFormat format)
{
    CFieldEditor& editor = m_game.Editor();
    if (editor.TakeFloatingPasteRequest())
    {
        // Paste: a pattern that fits a field with cells floats over it.
        const CPlayfield& current = m_game.Playfield();
        const CLiveBox box = FindLiveBox(*playfield);
        if (current.m_nPopulation > 0 && box.nWidth > 0 && box.nWidth <= current.m_nWidth &&
            box.nHeight <= current.m_nHeight)
        {
            BeginFloatingPaste(
                CCellBlock(*playfield, CRect{box.nLeft, box.nTop, box.nLeft + box.nWidth,
                                             box.nTop + box.nHeight}));
            return;
        }
        // It starts a new game, as Paste as New Game does.
        if (!SaveModified())
            return;
    }
    m_game.Replace(std::move(playfield), bDrawAsBitmap, filePath.toStdString());
    if (format != CPatternFormat::Json)
        m_view.Canvas().FrameOpenedPattern();
}

QString CFieldCommands::FilePath() const
{
    return QString::fromStdString(m_game.FilePath());
}

void CFieldCommands::SetFilePath(const QString& path)
{
    m_game.SetFilePath(path.toStdString());
}

QString CFieldCommands::DocumentPath() const
{
    return m_strSavedPath.isEmpty() ? FilePath() : m_strSavedPath;
}

void CFieldCommands::ForgetSavedPath()
{
    m_strSavedPath.clear();
}

void CFieldCommands::UpdateWindowTitle()
{
    QWidget* top = m_view.window();
    const QString title = (m_game.Editor().IsChanged() ? QStringLiteral("*") : QString()) +
                          PatternWindowTitle(DocumentPath(), m_game.Playfield().m_rule,
                                             m_game.Playfield().m_topology);
    if (top->windowTitle() != title)
        top->setWindowTitle(title);
}

QString CFieldCommands::GetLastFolder() const
{
    return FolderToStartIn(m_services.profile.GetProfileString(kSection, kLastFolderEntry));
}

void CFieldCommands::RememberFolder(const QString& chosenPath)
{
    // A failed write only means the next dialog starts elsewhere.
    m_services.profile.WriteProfileString(kSection, kLastFolderEntry,
                                          QFileInfo(chosenPath).absolutePath());
}

void CFieldCommands::OnEditCopy()
{
    if (m_services.pClipboard == nullptr)
        return;
    const CFieldEditor& editor = m_game.Editor();
    if (!editor.HasSelection())
    {
        m_services.pClipboard->SetText(
            QString::fromStdString(FormatRle(m_game.Playfield(), {}, CRleExtent::LiveBox)));
        return;
    }
    // The selection's live cells, on a field of the selection's size.
    const CCellBlock block = editor.CopyArea(m_game.Playfield());
    CPlayfield selected(block.Width(), block.Height(), false);
    selected.m_history.push_back(0);
    (void)StampBlock(selected, block, CPoint{0, 0}, CStampMode::Copy);
    m_services.pClipboard->SetText(
        QString::fromStdString(FormatRle(selected, {}, CRleExtent::LiveBox)));
}

void CFieldCommands::OnEditCut()
{
    if (m_services.pClipboard == nullptr)
        return;
    // Copy, then Clear (of the selection when there is one): the same field
    // and generation, one undo step.
    OnEditCopy();
    OnEditClear();
}

void CFieldCommands::OnEditClear()
{
    m_game.Clear();
}

void CFieldCommands::OnGameReset()
{
    m_game.Reset();
}

void CFieldCommands::OnEditPaste()
{
    // The clipboard is read as Paste as New Game reads it; the field made
    // floats instead when ReplacePlayfield finds the request.
    m_game.Editor().RequestFloatingPaste(true);
    OnEditPasteNewGame();
    m_game.Editor().RequestFloatingPaste(false);
}

void CFieldCommands::BeginFloatingPaste(CCellBlock block)
{
    const std::optional<CPoint> under = m_view.Canvas().ViewTransform().CellAt(
        DevicePoint(m_view, QPointF(m_view.mapFromGlobal(QCursor::pos()))));
    const CPlayfield& field = m_game.Playfield();
    const CPoint centre = under ? *under : CPoint{field.m_nWidth / 2, field.m_nHeight / 2};
    m_game.Editor().BeginPaste(std::move(block), centre);
    // The paste follows the mouse without a button held.
    m_view.setMouseTracking(true);
    m_view.update();
}

bool CFieldCommands::SaveModified()
{
    if (!m_game.Editor().IsChanged())
        return true;
    const QString path = DocumentPath();
    const QString name = path.isEmpty() ? QStringLiteral("Untitled") : QFileInfo(path).fileName();
    switch (m_services.pPrompts->AskSaveChanges(
        &m_view, QStringLiteral("Save the changes to %1?").arg(name)))
    {
    case CSaveChangesAnswer::Save:
        // There is no plain Save: Save As, whose dialog may be cancelled and
        // whose writing may fail; either leaves the field changed.
        OnFileSaveAs();
        return !m_game.Editor().IsChanged();
    case CSaveChangesAnswer::Discard:
        return true;
    case CSaveChangesAnswer::Cancel:
        break;
    }
    return false;
}

void CFieldCommands::OnEditPasteNewGame()
{
    if (m_services.pClipboard == nullptr)
        return;
    const std::string text = m_services.pClipboard->GetText().toStdString();
    if (QString::fromStdString(text).trimmed().isEmpty())
    {
        m_services.pPrompts->ShowWarning(&m_view, QString::fromLatin1(kEmptyClipboardText));
        return;
    }
    CPatternOutcome outcome =
        ReadPatternText(text, PatternRequestOf(m_services.profile, m_game.Options()));
    if (!outcome.IsLoaded())
    {
        ReportPatternError(*m_services.pPrompts, &m_view, outcome.Error());
        return;
    }
    CLoadedPattern& pattern = outcome.Pattern();
    ReplacePlayfield(TakeLoadedPlayfield(pattern), pattern.placement.bDrawAsBitmap, {},
                     pattern.format);
}

void CFieldCommands::OnUpdateEditCopy(CCmdUI* pCmdUI)
{
    // An empty field has nothing to copy; a selection may be copied empty.
    pCmdUI->Enable(m_services.pClipboard != nullptr &&
                   (m_game.Playfield().m_nPopulation > 0 || m_game.Editor().HasSelection()));
}

void CFieldCommands::OnUpdateEditPaste(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_services.pClipboard != nullptr && m_services.pClipboard->HasText());
}
