// The error reports of the pattern commands and the restart: their texts,
// worth testing on their own, and the one boundary that shows them.
#pragma once

#include <QString>

#include <functional>

class CFileException;
class CJsonDocument;
class CUserPrompts;
class QWidget;

// The report of a file exception that stopped loading (bSaving false) or
// saving (bSaving true) a pattern file: names the file, says what went wrong
// and, for a save that kept an existing file (e.m_bExistingFileKept), that it
// was left as it was.
[[nodiscard]] QString PatternFileErrorText(const CFileException& e, bool bSaving);

// The informative line under PatternFileErrorText: for a load, the system's
// reason that the exception carries (e.m_strReason: "Reason: the file does
// not exist."); empty when it carries none and for a save, whose text says
// why already.
[[nodiscard]] QString PatternFileErrorDetail(const CFileException& e, bool bSaving);

// The report of a pattern file that is not valid JSON: the line and position
// of the fault and the line's text (cut after 1000 bytes).
[[nodiscard]] QString PatternFormatErrorText(const CJsonDocument& document);

// The report of running out of memory.
[[nodiscard]] QString PatternMemoryErrorText();

// The error-report boundary of the view's commands and of the restart, where
// the framework's own handler would stand: runs `action`; a CFileException,
// CMemoryException or std::bad_alloc that leaves it goes no further and is
// reported through `prompts` (owned by `owner`) with PatternFileErrorText
// (loading or, with bSaving, saving) and PatternFileErrorDetail as the
// informative line, or with PatternMemoryErrorText. A non-empty
// `fileName` names the file of a file exception in place of the name it
// carries. Returns whether `action` ran to its end.
bool RunReportingErrors(CUserPrompts& prompts, QWidget* owner, bool bSaving,
                        const std::function<void()>& action, const QString& fileName = {});

// The file dialogs' filter, in the framework's form.
extern const char* const kPatternFileFilter;
