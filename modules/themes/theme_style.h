#pragma once

// Style sheets generated from a theme record (colour role -> colour text). Widget-free: the
// window and the start-up code set the texts these functions give.

#include "core/config.h"
#include "core/errors.h"

#include <QColor>
#include <QString>

#include <optional>

namespace themes {

// Theme name -> theme record, in insertion order.
using ThemeMap = core::OrderedMap<core::ColourMap>;

// A theme that lacks a role the sheet cannot do without; the text names the role.
class ThemeError : public core::RidodaError {
 public:
  using RidodaError::RidodaError;
};

inline constexpr const char* DEFAULT_THEME_NAME = "Green Harmony";
inline constexpr const char* STARTUP_DEFAULT_THEME_NAME = "Modern Dark Gold";

// The role's colour text, or nothing when the record lacks it or Qt does not read it as a colour
// (so a text such as "red; } QWidget {" never reaches a sheet).
std::optional<QString> role_colour(const core::ColourMap& theme, const QString& role);

// Lighter above 100, darker otherwise (Qt's darker below 100 gives a lighter colour).
QColor adjust_color(const QColor& colour, int factor);

// The record with `background_alt`, `tertiary` and `border` derived where absent; the record
// itself is a copy and never changes. Raises ThemeError when `background` or `secondary` is absent.
core::ColourMap working_colours(const core::ColourMap& theme);

// The application sheet: the theme's 41 blocks, then the layout's rules for sub-tabs (narrower
// tab sides, the chosen button of a wrapping tab row).
// `check_image_path` is written inside url("...").
// Raises ThemeError naming the first required role that is absent.
QString generate_stylesheet(const core::ColourMap& theme, const QString& check_image_path);

// The record of `name` in `catalogue`, else the built-in "Green Harmony" record.
core::ColourMap resolve_theme(const core::OrderedMap<core::ColourMap>& catalogue, const QString& name);

// The built-in themes overlaid by `custom` (a custom theme with a built-in's name takes its place).
core::OrderedMap<core::ColourMap> merged_catalogue(const core::OrderedMap<core::ColourMap>& custom);

// The seven-block sheet of the dialogs shown before a profile is open. Missing roles leave their
// declarations empty (Qt ignores them); the derived roles always get a value.
QString generate_startup_stylesheet(const core::ColourMap& theme);

// The theme name of the profile used last, read from profiles.json in `data_dir` and that
// profile's config.json; "Modern Dark Gold" when there is none. A damaged file prints
// "Tema yükleme hatası: " and the error to standard output.
QString startup_theme_name(const QString& data_dir);

}  // namespace themes
