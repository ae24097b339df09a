// A CUserPrompts for tests: it never opens a window. It records every warning,
// error report and file dialog it is asked for, and answers file dialogs from
// a queue that the test fills beforehand (an empty queue answers "cancelled").
//
// The view and the frame get it through their services (CTestServices holds
// one):
//
//     CTestServices fakes;
//     CChildView view(nullptr, fakes.Services());
//     fakes.m_prompts.QueueFileChoice("/tmp/x.gameoflife");
//     view.OnFileOpen();
//     EXPECT_THAT(fakes.m_prompts.m_warnings, IsEmpty());
#pragma once

#include "platform/qt/user_prompts.h"

#include <QString>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

class CScriptedPrompts : public CUserPrompts
{
public:
    CScriptedPrompts() = default;
    CScriptedPrompts(const CScriptedPrompts&) = delete;
    CScriptedPrompts& operator=(const CScriptedPrompts&) = delete;

    // The answer of the next ChooseFile: a chosen full path, or a cancel.
    void QueueFileChoice(const QString& path);
    void QueueCancel();

    void ShowWarning(QWidget* owner, const QString& text,
                     const QString& informative = QString()) override;
    std::optional<QString> ChooseFile(QWidget* owner, const CFileDialogSpec& dialog) override;
    void ReportError(QWidget* owner, const QString& text,
                     const QString& informative = QString()) override;
    // Answers from the queue QueueSaveChangesAnswer fills; an empty queue
    // answers Discard, so that a test that did not script the question goes
    // on as if there were nothing to save.
    void ShowInformation(QWidget* owner, const QString& text) override;
    CSaveChangesAnswer AskSaveChanges(QWidget* owner, const QString& question) override;
    void QueueSaveChangesAnswer(CSaveChangesAnswer answer);

    // Everything asked for, in order of arrival.
    std::vector<QString> m_warnings;
    std::vector<QString> m_errors;
    // The informative line of each warning and report (empty when it had
    // none), in the order of m_warnings and m_errors.
    std::vector<QString> m_warningDetails;
    std::vector<QString> m_errorDetails;
    std::vector<CFileDialogSpec> m_dialogs;
    // Every information box shown.
    std::vector<QString> m_information;
    // Every "Save the changes ...?" question asked.
    std::vector<QString> m_saveQuestions;
    // The owner window of every prompt (warnings, reports and dialogs alike).
    std::vector<QWidget*> m_owners;

    // Called (when set) inside ShowWarning / ReportError, as if the user acted
    // while the modal box is open.
    std::function<void(const QString&)> m_onWarning;
    std::function<void(const QString&)> m_onError;

private:
    struct CFileAnswer
    {
        bool bChosen = false;
        QString strPath;
    };
    std::deque<CFileAnswer> m_fileAnswers;
    std::deque<CSaveChangesAnswer> m_saveAnswers;
};
