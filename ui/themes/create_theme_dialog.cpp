/*
 * Builds a form with a name field and one button per colour role, and hands the result back as a
 * ThemeResult. Each button is tied to one colour member through colour_of_; a click opens the
 * picker, which rewrites that member and repaints the button. The caller runs the dialog and, once
 * it is accepted, calls get_theme_data, which reads the members rather than the button texts.
 */
#include "ui/themes/create_theme_dialog.h"

#include "modules/prompts.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace ui::themes {
namespace {

// Chooses a label colour that stays readable on the background, from a lightness between 0 and
// 255. White has 255 and gets black text; #000080 has 64 and gets white.
QString button_sheet(const QColor& colour) {
  return QStringLiteral("background-color: ") + colour.name() + QStringLiteral("; color: ") +
         (colour.lightness() > 127 ? QStringLiteral("black") : QStringLiteral("white")) + QStringLiteral(";");
}

}  // namespace

CreateThemeDialog::CreateThemeDialog(const core::SafeLangDict& lang_in, QWidget* parent, const QString& name,
                                     const core::ColourMap& theme_data)
    : QDialog(parent), lang(lang_in) {
  setWindowTitle(lang[QStringLiteral("new_theme_creator")]);
  setMinimumWidth(400);
  auto* layout = new QFormLayout(this);

  theme_name_edit = new QLineEdit(name, this);
  layout->addRow(lang[QStringLiteral("theme_name")] + QStringLiteral(":"), theme_name_edit);

  // Works on a copy of the built-in theme, so roles missing from theme_data still have a colour:
  // given only "primary", the other six stay those of Green Harmony.
  core::ColourMap start = core::APP_THEMES().value(QStringLiteral("Green Harmony"));
  for (const auto& [role, colour] : theme_data) start.insert(role, colour);

  // Each row points at the members it fills, so one loop can set up every role.
  struct Row {
    const char* role;
    const char* label_key;
    QPushButton** button;
    QColor* colour;
  };
  const Row rows[] = {
      {"primary", "primary_color", &primary_btn, &primary_color},
      {"secondary", "secondary_color", &secondary_btn, &secondary_color},
      {"background", "background_color", &background_btn, &background_color},
      {"text_dark", "text_color_dark", &text_dark_btn, &text_dark_color},
      {"text_light", "text_color_light", &text_light_btn, &text_light_color},
      {"danger", "danger_color", &danger_btn, &danger_color},
      {"warning", "warning_color", &warning_btn, &warning_color},
  };
  for (const Row& row : rows) {
    auto [button, colour] = _create_color_button(start.value(QString::fromLatin1(row.role)));
    *row.button = button;
    *row.colour = colour;
    // The map needs the address of the member, not of the local copy returned above, or picks
    // would never reach get_theme_data. The addresses stay valid as long as the dialog lives.
    colour_of_.insert(button, row.colour);
    layout->addRow(lang[QString::fromLatin1(row.label_key)] + QStringLiteral(":"), button);
  }

  buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
  ok->setDefault(true);
  ok->setAutoDefault(true);
  connect(theme_name_edit, &QLineEdit::returnPressed, this, &QDialog::accept);
  layout->addRow(buttons);
}

std::pair<QPushButton*, QColor> CreateThemeDialog::_create_color_button(const QString& default_color_hex) {
  const QColor colour(default_color_hex);
  auto* button = new QPushButton(default_color_hex, this);
  button->setStyleSheet(button_sheet(colour));
  // The colour is looked up at click time because the button enters colour_of_ only after this
  // function has returned.
  connect(button, &QPushButton::clicked, this, [this, button] { _pick_color(button, colour_of_.value(button)); });
  return {button, colour};
}

// A cancelled or invalid pick changes nothing. An accepted one goes through its "#rrggbb" name,
// which drops transparency: #80ff0000 is kept as #ff0000. Member, label and background are then
// updated together.
void CreateThemeDialog::_pick_color(QPushButton* button, QColor* color_obj) {
  if (!button || !color_obj) return;
  const std::optional<QColor> picked = prompts::active().colour(this, *color_obj, QString());
  if (!picked || !picked->isValid()) return;
  *color_obj = QColor(picked->name());
  button->setText(color_obj->name());
  button->setStyleSheet(button_sheet(*color_obj));
}

// A blank name is detected here, after the dialog has closed, so callers must be ready for an
// empty result even when the dialog was accepted.
std::optional<ThemeResult> CreateThemeDialog::get_theme_data() {
  const QString name = theme_name_edit->text().trimmed();
  if (name.isEmpty()) {
    prompts::warning(this, lang[QStringLiteral("warning")], lang[QStringLiteral("missing_info")]);
    return std::nullopt;
  }
  ThemeResult result{name, {}};
  // The role names must match those of the constructor's rows, since a stored theme is read back
  // through them when it is edited.
  const std::pair<const char*, const QColor*> roles[] = {
      {"primary", &primary_color},     {"secondary", &secondary_color}, {"background", &background_color},
      {"text_dark", &text_dark_color}, {"text_light", &text_light_color}, {"danger", &danger_color},
      {"warning", &warning_color}};
  for (const auto& [role, colour] : roles) result.theme.insert(QString::fromLatin1(role), colour->name());
  return result;
}

}  // namespace ui::themes
