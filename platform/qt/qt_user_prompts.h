// Pieces of the Qt prompts that are worth testing on their own.
#pragma once

#include <QString>

#include <memory>

class CUserPrompts;
class QMessageBox;
class QWidget;

// The Qt prompts: message boxes and file dialogs. One object for the whole
// program; it holds no state.
[[nodiscard]] CUserPrompts& QtUserPrompts();

// The warning box of ShowWarning and ReportError, not yet shown: the
// application's title as caption, the warning icon, `text` with the
// `informative` line beneath it (none when empty) and OK, owned by `owner`.
// Its size is fixed to its contents once shown (not resizable).
[[nodiscard]] std::unique_ptr<QMessageBox> CreateWarningBox(QWidget* owner, const QString& text,
                                                            const QString& informative = {});

// The framework's file filter ("Text (*.t)|*.t|All Files (*.*)|*.*||") in
// Qt's form ("Text (*.t);;All Files (*)"): the patterns of each entry replace
// a parenthesised list at the end of its description, several patterns are
// separated by spaces, and "*.*" (every file) becomes "*".
[[nodiscard]] QString QtFilterFromFrameworkFilter(const QString& filter);
