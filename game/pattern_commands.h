// The error reports of the pattern commands and the restart: their texts,
// worth testing on their own, and the one boundary that shows them; the file
// dialogs' filters, the window title and the choice of format on saving.
#pragma once

#include "patterns/text_pattern.h"

#include <QString>

#include <functional>

class CArchive;
class CFileException;
class CJsonDocument;
class CPlayfield;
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

// The informative line under a report about a pattern file's content: the
// file's path ("File: \"/home/me/glider.rle\"").
[[nodiscard]] QString PatternFileLine(const QString& path);

// The report of a pattern file that is not valid JSON: the line and position
// of the fault and the line's text (cut after 1000 bytes).
[[nodiscard]] QString PatternFormatErrorText(const CJsonDocument& document);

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

// The file dialogs' filters, in the framework's form: Open lists every
// pattern file and each format, Save As the formats written.
extern const char* const kOpenPatternFilter;
extern const char* const kSavePatternFilter;

// Paste's report of a clipboard without text.
extern const char* const kEmptyClipboardText;

// Whether `path` names a resource built into the program (":/patterns/..."),
// which is read through Qt rather than mapped.
[[nodiscard]] bool IsResourcePath(const QString& path);

// The folder a file dialog starts in for a stored "LastFolder" value: the
// value itself when it names a folder, the folder of the file it names, the
// user's home folder when it names anything else (a device, nothing); empty
// when none is stored.
[[nodiscard]] QString FolderToStartIn(const QString& stored);

// The main window's title for the pattern file at `filePath`: its file name,
// " - " and the program's name ("glider.rle - Brimora"); the program's name
// alone when the path is empty.
[[nodiscard]] QString PatternWindowTitle(const QString& filePath);

// The format Save As writes to `path`, from its extension (any case): ".rle"
// RLE, ".cells" plaintext, anything else a .gameoflife JSON file.
[[nodiscard]] CPatternFormat SaveFormatOfPath(const QString& path);

// Writes the playfield's current generation to `ar` in SaveFormatOfPath's
// format; an RLE or plaintext text is named after the file (its name without
// the extension).
void WritePatternAs(CArchive& ar, const CPlayfield& playfield, const QString& path);
