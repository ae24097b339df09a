// The view's side of the pattern pipeline (patterns/pattern_pipeline.h):
// opening a path that may name a resource, the one report of a pattern's
// error, the error texts as the window shows them (made in patterns/, the
// same words the command line prints), the boundary that shows the file and
// memory exceptions of the commands and the restart, the file dialogs'
// filters and the window title.
#pragma once

#include "core/rule.h"
#include "patterns/pattern_pipeline.h"

#include <QString>

#include <functional>

class CFileException;
class COptions;
class CProfile;
class CUserPrompts;
class QWidget;

// What the view asks of the pipeline: a pattern without a field of its own
// goes on the user's own size and drawing mode (the stored record, or the
// defaults: not the field a previous file left), a .gameoflife file takes the
// view's drawing mode `options.m_bDrawAsBitmap`.
[[nodiscard]] CPatternRequest PatternRequestOf(const CProfile& profile, const COptions& options);

// The pattern at `path` through the pattern pipeline: a file, or a resource
// built into the program (IsResourcePath), whose bytes are read through Qt.
[[nodiscard]] CPatternOutcome OpenPatternPath(const QString& path, const CPatternRequest& request);

// Shows a pattern's error through `prompts` (owned by `owner`), with
// PatternErrorText and PatternErrorDetail as the informative line: a file
// that could not be read and a shortage of memory as an error report, every
// refusal of a text as a warning.
void ReportPatternError(CUserPrompts& prompts, QWidget* owner, const CPatternError& error);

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

// The informative line under a report about a pattern file's content: the
// file's path ("File: \"/home/me/glider.rle\"").
[[nodiscard]] QString PatternFileLine(const QString& path);

// The report of running out of memory.
[[nodiscard]] QString PatternMemoryErrorText();

// The error-report boundary of the view's commands and of the restart: runs
// `action`; a CFileException,
// CMemoryException or std::bad_alloc that leaves it goes no further and is
// reported through `prompts` (owned by `owner`) with PatternFileErrorText
// (loading or, with bSaving, saving) and PatternFileErrorDetail as the
// informative line, or with PatternMemoryErrorText. A non-empty
// `fileName` names the file of a file exception in place of the name it
// carries. Returns whether `action` ran to its end.
bool RunReportingErrors(CUserPrompts& prompts, QWidget* owner, bool bSaving,
                        const std::function<void()>& action, const QString& fileName = {});

// The open dialog's filter, as "description|patterns|" pairs: every pattern file and
// each format (Save As lists the formats written, SavePatternFilter).
extern const char* const kOpenPatternFilter;

// Paste's report of a clipboard without text.
extern const char* const kEmptyClipboardText;

// Whether `path` names a resource built into the program (":/patterns/..."),
// which is read through Qt rather than mapped.
[[nodiscard]] bool IsResourcePath(const QString& path);

// The text of File > Pattern Info: the file's name (or "Untitled"), the
// field's size and topology, the rule, generation and population, then the
// name, author and comment lines of `notes` where there are any.
[[nodiscard]] QString PatternInfoText(const QString& filePath, const CPlayfield& field,
                                      const CPatternNotes& notes);

// The folder a file dialog starts in for a stored "LastFolder" value: the
// value itself when it names a folder, the folder of the file it names, the
// user's home folder when it names anything else (a device, nothing); empty
// when none is stored.
[[nodiscard]] QString FolderToStartIn(const QString& stored);

// The main window's title for the pattern file at `filePath` and the game's
// rule: the file name, " - " and the program's name ("glider.rle - Brimora");
// the program's name alone when the path is empty. A rule other than Conway's
// Life follows the name in brackets ("replicator.rle (B1357/S1357) - Brimora",
// "Brimora (B36/S23)"), and so does a wrapped field ("torus.rle (wrapped) -
// Brimora", "(B36/S23, wrapped)").
[[nodiscard]] QString PatternWindowTitle(const QString& filePath, const CRule& rule = kConwayRule,
                                         CTopology topology = CTopology::Bounded);
