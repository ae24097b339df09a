// The one place that shows the user a message or asks for a file: warning
// boxes, the open / save file choice, the question whether to save changes,
// and the reports of the framework's file
// and memory exceptions. The view and the frame are given the prompts with
// their services: the program gives them the Qt ones (QtUserPrompts), tests
// a scripted one, so no test ever blocks on a modal window.
#pragma once

#include <QString>

#include <optional>

class QWidget;

struct CFileDialogSpec
{
    bool bOpen = true;             // open dialog (else save)
    QString strDefaultExt;         // appended to a name typed without one, e.g. "gameoflife"
    QString strInitialName;        // initial file name or full path; may be empty
    QString strInitialFolder;      // where the dialog starts unless strInitialName is a full path
    QString strFilter;             // the framework's form: "Text (*.t)|*.t|All Files (*.*)|*.*||"
    bool bFileMustExist = false;   // OFN_FILEMUSTEXIST
    bool bOverwritePrompt = false; // OFN_OVERWRITEPROMPT
};

// The answers to "Save the changes to NAME?".
enum class CSaveChangesAnswer
{
    Save,
    Discard,
    Cancel,
};

class CUserPrompts
{
public:
    virtual ~CUserPrompts() = default;

    // A modal message box with the warning icon and the application's title.
    // A non-empty `informative` text goes on a line of its own beneath `text`
    // (the file concerned, the system's reason).
    virtual void ShowWarning(QWidget* owner, const QString& text,
                             const QString& informative = QString()) = 0;
    // A modal file dialog; the chosen full path, or nothing when cancelled.
    // A save dialog appends the extension of the filter entry chosen (else
    // strDefaultExt) to a name typed without one.
    virtual std::optional<QString> ChooseFile(QWidget* owner, const CFileDialogSpec& dialog) = 0;
    // The framework's standard report of an exception that left a handler,
    // with an informative line as for ShowWarning.
    virtual void ReportError(QWidget* owner, const QString& text,
                             const QString& informative = QString()) = 0;
    // A modal message box with the information icon, the application's title
    // and `text` (several lines).
    virtual void ShowInformation(QWidget* owner, const QString& text) = 0;
    // A modal question with the buttons Save, Discard and Cancel (the default
    // Save; Escape and closing the box answer Cancel).
    virtual CSaveChangesAnswer AskSaveChanges(QWidget* owner, const QString& question) = 0;
};
