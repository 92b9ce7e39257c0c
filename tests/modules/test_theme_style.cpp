/*
 * Generates style sheets from colour records and takes them apart again to check selectors,
 * property order and colours. parse_blocks turns a sheet into a list that keeps the sheet's order,
 * and decl looks up one value in it; nearly all sheet tests go through these two. Derived colours
 * are computed again here with QColor and compared with the result, so a changed factor or
 * threshold in the generator shows up. The last fixture writes small JSON files into a temporary
 * folder and checks which theme name is read at startup and whether an error is printed.
 */
#include "modules/themes/theme_style.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <iostream>
#include <iterator>
#include <sstream>

namespace {

using Block = std::pair<QString, QStringList>;

// The sheet as (selector, declarations) pairs, white space trimmed.
std::vector<Block> parse_blocks(const QString& sheet) {
  std::vector<Block> blocks;
  // A match is a run without braces, followed by a body without braces. Nested blocks would
  // therefore not be read as such, and text after the last closing brace is dropped.
  static const QRegularExpression re(QStringLiteral(R"(([^{}]+)\{([^{}]*)\})"));
  for (auto it = re.globalMatch(sheet); it.hasNext();) {
    const auto m = it.next();
    QStringList decls;
    // The split takes every semicolon, also one inside quotes, so the values under test must not
    // contain any.
    for (const QString& d : m.captured(2).split(QLatin1Char(';'), Qt::SkipEmptyParts))
      if (!d.trimmed().isEmpty()) decls << d.trimmed();
    blocks.emplace_back(m.captured(1).trimmed(), decls);
  }
  return blocks;
}

QString decl(const std::vector<Block>& blocks, const QString& selector, const QString& property) {
  for (const auto& [sel, decls] : blocks)
    if (sel == selector)
      for (const QString& d : decls)
        if (d.startsWith(property + QStringLiteral(":"))) return d.mid(property.size() + 1).trimmed();
  return QStringLiteral("<none>");
}

// The record is returned by value, so a test can insert or replace roles in its copy without
// changing the catalogue.
core::ColourMap theme(const QString& name) { return core::APP_THEMES().value(name); }

// The theme's blocks as the sheet must give them, in order: selector, then its properties in order.
struct ThemeBlock {
  const char* selector;
  QStringList properties;
};
// Compared index by index with the sheet, so the order of rows matters as much as their content.
// In Qt style sheets the later of two equally specific rules wins, and a moved block can change
// the look without any colour changing. A block added to the generator needs its row at the same
// position here.
const ThemeBlock kThemeBlocks[] = {
    {"QMainWindow, QDialog, QWidget", {"background-color", "color"}},
    {"QGroupBox", {"font-weight", "border", "border-radius", "margin-top"}},
    {"QGroupBox::title", {"subcontrol-origin", "subcontrol-position", "padding", "background-color", "color"}},
    {"QLabel", {"background-color"}},
    {"QLineEdit, QTextEdit, QComboBox, QDateEdit, QSpinBox", {"border", "padding", "border-radius", "background-color"}},
    {"QLineEdit:focus, QTextEdit:focus, QComboBox:focus, QDateEdit:focus", {"border"}},
    {"QPushButton", {"background-color", "color", "font-weight", "border", "padding", "border-radius"}},
    {"QPushButton:hover", {"background-color", "color"}},
    {"QPushButton:pressed", {"background-color"}},
    {"QPushButton:disabled", {"background-color", "color", "border"}},
    {"QPushButton#dangerButton", {"background-color", "color"}},
    {"QPushButton#dangerButton:hover", {"background-color"}},
    {"QPushButton#primaryButton", {"background-color"}},
    {"QPushButton#primaryButton:hover", {"background-color", "color"}},
    {"QToolBar", {"background-color", "border-bottom"}},
    {"QTabWidget::pane", {"border", "border-top", "background-color"}},
    {"QTabBar::tab",
     {"background", "color", "padding", "border", "border-bottom", "border-top-left-radius", "border-top-right-radius",
      "font-size"}},
    {"QTabBar::tab:hover", {"background", "color"}},
    {"QTabBar::tab:selected", {"background", "color", "font-weight"}},
    {"QTableWidget, QListWidget", {"border", "gridline-color", "background-color", "alternate-background-color"}},
    {"QHeaderView::section", {"background-color", "color", "padding", "border", "font-weight", "text-align"}},
    {"QTableWidget::item, QListWidget::item", {"padding"}},
    {"QTableWidget::item:selected, QListWidget::item:selected", {"background-color", "color"}},
    {"QStatusBar", {"background-color", "color", "font-weight"}},
    {"QComboBox QAbstractItemView", {"border", "background-color", "selection-background-color", "color"}},
    {"QCheckBox::indicator", {"width", "height", "border", "border-radius"}},
    {"QCheckBox::indicator:unchecked", {"background-color"}},
    {"QCheckBox::indicator:checked", {"background-color", "image"}},
    {"QRadioButton::indicator", {"width", "height", "border", "border-radius"}},
    {"QRadioButton::indicator:checked", {"background-color"}},
    {"QToolButton", {"background-color", "color", "border", "border-radius", "font-weight", "font-size"}},
    {"QToolButton:hover", {"background-color", "border", "color"}},
    {"QToolButton:pressed", {"background-color", "color"}},
    {"QCalendarWidget QWidget#qt_calendar_navigationbar", {"background-color"}},
    {"QCalendarWidget QToolButton", {"color", "background-color", "font-weight"}},
    {"QCalendarWidget QToolButton:hover", {"background-color"}},
    {"QCalendarWidget QMenu", {"background-color", "color"}},
    {"QCalendarWidget QTableView", {"background-color", "alternate-background-color"}},
    {"QCalendarWidget QTableView::item:selected", {"background-color", "color"}},
    {"QCalendarWidget #qt_calendar_weekday-cell", {"background-color", "color", "font-weight"}},
    {"QCalendarWidget #qt_calendar_monthbutton, QCalendarWidget #qt_calendar_yearbutton", {"color", "font-weight"}},
};
// Also the index at which the layout rules begin in a parsed sheet.
constexpr std::size_t kThemeBlockCount = std::size(kThemeBlocks);
// What the layout adds after the theme's blocks, with its declarations ("primary" for the role).
const std::pair<const char*, const char*> kLayoutRules[] = {
    {"QTabWidget QTabWidget QTabBar::tab", "padding: 6px 6px"},
    {R"(QPushButton[subTabButton="true"]:checked)", "background-color: primary"},
};

// Only the part before the first colon is kept, so further colons inside a value do no harm.
QStringList properties_of(const QStringList& declarations) {
  QStringList names;
  for (const QString& d : declarations) names << d.section(QLatin1Char(':'), 0, 0).trimmed();
  return names;
}

TEST(ThemeStyle, EveryBuiltInGivesTheThemeBlocksInOrderThenTheLayoutRules) {
  // Guards the table itself: a row lost or added by mistake is reported here before any theme is
  // compared.
  ASSERT_EQ(kThemeBlockCount, 41u);
  for (const auto& [name, record] : core::APP_THEMES()) {
    SCOPED_TRACE(name.toStdString());
    const auto blocks = parse_blocks(themes::generate_stylesheet(record, QStringLiteral("/data/Resources/check.png")));
    // Has to stop the test on a mismatch, because the loops below index into `blocks` up to
    // exactly this size.
    ASSERT_EQ(blocks.size(), kThemeBlockCount + std::size(kLayoutRules));
    for (std::size_t i = 0; i < kThemeBlockCount; ++i) {
      SCOPED_TRACE("block " + std::to_string(i + 1));
      EXPECT_EQ(blocks[i].first, QString::fromLatin1(kThemeBlocks[i].selector));
      EXPECT_EQ(properties_of(blocks[i].second), kThemeBlocks[i].properties);
    }
    for (std::size_t i = 0; i < std::size(kLayoutRules); ++i) {
      const auto& [selector, declaration] = blocks[kThemeBlockCount + i];
      EXPECT_EQ(selector, QString::fromLatin1(kLayoutRules[i].first));
      // The word "primary" in the table is replaced by the theme's own colour. The padding rule
      // does not contain the word and is compared as it stands. Comparing whole lists also means
      // that a layout rule may hold only this single declaration.
      EXPECT_EQ(declaration, QStringList{QString::fromLatin1(kLayoutRules[i].second)
                                             .replace(QStringLiteral("primary"), record.value("primary"))});
    }
    EXPECT_EQ(blocks[0].second, (QStringList{"background-color: " + record.value("background"),
                                              "color: " + record.value("text_dark")}));
    EXPECT_EQ(decl(blocks, "QPushButton", "background-color"), record.value("secondary"));
    EXPECT_EQ(decl(blocks, "QHeaderView::section", "border"), "1px solid " + record.value("primary"));
    EXPECT_EQ(decl(blocks, "QPushButton#dangerButton", "background-color"), record.value("danger"));
    // Always derived from danger, while the hover colour of a normal button can be given by the
    // record as tertiary.
    EXPECT_EQ(decl(blocks, "QPushButton#dangerButton:hover", "background-color"),
              QColor(record.value("danger")).lighter(120).name());
    EXPECT_EQ(decl(blocks, "QCheckBox::indicator:checked", "image"), R"(url("/data/Resources/check.png"))");
    const QColor bg(record.value("background"));
    // A value in the record wins. Otherwise the background is shifted slightly: up by the factor
    // 103 below lightness 230, down by the same factor from 230 on, where there is little room
    // left above. For #E3F2FD the lightness is (253 + 227) / 2 = 240, so the darker branch
    // applies.
    const QString alt = record.contains("background_alt")
                            ? record.value("background_alt")
                            : (bg.lightness() < 230 ? bg.lighter(103) : bg.darker(103)).name();
    const QString tertiary = record.contains("tertiary") ? record.value("tertiary")
                                                         : QColor(record.value("secondary")).lighter(120).name();
    // A factor below 100 makes QColor::darker() lighten the colour, so this derived border is
    // brighter than the background unless that is already at its limit.
    const QString border = record.contains("border") ? record.value("border") : bg.darker(90).name();
    EXPECT_EQ(decl(blocks, "QToolBar", "background-color"), alt);
    EXPECT_EQ(decl(blocks, "QPushButton:hover", "background-color"), tertiary);
    EXPECT_EQ(decl(blocks, "QTableWidget, QListWidget", "gridline-color"), border);
    // The text colour follows the hover background actually used, whether given or derived: black
    // above lightness 128, white up to and including it.
    EXPECT_EQ(decl(blocks, "QPushButton:hover", "color"),
              QColor(tertiary).lightness() > 128 ? QStringLiteral("#000000") : QStringLiteral("#FFFFFF"));
    // The same for every built-in theme, with no contrast rule applied.
    EXPECT_EQ(decl(blocks, "QToolButton:pressed", "color"), "#000000");
  }
}

TEST(ThemeStyle, ModernDarkGoldDerivesNothingAndDerivedRolesAreLowerCase) {
  const auto dark = parse_blocks(themes::generate_stylesheet(theme("Modern Dark Gold"), "c.png"));
  EXPECT_EQ(decl(dark, "QToolBar", "background-color"), "#333333");
  // QColor::name() writes hex digits in lower case, so the capital letters show that this text was
  // copied from the record and did not pass through QColor.
  EXPECT_EQ(decl(dark, "QPushButton:hover", "background-color"), "#6E6E6E");
  EXPECT_EQ(decl(dark, "QToolBar", "border-bottom"), "1px solid #555555");
  EXPECT_EQ(decl(dark, "QMainWindow, QDialog, QWidget", "color"), "#FFFFFF");

  const auto green = parse_blocks(themes::generate_stylesheet(theme("Green Harmony"), "c.png"));
  // A given role keeps its capitals, while the hover colour in the next check is derived and
  // therefore comes out in lower case.
  EXPECT_EQ(decl(green, "QPushButton", "background-color"), "#5F8D4E");
  EXPECT_EQ(decl(green, "QPushButton:hover", "background-color"), QColor("#5F8D4E").lighter(120).name());
  EXPECT_EQ(QColor("#5F8D4E").lighter(120).name(), QColor("#5F8D4E").lighter(120).name().toLower());
  // White background: the border is never darker than it.
  core::ColourMap white = theme("Green Harmony");
  // White has no brighter neighbour, so lightening it gives white again. The lower-case result
  // shows that the border was computed and not copied from the inserted "#FFFFFF".
  white.insert("background", "#FFFFFF");
  EXPECT_EQ(themes::working_colours(white).value("border"), "#ffffff");
}

// Tests both thresholds on the exact values where the branch changes. Background lightness 229 is
// still lightened and 230 is darkened; a hover background of lightness 128 still gets white text
// and 129 gets black. Greys are used because their lightness can be set directly.
TEST(ThemeStyle, LightnessBoundaries) {
  struct Case {
    int lightness;
    bool lighter;
  };
  for (const Case c : {Case{229, true}, Case{230, false}}) {
    core::ColourMap t = theme("Green Harmony");
    const QColor bg = QColor::fromHsl(0, 0, c.lightness);
    // Checks the input first: if the conversion from HSL moved the lightness by one, the case
    // would test the wrong side of the threshold.
    ASSERT_EQ(bg.lightness(), c.lightness);
    // Only the background is replaced. The check relies on the record having no background_alt of
    // its own, since a given one would be used unchanged.
    t.insert("background", bg.name());
    EXPECT_EQ(themes::working_colours(t).value("background_alt"),
              (c.lighter ? bg.lighter(103) : bg.darker(103)).name());
  }
  for (const auto& [lightness, contrast] : {std::pair{128, "#FFFFFF"}, std::pair{129, "#000000"}}) {
    core::ColourMap t = theme("Green Harmony");
    const QColor tertiary = QColor::fromHsl(0, 0, lightness);
    ASSERT_EQ(tertiary.lightness(), lightness);
    // Supplying tertiary switches its derivation off, so the lightness reaches the contrast rule
    // exactly as chosen.
    t.insert("tertiary", tertiary.name());
    EXPECT_EQ(decl(parse_blocks(themes::generate_stylesheet(t, "c.png")), "QPushButton:hover", "color"), contrast);
  }
}

TEST(ThemeStyle, AMissingOrInvalidRequiredRoleNamesItself) {
  // Each of the six roles is tried twice, once absent and once present with text that is not a
  // colour. Both have to end in a ThemeError.
  for (const char* role : {"background", "secondary", "primary", "text_dark", "text_light", "danger"}) {
    for (const bool invalid : {false, true}) {
      SCOPED_TRACE(role);
      core::ColourMap t;
      // Copies all roles but one, so exactly one thing is wrong in each round and the error can
      // only be about that role.
      for (const auto& [key, value] : theme("Ocean Blue"))
        if (key != role) t.insert(key, value);
      // Put into a sheet unchanged, this text would close the rule it stands in and start another
      // one.
      if (invalid) t.insert(role, "red; } QWidget { background: url(x)");
      try {
        themes::generate_stylesheet(t, "c.png");
        // Reached only when no exception was thrown. An exception of another type is not caught
        // below and fails the test as well.
        ADD_FAILURE() << "no error";
      } catch (const themes::ThemeError& e) {
        // The message has to contain the role's key, so that the reader of the error knows which
        // entry to correct.
        EXPECT_NE(std::string(e.what()).find(role), std::string::npos);
      }
    }
  }
  // An invalid optional role is derived, so its text never reaches the sheet.
  core::ColourMap t = theme("Ocean Blue");
  t.insert("border", "red; } QWidget {");
  const QString sheet = themes::generate_stylesheet(t, "c.png");
  EXPECT_FALSE(sheet.contains("red;"));
  // The text would have opened an extra block if it had been copied, so the count is a second
  // check beside the search for "red;".
  EXPECT_EQ(parse_blocks(sheet).size(), kThemeBlockCount + std::size(kLayoutRules));
  // The fallback is the same as for a missing border: it is computed from Ocean Blue's background
  // #E3F2FD.
  EXPECT_EQ(themes::working_colours(t).value("border"), QColor("#E3F2FD").darker(90).name());
}

TEST(ThemeStyle, GeneratingTwiceGivesTheSameTextAndLeavesTheRecordAlone) {
  const core::ColourMap record = theme("Royal Purple");
  EXPECT_EQ(themes::generate_stylesheet(record, "c.png"), themes::generate_stylesheet(record, "c.png"));
  // Derived roles must stay out of the record passed in, and the next check reads the catalogue
  // afresh for the same reason. Otherwise a derived colour would later look like one that was
  // given.
  EXPECT_FALSE(record.contains("tertiary"));
  EXPECT_FALSE(core::APP_THEMES().value("Royal Purple").contains("border"));
}

TEST(ThemeStyle, ResolveFallsBackToTheBuiltInGreenHarmony) {
  themes::ThemeMap custom;
  // Each custom entry carries the colours of a different built-in theme, so the primary colour
  // tells which source an answer came from.
  custom.insert("Green Harmony", theme("Ruby Red"));
  custom.insert("Ocean Blue", theme("Golden Sun"));
  const themes::ThemeMap all = themes::merged_catalogue(custom);
  // Both custom names exist among the built-in ones, so merging replaces values and adds no key.
  EXPECT_EQ(all.keys(), core::APP_THEMES().keys());
  EXPECT_EQ(themes::resolve_theme(all, "Ocean Blue").value("primary"), "#F57F17");
  // An unknown name must lead to the built-in Green Harmony and its #285430, although the merged
  // map now holds other colours under that name.
  EXPECT_EQ(themes::resolve_theme(all, "Nowhere").value("primary"), "#285430");
}

TEST(ThemeStyle, StartupSheetHasSevenBlocksAndDefaults) {
  const auto blocks = parse_blocks(themes::generate_startup_stylesheet(theme("Ocean Blue")));
  // Stops the test before blocks[6] is read. This sheet is a separate, shorter one than the sheet
  // of generate_stylesheet, but its derived colours follow the same formulas.
  ASSERT_EQ(blocks.size(), 7u);
  EXPECT_EQ(blocks[0].first, "QDialog, QWidget");
  EXPECT_EQ(blocks[6].first, "QLabel");
  const QColor bg("#E3F2FD");
  EXPECT_EQ(decl(blocks, "QListWidget", "background-color"),
            (bg.lightness() < 230 ? bg.lighter(103) : bg.darker(103)).name());
  EXPECT_EQ(decl(blocks, "QPushButton:hover", "background-color"), QColor("#1976D2").lighter(120).name());
  EXPECT_EQ(decl(blocks, "QListWidget", "border"), "1px solid " + bg.darker(90).name());
  // Without background and secondary the derived roles still get values.
  const auto bare = parse_blocks(themes::generate_startup_stylesheet(core::ColourMap{{"danger", "#D32F2F"}}));
  EXPECT_EQ(decl(bare, "QPushButton:hover", "background-color"), QColor("#cccccc").lighter(120).name());
  EXPECT_EQ(decl(bare, "QListWidget", "border"), "1px solid #ffffff");
}

// Gives each test its own temporary folder, a way to put files into it, and a read that also
// catches printed messages.
class StartupThemeName : public ::testing::Test {
 protected:
  // An ASSERT leaves only the function it stands in, so after a failed open the test reports the
  // failure and still goes on.
  void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  // The name, and what went to standard output.
  std::pair<QString, std::string> read() {
    std::ostringstream captured;
    // Swaps the buffer of std::cout, so only output through that stream is caught. The old buffer
    // must be put back before `captured` goes out of scope, or std::cout would keep a pointer to a
    // destroyed buffer.
    auto* old = std::cout.rdbuf(captured.rdbuf());
    const QString name = themes::startup_theme_name(dir.path());
    std::cout.rdbuf(old);
    return {name, captured.str()};
  }
  QTemporaryDir dir;
};

TEST_F(StartupThemeName, FileTable) {
  const QString profile = dir.filePath("Merkez");
  QDir().mkpath(profile);
  struct Case {
    const char* label;
    QByteArray profiles;  // empty: no file
    QByteArray config;    // empty: no file
    QString name;
    bool printed;
  };
  // Maps the profile name to the absolute path of its folder, which is where config.json is looked
  // for.
  const QByteArray listed = QStringLiteral(R"({"last_profile": "Merkez", "profiles": {"Merkez": "%1"}})")
                                .arg(profile)
                                .toUtf8();
  // Absent files or settings quietly give the default, while an unknown profile, broken JSON or a
  // value of the wrong type gives the same default together with a message. A name that is found
  // is returned as written, "Fusion" included, although it names a Qt style.
  const Case cases[] = {
      {"no file", "", "", "Modern Dark Gold", false},
      {"empty last_profile", R"({"last_profile": ""})", "", "Modern Dark Gold", false},
      {"unknown profile", R"({"last_profile": "Şube", "profiles": {}})", "", "Modern Dark Gold", true},
      {"no config", listed, "", "Modern Dark Gold", false},
      {"config without theme", listed, R"({"language": "TR"})", "Modern Dark Gold", false},
      {"theme", listed, R"({"theme_name": "Ocean Blue"})", "Ocean Blue", false},
      {"Qt style", listed, R"({"theme_name": "Fusion"})", "Fusion", false},
      {"broken profiles", "{nope", "", "Modern Dark Gold", true},
      {"wrong type", R"({"last_profile": 5})", "", "Modern Dark Gold", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // All rows share one folder, so the files of the previous row must go first; a leftover
    // config.json would otherwise decide the "no config" row.
    QFile::remove(dir.filePath("profiles.json"));
    QFile::remove(profile + "/config.json");
    if (!c.profiles.isEmpty()) write(dir.filePath("profiles.json"), c.profiles);
    if (!c.config.isEmpty()) write(profile + "/config.json", c.config);
    const auto [name, out] = read();
    EXPECT_EQ(name, c.name);
    // rfind with position 0 tests whether the output starts with the prefix. The rest of the
    // message is not fixed, and the whole output is shown on failure.
    EXPECT_EQ(out.rfind("Tema yükleme hatası: ", 0) == 0, c.printed) << out;
  }
}

}  // namespace
