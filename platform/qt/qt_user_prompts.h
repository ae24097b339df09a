// Pieces of the Qt prompts that are worth testing on their own.
#pragma once

#include <QString>

#include <memory>

class CUserPrompts;
class QFileDialog;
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

// The extension of a Qt filter entry's first pattern ("RLE files (*.rle)"
// gives "rle"); empty when it has none ("All Files (*)").
[[nodiscard]] QString ExtensionOfFilter(const QString& filter);

// What a save dialog does when the user picks the filter entry `filter`: a
// name typed without an extension gets the entry's (defaultExt when it has
// none).
void FollowChosenFilter(QFileDialog& dialog, const QString& filter, const QString& defaultExt);
