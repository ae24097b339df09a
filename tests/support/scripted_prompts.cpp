/*
 * Prompt calls first log their owner and texts in the public vectors. Warnings and errors then run
 * the test's callback, while file and save questions take the front answer of their own queue. The
 * queues are independent, so answers of one kind never shift the other.
 */
#include "support/scripted_prompts.h"

void CScriptedPrompts::QueueFileChoice(const QString& path)
{
    m_fileAnswers.push_back({true, path});
}

void CScriptedPrompts::QueueCancel()
{
    m_fileAnswers.push_back({false, QString()});
}

void CScriptedPrompts::ShowWarning(QWidget* owner, const QString& text, const QString& informative)
{
    // All prompts share this list: after one warning and one error, the error's owner is
    // m_owners[1] but its text m_errors[0].
    m_owners.push_back(owner);
    m_warnings.push_back(text);
    m_warningDetails.push_back(informative);
    if (m_onWarning)
        m_onWarning(text);
}

void CScriptedPrompts::ShowInformation(QWidget* owner, const QString& text)
{
    m_owners.push_back(owner);
    m_information.push_back(text);
}

std::optional<QString> CScriptedPrompts::ChooseFile(QWidget* owner, const CFileDialogSpec& dialog)
{
    m_owners.push_back(owner);
    m_dialogs.push_back(dialog);
    if (m_fileAnswers.empty())
        return std::nullopt;
    // Copied before pop_front, which destroys the queued element.
    const CFileAnswer answer = m_fileAnswers.front();
    m_fileAnswers.pop_front();
    if (!answer.bChosen)
        return std::nullopt;
    return answer.strPath;
}

void CScriptedPrompts::ReportError(QWidget* owner, const QString& text, const QString& informative)
{
    m_owners.push_back(owner);
    m_errors.push_back(text);
    m_errorDetails.push_back(informative);
    // Runs last, so the callback already finds this error in m_errors.
    if (m_onError)
        m_onError(text);
}

CSaveChangesAnswer CScriptedPrompts::AskSaveChanges(QWidget* owner, const QString& question)
{
    m_owners.push_back(owner);
    m_saveQuestions.push_back(question);
    if (m_saveAnswers.empty())
        return CSaveChangesAnswer::Discard;
    const CSaveChangesAnswer answer = m_saveAnswers.front();
    m_saveAnswers.pop_front();
    return answer;
}

void CScriptedPrompts::QueueSaveChangesAnswer(CSaveChangesAnswer answer)
{
    m_saveAnswers.push_back(answer);
}
