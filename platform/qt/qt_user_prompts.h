// Pieces of the Qt prompts that are worth testing on their own.
#pragma once

#include <QString>

// The framework's file filter ("Text (*.t)|*.t|All Files (*.*)|*.*||") in
// Qt's form ("Text (*.t);;All Files (*)"): the patterns of each entry replace
// a parenthesised list at the end of its description, several patterns are
// separated by spaces, and "*.*" (every file) becomes "*".
[[nodiscard]] QString QtFilterFromFrameworkFilter(const QString& filter);
