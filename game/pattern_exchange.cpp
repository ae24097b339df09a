// Patterns in and out beyond Open and Save As: the clipboard's Cut, Copy and
// Paste, what the view asks of the pattern pipeline, the window title and the
// folder the file dialogs start in; and the one place where a whole new field
// takes the old one's place.
#include "game/child_view.h"
#include "game/pattern_commands.h"
#include "game/stored_options.h"
#include "patterns/rle.h"
#include "platform/qt/clipboard.h"
#include "platform/qt/user_prompts.h"

#include <QDir>
#include <QFileInfo>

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

QString PatternWindowTitle(const QString& filePath)
{
    QString application = QStringLiteral("Brimora");
    if (filePath.isEmpty())
        return application;
    return QFileInfo(filePath).fileName() + QStringLiteral(" - ") + application;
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

void CChildView::ReplacePlayfield(std::unique_ptr<CPlayfield> playfield, bool bDrawAsBitmap,
                                  const QString& filePath)
{
    if (m_editor.TakeFloatingPasteRequest())
    {
        // Paste: a pattern that fits a field with cells floats over it.
        const CLiveBox box = FindLiveBox(*playfield);
        if (m_pPlayfield->m_nPopulation > 0 && box.nWidth > 0 &&
            box.nWidth <= m_pPlayfield->m_nWidth && box.nHeight <= m_pPlayfield->m_nHeight)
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
    BeforeFieldReplaced();
    m_pPlayfield.swap(playfield);
    // The previous playfield goes only once the new one is in place.
    playfield.reset();
    m_options.m_nWidth = m_pPlayfield->m_nWidth;
    m_options.m_nHeight = m_pPlayfield->m_nHeight;
    m_options.m_bDrawAsBitmap = bDrawAsBitmap;
    SetFilePath(filePath);
    OnFieldReplaced();
    OnRepaintRequest();
}

void CChildView::SetFilePath(const QString& path)
{
    m_strFilePath = path;
    UpdateWindowTitle();
}

void CChildView::UpdateWindowTitle()
{
    QWidget* top = window();
    const QString title =
        (IsModified() ? QStringLiteral("*") : QString()) + PatternWindowTitle(m_strFilePath);
    if (top->windowTitle() != title)
        top->setWindowTitle(title);
}

QString CChildView::GetLastFolder() const
{
    return FolderToStartIn(m_services.profile.GetProfileString(kSection, kLastFolderEntry));
}

void CChildView::RememberFolder(const QString& chosenPath)
{
    // A failed write only means the next dialog starts elsewhere.
    m_services.profile.WriteProfileString(kSection, kLastFolderEntry,
                                          QFileInfo(chosenPath).absolutePath());
}

void CChildView::OnEditCopy()
{
    if (m_services.pClipboard == nullptr)
        return;
    if (!m_editor.HasSelection())
    {
        m_services.pClipboard->SetText(
            QString::fromStdString(FormatRle(*m_pPlayfield, {}, CRleExtent::LiveBox)));
        return;
    }
    // The selection's live cells, on a field of the selection's size.
    const CCellBlock block = m_editor.CopyArea(*m_pPlayfield);
    CPlayfield selected(block.Width(), block.Height(), false);
    selected.m_history.push_back(0);
    (void)StampBlock(selected, block, CPoint{0, 0}, CStampMode::Copy);
    m_services.pClipboard->SetText(
        QString::fromStdString(FormatRle(selected, {}, CRleExtent::LiveBox)));
}

void CChildView::OnEditCut()
{
    if (m_services.pClipboard == nullptr)
        return;
    // Copy, then Clear (of the selection when there is one): the same field
    // and generation, one undo step.
    OnEditCopy();
    OnEditClear();
}

void CChildView::OnEditPasteNewGame()
{
    if (m_services.pClipboard == nullptr)
        return;
    const std::string text = m_services.pClipboard->GetText().toStdString();
    if (QString::fromStdString(text).trimmed().isEmpty())
    {
        m_services.pPrompts->ShowWarning(this, QString::fromLatin1(kEmptyClipboardText));
        return;
    }
    CPatternOutcome outcome =
        ReadPatternText(text, PatternRequestOf(m_services.profile, m_options));
    if (!outcome.IsLoaded())
    {
        ReportPatternError(*m_services.pPrompts, this, outcome.Error());
        return;
    }
    CLoadedPattern& pattern = outcome.Pattern();
    ReplacePlayfield(TakeLoadedPlayfield(pattern), pattern.placement.bDrawAsBitmap, {});
}

void CChildView::OnUpdateEditCopy(CCmdUI* pCmdUI)
{
    // An empty field has nothing to copy; a selection may be copied empty.
    pCmdUI->Enable(m_services.pClipboard != nullptr &&
                   (m_pPlayfield->m_nPopulation > 0 || m_editor.HasSelection()));
}

void CChildView::OnUpdateEditPaste(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_services.pClipboard != nullptr && m_services.pClipboard->HasText());
}
