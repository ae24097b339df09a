// The file commands New, Open (LoadPattern) and Save As, and the boundary that
// reports their errors. The text formats, the clipboard and the replacement of
// the field are in game/pattern_exchange.cpp.
#include "game/pattern_commands.h"

#include "game/child_view.h"
#include "game/field_commands.h"
#include "game/game_model.h"
#include "patterns/error_position.h"
#include "patterns/json_document.h"
#include "patterns/pattern_file.h"
#include "platform/base/archive.h"
#include "platform/base/save_file.h"
#include "platform/qt/user_prompts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <string>

namespace
{

std::filesystem::path ToFileSystemPath(const QString& path)
{
    // The file name bytes as the system stores them.
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// The file exception of a pattern that could not be read: access denied, as
// the framework reports every such failure, with the system's reason added.
[[noreturn]] void ThrowUnreadable(const CJsonDocument& document, const QString& path)
{
    CFileException e(CFileException::accessDenied, -1, path.toStdString());
    e.m_strReason = document.GetFileFailureText();
    throw e;
}

QString SystemErrorText(long error)
{
    if (error <= 0)
        return {};
    return QString::fromLocal8Bit(std::strerror(static_cast<int>(error)));
}

} // namespace

QString PatternFileErrorText(const CFileException& e, bool bSaving)
{
    const QString name = QStringLiteral("\"%1\"").arg(QString::fromStdString(e.m_strFileName));
    if (!bSaving)
    {
        // Every failure to read is reported as access denied; the system's
        // reason (missing, unreadable, a folder, empty, changed while read)
        // travels in e.m_strReason for the informative line.
        return QStringLiteral("Access to %1 was denied: the file can't be read, or it is empty.")
            .arg(name);
    }
    QString reason;
    switch (e.m_cause)
    {
    case CFileException::accessDenied:
        reason = QStringLiteral("access was denied");
        break;
    case CFileException::diskFull:
        reason = QStringLiteral("the disk is full");
        break;
    case CFileException::fileNotFound:
    case CFileException::badPath:
        reason = QStringLiteral("the folder does not exist");
        break;
    case CFileException::hardIO:
        reason = QStringLiteral("the device reported an input/output error");
        break;
    default:
        reason = QStringLiteral("the file could not be written");
        break;
    }
    const QString detail = SystemErrorText(e.m_lOsError);
    if (!detail.isEmpty())
        reason += QStringLiteral(" (%1)").arg(detail);
    QString text = QStringLiteral("%1 could not be saved: %2.").arg(name, reason);
    // Only a save that had a file to keep, and kept it, may say so.
    if (e.m_bExistingFileKept)
        text += QStringLiteral(" An existing file of that name was left unchanged.");
    return text;
}

QString PatternFileErrorDetail(const CFileException& e, bool bSaving)
{
    if (bSaving || e.m_strReason.empty())
        return {};
    return QStringLiteral("Reason: %1.").arg(QString::fromStdString(e.m_strReason));
}

QString PatternFileLine(const QString& path)
{
    return QStringLiteral("File: \"%1\"").arg(QDir::toNativeSeparators(path));
}

QString PatternMemoryErrorText()
{
    return QStringLiteral("Out of memory.");
}

bool RunReportingErrors(CUserPrompts& prompts, QWidget* owner, bool bSaving,
                        const std::function<void()>& action, const QString& fileName)
{
    try
    {
        action();
        return true;
    }
    catch (const CFileException& e)
    {
        if (fileName.isEmpty())
        {
            prompts.ReportError(owner, PatternFileErrorText(e, bSaving),
                                PatternFileErrorDetail(e, bSaving));
        }
        else
        {
            CFileException named = e;
            named.m_strFileName = fileName.toStdString();
            prompts.ReportError(owner, PatternFileErrorText(named, bSaving),
                                PatternFileErrorDetail(named, bSaving));
        }
    }
    catch (const CMemoryException&)
    {
        prompts.ReportError(owner, PatternMemoryErrorText());
    }
    catch (const std::bad_alloc&)
    {
        prompts.ReportError(owner, PatternMemoryErrorText());
    }
    return false;
}

QString PatternFormatErrorText(const CJsonDocument& document)
{
    int line = 0;
    int pos = 0;
    // One byte more than is shown tells whether the line was cut.
    const std::string text = document.GetErrorPosition(line, pos, kShownErrorLineBytes + 1);
    const CShownErrorLine shown = ShowErrorLine(text);
    QString message =
        QString::fromLatin1(FormatErrorHead(line, pos) + document.GetErrorReason() + "\r\n") +
        QString::fromLocal8Bit(shown.text.data(), static_cast<qsizetype>(shown.text.size()));
    if (shown.bCut)
        message += QString::fromLatin1(kErrorLineCutMark);
    return message;
}

void CFieldCommands::LoadPattern(const QString& path)
{
    // RLE, plaintext and Life 1.06 files are read by their own readers.
    if (LoadTextPatternFile(path))
        return;
    CJsonDocument document(ToFileSystemPath(path));
    if (document.m_nStatus == kJsonNothingRead)
        ThrowUnreadable(document, path);
    if (document.m_nStatus != kJsonValid)
    {
        // The text is taken before the check: reading it touches the mapping.
        const QString message = PatternFormatErrorText(document);
        if (!document.CheckFileUnchanged())
            ThrowUnreadable(document, path);
        m_services.pPrompts->ShowWarning(&m_view, message, PatternFileLine(path));
        return;
    }

    std::unique_ptr<CPlayfield> playfield;
    try
    {
        playfield = BuildPatternPlayfield(document, m_game.Options().m_bDrawAsBitmap);
    }
    catch (const std::exception& e)
    {
        // Rows read after the file changed are not the file's: that is the
        // failure to report, not what they gave.
        if (!document.CheckFileUnchanged())
            ThrowUnreadable(document, path);
        // Nothing was changed: the game goes on with its playfield.
        m_services.pPrompts->ShowWarning(&m_view, QString::fromLocal8Bit(e.what()),
                                         PatternFileLine(path));
        return;
    }
    if (!document.CheckFileUnchanged())
        ThrowUnreadable(document, path);
    ReplacePlayfield(std::move(playfield), m_game.Options().m_bDrawAsBitmap, path);
}

void CFieldCommands::OnFileNew()
{
    m_game.RunFieldCommand([this] { m_view.NewGame(); });
}

void CFieldCommands::OnFileOpen()
{
    CFileDialogSpec dialog;
    dialog.bOpen = true;
    dialog.strDefaultExt = QStringLiteral("gameoflife");
    dialog.strFilter = QString::fromLatin1(kOpenPatternFilter);
    dialog.strInitialFolder = GetLastFolder();
    dialog.bFileMustExist = true;
    const std::optional<QString> chosen = m_services.pPrompts->ChooseFile(&m_view, dialog);
    if (!chosen)
        return;
    RememberFolder(*chosen);
    OpenPattern(*chosen);
}

void CFieldCommands::OpenPattern(const QString& path)
{
    if (!SaveModified())
        return;
    // The user's Open, however it came (dialog, sample menu, drop, command
    // line): the game it replaces becomes an undo step.
    m_game.RunFieldCommand(
        [&]
        { RunReportingErrors(*m_services.pPrompts, &m_view, false, [&] { LoadPattern(path); }); });
}

void CFieldCommands::OnFileSaveAs()
{
    CFileDialogSpec dialog;
    dialog.bOpen = false;
    dialog.strDefaultExt = QStringLiteral("gameoflife");
    // The loaded file's own path (its folder and name); a sample's name in
    // the folder last used, since a sample has no folder the user could write
    // to; with nothing loaded, the folder last used.
    dialog.strInitialFolder = GetLastFolder();
    const QString filePath = FilePath();
    dialog.strInitialName = IsResourcePath(filePath) ? QFileInfo(filePath).fileName() : filePath;
    dialog.strFilter = QString::fromLatin1(kSavePatternFilter);
    dialog.bOverwritePrompt = true;
    const std::optional<QString> chosen = m_services.pPrompts->ChooseFile(&m_view, dialog);
    if (!chosen)
        return;
    RememberFolder(*chosen);
    // The bytes go to a new file beside the chosen one, which replaces it
    // only when every byte is written; the game's file path is left alone. A failure
    // is reported under the chosen name, not the name of the new file.
    const bool saved = RunReportingErrors(
        *m_services.pPrompts, &m_view, true,
        [&]
        {
            CSaveFile file(ToFileSystemPath(*chosen));
            CArchive ar(&file, CArchive::store, 4096);
            WritePatternAs(ar, m_game.Playfield(), *chosen);
            ar.Close();
            file.Commit();
        },
        *chosen);
    // A save that worked shows nothing else; say so where the eye goes.
    if (saved)
    {
        m_game.Editor().MarkUnchanged();
        UpdateWindowTitle();
        m_host.ShowStatusMessage("Saved " + QFileInfo(*chosen).fileName().toStdString());
    }
}
