// The Qt implementation of the prompts: message boxes and file dialogs.
#include "platform/qt/qt_user_prompts.h"
#include "platform/qt/user_prompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>
#include <QStringList>

namespace
{
QString ApplicationTitle()
{
    const QString name = QApplication::applicationDisplayName();
    return name.isEmpty() ? QStringLiteral("Brimora") : name;
}

// Holds no state: each call builds its own dialog, blocks in exec() until it closes and destroys
// it before returning, so one shared object serves every caller.
class CQtUserPrompts final : public CUserPrompts
{
public:
    void ShowWarning(QWidget* owner, const QString& text,
                     const QString& informative = QString()) override
    {
        CreateWarningBox(owner, text, informative)->exec();
    }

    std::optional<QString> ChooseFile(QWidget* owner, const CFileDialogSpec& request) override
    {
        QFileDialog dialog(owner);
        dialog.setAcceptMode(request.bOpen ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
        // bFileMustExist counts only for an open dialog; a save dialog takes AnyFile, since its
        // target may not exist yet.
        dialog.setFileMode(request.bOpen && request.bFileMustExist ? QFileDialog::ExistingFile
                                                                   : QFileDialog::AnyFile);
        if (!request.bOverwritePrompt)
            dialog.setOption(QFileDialog::DontConfirmOverwrite);
        // The ";;" split undoes the join in QtFilterFromFrameworkFilter, giving one list entry per
        // file type.
        if (!request.strFilter.isEmpty())
            dialog.setNameFilters(
                QtFilterFromFrameworkFilter(request.strFilter).split(QStringLiteral(";;")));
        if (!request.strDefaultExt.isEmpty())
            dialog.setDefaultSuffix(request.strDefaultExt);
        // The type chosen in a save dialog names the extension a typed name
        // gets, so that the file is written in that format.
        if (!request.bOpen)
        {
            // The captured references stay valid because the signal can only fire while this
            // function is running: `dialog` is both sender and context, and `request` outlives
            // exec().
            QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                             [&dialog, &request](const QString& filter)
                             { FollowChosenFilter(dialog, filter, request.strDefaultExt); });
        }
        // Set before the initial name is handled, so that a full path there overrides this folder.
        if (!request.strInitialFolder.isEmpty())
            dialog.setDirectory(request.strInitialFolder);
        if (!request.strInitialName.isEmpty())
        {
            // With "/data/a.rle" the dialog opens in "/data" and proposes "a.rle"; a bare "a.rle"
            // leaves the folder as set above.
            const QFileInfo initial(request.strInitialName);
            if (initial.isAbsolute())
                dialog.setDirectory(initial.absolutePath());
            dialog.selectFile(initial.fileName());
            // A save dialog shows the type of the name it proposes.
            if (!request.bOpen)
            {
                for (const QString& filter : dialog.nameFilters())
                {
                    // The case is ignored, so "A.RLE" finds "(*.rle)". Without the test for an
                    // empty suffix, a name without an extension would match "All Files (*)", whose
                    // extension is empty too.
                    if (ExtensionOfFilter(filter).compare(initial.suffix(), Qt::CaseInsensitive) ==
                            0 &&
                        !initial.suffix().isEmpty())
                    {
                        dialog.selectNameFilter(filter);
                        // Called directly because filterSelected reports a choice the user makes;
                        // without it the suffix would stay at strDefaultExt until then.
                        FollowChosenFilter(dialog, filter, request.strDefaultExt);
                        break;
                    }
                }
            }
        }
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        const QStringList chosen = dialog.selectedFiles();
        // front() on an empty list is undefined, so an empty selection counts as cancelled.
        if (chosen.isEmpty())
            return std::nullopt;
        return chosen.front();
    }

    void ReportError(QWidget* owner, const QString& text,
                     const QString& informative = QString()) override
    {
        CreateWarningBox(owner, text, informative)->exec();
    }

    void ShowInformation(QWidget* owner, const QString& text) override
    {
        QMessageBox box(QMessageBox::Information, ApplicationTitle(), text, QMessageBox::Ok, owner);
        // Keeps Qt from detecting rich text: a "<" in a file name is shown as typed.
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }

    CSaveChangesAnswer AskSaveChanges(QWidget* owner, const QString& question) override
    {
        QMessageBox box(QMessageBox::Warning, ApplicationTitle(), question,
                        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, owner);
        box.setDefaultButton(QMessageBox::Save);
        box.setEscapeButton(QMessageBox::Cancel);
        switch (box.exec())
        {
        case QMessageBox::Save:
            return CSaveChangesAnswer::Save;
        case QMessageBox::Discard:
            return CSaveChangesAnswer::Discard;
        // Cancel, Escape and closing the box all end here, so any result but the two explicit ones
        // discards nothing.
        default:
            return CSaveChangesAnswer::Cancel;
        }
    }
};
} // namespace

QString ExtensionOfFilter(const QString& filter)
{
    // "RLE files (*.rle)": the first pattern of the list in parentheses.
    static const QRegularExpression firstPattern(
        QStringLiteral("\\(\\*\\.([^*?\\[\\] ();]+)[ );]"));
    const QRegularExpressionMatch match = firstPattern.match(filter);
    return match.hasMatch() ? match.captured(1) : QString();
}

void FollowChosenFilter(QFileDialog& dialog, const QString& filter, const QString& defaultExt)
{
    const QString extension = ExtensionOfFilter(filter);
    // Falling back to defaultExt replaces the suffix of an entry chosen earlier, which would
    // otherwise stick after a switch to "All Files (*)".
    dialog.setDefaultSuffix(extension.isEmpty() ? defaultExt : extension);
}

// `owner` is also the box's QObject parent, which deletes its children: release the returned
// pointer while `owner` still lives, or the box is deleted twice.
std::unique_ptr<QMessageBox> CreateWarningBox(QWidget* owner, const QString& text,
                                              const QString& informative)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Warning, ApplicationTitle(), text,
                                             QMessageBox::Ok, owner);
    if (!informative.isEmpty())
        box->setInformativeText(informative);
    // A message box has nothing to show in more room: its size is fixed, as
    // QMessageBox already makes it on showing; no grip suggests otherwise.
    box->setSizeGripEnabled(false);
    // Close alone in the caption: no minimise or maximise buttons.
    box->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                        Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    return box;
}

QString QtFilterFromFrameworkFilter(const QString& filter)
{
    // Qt takes an entry's patterns from the parentheses at its end, so a
    // description that shows patterns of its own would show them twice.
    static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    // Parts come in pairs of description and patterns. "Text (*.t)|*.t||" splits into "Text
    // (*.t)", "*.t", "" and "": the empty description at index 2 ends the list, and a last part
    // without a partner is skipped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
    {
        if (parts[i].isEmpty())
            break;
        QString description = parts[i];
        // Only the last group goes: "Life (old) (*.l)" becomes "Life (old)".
        description.remove(trailingPatterns);
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns)
        {
            // Trimming allows "*.a; *.b", which becomes "(*.a *.b)".
            p = p.trimmed();
            if (p == QLatin1String("*.*"))
                p = QStringLiteral("*");
        }
        entries << description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                       QLatin1Char(')');
    }
    return entries.join(QStringLiteral(";;"));
}

CUserPrompts& QtUserPrompts()
{
    // Built on the first call and kept until the program exits; callers must not delete it.
    static CQtUserPrompts prompts;
    return prompts;
}
