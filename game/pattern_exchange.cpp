// Patterns in and out beyond the JSON files: the text formats (RLE,
// plaintext, Life 1.06) on opening and saving, the clipboard's Cut, Copy and
// Paste, the window title and the folder the file dialogs start in; and the
// one place where a whole new field takes the old one's place.
#include "game/field_commands.h"

#include "game/child_view.h"
#include "game/game_model.h"
#include "game/pattern_commands.h"
#include "game/stored_options.h"
#include "patterns/json_document.h"
#include "patterns/mapped_file.h"
#include "patterns/pattern_file.h"
#include "patterns/plaintext.h"
#include "patterns/rle.h"
#include "patterns/text_pattern.h"
#include "platform/base/archive.h"
#include "platform/qt/clipboard.h"
#include "platform/qt/user_prompts.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <exception>
#include <functional>
#include <string>
#include <string_view>

const char* const kOpenPatternFilter =
    "All pattern files (*.gameoflife;*.rle;*.cells;*.lif;*.life)|"
    "*.gameoflife;*.rle;*.cells;*.lif;*.life|"
    "Game of Life files (*.gameoflife)|*.gameoflife|"
    "RLE files (*.rle)|*.rle|"
    "Plaintext files (*.cells)|*.cells|"
    "Life 1.06 files (*.lif;*.life)|*.lif;*.life|"
    "All Files (*.*)|*.*||";

const char* const kSavePatternFilter = "Game of Life files (*.gameoflife)|*.gameoflife|"
                                       "RLE files (*.rle)|*.rle|"
                                       "Plaintext files (*.cells)|*.cells|"
                                       "All Files (*.*)|*.*||";

const char* const kEmptyClipboardText = "The Clipboard holds no text to paste.";

namespace
{
const QString kSection = QString::fromLatin1(kProfileSection);
const QString kLastFolderEntry = QStringLiteral("LastFolder");

// The bytes of a text pattern file: mapped for a file, read whole for a
// resource. The mapped bytes are the file's only once CheckUnchanged passed.
class CPatternText
{
public:
    explicit CPatternText(const QString& path) : m_strPath(path)
    {
        if (IsResourcePath(path))
        {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                m_bytes = file.readAll();
            if (m_bytes.isEmpty())
                ThrowUnreadable("the file can't be read, or it is empty");
            return;
        }
        if (!m_file.Open(std::filesystem::path(QFile::encodeName(path).toStdString())) ||
            !m_file.Map(static_cast<std::uint32_t>(m_file.GetFileSize())))
            ThrowUnreadable(m_file.GetFailureText());
    }

    [[nodiscard]] std::string_view Text() const
    {
        if (IsResourcePath(m_strPath))
            return {m_bytes.constData(), static_cast<std::size_t>(m_bytes.size())};
        return {reinterpret_cast<const char*>(m_file.GetData()), m_file.GetDataLength()};
    }

    // Throws the file exception of an unreadable file when the mapped bytes
    // were not the file's all along.
    void CheckUnchanged()
    {
        if (!m_file.CheckUnchanged())
            ThrowUnreadable(m_file.GetFailureText());
    }

private:
    // Access denied, as for every pattern file that can't be read, with the
    // system's reason.
    [[noreturn]] void ThrowUnreadable(const std::string& reason) const
    {
        CFileException e(CFileException::accessDenied, -1, m_strPath.toStdString());
        e.m_strReason = reason;
        throw e;
    }

    QString m_strPath;
    CMappedFile m_file;
    QByteArray m_bytes;
};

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

CPatternFormat SaveFormatOfPath(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.compare(QLatin1String("rle"), Qt::CaseInsensitive) == 0)
        return CPatternFormat::Rle;
    if (suffix.compare(QLatin1String("cells"), Qt::CaseInsensitive) == 0)
        return CPatternFormat::Plaintext;
    return CPatternFormat::Json;
}

void WritePatternAs(CArchive& ar, const CPlayfield& playfield, const QString& path)
{
    // The name inside the file is the file's own, without the extension.
    const CPatternNotes notes = NamedNotes(QFileInfo(path).completeBaseName().toStdString());
    std::string text;
    switch (SaveFormatOfPath(path))
    {
    case CPatternFormat::Rle:
        text = FormatRle(playfield, notes, CRleExtent::Field);
        break;
    case CPatternFormat::Plaintext:
        text = FormatPlaintext(playfield, notes);
        break;
    default:
        WritePatternFile(ar, playfield);
        return;
    }
    ar.Write(text.data(), text.size());
}

CFieldCommands::CFieldCommands(CChildView& view, CGameModel& game, CGameHost& host,
                               const CServices& services)
    : m_view(view), m_game(game), m_host(host), m_services(services)
{
}

void CFieldCommands::ReplacePlayfield(std::unique_ptr<CPlayfield> playfield, bool bDrawAsBitmap,
                                      const QString& filePath)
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
}

QString CFieldCommands::FilePath() const
{
    return QString::fromStdString(m_game.FilePath());
}

void CFieldCommands::SetFilePath(const QString& path)
{
    m_game.SetFilePath(path.toStdString());
}

void CFieldCommands::UpdateWindowTitle()
{
    QWidget* top = m_view.window();
    const QString title = (m_game.Editor().IsChanged() ? QStringLiteral("*") : QString()) +
                          PatternWindowTitle(FilePath());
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

bool CFieldCommands::StartTextPattern(CPatternFormat format, std::string_view text,
                                      const QString& filePath,
                                      const std::function<void()>& checkUnchanged)
{
    std::unique_ptr<CPlayfield> playfield;
    CPatternPlacement placement;
    try
    {
        const CTextPattern pattern = ReadTextPattern(format, text);
        checkUnchanged();
        // A pattern without a size of its own goes on the user's size, not
        // on whatever field the previous file left.
        const COptions confirmed = StoredOptions(m_services.profile);
        placement = PlacePattern(pattern, confirmed.m_nWidth, confirmed.m_nHeight,
                                 confirmed.m_bDrawAsBitmap);
        playfield = BuildTextPatternPlayfield(pattern, placement);
    }
    catch (const CFileException&)
    {
        throw;
    }
    catch (const std::exception& e)
    {
        // Cells read after the file changed are not the file's: that is the
        // failure to report, not what they gave.
        checkUnchanged();
        m_services.pPrompts->ShowWarning(&m_view, QString::fromLocal8Bit(e.what()),
                                         filePath.isEmpty() ? QString()
                                                            : PatternFileLine(filePath));
        return false;
    }
    ReplacePlayfield(std::move(playfield), placement.bDrawAsBitmap, filePath);
    return true;
}

bool CFieldCommands::LoadTextPatternFile(const QString& path)
{
    const std::string name = QFile::encodeName(QFileInfo(path).fileName()).toStdString();
    // A .gameoflife file is the JSON reader's whatever it holds.
    if (SniffPatternFile(name, {}) == CPatternFormat::Json)
        return false;
    CPatternText file(path);
    const CPatternFormat format = SniffPatternFile(name, file.Text());
    // Text in none of the formats goes to the JSON reader too, whose report
    // says where it went wrong.
    if (format == CPatternFormat::Json || format == CPatternFormat::Unknown)
    {
        file.CheckUnchanged();
        return false;
    }
    StartTextPattern(format, file.Text(), path, [&file] { file.CheckUnchanged(); });
    return true;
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
    const QString path = FilePath();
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
    const auto unchanged = [] {};
    switch (const CPatternFormat format = SniffPatternFormat(text))
    {
    case CPatternFormat::Json:
        PasteJson(text);
        return;
    case CPatternFormat::Unknown:
        m_services.pPrompts->ShowWarning(&m_view, QString::fromLatin1(kUnknownPatternText));
        return;
    default:
        StartTextPattern(format, text, {}, unchanged);
        return;
    }
}

void CFieldCommands::PasteJson(const std::string& text)
{
    const auto* begin = reinterpret_cast<const std::uint8_t*>(text.data());
    CJsonDocument document(begin, begin + text.size());
    if (document.m_nStatus != kJsonValid)
    {
        m_services.pPrompts->ShowWarning(&m_view, PatternFormatErrorText(document));
        return;
    }
    std::unique_ptr<CPlayfield> playfield;
    try
    {
        playfield = BuildPatternPlayfield(document, m_game.Options().m_bDrawAsBitmap);
    }
    catch (const std::exception& e)
    {
        m_services.pPrompts->ShowWarning(&m_view, QString::fromLocal8Bit(e.what()));
        return;
    }
    ReplacePlayfield(std::move(playfield), m_game.Options().m_bDrawAsBitmap, {});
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
