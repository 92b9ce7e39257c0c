// The dashboard page: title and clock line, balance cards, logo, recent transactions and rates;
// the snapshot it is drawn from and the drawing itself.

#include "ui/dashboard/dashboard_page.h"

#include "core/config.h"
#include "core/records/settings_manager.h"
#include "core/decimal.h"
#include "core/errors.h"
#include "core/json_writer.h"
#include "modules/cash/currency_manager.h"
#include "modules/cash/financial_transaction_manager.h"
#include "ui/context/app_services.h"
#include "ui/dashboard/dashboard_snapshot.h"
#include "ui/dashboard/dashboard_widgets.h"
#include "ui/widgets/cell_delegate.h"
#include "ui/widgets/header_fit.h"
#include "ui/widgets/word_wrap_label.h"

#include <QColor>
#include <QEvent>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLoggingCategory>
#include <QPixmap>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTableWidget>
#include <QTime>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <cmath>
#include <exception>

Q_LOGGING_CATEGORY(lc_dashboard, "ui.interface_builder")

namespace {

// Shows the logo at 350 pixels wide, or narrower when the label is: the logo never sets the
// window's minimum width.
class LogoFitter : public QObject {
 public:
  // The label is the filter's parent, so both go together. The filter keeps the logo at full size.
  LogoFitter(QLabel* label, QPixmap logo) : QObject(label), logo_(std::move(logo)) {}

 protected:
  // Returns false on each path, so the label still handles its own resize. Every scaling starts
  // from the full-size logo and not from the pixmap on show; otherwise a label made narrow and
  // then wide again would show a blurred picture.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Resize) return false;
    auto* label = static_cast<QLabel*>(watched);
    // A label 500 wide gives 350, one 240 wide gives 240. The lower bound of 1 is there because
    // scaling to width 0 would give a null pixmap.
    const int width = std::clamp(label->width(), 1, 350);
    // Skips the work when just the height changed, and keeps a setPixmap that causes another
    // resize from going round in circles.
    if (label->pixmap().width() != width) label->setPixmap(logo_.scaledToWidth(width, Qt::SmoothTransformation));
    return false;
  }

 private:
  QPixmap logo_;
};

// A label normally asks for the width of its pixmap. The Ignored policy drops that wish, so the
// layout may make the label narrower, and the filter then fits the logo to the width it got.
void fit_logo_to_width(QLabel* label, const QPixmap& logo) {
  label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  label->installEventFilter(new LogoFitter(label, logo));
}

// The table is never smaller than its header and rows (the nine rates at most) with every name and
// price whole: the upper half gives up the height, the transactions beside it the width.
void keep_every_rate_in_sight(QTableWidget* table) {
  const QHeaderView* header = table->horizontalHeader();
  // Taken as the base class because sizeHintForColumn is public there but protected in the table
  // classes.
  const QAbstractItemView* view = table;
  // Starts with the frame's left and right edges, then adds the wider of contents and heading for
  // each column. With a frame of 1, contents of 80, 60 and 60 and headings of 50, 70 and 55, the
  // minimum is 2 + 80 + 70 + 60 = 212.
  int width = 2 * table->frameWidth();
  for (int column = 0; column < table->columnCount(); ++column)
    width += std::max(view->sizeHintForColumn(column), header->sectionSizeHint(column));
  table->setMinimumWidth(width);
  // isHidden() asks whether the header was hidden on purpose. A test for visibility would also
  // fail while the page itself is not on show yet, and the header's height would be missing.
  const int header_height = header->isHidden() ? 0 : header->sizeHint().height();
  // length() adds up the row heights even though the vertical header is hidden. Nine rows of 30, a
  // header of 25 and a frame of 1 make 270 + 25 + 2 = 297.
  table->setMinimumHeight(table->verticalHeader()->length() + header_height + 2 * table->frameWidth());
}

}  // namespace

DashboardPage::DashboardPage(AppServices& app) : page_app_(app) {}

// Builds the page without data: no cards, two tables without rows and an empty date label. The
// members set on the way (cards_layout, dash_trans_table, dash_rates_table) are what
// render_dashboard_snapshot fills later, so it has to run after this. The date and logo labels are
// published through labels. The page has no parent, so the caller has to take ownership.
QWidget* DashboardPage::build_dashboard_page(DashboardWidgets& labels) {
  auto* page = new QWidget;
  auto* main_layout = new QVBoxLayout(page);
  main_layout->setContentsMargins(20, 20, 20, 20);
  main_layout->setSpacing(0);

  // The entries point to cards of an earlier page and say nothing about the new one.
  dashboard_widgets.clear();

  auto* top_half_widget = new QWidget(page);
  auto* bottom_half_widget = new QWidget(page);
  // Equal stretch splits the height in half. The minimum height the rates table gets after drawing
  // can still push the lower half past its share.
  main_layout->addWidget(top_half_widget, 50);
  main_layout->addWidget(bottom_half_widget, 50);
  auto* top_layout = new QHBoxLayout(top_half_widget);

  auto* left_panel = new QWidget(top_half_widget);
  auto* left_panel_layout = new QVBoxLayout(left_panel);
  auto* shop_info_layout = new QVBoxLayout;

  const QString shop_name =
      page_app_.settings_manager->get_setting(QStringLiteral("shop_name"), QStringLiteral("RIDODA KUYUMCU MUHASEBE PROGRAMI"))
          .toString();
  // The title colour is read once, while the page is built; a theme without a primary colour gives
  // the fixed dark one.
  const QString title_colour = current_theme_colours(false).value(QStringLiteral("primary"), QStringLiteral("#2c3e50"));

  auto* lbl_shop = new QLabel(shop_name, left_panel);
  lbl_shop->setStyleSheet(QStringLiteral("font-size: 32px; font-weight: bold; color: ") + title_colour + QStringLiteral(";"));
  // A long shop name wraps instead of widening the window past a 1024-pixel screen.
  lbl_shop->setWordWrap(true);
  // Together with the wrapping: the label's own wish for width no longer counts, so it takes the
  // width the panel gives it and breaks the name there.
  lbl_shop->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  auto* date_label = new QLabel(left_panel);
  date_label->setStyleSheet(QStringLiteral("font-size: 16px; color: #7f8c8d;"));
  labels.dashboard_date_label = date_label;
  shop_info_layout->addWidget(lbl_shop);
  shop_info_layout->addWidget(date_label);
  left_panel_layout->addLayout(shop_info_layout);

  // The cards sit in a scroll area, so a long list of them scrolls and does not push the lower
  // half down.
  auto* scroll_area = new QScrollArea(left_panel);
  // Lets the cards' area follow the width of the view; otherwise it would stay at its own size.
  scroll_area->setWidgetResizable(true);
  scroll_area->setFrameShape(QFrame::NoFrame);
  scroll_area->setStyleSheet(QStringLiteral("background: transparent;"));
  // Made without a parent, since setWidget below takes ownership. The grid is set before that call
  // because a layout added afterwards would not be picked up by the scroll area.
  cards_area = new QWidget;
  cards_area->setStyleSheet(QStringLiteral("background: transparent;"));
  auto* grid = new QGridLayout(cards_area);
  grid->setSpacing(20);
  cards_layout = grid;
  scroll_area->setWidget(cards_area);
  left_panel_layout->addWidget(scroll_area);

  auto* logo_label = new QLabel(top_half_widget);
  labels.dashboard_logo_label = logo_label;
  const QString logo_path = QDir(core::RESOURCES_DIR()).filePath(QStringLiteral("ridoda.png"));
  // Without the picture file the label stays empty and keeps its 35 share of the width.
  if (QFileInfo::exists(logo_path)) {
    const QPixmap pixmap(logo_path);
    logo_label->setPixmap(pixmap.scaledToWidth(350, Qt::SmoothTransformation));
    logo_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The first scaling above gives the label something to show before its first resize; from here
    // on the filter adjusts it.
    fit_logo_to_width(logo_label, pixmap);
  }
  top_layout->addWidget(left_panel, 65);
  top_layout->addWidget(logo_label, 35);

  auto* bottom_layout = new QHBoxLayout(bottom_half_widget);
  const core::SafeLangDict& lang = page_app_.lang;
  auto* trans_group = new QGroupBox(lang.get(QStringLiteral("recent_transactions_live"), QStringLiteral("Recent Transactions (Live)")),
                                    bottom_half_widget);
  auto* trans_layout = new QVBoxLayout(trans_group);
  // Four columns and no rows yet; the rows come with each snapshot.
  auto* trans_table = new QTableWidget(0, 4, trans_group);
  trans_table->setHorizontalHeaderLabels({lang.get(QStringLiteral("time_col"), QStringLiteral("Time")),
                                          lang.get(QStringLiteral("type_col"), QStringLiteral("Type")),
                                          lang.get(QStringLiteral("amount_col"), QStringLiteral("Amount")),
                                          lang.get(QStringLiteral("description_col"), QStringLiteral("Description"))});
  QHeaderView* header = trans_table->horizontalHeader();
  // Pixel widths of time, type and amount. The description, column 3, stretches over what is left.
  const int widths[] = {60, 110, 130};
  for (int column = 0; column < 3; ++column) {
    header->setSectionResizeMode(column, QHeaderView::Fixed);
    trans_table->setColumnWidth(column, widths[column]);
  }
  header->setSectionResizeMode(3, QHeaderView::Stretch);
  trans_table->verticalHeader()->setVisible(false);
  trans_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  trans_table->setSelectionMode(QAbstractItemView::NoSelection);
  trans_table->setAlternatingRowColors(true);
  dash_trans_table = trans_table;
  trans_layout->addWidget(trans_table);

  auto* rates_group = new QGroupBox(lang.get(QStringLiteral("market_rates"), QStringLiteral("Market / Exchange Rates")),
                                    bottom_half_widget);
  auto* rates_layout = new QVBoxLayout(rates_group);
  auto* rates_table = new QTableWidget(0, 3, rates_group);
  rates_table->setHorizontalHeaderLabels({lang.get(QStringLiteral("unit_col"), QStringLiteral("Unit")),
                                          lang.get(QStringLiteral("buy_rate"), QStringLiteral("Buy")),
                                          lang.get(QStringLiteral("sell_rate"), QStringLiteral("Sell"))});
  QHeaderView* rates_header = rates_table->horizontalHeader();
  // Runs before the two resize modes below, so that those have the last word on the price columns.
  ui_widgets::fit_columns_to_headers(rates_table, rates_header);
  // A price stays on one line as wide as its longest figure; the names take what is left, and a
  // name cut short shows whole on hover.
  rates_table->setWordWrap(false);
  rates_header->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  rates_header->setSectionResizeMode(2, QHeaderView::ResizeToContents);
  ui_widgets::install_cell_delegate(rates_table);
  rates_table->verticalHeader()->setVisible(false);
  rates_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  dash_rates_table = rates_table;
  rates_layout->addWidget(rates_table);
  bottom_layout->addWidget(trans_group, 65);
  bottom_layout->addWidget(rates_group, 35);
  return page;
}

// Makes a new frame on each call and never changes an existing one, so render_dashboard_snapshot
// empties the grid before it calls this for each card. cards_layout is used unchecked: the page
// has to be built first.
void DashboardPage::_update_or_create_card(const QString& card_id, const QString& title, const QString& subtitle,
                                           const QString& value, int row, int col) {
  const QMap<QString, QString> theme = current_theme_colours(false);
  // An id that contains "cash" in lower case takes the theme's primary colour, any other id the
  // secondary one.
  const QString theme_key = card_id.contains(QLatin1String("cash")) ? QStringLiteral("primary") : QStringLiteral("secondary");
  const QColor base(theme.value(theme_key, QStringLiteral("#285430")));
  // A factor of 140 divides the brightness by 1.4 and keeps the hue. For the fallback #285430 the
  // strongest channel, green, goes from 84 to 60.
  const QColor darker = base.darker(140);

  auto* card = new QFrame;
  card->setMinimumHeight(110);
  card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // A label is a frame to Qt's style sheets, so the first rule also reaches the labels on the
  // card. The second rule makes their background transparent again; without it each label would
  // paint a gradient of its own. It has to come second, as the later of two equal selectors wins.
  card->setStyleSheet(QStringLiteral("QFrame { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 ") + base.name() +
                      QStringLiteral(", stop:1 ") + darker.name() +
                      QStringLiteral("); border-radius: 12px; color: white; }\n"
                                     "QLabel { color: white; background: transparent; }"));
  auto* layout = new QVBoxLayout(card);
  layout->setContentsMargins(15, 15, 15, 15);
  auto* lbl_title = new QLabel(title, card);
  lbl_title->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: bold;"));
  auto* lbl_sub = new QLabel(subtitle, card);
  lbl_sub->setStyleSheet(QStringLiteral("font-size: 11px; opacity: 0.8;"));
  // Wraps between the currencies, never inside an amount or between an amount and its code.
  auto* lbl_val = new ui_widgets::WordWrapLabel(value, card);
  lbl_val->set_break_at(QStringLiteral(" | "));
  lbl_val->setObjectName(QStringLiteral("val"));
  lbl_val->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
  lbl_val->setAlignment(Qt::AlignRight | Qt::AlignBottom);
  layout->addWidget(lbl_title);
  layout->addWidget(lbl_sub);
  // Pushes the amount to the bottom, so amounts line up across a row of cards whatever their texts
  // above.
  layout->addStretch();
  layout->addWidget(lbl_val);

  // The card was made without a parent; adding it to the grid makes it a child of the cards' area,
  // which then owns it.
  cards_layout->addWidget(card, row, col);
  dashboard_widgets.insert(card_id, card);
}

void DashboardPage::refresh_dashboard_theme(QWidget* dashboard_widget) { Q_UNUSED(dashboard_widget); }

// ---------------------------------------------------------------------------------------------
// Collecting

namespace {

// Gives an empty string for an absent key or a null value, so the callers need not tell the two
// apart.
QString text_of(const QVariant& value) { return value.isValid() && !value.isNull() ? value.toString() : QString(); }

}  // namespace

QVariantMap DashboardPage::collect_dashboard_snapshot() {
  // Nothing asks it to stop, so it always gives a snapshot.
  return build_dashboard_snapshot(dashboard_sources(page_app_)).value_or(QVariantMap());
}

// Collects first and draws after, on the calling thread. Drawing touches widgets, so this belongs
// on the GUI thread.
void DashboardPage::update_dashboard_data() { render_dashboard_snapshot(collect_dashboard_snapshot()); }

// ---------------------------------------------------------------------------------------------
// Drawing

namespace {

// A number from a snapshot value: absent or empty counts as 0; text that is no number gives none.
std::optional<double> number_of(const QVariant& value) {
  // Examples of the results: a missing key gives 0, blanks give 0, "12.5" gives 12.5, and "abc"
  // gives none, which each caller treats in its own way.
  if (!value.isValid() || value.isNull()) return 0.0;
  if (value.typeId() == qMetaTypeId<core::Decimal>()) return value.value<core::Decimal>().to_double();
  if (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty()) return 0.0;
  bool ok = false;
  const double number = value.toDouble(&ok);
  if (!ok || !std::isfinite(number)) return std::nullopt;
  return number;
}

}  // namespace

// Stands on a card whose balance could not be found out, so that it is not taken for a real 0.00.
QString DashboardPage::unknown_balance_text() { return QStringLiteral("—"); }

// Joins the amounts worth showing with " | ", the same mark at which the card's label may break
// its lines. A map of EUR 0, TRY 1500 and USD 20 gives the TRY amount, then the USD amount; EUR is
// left out. With nothing to show, or with a value that is neither map nor list, the text is
// "0.00".
QString DashboardPage::dashboard_value_text(const QVariant& balances) {
  // A map reads in key order; a list of (code, amount) pairs keeps the order it was given in.
  QList<QPair<QString, QVariant>> entries;
  if (balances.typeId() == QMetaType::QVariantMap) {
    // Held in a variable because begin and end must come from the same map; two calls of toMap()
    // would give iterators of two temporaries.
    const QVariantMap map = balances.toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) entries.append({it.key(), it.value()});
  } else if (balances.typeId() == QMetaType::QVariantList) {
    for (const QVariant& pair : balances.toList()) {
      const QVariantList parts = pair.toList();
      // An entry that is not exactly a code and an amount is passed over.
      if (parts.size() == 2) entries.append({parts.at(0).toString(), parts.at(1)});
    }
  }
  QStringList parts;
  for (const auto& [currency, value] : entries) {
    const std::optional<double> amount = number_of(value);
    // An amount that is no number is left out of the text without an error, unlike in the
    // transactions table, where it stops the drawing.
    if (!amount) continue;
    // The absolute value keeps debts on the card: -5 is shown. Amounts up to 0.01 on either side
    // of zero count as nothing.
    if (std::fabs(*amount) > 0.01) parts << core::format_number(*amount) + QStringLiteral(" ") + currency;
  }
  return parts.isEmpty() ? QStringLiteral("0.00") : parts.join(QStringLiteral(" | "));
}

// Gives hours and minutes as they are written, without converting the zone: "2026-12-17T14:05:09Z"
// and "2026-12-17 14:05+03:00" both give "14:05". A date alone gives "00:00", and a text that does
// not fit the pattern gives "-".
QString DashboardPage::dashboard_time_text(const QString& created_at) {
  // Static, so the pattern is compiled once and not for each row.
  static const QRegularExpression iso(QStringLiteral(
      R"(^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:\.\d{1,9})?)?(?:[+-]\d{2}(?::?\d{2})?)?)?$)"));
  QString text = created_at;
  // The pattern has no place for a Z, so it is removed before matching.
  text.remove(QLatin1Char('Z'));
  const QRegularExpressionMatch match = iso.match(text);
  if (!match.hasMatch()) return QStringLiteral("-");
  // The pattern counts digits and knows no calendar. This is where month 13 or 30 February is
  // turned away.
  const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
  if (!date.isValid()) return QStringLiteral("-");
  if (match.captured(4).isEmpty()) return QStringLiteral("00:00");
  // Seconds may be missing and then count as 0. An hour such as 25 passes the pattern and fails in
  // the next test.
  const QTime time(match.captured(4).toInt(), match.captured(5).toInt(),
                   match.captured(6).isEmpty() ? 0 : match.captured(6).toInt());
  if (!time.isValid()) return QStringLiteral("-");
  return time.toString(QStringLiteral("HH:mm"));
}

// Order and choice of the rates table's rows. The codes are also the keys looked up in the
// snapshot's rates, so their spelling has to match there; a rate under another code is not shown.
const QStringList& DashboardPage::dashboard_rate_codes() {
  static const QStringList codes{QStringLiteral("USD"),         QStringLiteral("EUR"),          QStringLiteral("GBP"),
                                 QStringLiteral("gram-altin"),  QStringLiteral("ceyrek-altin"), QStringLiteral("yarim-altin"),
                                 QStringLiteral("tam-altin"),   QStringLiteral("cumhuriyet-altini"),
                                 QStringLiteral("22-ayar-bilezik")};
  return codes;
}

// Makes a heading out of a code: "ceyrek-altin" becomes "Ceyrek Altin" and "22-ayar-bilezik"
// becomes "22 Ayar Bilezik". The capitalising turns "USD" into "Usd", which the replacements below
// set right again.
QString DashboardPage::dashboard_rate_row_name(const QString& code) {
  QStringList words = QString(code).replace(QLatin1Char('-'), QLatin1Char(' ')).split(QLatin1Char(' '));
  for (QString& word : words)
    if (!word.isEmpty()) word = word.left(1).toUpper() + word.mid(1).toLower();
  QString name = words.join(QLatin1Char(' '));
  name.replace(QLatin1String("Usd"), QLatin1String("USD"));
  name.replace(QLatin1String("Eur"), QLatin1String("EUR"));
  name.replace(QLatin1String("Gbp"), QLatin1String("GBP"));
  return name;
}

// Replaces what the page shows in three steps: cards, transactions, rates. A value that is no map
// counts as an empty snapshot and so clears the page. A card or transaction of the wrong shape
// throws a ValidationError, and the parts drawn up to then stay as they are.
void DashboardPage::render_dashboard_snapshot(const QVariant& snapshot_value) {
  const bool is_map = snapshot_value.typeId() == QMetaType::QVariantMap;
  const QVariantMap snapshot = is_map ? snapshot_value.toMap() : QVariantMap();

  if (cards_layout) {
    while (cards_layout->count() > 0) {
      // takeAt hands over the layout item but not the card in it, so the two are deleted
      // separately. The card goes through deleteLater, which waits for the event loop.
      QLayoutItem* item = cards_layout->takeAt(0);
      if (QWidget* widget = item->widget()) widget->deleteLater();
      delete item;
    }
  }
  // The cards in this map are on their way to deletion, so their pointers must not stay.
  dashboard_widgets.clear();

  int row = 0;
  int col = 0;
  for (const QVariant& entry_value : snapshot.value(QStringLiteral("cards")).toList()) {
    if (entry_value.typeId() != QMetaType::QVariantMap) throw core::ValidationError(QStringLiteral("Dashboard card is not a map"));
    const QVariantMap entry = entry_value.toMap();
    // A reported error wins over balances that may be present in the same entry.
    const QString value_text = entry.value(QStringLiteral("balance_error")).toBool()
                                   ? unknown_balance_text()
                                   : dashboard_value_text(entry.value(QStringLiteral("balances")));
    _update_or_create_card(text_of(entry.value(QStringLiteral("id"))), text_of(entry.value(QStringLiteral("title"))),
                           text_of(entry.value(QStringLiteral("subtitle"))), value_text, row, col);
    // Fills two columns from left to right: the first card goes to (0, 0), the second to (0, 1),
    // the third to (1, 0).
    if (++col == 2) {
      col = 0;
      ++row;
    }
  }

  const core::SafeLangDict& lang = page_app_.lang;
  if (dash_trans_table) {
    const QVariantList transactions = snapshot.value(QStringLiteral("recent_transactions")).toList();
    // Set before the loop, because setItem needs an existing row. It also cuts off rows left from
    // a longer earlier list.
    dash_trans_table->setRowCount(static_cast<int>(transactions.size()));
    QFont type_font(QStringLiteral("Segoe UI"), 9);
    type_font.setBold(true);
    for (int i = 0; i < transactions.size(); ++i) {
      if (transactions.at(i).typeId() != QMetaType::QVariantMap)
        throw core::ValidationError(QStringLiteral("Dashboard transaction is not a map"));
      const QVariantMap t = transactions.at(i).toMap();
      auto* time_item = new QTableWidgetItem(dashboard_time_text(text_of(t.value(QStringLiteral("created_at")))));
      // Just the exact text "Income" counts as an entry. Any other type, or none, is shown as an
      // exit in red.
      const bool income = text_of(t.value(QStringLiteral("transaction_type"))) == QLatin1String("Income");
      auto* type_item = new QTableWidgetItem(income ? lang.get(QStringLiteral("entry_income"), QStringLiteral("Entry"))
                                                    : lang.get(QStringLiteral("exit_expense"), QStringLiteral("Exit")));
      type_item->setForeground(QColor(income ? QStringLiteral("green") : QStringLiteral("#D32F2F")));
      type_item->setFont(type_font);
      const std::optional<double> amount = number_of(t.value(QStringLiteral("original_amount")));
      if (!amount) {
        // The table takes ownership of an item at setItem, which has not happened yet, so both
        // items are deleted by hand before the throw.
        delete time_item;
        delete type_item;
        throw core::ValidationError(QStringLiteral("Dashboard transaction amount is not a number"));
      }
      auto* amount_item =
          new QTableWidgetItem(core::format_number(*amount) + QStringLiteral(" ") + text_of(t.value(QStringLiteral("currency"))));
      amount_item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      auto* description_item = new QTableWidgetItem(text_of(t.value(QStringLiteral("description"))));
      // Hands the items to the table, which deletes those of the previous drawing in the same
      // cells.
      dash_trans_table->setItem(i, 0, time_item);
      dash_trans_table->setItem(i, 1, type_item);
      dash_trans_table->setItem(i, 2, amount_item);
      dash_trans_table->setItem(i, 3, description_item);
    }
  }

  const QVariantMap rates = snapshot.value(QStringLiteral("rates")).toMap();
  if (!dash_rates_table) return;
  // The old prices go even when the new snapshot has none; the table is then left empty.
  dash_rates_table->setRowCount(0);
  if (rates.isEmpty()) return;

  // The currency named in the snapshot comes first, so the prices are shown in the currency the
  // snapshot was made for; the app's setting is the fallback.
  QString target = text_of(snapshot.value(QStringLiteral("display_currency")));
  if (target.isEmpty()) target = page_app_.display_currency;
  double target_rate = 1.0;
  // The rates are divided by the target's own rate, and for TRY they stay as they are. With USD as
  // the target and a buy price of 40, a gold price of 4000 is shown as 100. When the target has no
  // usable record, the divisor stays 1.
  if (target != QLatin1String("TRY")) {
    const QVariant record = rates.value(target);
    if (record.typeId() == QMetaType::QVariantMap && !record.toMap().isEmpty()) {
      try {
        const auto [buy, sell] = cash::CurrencyManager::_extract_buy_sell(core::json::from_variant(record));
        // The buy price is preferred, then the sell price, then 1, so the divisions below never
        // meet a zero.
        target_rate = buy != 0.0 ? buy : (sell != 0.0 ? sell : 1.0);
      } catch (const std::exception&) {
        target_rate = 1.0;
      }
    }
  }
  if (target_rate == 0.0) target_rate = 1.0;

  dash_rates_table->setHorizontalHeaderLabels(
      {lang.get(QStringLiteral("unit_col"), QStringLiteral("Unit")) + QStringLiteral(" (") + target + QStringLiteral(")"),
       lang.get(QStringLiteral("buy_rate"), QStringLiteral("Buy")), lang.get(QStringLiteral("sell_rate"), QStringLiteral("Sell"))});

  // Counts the rows really added and not the codes visited, so a skipped code leaves no gap.
  int row_index = 0;
  for (const QString& code : dashboard_rate_codes()) {
    // The target is the unit the prices are given in, so it gets no row of its own.
    if (code == target) continue;
    const QVariant record = rates.value(code);
    if (record.typeId() != QMetaType::QVariantMap) continue;
    try {
      const auto [buy, sell] = cash::CurrencyManager::_extract_buy_sell(core::json::from_variant(record));
      // Both texts are made before the row is inserted. A record that throws therefore leaves no
      // half-filled row behind.
      const QString buy_text = core::format_number(buy / target_rate);
      const QString sell_text = core::format_number(sell / target_rate);
      dash_rates_table->insertRow(row_index);
      dash_rates_table->setItem(row_index, 0, new QTableWidgetItem(dashboard_rate_row_name(code)));
      dash_rates_table->setItem(row_index, 1, new QTableWidgetItem(buy_text));
      dash_rates_table->setItem(row_index, 2, new QTableWidgetItem(sell_text));
      ++row_index;
    } catch (const std::exception&) {
      // A record whose prices cannot be read gets no row; the next code takes its place.
    }
  }
  // Comes last because it measures the finished contents and row heights; called earlier it would
  // fit the table to fewer rows.
  keep_every_rate_in_sight(dash_rates_table);
}
