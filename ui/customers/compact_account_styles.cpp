/*
 * Turns a colour theme into three Qt style sheet texts for the navigation buttons, the menu button
 * and its menu. Theme roles are looked up first, then the hover and pressed shades are worked out
 * from them, and the resulting colours are placed into rule lists that a plain text writer joins.
 * No state is kept between calls, so a changed theme needs a new call and the new texts set on the
 * widgets.
 */
#include "ui/customers/compact_account_styles.h"

#include <QColor>

#include <optional>

namespace accounts_page {

// Rules and declarations are written in list order, which matters because Qt lets the later of two
// equally specific rules win. Nothing is escaped or checked. An empty list still gives the line
// break and the 8 closing spaces.
QString style_sheet(const QList<StyleRule>& rules) {
  const QString rule_indent(12, QLatin1Char(' '));
  const QString declaration_indent(16, QLatin1Char(' '));
  QString text = QStringLiteral("\n");
  for (const StyleRule& rule : rules) {
    text += rule_indent + rule.selector + QStringLiteral(" {\n");
    for (const auto& [property, value] : rule.declarations)
      text += declaration_indent + property + QStringLiteral(": ") + value + QStringLiteral(";\n");
    text += rule_indent + QStringLiteral("}\n");
  }
  return text + QString(8, QLatin1Char(' '));
}

namespace {

struct DerivedColours {
  QString hover_bg, pressed_bg, hover_text;
};

std::optional<DerivedColours> derive(const QString& primary, const QString& secondary, const QString& text_light,
                                     const QString& text_dark) {
  const QColor base_hover(secondary);
  const QColor base_pressed(primary);
  // One bad colour drops the whole result, so a derived shade is never mixed with a fallback one.
  if (!base_hover.isValid() || !base_pressed.isValid()) return std::nullopt;
  // lighter(115) multiplies the HSV value by 1.15 and darker(105) divides it by 1.05. For the
  // default secondary #4F6D8C the value 140 becomes about 161. name() writes #rrggbb, so any alpha
  // is dropped.
  const QString hover_bg = base_hover.lighter(115).name();
  const QString pressed_bg = base_pressed.darker(105).name();
  // The text colour follows the hover shade, not the base colour. With the default secondary the
  // hover channels run from about 91 to 161, a lightness near 126, which is under 140 and takes
  // the light text.
  return DerivedColours{hover_bg, pressed_bg, QColor(hover_bg).lightness() < 140 ? text_light : text_dark};
}

}  // namespace

CompactStyles compact_styles(const core::ColourMap& theme) {
  const QString primary = theme.value(QStringLiteral("primary"), QStringLiteral("#3E5C76"));
  const QString secondary = theme.value(QStringLiteral("secondary"), QStringLiteral("#4F6D8C"));
  const QString text_light = theme.value(QStringLiteral("text_light"), QStringLiteral("#FFFFFF"));
  const QString text_dark = theme.value(QStringLiteral("text_dark"), QStringLiteral("#111111"));
  // The fallback order matches the struct's fields: hover takes the secondary colour, pressed the
  // primary one, and the hover text stays light.
  const DerivedColours derived =
      derive(primary, secondary, text_light, text_dark).value_or(DerivedColours{secondary, primary, text_light});
  const QString border_secondary = QStringLiteral("1px solid ") + secondary;
  const QString border_primary = QStringLiteral("1px solid ") + primary;
  const auto d = [](const char* property, const QString& value) {
    return std::pair{QString::fromLatin1(property), value};
  };
  const auto t = [](const char* literal) { return QString::fromLatin1(literal); };

  CompactStyles styles;
  // A pressed button is usually hovered too, and both rules are equally specific, so the pressed
  // rule has to come after the hover rule. It also sets the text colour again, or the hover text
  // would stay.
  styles.nav = style_sheet({
      {t("QPushButton"),
       {d("background-color", secondary), d("color", text_light), d("font-size", t("16px")),
        d("font-weight", t("bold")), d("padding", t("0px")), d("border", border_secondary),
        d("border-radius", t("6px"))}},
      {t("QPushButton:hover"),
       {d("background-color", derived.hover_bg), d("color", derived.hover_text), d("border-color", primary)}},
      {t("QPushButton:pressed"),
       {d("background-color", derived.pressed_bg), d("color", text_light), d("border-color", primary)}},
  });
  // The button's own text carries an arrow, so Qt's menu indicator is hidden to avoid showing two.
  styles.menu_button = style_sheet({
      {t("QPushButton"),
       {d("background-color", primary), d("color", text_light), d("font-weight", t("bold")),
        d("padding", t("6px 12px")), d("border", border_primary), d("border-radius", t("6px"))}},
      {t("QPushButton:hover"),
       {d("background-color", derived.hover_bg), d("color", derived.hover_text), d("border-color", primary)}},
      {t("QPushButton:pressed"), {d("background-color", derived.pressed_bg), d("color", text_light)}},
      {t("QPushButton::menu-indicator"), {d("image", t("none")), d("width", t("0px"))}},
  });
  styles.menu = style_sheet({
      {t("QMenu"),
       {d("background-color", primary), d("color", text_light), d("border", border_primary),
        d("padding", t("6px 0px"))}},
      {t("QMenu::item"), {d("padding", t("7px 18px")), d("background", t("transparent"))}},
      {t("QMenu::item:selected"), {d("background-color", derived.hover_bg), d("color", derived.hover_text)}},
      {t("QMenu::separator"),
       {d("height", t("1px")), d("background", t("rgba(255, 255, 255, 0.18)")), d("margin", t("4px 10px"))}},
  });
  return styles;
}

}  // namespace accounts_page
