#pragma once

// The user's own themes: custom_themes.json in the data folder, read once at construction and
// rewritten whole on every change. The profile keeps a mirror of them (the window's part).

#include "modules/themes/theme_style.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace themes {

class CustomThemeManager {
 public:
  CustomThemeManager();

  QString themes_file;
  // In file order; the window's mirror replaces it whole.
  ThemeMap custom_themes;

  // The file's themes, or an empty map (missing file: silently; damaged file: one error line).
  ThemeMap _load_themes() const;
  // Rewrites the file from `custom_themes`; a failure is logged, never raised.
  void _save_all_themes() const;
  // A new name goes to the end; an existing one keeps its place.
  void save_theme(const QString& name, const core::ColourMap& theme_data);
  // An unknown name writes nothing.
  void delete_theme(const QString& name);
  const ThemeMap& get_themes() const { return custom_themes; }
};

// The file's bytes: indented by four, ": " after keys, non-ASCII as lower-case \u escapes,
// no final line break.
QByteArray encode_themes_file(const ThemeMap& themes);

// A cleaned theme map from a stored value (a map, or a text holding a JSON object): names trimmed,
// blank names and non-map records dropped, only text members kept. Anything else gives nothing.
ThemeMap decode_custom_themes(const QVariant& raw);

// The map as a settings value (theme name -> role -> colour text).
QVariantMap themes_to_variant(const ThemeMap& themes);

}  // namespace themes
