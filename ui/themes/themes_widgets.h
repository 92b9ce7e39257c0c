#pragma once

// The theme row of the settings tab. The window inherits it: each member keeps its name on the
// window, and a page that is not built leaves its widgets null.

#include <QPointer>

class QComboBox;
class QPushButton;

struct ThemesWidgets {
  // The theme row of the settings tab (set by its builder).
  QPointer<QComboBox> theme_combo;
  QPointer<QPushButton> edit_theme_btn, delete_theme_btn;
};
