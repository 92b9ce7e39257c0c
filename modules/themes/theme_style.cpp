/*
 * Turns a theme record into Qt style sheet text and picks which record or theme name to use. Both
 * generators first fill in the optional roles through derive, then append blocks to one string in
 * cascade order, where a later rule of equal weight wins. They treat gaps differently: the
 * application sheet throws ThemeError, while the start-up sheet leaves the declaration empty.
 * startup_theme_name goes from profiles.json to the profile's config.json and returns a fixed name
 * on failure. Nothing is kept between calls.
 */
#include "modules/themes/theme_style.h"

#include "core/bounded_json.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <iostream>
#include <utility>
#include <vector>

namespace themes {
namespace {

using Declarations = std::vector<std::pair<const char*, QString>>;

// Values are written without escaping, so theme colours must have passed role_colour first.
// Declarations keep their order, which matters where a shorthand such as border is followed by
// border-top.
void add_block(QString& sheet, const char* selector, const Declarations& declarations) {
  sheet += QString::fromLatin1(selector) + QStringLiteral(" {\n");
  for (const auto& [property, value] : declarations)
    sheet += QStringLiteral("    ") + QString::fromLatin1(property) + QStringLiteral(": ") + value + QStringLiteral(";\n");
  sheet += QStringLiteral("}\n");
}

// A text that Qt cannot read as a colour fails here just as an absent role does.
QString required(const core::ColourMap& theme, const char* role) {
  const std::optional<QString> colour = role_colour(theme, QString::fromLatin1(role));
  if (!colour) throw ThemeError(std::string("Temada geçerli renk yok: ") + role);
  return *colour;
}

// Derives the optional roles where absent from `background` and `secondary` (or their stand-ins).
core::ColourMap derive(const core::ColourMap& theme, const QString& background, const QString& secondary) {
  core::ColourMap colours;
  // Texts that are not colours are copied too; the inserts below replace them for the three
  // optional roles. Each check reads `theme`, so one derived role never feeds another.
  for (const auto& [role, text] : theme) colours.insert(role, text);
  const QColor base(background);
  // Lightness runs from 0 to 255. Near-white backgrounds are darkened because they have no room to
  // get lighter: #ffffff (255) becomes #f8f8f8, while #202020 (32) becomes #212121.
  if (!role_colour(theme, QStringLiteral("background_alt")))
    colours.insert(QStringLiteral("background_alt"),
                   (base.lightness() < 230 ? base.lighter(103) : base.darker(103)).name());
  if (!role_colour(theme, QStringLiteral("tertiary")))
    colours.insert(QStringLiteral("tertiary"), adjust_color(QColor(secondary), 120).name());
  // A factor of 90 takes the darker branch of adjust_color, and Qt's darker below 100 lightens, so
  // the border comes out about 11% brighter than the background.
  if (!role_colour(theme, QStringLiteral("border")))
    colours.insert(QStringLiteral("border"), adjust_color(base, 90).name());
  return colours;
}

}  // namespace

std::optional<QString> role_colour(const core::ColourMap& theme, const QString& role) {
  const QString* text = theme.find(role);
  // The text is returned as written, not normalised: "red" stays "red" in the sheet.
  if (!text || !QColor::isValidColorName(*text)) return std::nullopt;
  return *text;
}

QColor adjust_color(const QColor& colour, int factor) {
  if (!colour.isValid()) return colour;
  return factor > 100 ? colour.lighter(factor) : colour.darker(factor);
}

// Both roles are checked before anything is derived, so the result has usable colours for these
// two and the three optional roles.
core::ColourMap working_colours(const core::ColourMap& theme) {
  return derive(theme, required(theme, "background"), required(theme, "secondary"));
}

QString generate_stylesheet(const core::ColourMap& theme, const QString& check_image_path) {
  const core::ColourMap c = working_colours(theme);
  const QString danger = required(c, "danger");
  const QString text_dark = required(c, "text_dark");
  const QString primary = required(c, "primary");
  const QString text_light = required(c, "text_light");
  const QString background = c.value(QStringLiteral("background"));
  const QString secondary = c.value(QStringLiteral("secondary"));
  const QString background_alt = c.value(QStringLiteral("background_alt"));
  const QString tertiary = c.value(QStringLiteral("tertiary"));
  const QString border = c.value(QStringLiteral("border"));
  // Text on tertiary turns black or white by its lightness. A secondary of #cccccc gives tertiary
  // #f5f5f5 (245), so black; #404040 gives #4d4d4d (77), so white.
  const QString contrast = QColor(tertiary).lightness() > 128 ? QStringLiteral("#000000") : QStringLiteral("#FFFFFF");
  const QString danger_hover = adjust_color(QColor(danger), 120).name();
  // Quoted, so a data folder with blanks or parentheses still names the file.
  QString quoted_path = check_image_path;
  // Backslashes must go first. In the other order, the backslash that escapes a quote would itself
  // become a slash and the quote would end the url early.
  quoted_path.replace(QLatin1Char('\\'), QLatin1Char('/')).replace(QLatin1Char('"'), QStringLiteral("\\\""));
  const QString check_image = QStringLiteral("url(\"") + quoted_path + QStringLiteral("\")");
  const QString b1 = QStringLiteral("1px solid ") + border;
  const QString s1 = QStringLiteral("1px solid ") + secondary;

  // Block order is part of the result. The first block matches every widget, as a type selector
  // also matches subclasses, and the blocks below refine it.
  QString sheet;
  add_block(sheet, "QMainWindow, QDialog, QWidget", {{"background-color", background}, {"color", text_dark}});
  // The top margin leaves a strip for the title, which is placed from the margin edge and carries
  // its own background to cover the frame line where they overlap.
  add_block(sheet, "QGroupBox",
            {{"font-weight", "bold"}, {"border", s1}, {"border-radius", "6px"}, {"margin-top", "12px"}});
  add_block(sheet, "QGroupBox::title",
            {{"subcontrol-origin", "margin"},
             {"subcontrol-position", "top center"},
             {"padding", "0 5px"},
             {"background-color", background},
             {"color", primary}});
  // Without this, labels would paint the window background over panels that use background_alt.
  add_block(sheet, "QLabel", {{"background-color", "transparent"}});
  add_block(sheet, "QLineEdit, QTextEdit, QComboBox, QDateEdit, QSpinBox",
            {{"border", b1}, {"padding", "5px"}, {"border-radius", "4px"}, {"background-color", background_alt}});
  add_block(sheet, "QLineEdit:focus, QTextEdit:focus, QComboBox:focus, QDateEdit:focus",
            {{"border", QStringLiteral("2px solid ") + secondary}});
  add_block(sheet, "QPushButton",
            {{"background-color", secondary},
             {"color", text_light},
             {"font-weight", "bold"},
             {"border", "none"},
             {"padding", "8px 16px"},
             {"border-radius", "4px"}});
  add_block(sheet, "QPushButton:hover", {{"background-color", tertiary}, {"color", contrast}});
  // Must follow the hover block: a button pressed with the mouse is also hovered, and the later
  // rule wins. Only the background is set, so the hover text colour stays.
  add_block(sheet, "QPushButton:pressed", {{"background-color", primary}});
  add_block(sheet, "QPushButton:disabled",
            {{"background-color", "#CCCCCC"}, {"color", "#888888"}, {"border", "1px solid #BBBBBB"}});
  // An object name outweighs type and state, so this background also holds over the plain hover,
  // pressed and disabled ones. That is why the named buttons need hover blocks of their own.
  add_block(sheet, "QPushButton#dangerButton", {{"background-color", danger}, {"color", text_light}});
  add_block(sheet, "QPushButton#dangerButton:hover", {{"background-color", danger_hover}});
  add_block(sheet, "QPushButton#primaryButton", {{"background-color", primary}});
  add_block(sheet, "QPushButton#primaryButton:hover", {{"background-color", tertiary}, {"color", contrast}});
  add_block(sheet, "QToolBar", {{"background-color", background_alt}, {"border-bottom", b1}});
  // The pane drops its top border and the tabs their bottom one, so the two join. The "none" must
  // come after the border shorthand, which would otherwise set that side again.
  add_block(sheet, "QTabWidget::pane", {{"border", b1}, {"border-top", "none"}, {"background-color", background_alt}});
  add_block(sheet, "QTabBar::tab",
            {{"background", secondary},
             {"color", text_light},
             {"padding", "6px 12px"},
             {"border", b1},
             {"border-bottom", "none"},
             {"border-top-left-radius", "4px"},
             {"border-top-right-radius", "4px"},
             {"font-size", "11px"}});
  add_block(sheet, "QTabBar::tab:hover", {{"background", tertiary}, {"color", contrast}});
  // Placed after hover so that the chosen tab keeps its colours under the mouse.
  add_block(sheet, "QTabBar::tab:selected", {{"background", primary}, {"color", text_light}, {"font-weight", "bold"}});
  add_block(sheet, "QTableWidget, QListWidget",
            {{"border", b1},
             {"gridline-color", border},
             {"background-color", background_alt},
             {"alternate-background-color", background}});
  add_block(sheet, "QHeaderView::section",
            {{"background-color", primary},
             {"color", text_light},
             {"padding", "5px"},
             {"border", QStringLiteral("1px solid ") + primary},
             {"font-weight", "bold"},
             {"text-align", "center"}});
  add_block(sheet, "QTableWidget::item, QListWidget::item", {{"padding", "3px"}});
  add_block(sheet, "QTableWidget::item:selected, QListWidget::item:selected",
            {{"background-color", tertiary}, {"color", contrast}});
  add_block(sheet, "QStatusBar", {{"background-color", secondary}, {"color", text_light}, {"font-weight", "bold"}});
  add_block(sheet, "QComboBox QAbstractItemView",
            {{"border", b1},
             {"background-color", background_alt},
             {"selection-background-color", tertiary},
             {"color", text_dark}});
  // Once the indicator is styled, Qt no longer draws the native tick, so the checked state below
  // supplies its own image along with a fill.
  add_block(sheet, "QCheckBox::indicator",
            {{"width", "15px"}, {"height", "15px"}, {"border", s1}, {"border-radius", "3px"}});
  add_block(sheet, "QCheckBox::indicator:unchecked", {{"background-color", background_alt}});
  add_block(sheet, "QCheckBox::indicator:checked", {{"background-color", secondary}, {"image", check_image}});
  // With its border the indicator is 17px across, so a radius of 8px makes it nearly round; the
  // check box's 3px only softens the corners.
  add_block(sheet, "QRadioButton::indicator",
            {{"width", "15px"}, {"height", "15px"}, {"border", s1}, {"border-radius", "8px"}});
  add_block(sheet, "QRadioButton::indicator:checked", {{"background-color", secondary}});
  add_block(sheet, "QToolButton",
            {{"background-color", secondary},
             {"color", text_light},
             {"border", b1},
             {"border-radius", "8px"},
             {"font-weight", "bold"},
             {"font-size", "13px"}});
  add_block(sheet, "QToolButton:hover",
            {{"background-color", tertiary}, {"border", QStringLiteral("2px solid ") + primary}, {"color", "#FFFFFF"}});
  add_block(sheet, "QToolButton:pressed", {{"background-color", primary}, {"color", "#000000"}});
  // Qt gives the calendar's inner bar this object name, so the selector must keep its exact
  // spelling.
  add_block(sheet, "QCalendarWidget QWidget#qt_calendar_navigationbar", {{"background-color", primary}});
  // Two types in the selector outweigh the plain QToolButton block, whose border and radius still
  // apply here.
  add_block(sheet, "QCalendarWidget QToolButton",
            {{"color", text_light}, {"background-color", secondary}, {"font-weight", "bold"}});
  add_block(sheet, "QCalendarWidget QToolButton:hover", {{"background-color", tertiary}});
  add_block(sheet, "QCalendarWidget QMenu", {{"background-color", background_alt}, {"color", text_dark}});
  add_block(sheet, "QCalendarWidget QTableView",
            {{"background-color", background_alt}, {"alternate-background-color", background}});
  add_block(sheet, "QCalendarWidget QTableView::item:selected",
            {{"background-color", secondary}, {"color", text_light}});
  add_block(sheet, "QCalendarWidget #qt_calendar_weekday-cell",
            {{"background-color", background_alt}, {"color", primary}, {"font-weight", "bold"}});
  add_block(sheet, "QCalendarWidget #qt_calendar_monthbutton, QCalendarWidget #qt_calendar_yearbutton",
            {{"color", text_light}, {"font-weight", "bold"}});
  // Rules the layout needs follow the theme's own blocks. Sub-tab bars (a tab widget inside
  // another) hold up to ten tabs beside the side menu: narrower sides, so that every tab shows its
  // whole text on a 1024 px screen.
  add_block(sheet, "QTabWidget QTabWidget QTabBar::tab", {{"padding", "6px 6px"}});
  // Sub-tabs laid out as wrapping rows of buttons: the chosen one in the chosen tab's colour.
  add_block(sheet, "QPushButton[subTabButton=\"true\"]:checked", {{"background-color", primary}});
  return sheet;
}

// The fallback reads the built-in themes, not `catalogue`: an unknown name gives the built-in
// record even when the catalogue holds a custom theme called "Green Harmony".
core::ColourMap resolve_theme(const core::OrderedMap<core::ColourMap>& catalogue, const QString& name) {
  if (const core::ColourMap* record = catalogue.find(name)) return *record;
  return core::APP_THEMES().value(QString::fromLatin1(DEFAULT_THEME_NAME));
}

core::OrderedMap<core::ColourMap> merged_catalogue(const core::OrderedMap<core::ColourMap>& custom) {
  core::OrderedMap<core::ColourMap> all = core::APP_THEMES();
  // A record is replaced whole, not role by role, so a custom theme inherits no colours from the
  // built-in it covers.
  for (const auto& [name, record] : custom) all.insert(name, record);
  return all;
}

QString generate_startup_stylesheet(const core::ColourMap& theme) {
  const core::ColourMap c =
      derive(theme, role_colour(theme, QStringLiteral("background")).value_or(QStringLiteral("#ffffff")),
             role_colour(theme, QStringLiteral("secondary")).value_or(QStringLiteral("#cccccc")));
  const auto role = [&c](const char* name) { return role_colour(c, QString::fromLatin1(name)).value_or(QString()); };
  const QString border = QStringLiteral("1px solid ") + role("border");
  QString sheet;
  add_block(sheet, "QDialog, QWidget", {{"background-color", role("background")}, {"color", role("text_dark")}});
  add_block(sheet, "QListWidget",
            {{"background-color", role("background_alt")}, {"border", border}, {"color", role("text_dark")}});
  add_block(sheet, "QLineEdit, QComboBox",
            {{"background-color", role("background_alt")},
             {"border", border},
             {"color", role("text_dark")},
             {"padding", "5px"},
             {"border-radius", "4px"}});
  add_block(sheet, "QPushButton",
            {{"background-color", role("secondary")},
             {"color", role("text_light")},
             {"border", "none"},
             {"padding", "8px 16px"},
             {"border-radius", "4px"},
             {"font-weight", "bold"}});
  add_block(sheet, "QPushButton:hover", {{"background-color", role("tertiary")}});
  add_block(sheet, "QPushButton#dangerButton", {{"background-color", role("danger")}});
  add_block(sheet, "QLabel", {{"color", role("text_dark")}});
  return sheet;
}

QString startup_theme_name(const QString& data_dir) {
  const QString fallback = QString::fromUtf8(STARTUP_DEFAULT_THEME_NAME);
  try {
    const auto profiles = core::bounded_json::load_file(QDir(data_dir).filePath(QString(core::PROFILES_CONFIG_FILE)),
                                                       core::bounded_json::kSettingsLimit);
    // Nothing to read yet is a normal first start, so it returns quietly; content of the wrong
    // shape throws and is reported below.
    if (!profiles) return fallback;
    if (!profiles->is_object()) throw ThemeError(std::string("profiles.json is not an object"));
    const auto last = profiles->find("last_profile");
    // Absent, null and empty all mean that no profile was used last. Another type, such as a
    // number, counts as damage.
    if (last == profiles->end() || last->is_null() || (last->is_string() && last->get<std::string>().empty()))
      return fallback;
    if (!last->is_string()) throw ThemeError(std::string("last_profile is not a text"));
    const std::string last_name = last->get<std::string>();
    const auto listed = profiles->find("profiles");
    if (listed != profiles->end() && !listed->is_object()) throw ThemeError(std::string("profiles is not an object"));
    // The type check above must come first, and this one makes the `at` below certain to find its
    // key. The error text is just the quoted profile name.
    if (listed == profiles->end() || !listed->contains(last_name)) throw ThemeError("'" + last_name + "'");
    const auto& folder = listed->at(last_name);
    if (!folder.is_string()) throw ThemeError(std::string("profile folder is not a text"));
    // The folder is used as stored and not joined to `data_dir`; a relative one resolves against
    // the working directory.
    const QString config_path =
        QDir(QString::fromStdString(folder.get<std::string>())).filePath(QStringLiteral("config.json"));
    const auto config = core::bounded_json::load_file(config_path, core::bounded_json::kSettingsLimit);
    if (!config) return fallback;
    if (!config->is_object()) throw ThemeError(std::string("config.json is not an object"));
    const auto name = config->find("theme_name");
    if (name == config->end()) return fallback;
    if (!name->is_string()) throw ThemeError(std::string("theme_name is not a text"));
    // The name is not checked against any catalogue. An unknown or empty one is returned as it is,
    // and resolve_theme would then choose its own default, not the start-up one.
    return QString::fromStdString(name->get<std::string>());
  } catch (const std::exception& error) {
    // Failures end here, so a damaged file costs the user's theme choice but does not stop the
    // start-up.
    std::cout << "Tema yükleme hatası: " << error.what() << std::endl;
    return fallback;
  }
}

}  // namespace themes
