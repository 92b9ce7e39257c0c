#pragma once

// What the Qt application runs in, beyond the program's own settings: a runtime folder for Qt and
// Qt's own translation (standard buttons and dialogs).

#include <QString>

namespace ui {

// Before the application object exists: when the session names no runtime folder
// (XDG_RUNTIME_DIR), the data folder's "runtime", made private (0700), becomes it, so Qt neither
// warns nor shares /tmp with other users. Nothing happens when the folder cannot be made.
void ensure_runtime_folder();

// Qt's own texts in Turkish while the active language is Turkish ("TR"); back to Qt's built-in
// English for any other. The program's own texts still come from its language file.
void apply_qt_translation(const QString& language_code);

// The folder ensure_runtime_folder makes.
QString runtime_folder_path();

}  // namespace ui
