// The search page's side of the utility manager: the search over screens and records, and the
// hit rows it shows.

#include "ui/window/utility_manager.h"

#include "core/logging.h"
#include "core/records/records_people.h"
#include "core/records/records_stock.h"
#include "core/text_case.h"
#include "modules/crm/debt_manager.h"
#include "modules/crm/person_manager.h"
#include "modules/prompts.h"
#include "modules/services/repair_manager.h"
#include "modules/stock/product_definition_manager.h"
#include "ui/tools/search_results_model.h"
#include "ui/window/main_window.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>

#include <exception>
#include <vector>

namespace utils {
namespace {

// The screen a label names, by the object name its page carries; two have no sub-tab page.
enum class Screen { Dashboard, Settings, Page };

struct MenuEntry {
  const char* label;
  Screen screen;
  const char* page;
};

const MenuEntry kMenuMap[] = {
    {"Genel Durum / Özet", Screen::Dashboard, ""},
    {"Ürün Alış Ekranı", Screen::Page, "pos_Product_Purchase"},
    {"Ürün Satış Ekranı", Screen::Page, "pos_Product_Sale"},
    {"Hurda Alış Ekranı", Screen::Page, "pos_Scrap_Purchase"},
    {"Hurda Satış Ekranı", Screen::Page, "pos_Scrap_Sale"},
    {"Ürün Stok Durumu", Screen::Page, "stock_status_Product"},
    {"Ürün Tanımlama", Screen::Page, "product_definitions_Product"},
    {"Hurda Stok Durumu", Screen::Page, "stock_status_Scrap"},
    {"Hurda Tanımlama", Screen::Page, "product_definitions_Scrap"},
    // Transfers between depots are made on the depots page.
    {"Depo Transferi", Screen::Page, "depots_tab"},
    {"Tamir Takip", Screen::Page, "repair_tab"},
    {"Gelir Ekle", Screen::Page, "income_tab"},
    {"Gider Ekle", Screen::Page, "expense_tab"},
    {"Hızlı Cari (Borç Al/Ver)", Screen::Page, "accounts_tab"},
    {"Hesaplar Arası Transfer", Screen::Page, "account_transfer_tab"},
    {"Vadeli İşlemler", Screen::Page, "scheduled_transactions_tab"},
    {"Nakit Kasalar", Screen::Page, "cash_accounts_tab"},
    {"Kart Hesapları", Screen::Page, "card_accounts_tab"},
    {"Depolar", Screen::Page, "depots_tab"},
    {"Müşteri Yönetimi", Screen::Page, "contacts_manage_tab"},
    {"Müşteri Geçmişi / Ekstre", Screen::Page, "accounts_tab"},
    {"Cari Hesaplar (Detaylı)", Screen::Page, "accounts_tab"},
    {"Döviz İşlemleri", Screen::Page, "currency_exchange_tab"},
    {"Raporlama", Screen::Page, "report_tab"},
    {"Ajanda", Screen::Page, "agenda_tab"},
    {"Hesap Makinesi", Screen::Page, "calculator_tab"},
    {"Ayarlar", Screen::Settings, ""},
};

// {"type": "navigation", "main_idx", "sub_idx"} of the entry's screen in this window; a screen the
// window lacks (no right to it) gives main_idx -1 and no sub_idx, which navigates nowhere.
QVariantMap navigation_record(const ZivazezEdovaRaz& w, const MenuEntry& entry) {
  int main_idx = -1;
  QVariant sub_idx;
  if (w.tabs) {
    if (entry.screen == Screen::Dashboard) {
      main_idx = w.dashboard_tab_widget ? w.tabs->indexOf(w.dashboard_tab_widget) : -1;
    } else if (entry.screen == Screen::Settings) {
      main_idx = w.settings_category_widget ? w.tabs->indexOf(w.settings_category_widget) : -1;
    } else {
      const QString page = QString::fromLatin1(entry.page);
      for (int i = 0; i < w.tabs->count() && main_idx < 0; ++i) {
        QTabWidget* sub_tabs = w._resolve_sub_tab_widget(w.tabs->widget(i));
        if (!sub_tabs) continue;
        for (int j = 0; j < sub_tabs->count(); ++j) {
          QWidget* candidate = sub_tabs->widget(j);
          if (candidate && candidate->objectName() == page) {
            main_idx = i;
            sub_idx = j;
            break;
          }
        }
      }
    }
  }
  return {{QStringLiteral("type"), QStringLiteral("navigation")},
          {QStringLiteral("main_idx"), main_idx},
          {QStringLiteral("sub_idx"), sub_idx}};
}

QVariantMap record_of(const char* type, const QString& id) {
  return {{QStringLiteral("type"), QString::fromLatin1(type)}, {QStringLiteral("id"), id}};
}

// The Unicode default lower case. Only U+0130 (İ) lower-cases to more than one character and only
// U+03A3 (Σ) depends on its neighbours; any other text without surrogates maps one to one, which
// Qt does without ICU's copies. A search lower-cases every name of 100,000 records.
QString default_lower(const QString& text) {
  for (const QChar c : text) {
    if (c.unicode() == 0x0130 || c.unicode() == 0x03A3 || c.isSurrogate()) return core::unicode_lower(text);
  }
  return text.toLower();
}

bool lower_contains(const QString& field, const QString& term) {
  return !field.isEmpty() && default_lower(field).contains(term);
}

// The hits of one definitions manager (Product definitions also match by their barcode as stored).
void definition_hits(stock::ProductDefinitionManager* manager, const QString& term, bool by_barcode,
                     const QString& type_text, const char* prefix, const char* type,
                     std::vector<SearchResultsModel::Hit>& hits) {
  if (!manager) return;
  for (const core::db::ProductDefinition& d : manager->get_all()) {
    const bool barcode_hit = by_barcode && !d.barcode.isEmpty() && d.barcode.contains(term);
    if (!barcode_hit && !lower_contains(d.product_name, term)) continue;
    const QString& detail = by_barcode ? d.barcode : d.karat_purity;
    hits.push_back({type_text, d.product_name, QString::fromUtf8(prefix) + detail, record_of(type, d.id)});
  }
}

}  // namespace

void UtilityManager::_perform_search() {
  ZivazezEdovaRaz& w = *main_app;
  SearchResultsModel* model = search_results_model(w.search_results_table);
  if (!model || !w.search_input) return;
  model->clear();
  const QString term = default_lower(w.search_input->text()).trimmed();
  // Counted in code points, as the user typed them.
  if (term.toUcs4().size() < 2) return;

  std::vector<SearchResultsModel::Hit> hits;
  try {
    for (const MenuEntry& entry : kMenuMap) {
      const QString label = QString::fromUtf8(entry.label);
      if (default_lower(label).contains(term))
        hits.push_back({QStringLiteral("Menü / Ekran"), label, QStringLiteral("Sayfaya Git"), navigation_record(w, entry)});
    }
    if (w.person_manager) {
      const QString type_text = w.lang[QStringLiteral("person")];
      // The rows get_all gives, read as list rows only.
      for (const crm::PersonListRow& p : w.person_manager->get_person_list_rows()) {
        if (!p.phone_number.contains(term) && !lower_contains(p.full_name, term)) continue;
        hits.push_back({type_text, p.full_name, QStringLiteral("Tel: ") + p.phone_number, record_of("person", p.id)});
      }
    }
    definition_hits(w.product_manager, term, true, w.lang[QStringLiteral("product")], "Barkod: ", "product_def", hits);
    definition_hits(w.scrap_manager, term, false, w.lang[QStringLiteral("scrap_definition")], "Ayar: ", "scrap_def", hits);
    definition_hits(w.ziynet_manager, term, false, w.lang[QStringLiteral("ziynet_definition")], "Ayar: ", "ziynet_def",
                    hits);
    if (w.repair_manager) {
      const QString type_text = w.lang[QStringLiteral("repair_record")];
      for (const core::db::RepairRecord& r : w.repair_manager->get_all()) {
        if (!lower_contains(r.customer_full_name, term) && !lower_contains(r.product_description, term)) continue;
        hits.push_back({type_text, r.customer_full_name, QStringLiteral("Ürün: ") + r.product_description,
                        record_of("repair", r.id)});
      }
    }
    if (w.debt_manager) {
      const QString type_text = w.lang[QStringLiteral("debt_record")];
      for (const core::db::DebtRecord& d : w.debt_manager->get_all()) {
        if (!lower_contains(d.person_full_name, term) && !lower_contains(d.description, term)) continue;
        hits.push_back({type_text, d.person_full_name, QStringLiteral("Açıklama: ") + d.description,
                        record_of("debt", d.id)});
      }
    }
  } catch (const std::exception& e) {
    // What was found before the failing read stays listed.
    model->set_hits(std::move(hits));
    qCCritical(lc_config).noquote() << QStringLiteral("Arama sırasında kayıtlar okunamadı: ") + QString::fromUtf8(e.what());
    prompts::critical(&w, QStringLiteral("Hata"),
                      QStringLiteral("Arama sırasında kayıtlar okunamadı; bulunanlar listelendi."));
    return;
  }
  model->set_hits(std::move(hits));
}

void UtilityManager::_add_search_result(const QString& result_type, const QString& name, const QString& details,
                                        const QVariantMap& data) {
  if (SearchResultsModel* model = search_results_model(main_app->search_results_table))
    model->append({result_type, name, details, data});
}

}  // namespace utils
