// The product definitions page of each stock type and the categories page of the stock category.

#include "ui/definitions/definitions_screen.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QValidator>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/config.h"
#include "core/logging.h"
#include "modules/stock/category_manager.h"
#include "ui/widgets/user_action.h"
#include "ui/definitions/definitions_widgets.h"
#include "ui/context/app_services.h"
#include "ui/context/window_requests.h"
#include "ui/widgets/shortcuts.h"

namespace {

QLineEdit* number_edit(int decimals, const QString& placeholder = QString()) {
  auto* edit = new QLineEdit;
  QValidator* validator = AppServices::_create_float_validator(decimals);
  validator->setParent(edit);
  edit->setValidator(validator);
  if (!placeholder.isEmpty()) edit->setPlaceholderText(placeholder);
  return edit;
}

QComboBox* currency_combo() {
  auto* combo = new QComboBox;
  combo->addItems(core::SUPPORTED_CURRENCIES());
  return combo;
}

QPushButton* auto_default_button(const QString& text) {
  auto* button = new QPushButton(text);
  button->setAutoDefault(true);
  return button;
}

}  // namespace

QWidget* DefinitionsScreen::build_definitions_page(const QString& stock_type) {
  DefinitionsScreen* screen = this;
  QWidget* parent = app.dialog_parent();
  const core::SafeLangDict& lang = app.lang;
  const bool is_product = stock_type == QLatin1String("Product");
  const bool is_ziynet = stock_type == QLatin1String("Ziynet");
  if (!pages.contains(stock_type))
    throw core::RidodaError(QStringLiteral("stock_widgets has no entry for ") + stock_type);

  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("product_definitions_") + stock_type);
  auto* page_layout = new QVBoxLayout(page);

  auto* form_group = new QGroupBox(lang[QStringLiteral("add_product_definition")]);
  auto* form = new QFormLayout(form_group);

  auto* name_edit = new QLineEdit;
  form->addRow(lang[QStringLiteral("product_name_type")] + QStringLiteral("*:"), name_edit);

  auto* category_combo = new QComboBox;
  if (app.category_manager)
    category_combo->addItems(app.category_manager->get_category_names());
  else
    category_combo->addItems(
        {QStringLiteral("Altın"), QStringLiteral("Gümüş"), QStringLiteral("Pırlanta"), QStringLiteral("Saat")});
  form->addRow(lang.get(QStringLiteral("category_for_zakat"), QStringLiteral("Category (For Zakat):")), category_combo);

  auto* karat_edit = new QLineEdit;
  karat_edit->setPlaceholderText(QStringLiteral("Örn: 22, 14, 925"));
  form->addRow(lang[QStringLiteral("product_karat")] + QLatin1Char(':'), karat_edit);

  QLineEdit* gram_edit = nullptr;
  if (is_ziynet) {
    gram_edit = number_edit(3, lang.get(QStringLiteral("eg_ziynet_gram"), QStringLiteral("e.g. 1.75 (Quarter)")));
    form->addRow(lang.get(QStringLiteral("pure_gram_for_zakat"), QStringLiteral("Pure Grams (For Zakat Only):")),
                 gram_edit);
  }

  QLineEdit* purchase_milyem = number_edit(4, QStringLiteral("Alış (Örn: 0.910)"));
  QLineEdit* sale_milyem = number_edit(4, QStringLiteral("Satış (Örn: 0.926)"));
  auto* milyem_row = new QHBoxLayout;
  milyem_row->addWidget(new QLabel(QStringLiteral("Alış Milyemi:")));
  milyem_row->addWidget(purchase_milyem);
  milyem_row->addWidget(new QLabel(QStringLiteral("Satış Milyemi:")));
  milyem_row->addWidget(sale_milyem);
  form->addRow(QStringLiteral("Milyem (Saflık):"), milyem_row);

  QLineEdit* purchase_price = number_edit(2);
  QComboBox* purchase_currency = currency_combo();
  QLineEdit* sale_price = number_edit(2);
  QComboBox* sale_currency = currency_combo();
  if (is_product) {
    // Gold is priced at the counter; the definition keeps zero prices in fields the user never sees.
    for (QWidget* hidden : {static_cast<QWidget*>(purchase_price), static_cast<QWidget*>(purchase_currency),
                            static_cast<QWidget*>(sale_price), static_cast<QWidget*>(sale_currency)}) {
      hidden->setParent(page);
      hidden->hide();
    }
    purchase_price->setText(QStringLiteral("0"));
    sale_price->setText(QStringLiteral("0"));
  } else {
    auto* purchase_row = new QHBoxLayout;
    purchase_row->addWidget(purchase_price);
    purchase_row->addWidget(purchase_currency);
    form->addRow(lang[QStringLiteral("default_purchase_price")] + QLatin1Char(':'), purchase_row);
    auto* sale_row = new QHBoxLayout;
    sale_row->addWidget(sale_price);
    sale_row->addWidget(sale_currency);
    form->addRow(lang[QStringLiteral("default_sale_price")] + QLatin1Char(':'), sale_row);
  }

  QPushButton* add_btn = auto_default_button(lang[QStringLiteral("add")]);
  QPushButton* update_btn = auto_default_button(lang.get(QStringLiteral("update"), QStringLiteral("Update")));
  QPushButton* delete_btn = auto_default_button(lang[QStringLiteral("delete")]);
  delete_btn->setObjectName(QStringLiteral("dangerButton"));
  QPushButton* clear_btn = auto_default_button(lang.get(QStringLiteral("clear_form"), QStringLiteral("Clear")));
  const auto bind = [screen, stock_type](void (DefinitionsScreen::*handler)(const QString&)) {
    return [screen, stock_type, handler] { (screen->*handler)(stock_type); };
  };
  const auto add = bind(&DefinitionsScreen::_add_product_definition);
  const auto update = bind(&DefinitionsScreen::_update_product_definition);
  const auto remove = bind(&DefinitionsScreen::_delete_product_definition);
  const auto clear = bind(&DefinitionsScreen::_clear_product_form);
  QObject::connect(add_btn, &QPushButton::clicked, this, add);
  QObject::connect(update_btn, &QPushButton::clicked, this, update);
  QObject::connect(delete_btn, &QPushButton::clicked, this, remove);
  QObject::connect(clear_btn, &QPushButton::clicked, this, clear);

  // The milyem fields are left out: Enter there must not add a half-typed definition.
  for (QLineEdit* entry : {name_edit, karat_edit, gram_edit, purchase_price, sale_price})
    if (entry) QObject::connect(entry, &QLineEdit::returnPressed, add_btn, &QPushButton::click);

  const auto refresh_list = [screen, parent, stock_type] {
    definitions::run_action(parent, QStringLiteral("_update_generic_product_definition_list"), definitions::kReadFailed,
                            [screen, stock_type] { screen->_update_generic_product_definition_list(stock_type); });
  };
  if (ShortcutManager* shortcuts = requests.shortcut_controller()) {
    shortcuts->add(page, QStringLiteral("Ctrl+L"), refresh_list, QStringLiteral("Tanımları listele/yenile"));
    shortcuts->add(page, QStringLiteral("Ctrl+G"), update, QStringLiteral("Tanımı güncelle"));
    shortcuts->add(page, QStringLiteral("Ctrl+Shift+E"), add, QStringLiteral("Tanım ekle"));
    shortcuts->add(page, QStringLiteral("Ctrl+Shift+S"), remove, QStringLiteral("Tanımı sil"));
    shortcuts->add(page, QStringLiteral("Ctrl+Shift+T"), clear, QStringLiteral("Formu temizle"));
  }

  auto* buttons = new QHBoxLayout;
  for (QPushButton* button : {add_btn, update_btn, delete_btn, clear_btn}) buttons->addWidget(button);
  form->addRow(buttons);
  page_layout->addWidget(form_group);

  auto* list_group = new QGroupBox(lang.get(QStringLiteral("definitions"), QStringLiteral("Definitions")));
  auto* list_layout = new QVBoxLayout(list_group);
  auto* table = new QTableWidget;
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setAlternatingRowColors(true);
  QObject::connect(table, &QTableWidget::itemSelectionChanged, this, [screen, parent, stock_type] {
    definitions::run_action(parent, QStringLiteral("_product_definition_selected"), definitions::kReadFailed,
                            [screen, stock_type] { screen->_product_definition_selected(stock_type); });
  });
  list_layout->addWidget(table);
  page_layout->addWidget(list_group);

  const auto widget = [](QObject* object) { return object ? AppServices::registry_value(object) : QVariant(); };
  const QVariantMap def_form{
      {QStringLiteral("product_name"), widget(name_edit)},
      {QStringLiteral("category"), widget(category_combo)},
      {QStringLiteral("karat"), widget(karat_edit)},
      {QStringLiteral("ziynet_gram"), widget(gram_edit)},
      {QStringLiteral("purchase_milyem"), widget(purchase_milyem)},
      {QStringLiteral("sale_milyem"), widget(sale_milyem)},
      {QStringLiteral("workmanship"), QVariant()},
      {QStringLiteral("workmanship_curr"), QVariant()},
      {QStringLiteral("purchase"), widget(purchase_price)},
      {QStringLiteral("purchase_curr"), widget(purchase_currency)},
      {QStringLiteral("sale"), widget(sale_price)},
      {QStringLiteral("sale_curr"), widget(sale_currency)},
      {QStringLiteral("table"), widget(table)},
      {QStringLiteral("update_btn"), widget(update_btn)},
      {QStringLiteral("delete_btn"), widget(delete_btn)},
  };
  pages[stock_type].insert(QStringLiteral("def_form"), def_form);

  app._safe_ui_call(QStringLiteral("_update_generic_product_definition_list"),
                    &DefinitionsScreen::_update_generic_product_definition_list, this, stock_type);
  return page;
}

QWidget* DefinitionsScreen::build_categories_page() {
  DefinitionsScreen* screen = this;
  QWidget* parent = app.dialog_parent();
  const core::SafeLangDict& lang = app.lang;
  auto* page = new QWidget;
  auto* page_layout = new QVBoxLayout(page);

  auto* add_group = new QGroupBox(lang.get(QStringLiteral("add_category_group"), QStringLiteral("Add Category")));
  auto* add_row = new QHBoxLayout(add_group);
  auto* name_entry = new QLineEdit;
  name_entry->setPlaceholderText(lang.get(QStringLiteral("eg_category_name"), QStringLiteral("e.g. Diamond")));
  QPushButton* add_btn = auto_default_button(lang[QStringLiteral("add")]);
  QObject::connect(add_btn, &QPushButton::clicked, this, &DefinitionsScreen::_add_category);
  QObject::connect(name_entry, &QLineEdit::returnPressed, add_btn, &QPushButton::click);
  add_row->addWidget(new QLabel(lang.get(QStringLiteral("category_name_lbl"), QStringLiteral("Category Name:"))));
  add_row->addWidget(name_entry);
  add_row->addWidget(add_btn);
  page_layout->addWidget(add_group);
  definitions_widgets.cat_name_entry = name_entry;

  auto* list_group =
      new QGroupBox(lang.get(QStringLiteral("existing_categories"), QStringLiteral("Existing Categories")));
  auto* list_layout = new QVBoxLayout(list_group);
  auto* list = new QListWidget;
  if (app.category_manager) list->addItems(app.category_manager->get_category_names());
  QPushButton* delete_btn = auto_default_button(
      lang.get(QStringLiteral("delete_selected_category"), QStringLiteral("Delete Selected Category")));
  QObject::connect(delete_btn, &QPushButton::clicked, this, &DefinitionsScreen::_delete_category);
  list_layout->addWidget(list);
  list_layout->addWidget(delete_btn);
  page_layout->addWidget(list_group);
  definitions_widgets.category_list_widget = list;

  if (ShortcutManager* shortcuts = requests.shortcut_controller()) {
    shortcuts->add(
        page, QStringLiteral("Ctrl+L"),
        [screen, parent] {
          definitions::run_action(parent, QStringLiteral("_refresh_category_list"), definitions::kReadFailed,
                                  [screen] { screen->_refresh_category_list(); });
        },
        QStringLiteral("Kategori listesini yenile"));
    shortcuts->add(
        page, QStringLiteral("Ctrl+Shift+E"), [screen] { screen->_add_category(); }, QStringLiteral("Kategori ekle"));
    shortcuts->add(
        page, QStringLiteral("Ctrl+Shift+S"), [screen] { screen->_delete_category(); }, QStringLiteral("Kategori sil"));
  }
  return page;
}
