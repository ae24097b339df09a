// Texts of the pattern commands that are worth testing on their own.
#pragma once

#include <QString>

class CFileException;

// The report of a file exception that stopped loading (bSaving false) or
// saving (bSaving true) a pattern file: names the file, says what went wrong
// and, for a save that kept an existing file (e.m_bExistingFileKept), that it
// was left as it was.
[[nodiscard]] QString PatternFileErrorText(const CFileException& e, bool bSaving);

// The report of running out of memory.
[[nodiscard]] QString PatternMemoryErrorText();

// The file dialogs' filter, in the framework's form.
extern const char* const kPatternFileFilter;
