// Pieces of the Qt prompts that are worth testing on their own.
#pragma once

#include <QString>

class CUserPrompts;

// The Qt prompts: message boxes and file dialogs. One object for the whole
// program; it holds no state.
[[nodiscard]] CUserPrompts& QtUserPrompts();

// The framework's file filter ("Text (*.t)|*.t|All Files (*.*)|*.*||") in
// Qt's form ("Text (*.t);;All Files (*)"): the patterns of each entry replace
// a parenthesised list at the end of its description, several patterns are
// separated by spaces, and "*.*" (every file) becomes "*".
[[nodiscard]] QString QtFilterFromFrameworkFilter(const QString& filter);
