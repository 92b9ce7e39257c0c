#pragma once

// The dialog in which the user names a custom theme and picks its seven colours. It only collects
// and checks; the picker stores and applies.

#include "core/config.h"

#include <QColor>
#include <QDialog>
#include <QHash>
#include <QString>

#include <optional>
#include <utility>

class QDialogButtonBox;
class QLineEdit;
class QPushButton;

namespace ui::themes {

struct ThemeResult {
  QString name;
  // The seven roles, each "#rrggbb".
  core::ColourMap theme;
};

class CreateThemeDialog : public QDialog {
  Q_OBJECT

 public:
  CreateThemeDialog(const core::SafeLangDict& lang, QWidget* parent = nullptr, const QString& name = QString(),
                    const core::ColourMap& theme_data = core::ColourMap());

  // After acceptance: the trimmed name and the colours; nothing (after a warning) for a blank name.
  std::optional<ThemeResult> get_theme_data();

  // The button's clicks edit the colour object its row keeps (see colour_of_).
  std::pair<QPushButton*, QColor> _create_color_button(const QString& default_color_hex);
  void _pick_color(QPushButton* button, QColor* color_obj);

  core::SafeLangDict lang;
  QLineEdit* theme_name_edit = nullptr;
  QPushButton *primary_btn = nullptr, *secondary_btn = nullptr, *background_btn = nullptr, *text_dark_btn = nullptr,
              *text_light_btn = nullptr, *danger_btn = nullptr, *warning_btn = nullptr;
  QColor primary_color, secondary_color, background_color, text_dark_color, text_light_color, danger_color,
      warning_color;
  QDialogButtonBox* buttons = nullptr;

 private:
  QHash<QPushButton*, QColor*> colour_of_;
};

}  // namespace ui::themes
