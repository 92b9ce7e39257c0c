#pragma once

// The style sheets of the compact customer accounts layouts, drawn from one colour theme. Pure:
// the same theme always gives the same texts.

#include "core/config.h"

#include <QList>
#include <QString>

#include <utility>

namespace accounts_page {

struct StyleRule {
  QString selector;
  QList<std::pair<QString, QString>> declarations;
};

// Rules in the page's layout: a leading line break, selectors indented by 12 spaces, declarations
// by 16, and a closing line break with 8 spaces.
QString style_sheet(const QList<StyleRule>& rules);

struct CompactStyles {
  QString nav;          // "←", "→", "?", "▲" and "▼"
  QString menu_button;  // "İşlemler ▼"
  QString menu;         // its menu
};

// Roles the theme lacks take their defaults. The hover and pressed shades are derived from the
// secondary and primary colours; when either colour text does not parse, all three derived values
// take their plain fallbacks together.
CompactStyles compact_styles(const core::ColourMap& theme);

}  // namespace accounts_page
