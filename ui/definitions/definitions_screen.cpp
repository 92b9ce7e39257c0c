// The definitions screen's handlers behind the product definitions pages: the table, the form, and
// adding, updating and deleting definitions.

#include "ui/definitions/definitions_screen.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <algorithm>
#include <vector>

#include "core/errors.h"
#include "core/text_case.h"
#include "modules/prompts.h"
#include "modules/sales/sale_manager.h"
#include "modules/stock/product_definition_manager.h"
#include "modules/stock/stock_manager.h"
#include "ui/widgets/user_action.h"
#include "ui/context/app_services.h"
#include "ui/context/window_requests.h"
#include "ui/widgets/selection_buttons.h"
#include "ui/widgets/header_fit.h"

namespace {

const QString kDefinitionsKey = QStringLiteral("product_definitions");

// The keys of `def_form`, in the order the form is walked when it is cleared.
const QStringList& def_form_keys() {
  static const QStringList keys{
      QStringLiteral("product_name"),
      QStringLiteral("category"),
      QStringLiteral("karat"),
      QStringLiteral("ziynet_gram"),
      QStringLiteral("purchase_milyem"),
      QStringLiteral("sale_milyem"),
      QStringLiteral("workmanship"),
      QStringLiteral("workmanship_curr"),
      QStringLiteral("purchase"),
      QStringLiteral("purchase_curr"),
      QStringLiteral("sale"),
      QStringLiteral("sale_curr"),
      QStringLiteral("table"),
      QStringLiteral("update_btn"),
      QStringLiteral("delete_btn"),
  };
  return keys;
}

QVariantMap def_form_of(const counter::PageRegistry& pages, const QString& stock_type) {
  return pages.value(stock_type).value(QStringLiteral("def_form")).toMap();
}

QLineEdit* line_edit(const QVariantMap& form, const char* key) {
  return AppServices::registry_widget<QLineEdit>(form, QString::fromLatin1(key));
}

QComboBox* combo(const QVariantMap& form, const char* key) {
  return AppServices::registry_widget<QComboBox>(form, QString::fromLatin1(key));
}

QString current_text(const QVariantMap& form, const char* key) {
  QObject* widget = AppServices::registry_object(form, QString::fromLatin1(key));
  if (auto* box = qobject_cast<QComboBox*>(widget)) return box->currentText();
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) return edit->text();
  return QString();
}

QString trimmed_text(const QVariantMap& form, const char* key) {
  QLineEdit* edit = line_edit(form, key);
  return edit ? edit->text().trimmed() : QString();
}

// Code points of the default lower-case mapping: the list is sorted on these, not by Turkish rules.
std::vector<char32_t> sort_key(const QString& name) {
  std::vector<char32_t> key;
  for (const char32_t c : core::unicode_lower(name).toUcs4()) key.push_back(c);
  return key;
}

QString price_cell(double price, const QString& currency) {
  return core::format_number(price) + QLatin1Char(' ') + currency;
}

QString milyem_text(double milyem) { return QString::number(milyem, 'f', 4); }

// Refuses `name` with the warning when another active definition of the type has it.
bool name_is_taken(AppServices& w, stock::ProductDefinitionManager& manager, const QString& name,
                   const QString& except_id = QString()) {
  if (!manager.find_active_by_name(name, except_id)) return false;
  prompts::warning(w.dialog_parent(), w.lang[QStringLiteral("existing_item")],
                   QLatin1Char('\'') + name + QStringLiteral("' ") + w.lang[QStringLiteral("existing_item")] +
                       QLatin1Char('.'));
  return true;
}

struct Prices {
  double purchase;
  double sale;
};

// Both prices are read before giving up, so both messages can show.
std::optional<Prices> read_prices(AppServices& w, const QVariantMap& form) {
  const std::optional<double> purchase =
      w.get_float_from_entry(line_edit(form, "purchase"), w.lang[QStringLiteral("default_purchase_price")]);
  const std::optional<double> sale =
      w.get_float_from_entry(line_edit(form, "sale"), w.lang[QStringLiteral("default_sale_price")]);
  if (!purchase || !sale) return std::nullopt;
  return Prices{*purchase, *sale};
}

// A milyem of zero would price every piece at nothing: nothing or zero reads as pure (1.0).
double read_milyem(AppServices& w, const QVariantMap& form, const char* key, const QString& field_name) {
  const std::optional<double> milyem = w.get_float_from_entry(line_edit(form, key), field_name);
  return milyem && *milyem != 0.0 ? *milyem : 1.0;
}

// The coin weight of the Ziynet page (nothing or zero reads as 0.0); none on the other pages.
std::optional<double> read_gram(AppServices& w, const QVariantMap& form, const QString& stock_type) {
  QLineEdit* gram = line_edit(form, "ziynet_gram");
  if (stock_type != QLatin1String("Ziynet") || !gram) return std::nullopt;
  return w.get_float_from_entry(gram, QStringLiteral("Has Gramaj")).value_or(0.0);
}

void set_combo_text(QComboBox* box, const QString& text) {
  // The combos are not editable: a text not among their items leaves the current item.
  if (box) box->setCurrentText(text);
}

}  // namespace

DefinitionsScreen::DefinitionsScreen(AppServices& app_in, WindowRequests& requests_in,
                                     DefinitionsWidgets& definitions_widgets_in, counter::PageRegistry& pages_in,
                                     QObject* parent)
    : QObject(parent),
      app(app_in),
      requests(requests_in),
      definitions_widgets(definitions_widgets_in),
      pages(pages_in) {
  setObjectName(QStringLiteral("definitions_screen"));
}

void DefinitionsScreen::_update_generic_product_definition_list(const QString& stock_type) {
  if (!pages.contains(stock_type)) return;
  const QVariantMap entry = pages.value(stock_type);
  if (!entry.contains(QStringLiteral("def_form"))) return;
  const QVariantMap form = entry.value(QStringLiteral("def_form")).toMap();
  auto* table = AppServices::registry_widget<QTableWidget>(form, QStringLiteral("table"));
  if (!table) return;
  const core::SafeLangDict& lang = app.lang;
  stock::ProductDefinitionManager* manager = app._get_definition_manager(stock_type);
  table->setRowCount(0);

  const bool is_product = stock_type == QLatin1String("Product");
  QStringList headers{lang[QStringLiteral("product_name_type")]};
  if (is_product) headers << QStringLiteral("Milyemler") << lang[QStringLiteral("product_category")];
  headers << lang[QStringLiteral("product_karat")] << lang[QStringLiteral("default_purchase_price")]
          << lang[QStringLiteral("default_sale_price")];
  table->setColumnCount(static_cast<int>(headers.size()));
  table->setHorizontalHeaderLabels(headers);
  ui_widgets::fit_columns_to_headers(table, table->horizontalHeader());

  struct Keyed {
    std::vector<char32_t> key;
    core::db::ProductDefinition definition;
  };
  std::vector<Keyed> rows;
  for (core::db::ProductDefinition& definition : manager->get_all())
    if (definition.is_active) rows.push_back({sort_key(definition.product_name), std::move(definition)});
  std::stable_sort(rows.begin(), rows.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });

  table->setRowCount(static_cast<int>(rows.size()));
  for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
    const core::db::ProductDefinition& d = rows[static_cast<std::size_t>(row)].definition;
    auto* name = new QTableWidgetItem(d.product_name);
    name->setData(Qt::UserRole, d.id);
    table->setItem(row, 0, name);
    int column = 1;
    if (is_product) {
      const double purchase = d.purchase_milyem == 0.0 ? 1.0 : d.purchase_milyem;
      const double sale = d.sale_milyem == 0.0 ? 1.0 : d.sale_milyem;
      table->setItem(row, column++,
                     new QTableWidgetItem(QStringLiteral("Alış: ") + milyem_text(purchase) +
                                          QStringLiteral(" / Satış: ") + milyem_text(sale)));
      table->setItem(row, column++, new QTableWidgetItem(d.category));
    }
    table->setItem(row, column++, new QTableWidgetItem(d.karat_purity));
    table->setItem(row, column++, new QTableWidgetItem(price_cell(d.default_purchase_price, d.purchase_currency)));
    table->setItem(row, column, new QTableWidgetItem(price_cell(d.default_sale_price, d.sale_currency)));
  }
}

void DefinitionsScreen::_product_definition_selected(const QString& stock_type) {
  _update_product_def_button_states(stock_type);
  const QVariantMap form = def_form_of(pages, stock_type);
  auto* table = AppServices::registry_widget<QTableWidget>(form, QStringLiteral("table"));
  if (!table || table->selectedItems().isEmpty()) {
    _clear_product_form(stock_type);
    return;
  }
  const std::optional<core::db::ProductDefinition> found =
      app._get_definition_manager(stock_type)->find_by_id(AppServices::_get_selected_row_id(table));
  if (!found) return;
  const core::db::ProductDefinition& d = *found;

  if (QLineEdit* edit = line_edit(form, "product_name")) edit->setText(d.product_name);
  if (QLineEdit* edit = line_edit(form, "karat")) edit->setText(d.karat_purity);
  if (QLineEdit* edit = line_edit(form, "purchase")) edit->setText(QString::number(d.default_purchase_price, 'f', 2));
  if (QLineEdit* edit = line_edit(form, "sale")) edit->setText(QString::number(d.default_sale_price, 'f', 2));
  set_combo_text(combo(form, "purchase_curr"), d.purchase_currency);
  set_combo_text(combo(form, "sale_curr"), d.sale_currency);
  if (QLineEdit* edit = line_edit(form, "purchase_milyem")) edit->setText(milyem_text(d.purchase_milyem));
  if (QLineEdit* edit = line_edit(form, "sale_milyem")) edit->setText(milyem_text(d.sale_milyem));
  QObject* category = AppServices::registry_object(form, QStringLiteral("category"));
  if (auto* box = qobject_cast<QComboBox*>(category))
    set_combo_text(box, d.category);
  else if (auto* edit = qobject_cast<QLineEdit*>(category))
    edit->setText(d.category);
  if (QLineEdit* edit = line_edit(form, "ziynet_gram"))
    edit->setText(QString::number(d.default_weight_gr, 'f', 3));
}

void DefinitionsScreen::_clear_product_form(const QString& stock_type) {
  const QVariantMap form = def_form_of(pages, stock_type);
  static const QStringList currency_keys{QStringLiteral("purchase_curr"), QStringLiteral("sale_curr"),
                                         QStringLiteral("workmanship_curr")};
  for (const QString& key : def_form_keys()) {
    QObject* widget = AppServices::registry_object(form, key);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
      edit->clear();
    } else if (auto* box = qobject_cast<QComboBox*>(widget)) {
      if (currency_keys.contains(key))
        box->setCurrentText(QStringLiteral("TRY"));
      else if (box->count() > 0)
        box->setCurrentIndex(0);
    }
  }
  if (stock_type == QLatin1String("Product")) {
    for (const char* key : {"purchase", "sale"})
      if (QLineEdit* edit = line_edit(form, key)) edit->setText(QStringLiteral("0"));
  }
  // Fires the selection handler when a row was selected; it finds nothing selected and clears once more.
  if (auto* table = AppServices::registry_widget<QTableWidget>(form, QStringLiteral("table"))) table->clearSelection();
  if (QLineEdit* name = line_edit(form, "product_name")) name->setFocus();
}

void DefinitionsScreen::_add_product_definition(const QString& stock_type) {
  QWidget* parent = app.dialog_parent();
  definitions::run_action(
      parent, QStringLiteral("_add_product_definition"), definitions::kWriteFailed, [this, parent, &stock_type] {
        const core::SafeLangDict& lang = app.lang;
        stock::ProductDefinitionManager* manager = app._get_definition_manager(stock_type);
        const QVariantMap form = def_form_of(pages, stock_type);

        const QString name = trimmed_text(form, "product_name");
        if (name.isEmpty()) {
          prompts::warning(parent, lang[QStringLiteral("missing_info")],
                           lang[QStringLiteral("product_name_type")] + QLatin1Char(' ') +
                               core::unicode_lower(lang[QStringLiteral("missing_info")]) + QLatin1Char('.'));
          return;
        }
        if (name_is_taken(app, *manager, name)) return;
        const std::optional<Prices> prices = read_prices(app, form);
        if (!prices) return;
        const double purchase_milyem = read_milyem(app, form, "purchase_milyem", QStringLiteral("Alış Milyemi"));
        const double sale_milyem = read_milyem(app, form, "sale_milyem", QStringLiteral("Satış Milyemi"));

        core::db::ProductDefinition definition{.product_name = name};
        definition.default_purchase_price = prices->purchase;
        definition.default_sale_price = prices->sale;
        definition.purchase_currency = current_text(form, "purchase_curr");
        definition.sale_currency = current_text(form, "sale_curr");
        definition.category =
            form.contains(QStringLiteral("category")) ? current_text(form, "category") : QStringLiteral("Altın");
        definition.default_weight_gr = read_gram(app, form, stock_type).value_or(0.0);
        definition.karat_purity = trimmed_text(form, "karat");
        definition.purchase_milyem = purchase_milyem;
        definition.sale_milyem = sale_milyem;
        definition.workmanship_fee = 0.0;
        definition.workmanship_currency = app.display_currency;
        definition.is_active = true;
        manager->add_item(definition);

        requests._emit_data_changed(kDefinitionsKey, {{QStringLiteral("action"), QStringLiteral("after_insert")},
                                                 {QStringLiteral("stock_type"), stock_type}});
        app._show_status_message(QStringLiteral("Tanım '") + name + QStringLiteral("' eklendi."));
        _clear_product_form(stock_type);
      });
}

void DefinitionsScreen::_update_product_definition(const QString& stock_type) {
  QWidget* parent = app.dialog_parent();
  definitions::run_action(
      parent, QStringLiteral("_update_product_definition"), definitions::kWriteFailed, [this, parent, &stock_type] {
        const core::SafeLangDict& lang = app.lang;
        stock::ProductDefinitionManager* manager = app._get_definition_manager(stock_type);
        const QVariantMap form = def_form_of(pages, stock_type);
        auto* table = AppServices::registry_widget<QTableWidget>(form, QStringLiteral("table"));
        if (!table || table->selectedItems().isEmpty()) return;
        const std::optional<core::db::ProductDefinition> stored =
            manager->find_by_id(AppServices::_get_selected_row_id(table));
        if (!stored) return;

        const QString name = trimmed_text(form, "product_name");
        if (name.isEmpty()) {
          prompts::warning(parent, lang[QStringLiteral("missing_info")],
                           lang[QStringLiteral("product_name_type")] + QStringLiteral(" girilmelidir."));
          return;
        }
        if (name_is_taken(app, *manager, name, stored->id)) return;
        const std::optional<Prices> prices = read_prices(app, form);
        if (!prices) return;

        const QString workmanship_currency =
            stored->workmanship_currency.isEmpty() ? app.display_currency : stored->workmanship_currency;
        const std::optional<double> gram = read_gram(app, form, stock_type);
        const QString category = current_text(form, "category").trimmed();
        const double purchase_milyem = read_milyem(app, form, "purchase_milyem", QStringLiteral("Alış Milyemi"));
        const double sale_milyem = read_milyem(app, form, "sale_milyem", QStringLiteral("Satış Milyemi"));

        core::db::ColumnMap data{
            {QStringLiteral("product_name"), name},
            {QStringLiteral("category"), category},
            {QStringLiteral("karat_purity"), trimmed_text(form, "karat")},
            {QStringLiteral("workmanship_fee"), stored->workmanship_fee},
            {QStringLiteral("workmanship_currency"), workmanship_currency},
            {QStringLiteral("default_purchase_price"), prices->purchase},
            {QStringLiteral("default_sale_price"), prices->sale},
            {QStringLiteral("purchase_currency"), current_text(form, "purchase_curr")},
            {QStringLiteral("sale_currency"), current_text(form, "sale_curr")},
            {QStringLiteral("purchase_milyem"), purchase_milyem},
            {QStringLiteral("sale_milyem"), sale_milyem},
        };
        if (gram) data.insert(QStringLiteral("default_weight_gr"), *gram);
        // Without its id the manager finds (or makes) the category of the chosen name.
        if (!category.isEmpty()) data.insert(QStringLiteral("category_id"), QString());
        if (!manager->update_item(stored->id, data)) throw core::RidodaError(definitions::kWriteFailed);

        requests._emit_data_changed(kDefinitionsKey, {{QStringLiteral("action"), QStringLiteral("after_update")},
                                                 {QStringLiteral("stock_type"), stock_type}});
        app._show_status_message(QStringLiteral("Tanım güncellendi."));
      });
}

void DefinitionsScreen::_delete_product_definition(const QString& stock_type) {
  QWidget* parent = app.dialog_parent();
  definitions::run_action(
      parent, QStringLiteral("_delete_product_definition"), definitions::kWriteFailed, [this, parent, &stock_type] {
        const core::SafeLangDict& lang = app.lang;
        if (!app._ensure_delete_permission()) return;
        stock::ProductDefinitionManager* manager = app._get_definition_manager(stock_type);
        stock::StockManager* stock = app._get_stock_manager(stock_type);
        auto* table =
            AppServices::registry_widget<QTableWidget>(def_form_of(pages, stock_type), QStringLiteral("table"));
        if (!table || table->selectedItems().isEmpty()) return;
        const std::optional<core::db::ProductDefinition> found =
            manager->find_by_id(AppServices::_get_selected_row_id(table));
        if (!found) return;
        const QString& name = found->product_name;

        // Customer entries and new profiles rely on the fine-gold definition being there.
        if (core::unicode_lower(name.trimmed()) == QLatin1String("has")) {
          prompts::warning(
              parent, QStringLiteral("Kritik Uyarı"),
              QStringLiteral("Sistemin temel yapıtaşı olan 'Has' tanımı silinemez ve devre dışı bırakılamaz!"));
          return;
        }

        const bool in_use = stock::definition_in_use(name, stock->get_all(), app.sale_manager->get_all());
        const QVariantMap payload{{QStringLiteral("action"), QStringLiteral("after_delete")},
                                  {QStringLiteral("stock_type"), stock_type}};
        if (in_use) {
          if (!app._show_confirm_dialog(QStringLiteral("Tanımı Devre Dışı Bırak"),
                                        QLatin1Char('\'') + name +
                                            QStringLiteral("' tanımı stokta veya geçmiş kayıtlarda kullanılıyor.\n\n"
                                                           "KURUMSAL KURAL: Veri bütünlüğü için bu kayıt silinemez.\n"
                                                           "Sadece 'Devre Dışı' bırakılabilir.")))
            return;
          if (!manager->update_item(found->id, {{QStringLiteral("is_active"), false}}))
            throw core::RidodaError(definitions::kWriteFailed);
          requests._emit_data_changed(kDefinitionsKey, payload);
          app._show_status_message(QStringLiteral("Definition '") + name +
                                   QStringLiteral("' disabled (Soft Delete)."));
        } else {
          if (!app._show_confirm_dialog(lang[QStringLiteral("delete")],
                                        QLatin1Char('\'') + name + QStringLiteral("' - ") +
                                            lang[QStringLiteral("confirm_delete_prompt")]))
            return;
          if (!manager->delete_item(found->id)) throw core::RidodaError(definitions::kWriteFailed);
          requests._emit_data_changed(kDefinitionsKey, payload);
          app._show_status_message(QStringLiteral("Definition '") + name + QStringLiteral("' deleted permanently."));
        }
        _clear_product_form(stock_type);
      });
}

void DefinitionsScreen::_update_product_def_button_states(const QString& stock_type) {
  const QVariantMap form = def_form_of(pages, stock_type);
  const bool selected =
      ui_widgets::has_selection(AppServices::registry_widget<QTableWidget>(form, QStringLiteral("table")));
  ui_widgets::set_enabled(AppServices::registry_widget<QPushButton>(form, QStringLiteral("update_btn")), selected);
  ui_widgets::set_enabled(AppServices::registry_widget<QPushButton>(form, QStringLiteral("delete_btn")), selected);
}
