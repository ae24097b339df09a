// The file commands New, Open (LoadPattern) and Save As, on the pattern
// pipeline, and the boundary that reports their errors. The text formats, the clipboard and the
// replacement of the field are in game/pattern_exchange.cpp.
#include "game/pattern_commands.h"

#include "game/child_view.h"
#include "game/field_commands.h"
#include "game/game_model.h"
#include "platform/base/archive.h"
#include "platform/qt/user_prompts.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <filesystem>
#include <new>
#include <string>
#include <string_view>
#include <utility>

namespace
{

std::filesystem::path ToFileSystemPath(const QString& path)
{
    // The file name bytes as the system stores them.
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

} // namespace

QString PatternFileErrorText(const CFileException& e, bool bSaving)
{
    return QString::fromLocal8Bit(bSaving ? PatternSaveErrorText(e)
                                          : PatternUnreadableText(e.m_strFileName));
}

QString PatternFileErrorDetail(const CFileException& e, bool bSaving)
{
    if (bSaving)
        return {};
    return QString::fromLocal8Bit(PatternUnreadableDetail(e.m_strReason));
}

QString PatternFileLine(const QString& path)
{
    return QString::fromLocal8Bit(PatternFileLineText(QFile::encodeName(path).toStdString()));
}

QString PatternMemoryErrorText()
{
    return QString::fromLatin1(kPatternMemoryText);
}

CPatternOutcome OpenPatternPath(const QString& path, const CPatternRequest& request)
{
    if (!IsResourcePath(path))
        return OpenPatternFile(ToFileSystemPath(path), request);
    QFile file(path);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    return ReadPatternText(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), request,
        path.toStdString());
}

void ReportPatternError(CUserPrompts& prompts, QWidget* owner, const CPatternError& error)
{
    const QString text = QString::fromLocal8Bit(PatternErrorText(error));
    const QString detail = QString::fromLocal8Bit(PatternErrorDetail(error));
    switch (error.kind)
    {
    case EPatternError::unreadable:
    case EPatternError::memory:
        prompts.ReportError(owner, text, detail);
        return;
    case EPatternError::format:
    case EPatternError::content:
    case EPatternError::unknownFormat:
        prompts.ShowWarning(owner, text, detail);
        return;
    }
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

void CFieldCommands::LoadPattern(const QString& path)
{
    CPatternOutcome outcome =
        OpenPatternPath(path, PatternRequestOf(m_services.profile, m_game.Options()));
    if (!outcome.IsLoaded())
    {
        const CPatternError& error = outcome.Error();
        // A file that could not be read, and memory that ran out, leave as
        // CFileException and CMemoryException for the commands' boundary to
        // report;
        // the file's content is reported here. The game goes on unchanged.
        if (error.kind == EPatternError::unreadable)
        {
            CFileException e(CFileException::accessDenied, -1, path.toStdString());
            e.m_strReason = error.strReason;
            throw e;
        }
        if (error.kind == EPatternError::memory)
            throw CMemoryException();
        ReportPatternError(*m_services.pPrompts, &m_view, error);
        return;
    }
    CLoadedPattern& pattern = outcome.Pattern();
    ReplacePlayfield(TakeLoadedPlayfield(pattern), pattern.placement.bDrawAsBitmap, path,
                     pattern.format);
    m_loadedNotes = std::move(pattern.notes);
    m_strNotesPath = path;
}

CPatternNotes CFieldCommands::NotesToSave() const
{
    const QString path = FilePath();
    return !path.isEmpty() && path == m_strNotesPath ? m_loadedNotes : CPatternNotes{};
}

QString PatternInfoText(const QString& filePath, const CPlayfield& field,
                        const CPatternNotes& notes)
{
    QStringList lines;
    lines << (filePath.isEmpty() ? QStringLiteral("Untitled") : QFileInfo(filePath).fileName());
    lines << QStringLiteral("Field: %1 × %2, %3")
                 .arg(field.m_nWidth)
                 .arg(field.m_nHeight)
                 .arg(field.m_topology == CTopology::Wrapped ? QStringLiteral("wrapped")
                                                             : QStringLiteral("bounded"));
    lines << QStringLiteral("Rule: ") + QString::fromStdString(RuleText(field.m_rule));
    lines << QStringLiteral("Generation %1, population %2")
                 .arg(field.m_nGeneration)
                 .arg(field.m_nPopulation);
    if (!notes.strName.empty())
        lines << QStringLiteral("Name: ") + QString::fromStdString(notes.strName);
    if (!notes.strAuthor.empty())
        lines << QStringLiteral("Author: ") + QString::fromStdString(notes.strAuthor);
    if (!notes.comments.empty())
    {
        lines << QString();
        for (const std::string& comment : notes.comments)
            lines << QString::fromStdString(comment);
    }
    return lines.join(QLatin1Char('\n'));
}

void CFieldCommands::OnFilePatternInfo()
{
    m_services.pPrompts->ShowInformation(
        &m_view, PatternInfoText(DocumentPath(), m_game.Playfield(), NotesToSave()));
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
    // The file's own path (its folder and name: the one last saved, else
    // the one loaded); a sample's name in the folder last used, since a
    // sample has no folder the user could write to; with neither, the folder
    // last used.
    dialog.strInitialFolder = GetLastFolder();
    const QString filePath = DocumentPath();
    dialog.strInitialName = IsResourcePath(filePath) ? QFileInfo(filePath).fileName() : filePath;
    dialog.strFilter = QString::fromLatin1(SavePatternFilter());
    dialog.bOverwritePrompt = true;
    const std::optional<QString> chosen = m_services.pPrompts->ChooseFile(&m_view, dialog);
    if (!chosen)
        return;
    RememberFolder(*chosen);
    // Only a name that says a format written here is saved.
    if (FindSaveFormat(chosen->toStdString()) == nullptr)
    {
        m_services.pPrompts->ShowWarning(
            &m_view, QString::fromStdString(UnsavableNameText(chosen->toStdString())));
        return;
    }
    // Nor one whose format would lose the game's rule.
    if (const std::string lost = RuleNotKeptText(chosen->toStdString(), m_game.Playfield());
        !lost.empty())
    {
        m_services.pPrompts->ShowWarning(&m_view, QString::fromStdString(lost));
        return;
    }
    // The bytes go to a new file beside the chosen one, which replaces it
    // only when every byte is written; the game's file path (what a restart
    // reloads) is left alone, the title names the saved file. A failure
    // is reported under the chosen name, not the name of the new file.
    const bool saved = RunReportingErrors(
        *m_services.pPrompts, &m_view, true,
        [&] { SavePatternFile(ToFileSystemPath(*chosen), m_game.Playfield(), NotesToSave()); },
        *chosen);
    // A save that worked shows nothing else; say so where the eye goes.
    if (saved)
    {
        m_strSavedPath = *chosen;
        m_game.MarkSaved();
        UpdateWindowTitle();
        m_host.ShowStatusMessage("Saved " + QFileInfo(*chosen).fileName().toStdString());
    }
}
