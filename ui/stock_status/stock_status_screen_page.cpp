// The stock status page of one stock type: the paged stock list with its actions, on "Product"
// the pieces sold on a day, the movement log and the total value. Every widget a handler reads is
// registered in `stock_widgets`; every combo and date is set before its signal is connected, so
// building runs no handler but the button states and the timed log load.

#include "ui/stock_status/stock_status_screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <functional>

#include "core/errors.h"
#include "modules/stock/product_definition_manager.h"
#include "ui/widgets/user_action.h"
#include "ui/stock_status/movement_log_model.h"
#include "ui/stock_status/stock_status_line.h"
#include "ui/stock_status/stock_status_widgets.h"
#include "ui/context/app_services.h"
#include "ui/widgets/selection_buttons.h"
#include "ui/widgets/first_show.h"
#include "ui/widgets/header_fit.h"

namespace {

// The first entry stands for all and carries no data; every name carries itself.
QComboBox* filter_combo(const QString& all_text, const QStringList& names) {
  // Given two names "A" and "B", the combo holds three entries: index 0 with invalid data, index 1
  // with "A" and index 2 with "B". A reader can thus tell "all" from a real name by currentData(),
  // whatever the translated text says. Adding the first entry makes it the current one.
  auto* combo = new QComboBox;
  combo->addItem(all_text);
  for (const QString& name : names) combo->addItem(name, name);
  return combo;
}

// The column count comes from the headers, so a new column needs only a longer list. The table
// starts without rows. Switching off the edit triggers stops typing in cells but leaves row
// selection working, which the stock list's buttons depend on.
QTableWidget* read_only_table(const QStringList& headers) {
  auto* table = new QTableWidget(0, static_cast<int>(headers.size()));
  table->setHorizontalHeaderLabels(headers);
  ui_widgets::fit_columns_to_headers(table, table->horizontalHeader());
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  return table;
}

// The day is read once, when the edit is created. A page left open past midnight keeps the earlier
// day until something sets the edit again.
QDateEdit* today_date_edit() {
  auto* edit = new QDateEdit(QDate::currentDate());
  edit->setCalendarPopup(true);
  edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
  return edit;
}

}  // namespace

// The page is put together from top to bottom and returned without a parent, so the caller has to
// place it. Handlers outlive this call, so they capture the screen pointer and their own copy of
// `stock_type`; the helpers that hold references, such as `text` and `keep`, are used only while
// building.
QWidget* StockStatusScreen::build_page(const QString& stock_type) {
  StockStatusScreen* screen = this;
  QWidget* parent = app.dialog_parent();
  const core::SafeLangDict& lang = app.lang;
  const bool is_product = stock_type == QLatin1String("Product");
  const bool is_boss = app.is_boss_mode;
  const QString currency = app.display_currency;
  const auto key = [](const char* k) { return QString::fromLatin1(k); };
  const auto text = [&lang, &key](const char* k) { return lang[key(k)]; };
  const auto text_or = [&lang, &key](const char* k, const char* fallback) {
    return lang.get(key(k), QString::fromUtf8(fallback));
  };
  const auto in_currency = [&currency](const QString& header) {
    return header + QStringLiteral(" (") + currency + QLatin1Char(')');
  };
  // operator[] creates the entry for this stock type when there is none yet, and `keep` writes
  // into it through the reference. A later lookup by the same stock type, as in
  // _update_stock_button_states, then finds the widgets under these names.
  QVariantMap& registry = pages[stock_type];
  const auto keep = [&registry](const char* k, QObject* widget) {
    registry.insert(QString::fromLatin1(k), AppServices::registry_value(widget));
  };
  // A fill started by the user's own filter shows its failure; a refresh only logs it.
  const auto user_fill = [parent](const QString& name, std::function<void()> fill) {
    // The inner closure copies `name` and `fill`, because it runs long after user_fill has
    // returned. It takes no arguments, so one closure fits currentIndexChanged(int), toggled(bool)
    // and dateChanged(QDate): Qt drops the arguments a slot does not accept.
    return [parent, name, fill] { definitions::run_action(parent, name, definitions::kReadFailed, fill); };
  };
  const auto reload_list = user_fill(QStringLiteral("_update_generic_stock_list"),
                                     [screen, stock_type] { screen->_update_generic_stock_list(stock_type); });
  const auto reload_log = user_fill(QStringLiteral("_update_stock_movement_table"),
                                    [screen, stock_type] { screen->_update_stock_movement_table(stock_type); });
  const auto reload_sold =
      user_fill(QStringLiteral("_update_sold_barcodes_table"), [screen] { screen->_update_sold_barcodes_table(); });
  // One read serves the filters of the stock list, the sold pieces and the log, so these combos
  // offer the same depots.
  const QStringList depots = app._get_accessible_depots();

  auto* widget = new QWidget;
  auto* layout = new QVBoxLayout(widget);

  // 1. filters of the stock list
  auto* filter_layout = new QHBoxLayout;
  filter_layout->addWidget(new QLabel(text("depot") + QLatin1Char(':')));
  QComboBox* depot_filter_combo = filter_combo(text("show_all"), depots);
  filter_layout->addWidget(depot_filter_combo, 1);
  keep("depot_filter_combo", depot_filter_combo);
  // Passing `this` as the context object ends the connection when the screen is destroyed, so the
  // handler cannot run on a dangling `screen` pointer. The other connections here that pass `this`
  // rely on the same rule.
  QObject::connect(depot_filter_combo, &QComboBox::currentIndexChanged, this, reload_list);
  if (is_product) {
    filter_layout->addWidget(new QLabel(text_or("product_type_lbl", "Product Type:")));
    // Without a product manager the combo still appears, holding only its "all" entry.
    const QStringList names = app.product_manager ? app.product_manager->get_product_names() : QStringList();
    QComboBox* type_filter_combo = filter_combo(text_or("all_items", "All"), names);
    filter_layout->addWidget(type_filter_combo, 1);
    keep("type_filter_combo", type_filter_combo);
    QObject::connect(type_filter_combo, &QComboBox::currentIndexChanged, this, reload_list);
  }
  layout->addLayout(filter_layout);

  // 2. the stock list
  QStringList headers;
  // In boss mode the branch goes in front and moves the other columns one to the right: on
  // "Product" the barcode is column 1 normally and column 2 here. Code that addresses the table by
  // column number has to allow for this shift.
  if (is_boss) headers << text_or("branch_profile", "Branch (Profile)");
  if (is_product) {
    // "Product" has eight columns, or nine in boss mode; the other types have five or six and no
    // action column.
    headers << text("product_type") << text_or("barcode", "Barcode") << text("depot")
            << text_or("total_pieces", "Total Pieces") << text_or("total_quantity_gr", "Total Quantity (gr)")
            << in_currency(text("average_purchase")) << in_currency(text("total_value")) << text_or("action", "Action");
  } else {
    // Any type other than "Product" and "Ziynet" takes the scrap texts. "Ziynet" is counted in
    // pieces, the rest by quantity.
    const bool ziynet = stock_type == QLatin1String("Ziynet");
    const QString header_label = ziynet ? text("ziynet") : text("scrap");
    // The + operators bind tighter than ?:, so the quantity text is joined only to the second
    // choice, giving for example "Total" followed by a space and that text.
    const QString qty_header = ziynet ? text_or("total_pieces", "Total Pieces")
                                      : text_or("total_quantity", "Total") + QLatin1Char(' ') + text("quantity");
    // The long average-purchase text stands in when the language table has no short one. This
    // header carries no currency, unlike its counterpart on "Product".
    headers << header_label << text("depot") << qty_header
            << lang.get(key("average_purchase_short"), text("average_purchase")) << in_currency(text("total_value"));
  }
  auto* list_group = new QGroupBox(text("stock_status"));
  auto* list_layout = new QVBoxLayout(list_group);
  QTableWidget* stock_table = read_only_table(headers);
  list_layout->addWidget(stock_table);
  // The table has no rows yet, so this cannot fire before the table and its two dependent buttons
  // are registered at the end of the build.
  QObject::connect(stock_table, &QTableWidget::itemSelectionChanged, this,
                   [screen, stock_type] { screen->_update_stock_button_states(stock_type); });

  auto* btn_layout = new QHBoxLayout;
  auto* manual_in_btn = new QPushButton(app._get_icon(QStringLiteral("SP_ArrowDown")),
                                        text_or("manual_entry", "Manual Entry"));
  manual_in_btn->setStyleSheet(QStringLiteral("background-color: #2E7D32; color: white;"));
  auto* manual_out_btn =
      new QPushButton(app._get_icon(QStringLiteral("SP_ArrowUp")), text_or("manual_exit", "Manual Exit"));
  manual_out_btn->setStyleSheet(QStringLiteral("background-color: #C62828; color: white;"));
  auto* update_price_btn =
      new QPushButton(app._get_icon(QStringLiteral("SP_BrowserReload")), text("update_stock_price"));
  auto* delete_stock_btn =
      new QPushButton(app._get_icon(QStringLiteral("SP_TrashIcon")), text("delete_selected_stock"));
  // An object name lets a style sheet address this one button as #dangerButton, whereas the two
  // manual buttons carry their colours themselves.
  delete_stock_btn->setObjectName(QStringLiteral("dangerButton"));
  btn_layout->addWidget(manual_in_btn);
  btn_layout->addWidget(manual_out_btn);
  btn_layout->addStretch();
  btn_layout->addWidget(update_price_btn);
  btn_layout->addWidget(delete_stock_btn);
  list_layout->addLayout(btn_layout);
  QObject::connect(update_price_btn, &QPushButton::clicked, this,
                   [screen, stock_type] { screen->_update_stock_item_price(stock_type); });
  QObject::connect(delete_stock_btn, &QPushButton::clicked, this,
                   [screen, stock_type] { screen->_delete_stock_item(stock_type); });
  // The direction is passed as the fixed word "In" or "Out", not as the translated button text, so
  // it stays the same in any language. The manual buttons are not registered, and the selection
  // does not switch them off.
  QObject::connect(manual_in_btn, &QPushButton::clicked, this,
                   [screen, stock_type] { screen->_manual_stock_action(stock_type, QStringLiteral("In")); });
  QObject::connect(manual_out_btn, &QPushButton::clicked, this,
                   [screen, stock_type] { screen->_manual_stock_action(stock_type, QStringLiteral("Out")); });
  layout->addWidget(list_group);

  // 3. the pieces sold on a day
  if (is_product) {
    auto* sold_group = new QGroupBox(text_or("daily_sold_barcodes", "Daily Sold Barcodes"));
    auto* sold_layout = new QVBoxLayout(sold_group);
    auto* sold_filter_layout = new QHBoxLayout;
    sold_filter_layout->addWidget(new QLabel(QStringLiteral("<b>") + text_or("date", "Date") + QStringLiteral(":</b>")));
    QDateEdit* sold_date = today_date_edit();
    sold_filter_layout->addWidget(sold_date);
    sold_filter_layout->addWidget(
        new QLabel(QStringLiteral("<b>") + text_or("depot", "Depot") + QStringLiteral(":</b>")));
    QComboBox* sold_depot_filter = filter_combo(text_or("all_items", "All"), depots);
    sold_filter_layout->addWidget(sold_depot_filter);
    sold_filter_layout->addStretch();
    sold_layout->addLayout(sold_filter_layout);
    QTableWidget* sold_table = read_only_table(
        {text_or("sale_time", "Sale Time"), text_or("barcode", "Barcode"), text_or("product_name_type", "Product Name"),
         text_or("sold_to", "Sold To"), text_or("sale_method", "Sale Method")});
    sold_layout->addWidget(sold_table);
    // The date edit is held here and not in the page's registry entry, which is why the fill of
    // the sold pieces takes no stock type. The QPointer becomes null by itself when the page is
    // deleted.
    stock_status_widgets.sold_barcode_date_edit = sold_date;
    keep("sold_barcodes_table", sold_table);
    keep("sold_depot_filter", sold_depot_filter);
    // Connecting loads nothing: the sold table stays empty after building until a filter changes
    // or some other caller runs the fill.
    QObject::connect(sold_date, &QDateEdit::dateChanged, this, reload_sold);
    QObject::connect(sold_depot_filter, &QComboBox::currentIndexChanged, this, reload_sold);
    layout->addWidget(sold_group);
  }

  // 4. the movement log
  auto* ledger_group = new QGroupBox(text_or("stock_movement_history", "Stock Movement History (Log)"));
  auto* ledger_layout = new QVBoxLayout(ledger_group);
  auto* ledger_filter_layout = new QHBoxLayout;
  ledger_filter_layout->addWidget(new QLabel(text_or("depot_filter", "Depot Filter:")));
  QComboBox* ledger_depot_combo = filter_combo(text_or("show_all", "Show All"), depots);
  ledger_filter_layout->addWidget(ledger_depot_combo);
  auto* ledger_date_enabled = new QCheckBox(text_or("date_filter", "Date Filter:"));
  ledger_filter_layout->addWidget(ledger_date_enabled);
  QDateEdit* ledger_date_filter = today_date_edit();
  // This matches the check box, which starts unticked. If either starting state changes, the other
  // has to follow, since the connection below only reacts to later toggles.
  ledger_date_filter->setEnabled(false);
  ledger_filter_layout->addWidget(ledger_date_filter);
  ledger_filter_layout->addStretch();
  ledger_layout->addLayout(ledger_filter_layout);
  auto* movement_table = new QTableView;
  // setModel() does not take ownership, so the view is also passed as the model's parent and
  // deletes it along with itself.
  movement_table->setModel(new MovementLogModel(
      {text_or("date_time", "Date/Time"), text_or("product", "Product"), text_or("action", "Action"),
       text_or("quantity", "Quantity"), text_or("source", "Source"), text_or("target", "Target"),
       text_or("user", "User")},
      movement_table));
  ui_widgets::fit_columns_to_headers(movement_table, movement_table->horizontalHeader());
  movement_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  movement_table->setAlternatingRowColors(true);
  ledger_layout->addWidget(movement_table);
  QObject::connect(ledger_depot_combo, &QComboBox::currentIndexChanged, this, reload_log);
  // Qt calls slots in the order they were connected, so on a toggle the log reloads before the
  // date edit is enabled or disabled. The fill must therefore take the filter's state from the
  // check box; the edit's isEnabled() still holds the old value at that moment.
  QObject::connect(ledger_date_enabled, &QCheckBox::toggled, this, reload_log);
  QObject::connect(ledger_date_enabled, &QCheckBox::toggled, ledger_date_filter, &QDateEdit::setEnabled);
  QObject::connect(ledger_date_filter, &QDateEdit::dateChanged, this, reload_log);
  layout->addWidget(ledger_group);
  keep("movement_table", movement_table);
  keep("movement_depot_filter", ledger_depot_combo);
  keep("movement_date_filter", ledger_date_filter);
  keep("movement_date_filter_enabled", ledger_date_enabled);

  // 6. the total value
  auto* summary_group = new QGroupBox(text("stock_summary"));
  auto* summary_layout = new QFormLayout(summary_group);
  auto* total_stock_value_label = new QLabel(QStringLiteral("0.00 ") + currency);
  // font() hands out a copy, so the bold flag has no effect until the copy is given back with
  // setFont().
  QFont bold = total_stock_value_label->font();
  bold.setBold(true);
  total_stock_value_label->setFont(bold);
  summary_layout->addRow(text("overall_stock_value"), total_stock_value_label);
  layout->addWidget(summary_group);
  keep("total_stock_value_label", total_stock_value_label);

  // 7. the log fills itself when the page is first shown, so the three hidden pages of a window
  // that has just opened read none of it; a failure there is only logged
  ui_widgets::on_first_show(movement_table, [screen, stock_type] {
    screen->app._safe_ui_call(QStringLiteral("_update_stock_movement_table"),
                              &StockStatusScreen::_update_stock_movement_table, screen, stock_type);
  });

  // 8. the list's status line, kept for whenever the page is on screen
  keep("status_line", new StockStatusLine(widget, qobject_cast<QMainWindow*>(parent)));

  // 9. the buttons start with no selection
  keep("stock_table", stock_table);
  keep("delete_stock_btn", delete_stock_btn);
  keep("update_price_btn", update_price_btn);
  // This has to follow the registration of the table and both buttons, because the method finds
  // them through the registry and not through the local variables. With nothing selected, both
  // buttons start disabled.
  _update_stock_button_states(stock_type);
  return widget;
}

// One boolean drives both buttons: a selection in the stock table enables deleting and repricing,
// and losing it disables them. It runs on each itemSelectionChanged of the table and once at the
// end of build_page.
void StockStatusScreen::_update_stock_button_states(const QString& stock_type) {
  // value() returns a copy, and an empty map for a type that has no page; unlike operator[], it
  // does not add an entry to `pages`.
  const QVariantMap entry = pages.value(stock_type);
  const bool selected =
      ui_widgets::has_selection(AppServices::registry_widget<QTableWidget>(entry, QStringLiteral("stock_table")));
  ui_widgets::set_enabled(AppServices::registry_widget<QPushButton>(entry, QStringLiteral("delete_stock_btn")),
                          selected);
  ui_widgets::set_enabled(AppServices::registry_widget<QPushButton>(entry, QStringLiteral("update_price_btn")),
                          selected);
}
