// The counter page of one stock type and direction: depot, product, quantity and price row, the
// cart, the party and the taxes. The page only lays out and wires; the counter screen's handlers
// do the work and find the widgets through the page record in `stock_widgets`.

#include "ui/counter/counter_screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/config.h"
#include "core/records/settings_manager.h"
#include "core/value_truth.h"
#include "modules/sales/pos_cart.h"
#include "ui/widgets/counter_page.h"
#include "ui/widgets/empty_combo_guard.h"
#include "ui/widgets/user_action.h"
#include "ui/widgets/name_picker.h"
#include "ui/context/app_services.h"
#include "ui/widgets/cell_delegate.h"
#include "ui/widgets/number_fields.h"
#include "ui/widgets/header_fit.h"

namespace {

// The field is created without a parent. The caller has to put it in a layout or give it one,
// otherwise nothing owns it.
ui::NumberField* number_field(int precision, const QString& placeholder = QString()) {
  auto* field = new ui::NumberField(precision);
  if (!placeholder.isEmpty()) field->setPlaceholderText(placeholder);
  return field;
}

// The definitions page label of a stock type's product guard.
QString definitions_page_label(const core::SafeLangDict& lang, const QString& stock_type) {
  if (stock_type == QLatin1String("Product")) return lang.get(QStringLiteral("product_def_tab"), QStringLiteral("Product Definitions"));
  if (stock_type == QLatin1String("Scrap")) return lang.get(QStringLiteral("scrap_def_tab"), QStringLiteral("Scrap Definitions"));
  // Every stock type other than Product and Scrap lands here, so a newly added type would show the
  // Ziynet label until it gets a branch of its own.
  return lang.get(QStringLiteral("ziynet_def_tab"), QStringLiteral("Ziynet Definitions"));
}

}  // namespace

// Builds the page from left panel to right panel, then connects signals, sets the tab order and
// guards, and last stores the record the handlers look widgets up in. The returned widget has no
// parent, so the caller takes it over. Building the same pair twice replaces the earlier record,
// and the handlers then work on the newer page.
QWidget* CounterScreen::build_page(const QString& stock_type, const QString& transaction_type) {
  CounterScreen* screen = this;
  QWidget* parent = app.dialog_parent();
  const core::SafeLangDict& lang = app.lang;
  const auto text = [&lang](const char* k) { return lang[QString::fromLatin1(k)]; };
  // Keys are decoded as Latin-1 because they are plain ASCII, while fallbacks are decoded as UTF-8
  // because some hold Turkish letters, such as "Satır".
  const auto text_or = [&lang](const char* k, const char* fallback) {
    return lang.get(QString::fromLatin1(k), QString::fromUtf8(fallback));
  };

  // Only the exact text "Sale" makes a sale page; any other direction gets the purchase wording.
  const bool is_sale = transaction_type == QLatin1String("Sale");
  const bool is_product = stock_type == QLatin1String("Product");
  const bool is_scrap = stock_type == QLatin1String("Scrap");
  // Scrap and Ziynet show unit price, total and currency for typing; Product keeps them out of
  // sight.
  const bool show_manual_price_fields = !is_product;
  // Without a settings manager the calculation counts as off, and so does a stored value that
  // is_empty_value regards as empty.
  const bool use_has_calc = app.settings_manager && !core::is_empty_value(app.settings_manager->get_setting(
                                                        QStringLiteral("use_has_calculation"), false));
  const QString key = sales::pos_key(stock_type, transaction_type);
  const auto sale_or = [is_sale, &text](const char* sale_key, const char* purchase_key) {
    return text(is_sale ? sale_key : purchase_key);
  };
  // Every handler runs behind this boundary: a failure is logged and shown, never left to Qt.
  const auto action = [parent](const QString& name, std::function<void()> fn) {
    // Name and function are captured by value, since the closure runs on a later click, long after
    // build_page has returned.
    return [parent, name, fn] { definitions::run_action(parent, name, definitions::kReadFailed, fn); };
  };

  auto* widget = new QWidget;
  // These two properties tie the bare widget back to its record: _maybe_prompt_empty_pos_setup
  // reads them to find the right entry in `pages`.
  widget->setProperty("pos_stock_type", stock_type);
  widget->setProperty("pos_transaction_type", transaction_type);
  auto* main_layout = new QHBoxLayout(widget);

  // ---- left panel: the entry form ----
  auto* left_panel = new QWidget;
  auto* left_layout = new QVBoxLayout(left_panel);
  left_layout->setContentsMargins(0, 0, 0, 0);
  auto* group = new QGroupBox(sale_or("pos_title", "purchase_pos_tab"));
  auto* form = new QFormLayout(group);
  // On a 1024 x 768 screen a label goes above its field rather than pushing the page wider.
  form->setRowWrapPolicy(QFormLayout::WrapLongRows);

  // The depot and product lists get no entries here. Until something fills them, the guards
  // installed further down answer for the empty state.
  auto* pos_depot_combo = new QComboBox;
  pos_depot_combo->setEditable(false);
  form->addRow(new QLabel(QStringLiteral("<b>") + text("pos_transaction_depot") + QStringLiteral(":</b>")),
               pos_depot_combo);

  // Created on every page because the record lists it; whether it shows is settled below by the
  // has calculation setting.
  auto* math_info_label = new QLabel;
  math_info_label->setStyleSheet(QStringLiteral("color: #1976D2; font-style: italic; font-size: 11px;"));
  math_info_label->setWordWrap(true);
  form->addRow(new QLabel, math_info_label);

  auto* product_combo = new QComboBox;
  product_combo->setEditable(true);
  // lineEdit() is null until the combo is editable, so setEditable(true) has to come first.
  product_combo->lineEdit()->setPlaceholderText(text("product_name_type"));
  form->addRow(text("product_name_type") + QLatin1Char(':'), product_combo);

  const QString qty_label = is_scrap ? text("quantity") : QStringLiteral("Adet");
  // Scrap is entered with three decimals, such as 12.345, while Product and Ziynet are counted in
  // whole pieces.
  ui::NumberField* quantity_entry = number_field(is_scrap ? 3 : 0);
  quantity_entry->set_label(qty_label);
  quantity_entry->setText(QStringLiteral("1"));
  form->addRow(qty_label + QLatin1Char(':'), quantity_entry);

  const QString price_label = sale_or("unit_sale_price", "unit_purchase_price");
  // The rate, price, total and currency widgets are made for every stock type, since handlers and
  // record expect them all. Only their place in the layout differs below.
  ui::NumberField* live_rate_entry = number_field(2, QStringLiteral("Güncel Has Kur"));
  live_rate_entry->setStyleSheet(QStringLiteral("background-color: #FFF9C4; color: #2E7D32; font-weight: bold;"));
  ui::NumberField* price_entry = number_field(2, text_or("unit_price_ph", "Unit Price"));
  price_entry->set_label(price_label);
  ui::NumberField* total_price_entry = number_field(2, text_or("total_amount_ph", "Total Amount"));
  total_price_entry->set_label(text_or("total_value_lbl", "Total Value"));
  auto* price_currency_combo = new QComboBox;
  price_currency_combo->addItems(core::SUPPORTED_CURRENCIES());
  // On a combo that is not editable, setCurrentText only selects an entry already in the list, so
  // the currencies must be added before this line.
  price_currency_combo->setCurrentText(app.display_currency);

  if (show_manual_price_fields) {
    auto* labels_row = new QHBoxLayout;
    labels_row->addWidget(new QLabel(price_label));
    labels_row->addWidget(new QLabel(text_or("total_value_lbl", "Total Value")));
    labels_row->addWidget(new QLabel(text_or("currency_short", "Cur.")));
    form->addRow(new QLabel, labels_row);
    auto* values_row = new QHBoxLayout;
    // The rate field joins the visible row only when the calculation is on. Otherwise it still
    // needs a parent, or it would belong to no widget and never be freed with the page.
    if (use_has_calc) {
      values_row->addWidget(live_rate_entry);
    } else {
      // Kept for the handlers, shown nowhere.
      live_rate_entry->setParent(group);
      live_rate_entry->hide();
    }
    values_row->addWidget(price_entry);
    values_row->addWidget(total_price_entry);
    values_row->addWidget(price_currency_combo);
    form->addRow(text_or("values_lbl", "Values:"), values_row);
  } else {
    // Given a form row of its own, because a Product page has no values row to hold it.
    if (use_has_calc) form->addRow(QStringLiteral("Has Kur:"), live_rate_entry);
    // Product prices come from each piece's grams; these fields stay for the handlers, unseen.
    auto* hidden_container = new QWidget(group);
    auto* hidden_layout = new QHBoxLayout(hidden_container);
    hidden_layout->setContentsMargins(0, 0, 0, 0);
    // With the calculation on, the rate already sits in the form, and adding it here as well would
    // pull it into the hidden container.
    if (!use_has_calc) {
      hidden_layout->addWidget(live_rate_entry);
      // Hidden itself too: the add hands the gold entry dialog no rate from a field nobody sees.
      live_rate_entry->hide();
    }
    hidden_layout->addWidget(price_entry);
    hidden_layout->addWidget(total_price_entry);
    hidden_layout->addWidget(price_currency_combo);
    // Hiding the container keeps its fields off the screen, yet they stay alive as its children
    // and can still be read and written.
    hidden_container->hide();
  }
  math_info_label->setVisible(use_has_calc);

  auto* add_btn = new QPushButton(app._get_icon(QStringLiteral("SP_DialogApplyButton")),
                                  sale_or("add_to_cart", "add_to_purchase_list"));
  // An auto-default button answers Enter as well as Space while it has the focus, so a line can be
  // added from the keyboard.
  add_btn->setAutoDefault(true);
  form->addRow(add_btn);
  left_layout->addWidget(group);
  // The stretch takes up the spare height, which keeps the form at the top of the panel.
  left_layout->addStretch();

  // ---- right panel: cart, total, party, taxes, actions ----
  auto* right_panel = new QWidget;
  auto* right_layout = new QVBoxLayout(right_panel);
  right_layout->setContentsMargins(0, 0, 0, 0);
  auto* cart_group = new QGroupBox(sale_or("cart", "purchase_cart"));
  auto* cart_layout = new QVBoxLayout(cart_group);
  QStringList headers;
  // Ziynet has five columns and no gram; the others have six. The same index therefore means
  // different things: column 3 is the currency for Ziynet but the unit price for Product and
  // Scrap. Code that fills or reads cart rows has to follow this order.
  if (stock_type == QLatin1String("Ziynet")) {
    headers << text("ziynet") << text_or("pieces", "Pieces") << price_label << text("currency") << text("total_amount");
  } else {
    headers << (is_product ? text("product") : text("scrap")) << text_or("pieces", "Satır") << text_or("gram", "Gram")
            << price_label << text("currency") << text("total_amount");
  }
  // The column count comes from the header list, so adding a header adds its column too.
  auto* cart_table = new QTableWidget(0, static_cast<int>(headers.size()));
  cart_table->setHorizontalHeaderLabels(headers);
  ui_widgets::fit_columns_to_headers(cart_table, cart_table->horizontalHeader());
  // Cells cannot be typed into, so cart lines change through the handlers and not by editing in
  // place.
  cart_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // A line too long for its column stays on one line, cut at its end, and shows whole on hover.
  cart_table->setWordWrap(false);
  ui_widgets::install_cell_delegate(cart_table);
  cart_layout->addWidget(cart_table);
  auto* remove_row = new QHBoxLayout;
  auto* remove_btn = new QPushButton(app._get_icon(QStringLiteral("SP_TrashIcon")),
                                     sale_or("remove_from_cart", "remove_from_purchase_list"));
  // The object name is what a style sheet can select this button by; renaming it would drop such a
  // style.
  remove_btn->setObjectName(QStringLiteral("dangerButton"));
  remove_row->addWidget(remove_btn);
  remove_row->addStretch();
  cart_layout->addLayout(remove_row);
  right_layout->addWidget(cart_group);

  auto* summary = new QFormLayout;
  summary->setRowWrapPolicy(QFormLayout::WrapLongRows);
  // Starts at zero in the display currency held when the page is built.
  auto* total_amount_label = new QLabel(QStringLiteral("0.00 ") + app.display_currency);
  // The label's own font is copied, changed and set back, so the family stays as it was.
  QFont total_font = total_amount_label->font();
  total_font.setBold(true);
  total_font.setPointSize(14);
  total_amount_label->setFont(total_font);
  summary->addRow(text("total_amount") + QLatin1Char(':'), total_amount_label);

  auto* person_combo = new QComboBox;
  person_combo->setEditable(true);
  person_combo->lineEdit()->setPlaceholderText(sale_or("customer_name_placeholder", "person_name_placeholder"));
  // Six counter pages reading a shop's fifty thousand customers each would hold the first paint.
  const QStringList person_names = app._person_names_for_new_page();
  // The offered list begins with an empty entry, so the party can be left blank, while the last
  // argument carries the names without it.
  set_picker_names(person_combo, QStringList{QString()} + person_names, person_names);
  auto* add_person_btn = new QPushButton(QStringLiteral("+"));
  add_person_btn->setFixedSize(30, 30);
  // A theme's button padding would leave no room for the "+" in 30 x 30.
  add_person_btn->setStyleSheet(QStringLiteral("padding: 0px;"));
  add_person_btn->setToolTip(text("add_person"));
  auto* person_row = new QHBoxLayout;
  // The stretch factor gives the spare width to the name box and leaves the button at its fixed
  // size.
  person_row->addWidget(person_combo, 1);
  person_row->addWidget(add_person_btn);
  summary->addRow(sale_or("customer_name", "supplier_person") + QLatin1Char(':'), person_row);

  auto* apply_taxes_checkbox = new QCheckBox(text_or("apply_tax", "Apply Tax"));
  // The unticked box, this text and the empty selected_taxes list in the record describe one
  // state: no tax chosen. Change one starting value and the others have to follow.
  auto* tax_info_label = new QLabel(text_or("selected_none", "Selected: None"));
  tax_info_label->setStyleSheet(QStringLiteral("color: #1976D2; font-style: italic; margin-left: 10px;"));
  auto* tax_row = new QHBoxLayout;
  tax_row->addWidget(apply_taxes_checkbox);
  tax_row->addWidget(tax_info_label);
  tax_row->addStretch();
  summary->addRow(text_or("tax_operations", "Tax Operations:"), tax_row);
  right_layout->addLayout(summary);

  auto* action_row = new QHBoxLayout;
  auto* print_btn = new QPushButton(app._get_icon(QStringLiteral("SP_FilePrint")),
                                    text_or("print_receipt_invoice", "Print Receipt/Invoice"));
  auto* complete_btn = new QPushButton(app._get_icon(QStringLiteral("SP_DialogOkButton")),
                                       sale_or("complete_sale", "complete_purchase"));
  complete_btn->setObjectName(QStringLiteral("primaryButton"));
  complete_btn->setAutoDefault(true);
  action_row->addWidget(print_btn);
  action_row->addWidget(complete_btn);
  right_layout->addLayout(action_row);

  // Spare width is shared one to two, so about 1200 px gives the entry form 400 and the cart 800,
  // as far as their minimum sizes allow.
  main_layout->addWidget(left_panel, 1);
  main_layout->addWidget(right_panel, 2);

  // ---- signals ----
  QObject::connect(add_btn, &QPushButton::clicked, screen,
                   action(QStringLiteral("_add_to_cart"), [screen, stock_type, transaction_type] {
                     screen->_add_to_cart(stock_type, transaction_type);
                   }));
  // With the screen as context object, Qt drops these connections when the screen is destroyed, so
  // the raw pointer in the closures is not called after that. The remove handler needs just the
  // cart key, where the others take type and direction.
  QObject::connect(remove_btn, &QPushButton::clicked, screen,
                   action(QStringLiteral("_remove_from_cart"), [screen, key] { screen->_remove_from_cart(key); }));
  QObject::connect(complete_btn, &QPushButton::clicked, screen,
                   action(QStringLiteral("_complete_transaction"), [screen, stock_type, transaction_type] {
                     screen->_complete_transaction(stock_type, transaction_type);
                   }));
  QObject::connect(print_btn, &QPushButton::clicked, screen,
                   action(QStringLiteral("_print_pos_invoice"), [screen, stock_type, transaction_type] {
                     screen->_print_pos_invoice(stock_type, transaction_type);
                   }));
  // One signal forwarded to another: the page asks for the person page and leaves opening it to
  // whoever listens.
  QObject::connect(add_person_btn, &QPushButton::clicked, screen, &CounterScreen::person_page_requested);
  // currentTextChanged fires for typing, for picking an entry and for changes made by code.
  // action() wraps only functions without arguments, so this connection calls run_action itself in
  // order to pass the text on.
  QObject::connect(product_combo, &QComboBox::currentTextChanged, screen,
                   [screen, parent, stock_type, transaction_type](const QString& t) {
                     definitions::run_action(parent, QStringLiteral("_pos_product_selected"), definitions::kReadFailed,
                                             [&] { screen->_pos_product_selected(stock_type, transaction_type, t); });
                   });
  // The tag names the field the user edited, so the handler can tell which value was given.
  // `action` is borrowed by reference, which is fine because recompute is called only inside this
  // function; the closure it returns holds copies.
  const auto recompute = [screen, stock_type, transaction_type, &action](const char* source) {
    const QString src = QString::fromLatin1(source);
    return action(QStringLiteral("_pos_update_prices"), [screen, stock_type, transaction_type, src] {
      screen->_pos_update_prices(stock_type, transaction_type, src);
    });
  };
  // textEdited fires for the user's typing and not for setText, so a handler that writes a
  // computed total into another field does not set off a second recalculation.
  QObject::connect(quantity_entry, &QLineEdit::textEdited, screen, recompute("qty"));
  QObject::connect(live_rate_entry, &QLineEdit::textEdited, screen, recompute("rate"));
  QObject::connect(price_entry, &QLineEdit::textEdited, screen, recompute("unit"));
  QObject::connect(total_price_entry, &QLineEdit::textEdited, screen, recompute("total"));
  // clicked, unlike toggled, stays quiet when code calls setChecked, so the handler can set the
  // box itself without being called again.
  QObject::connect(apply_taxes_checkbox, &QCheckBox::clicked, screen,
                   action(QStringLiteral("_on_tax_checkbox_clicked"), [screen, stock_type, transaction_type] {
                     screen->_on_tax_checkbox_clicked(stock_type, transaction_type);
                   }));

  // ---- tab order ----
  QWidget::setTabOrder(pos_depot_combo, product_combo);
  // Each call places its second widget right after its first, so the chain is built from front to
  // back and every link starts where the previous one ended.
  QWidget::setTabOrder(product_combo, quantity_entry);
  if (show_manual_price_fields) {
    QWidget::setTabOrder(quantity_entry, price_entry);
    QWidget::setTabOrder(price_entry, total_price_entry);
    QWidget::setTabOrder(total_price_entry, price_currency_combo);
    QWidget::setTabOrder(price_currency_combo, add_btn);
  } else if (use_has_calc) {
    // The price fields are out of sight on this page, so the focus goes from quantity through the
    // rate to the add button.
    QWidget::setTabOrder(quantity_entry, live_rate_entry);
    QWidget::setTabOrder(live_rate_entry, add_btn);
  } else {
    QWidget::setTabOrder(quantity_entry, add_btn);
  }

  // ---- empty-list guards ----
  // The guards live as long as their combo boxes, which may outlive the screen.
  const QPointer<CounterScreen> guarded(screen);
  const QString definitions_label = definitions_page_label(lang, stock_type);
  // The definitions label is worked out once, when the page is built, and copied into the guard;
  // the depot and person guards below look theirs up when they fire.
  ui_widgets::install_empty_combo_guard(product_combo, [guarded, definitions_label, stock_type] {
    if (guarded) emit guarded->definitions_missing(definitions_label, stock_type);
  });
  ui_widgets::install_empty_combo_guard(pos_depot_combo, [guarded] {
    if (guarded)
      emit guarded->depots_missing(guarded->app.lang.get(QStringLiteral("manage_depots"), QStringLiteral("Manage Depots")));
  });
  ui_widgets::install_empty_combo_guard(person_combo, [guarded] {
    if (guarded)
      emit guarded->persons_missing(
          guarded->app.lang.get(QStringLiteral("customer_management"), QStringLiteral("Customer Management")));
  });

  // Stored only now, so a failure above leaves no half-built record behind.
  const auto reg = &AppServices::registry_value;
  // The key names are a contract with the code that reads the record, such as registry_widget with
  // "product_combo". Renaming a key here means renaming it at each reader.
  QVariantMap record;
  record.insert(QStringLiteral("product_combo"), reg(product_combo));
  record.insert(QStringLiteral("quantity_entry"), reg(quantity_entry));
  record.insert(QStringLiteral("live_rate_entry"), reg(live_rate_entry));
  record.insert(QStringLiteral("price_entry"), reg(price_entry));
  record.insert(QStringLiteral("total_price_entry"), reg(total_price_entry));
  record.insert(QStringLiteral("price_currency_combo"), reg(price_currency_combo));
  record.insert(QStringLiteral("cart_table"), reg(cart_table));
  record.insert(QStringLiteral("total_amount_label"), reg(total_amount_label));
  record.insert(QStringLiteral("person_combo"), reg(person_combo));
  record.insert(QStringLiteral("apply_taxes_checkbox"), reg(apply_taxes_checkbox));
  record.insert(QStringLiteral("tax_info_label"), reg(tax_info_label));
  // Plain data among the widget entries, as is the show_manual_price_fields flag: the list of
  // chosen taxes, empty on a new page.
  record.insert(QStringLiteral("selected_taxes"), QVariantList());
  record.insert(QStringLiteral("pos_depot_combo"), reg(pos_depot_combo));
  record.insert(QStringLiteral("show_manual_price_fields"), show_manual_price_fields);
  record.insert(QStringLiteral("math_info_label"), reg(math_info_label));
  // Filed by stock type first and direction second, the same path the lookup in
  // _maybe_prompt_empty_pos_setup takes.
  pages[stock_type].insert(transaction_type, record);
  return widget;
}

// Prompts at most once per page, for missing products first and for missing depots only if there
// are products. A page that prompted for products will not prompt for depots later. When neither
// list is empty no flag is set, so the next call checks again.
void CounterScreen::_maybe_prompt_empty_pos_setup(QWidget* widget) {
  if (!widget) return;
  // A property that was never set reads as an invalid QVariant, whose toBool() is false, so a new
  // page passes.
  if (widget->property("_empty_pos_setup_prompt_shown").toBool()) return;
  const QString stock_type = widget->property("pos_stock_type").toString();
  const QString transaction_type = widget->property("pos_transaction_type").toString();
  // A widget that build_page did not make lacks these properties and is left alone.
  if (stock_type.isEmpty() || transaction_type.isEmpty()) return;
  const QVariantMap record = pages.value(stock_type).value(transaction_type).toMap();

  if (auto* products = AppServices::registry_widget<QComboBox>(record, QStringLiteral("product_combo"));
      products && !ui_widgets::combo_has_real_items(products)) {
    // The flag is set before the signal, so a slot that leads back here stops at the check above
    // instead of prompting again.
    widget->setProperty("_empty_pos_setup_prompt_shown", true);
    emit definitions_missing(definitions_page_label(app.lang, stock_type), stock_type);
    return;
  }
  // Depots are judged by a plain count: a single entry of whatever text is enough to keep this
  // prompt away.
  if (auto* depots = AppServices::registry_widget<QComboBox>(record, QStringLiteral("pos_depot_combo"));
      depots && depots->count() == 0) {
    widget->setProperty("_empty_pos_setup_prompt_shown", true);
    emit depots_missing(app.lang.get(QStringLiteral("manage_depots"), QStringLiteral("Manage Depots")));
  }
}
