/*
 * Builds small frames with a title over a figure, and the style strings that colour the figure.
 * make_summary_card gives a figure its first style through summary_card_value_style, and the
 * result of summary_card_colour can serve as its colour. Nothing is kept between calls.
 */
#include "ui/reports/summary_card.h"

#include "core/records/settings_manager.h"
#include "ui/widgets/word_wrap_label.h"

#include <QFrame>
#include <QVBoxLayout>

namespace reports {

QString summary_card_value_style(const QString& colour) {
  // Size and weight are repeated with the colour because setStyleSheet replaces the whole sheet of
  // a label.
  return QStringLiteral("font-size: 18px; color: ") + colour + QStringLiteral("; font-weight: bold;");
}

QString summary_card_colour(core::db::SettingsManager& settings, const core::OrderedMap<core::ColourMap>& all_themes) {
  const QString theme_name = settings.get_setting(QStringLiteral("theme_name")).toString();
  const core::ColourMap* theme = all_themes.find(theme_name);
  const QString* primary = theme ? theme->find(QStringLiteral("primary")) : nullptr;
  return primary ? *primary : QStringLiteral("#000000");
}

QFrame* make_summary_card(const QString& value_colour) {
  // Made without a parent, so it is the caller's until placed. The layout and both labels belong
  // to the card and are deleted with it.
  auto* card = new QFrame;
  card->setStyleSheet(QStringLiteral("background-color: rgba(0,0,0,0.05); border-radius: 8px; border: 1px solid #ccc;"));
  card->setMinimumWidth(200);
  auto* layout = new QVBoxLayout(card);
  // A caption too long for the card wraps between its words, a figure between its currencies:
  // never inside an amount.
  auto* title = new ui_widgets::WordWrapLabel(QStringLiteral("-"), card);
  title->setAlignment(Qt::AlignCenter);
  title->setObjectName(QStringLiteral("cardTitle"));
  title->setStyleSheet(QStringLiteral("font-size: 12px; color: #666; font-weight: bold;"));
  auto* value = new ui_widgets::WordWrapLabel(QStringLiteral("0.00"), card);
  value->setAlignment(Qt::AlignCenter);
  // "10 USD | 5 EUR" can wrap at the bar.
  value->set_break_at(QStringLiteral(" | "));
  value->setObjectName(QStringLiteral("cardValue"));
  value->setStyleSheet(summary_card_value_style(value_colour));
  layout->addWidget(title, 0, Qt::AlignCenter);
  layout->addWidget(value, 0, Qt::AlignCenter);
  return card;
}

}  // namespace reports
