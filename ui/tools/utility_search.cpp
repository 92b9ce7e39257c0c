// The search page's side of the utility manager: the search over screens and records, and the
// hit rows it shows.

#include "ui/tools/utility_manager.h"

#include "core/logging.h"
#include "core/text_case.h"
#include "modules/crm/debt_manager.h"
#include "modules/crm/person_manager.h"
#include "modules/prompts.h"
#include "modules/services/repair_manager.h"
#include "modules/stock/product_definition_manager.h"
#include "modules/tools/record_search.h"
#include "ui/tools/search_results_model.h"
#include "ui/tools/tools_widgets.h"
#include "ui/context/app_services.h"

#include <QLineEdit>
#include <QTableView>

#include <exception>
#include <vector>

namespace utils {
namespace {

// The screen a label names, by the object name its page carries; two have no sub-tab page.
enum class Screen { Dashboard, Settings, Page };

// page is read for Screen::Page alone; the other two rows leave it empty and navigation_record
// supplies a fixed name instead. label holds UTF-8 text that is both searched and shown, while
// page is plain ASCII.
struct MenuEntry {
  const char* label;
  Screen screen;
  const char* page;
};

// Rows are tested in this order and each match becomes a hit of its own, so several labels may
// share a page: the term "depo" lists both "Depo Transferi" and "Depolar", and both lead to
// depots_tab. A page text must equal the object name the window's page carries, since the locator
// looks it up by that name.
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
QVariantMap navigation_record(const UtilityManager::ScreenLocator& locate_screen, const MenuEntry& entry) {
  const QString page = entry.screen == Screen::Dashboard  ? QStringLiteral("dashboard")
                       : entry.screen == Screen::Settings ? QStringLiteral("settings")
                                                          : QString::fromLatin1(entry.page);
  // locate_screen may still be unset. Calling an empty std::function throws
  // std::bad_function_call, which _perform_search would report as a failed read, so an unset
  // locator gives the same answer as a screen the window lacks.
  const auto [main_idx, sub_idx] = locate_screen ? locate_screen(page) : std::pair<int, QVariant>{-1, QVariant()};
  return {{QStringLiteral("type"), QStringLiteral("navigation")},
          {QStringLiteral("main_idx"), main_idx},
          {QStringLiteral("sub_idx"), sub_idx}};
}

QVariantMap record_of(const char* type, const QString& id) {
  return {{QStringLiteral("type"), QString::fromLatin1(type)}, {QStringLiteral("id"), id}};
}

// Hits listed per kind of record; a longer list helps nobody, a longer term does.
constexpr int kHitsPerGroup = 100;

// One group's hits, and a closing row when more records hold the term.
void add_group(core::db::BaseManagerBase* manager, const SearchSource& source, const QString& term,
               const QString& type_text, const char* prefix, const char* type,
               std::vector<SearchResultsModel::Hit>& hits) {
  // A manager the context does not hold skips its group without a message, and the search goes on
  // with the next group.
  if (!manager) return;
  const SearchHitRows found = search_records(*manager, source, term, kHitsPerGroup);
  // The prefix is decoded as UTF-8 because some callers pass Turkish letters, as in "Ürün: ". It
  // is put before the detail for display only: a karat detail of 22 reads "Ayar: 22", while the
  // record handed on holds just the type and the id.
  for (const SearchHitRow& row : found.rows)
    hits.push_back({type_text, row.name, QString::fromUtf8(prefix) + row.detail, record_of(type, row.id)});
  if (found.more) {
    // This row stands for no record, so it carries a navigation map with main_idx -1, as for a
    // screen the window lacks, and its go button has nowhere to lead.
    hits.push_back({type_text, QStringLiteral("…"),
                    QStringLiteral("İlk %1 sonuç listelendi; aramayı daraltın.").arg(kHitsPerGroup),
                    {{QStringLiteral("type"), QStringLiteral("navigation")}, {QStringLiteral("main_idx"), -1}}});
  }
}

// Describes how one definition table is searched. With by_barcode the barcode column is both
// matched and shown as the detail; without it only the name is matched, and karat_purity is shown
// but not searched. The stock type is passed as a parameter beside the condition, so each manager
// finds only definitions of its own type.
SearchSource definitions_source(stock::ProductDefinitionManager* manager, bool by_barcode) {
  SearchSource source{.lower_cased_columns = {QStringLiteral("name")},
                      .stored_columns = {},
                      .name_column = QStringLiteral("name"),
                      .detail_column = by_barcode ? QStringLiteral("barcode_header") : QStringLiteral("karat_purity"),
                      .condition = QStringLiteral("stock_type = %s"),
                      .condition_params = {}};
  if (by_barcode) source.stored_columns << QStringLiteral("barcode_header");
  // The source is built as an argument, before add_group can test the manager, so a null manager
  // has to be tolerated here as well. The condition then lacks its parameter, but add_group
  // returns before using it.
  if (manager) source.condition_params << manager->_stock_type_value();
  return source;
}

}  // namespace

// Collects the hits in a local list, screens first and then the record groups one after another,
// and hands them to the model in one call at the end or from the catch block. The term is
// normalised once and shared by all groups.
void UtilityManager::_perform_search() {
  SearchResultsModel* model = search_results_model(tools_widgets.search_results_table);
  if (!model || !tools_widgets.search_input) return;
  // Cleared before the length check, so a term that is too short leaves an empty list rather than
  // the hits of the previous search.
  model->clear();
  // The menu labels go through the same name_search_key, so both sides of the comparison are in
  // the same form. Spaces around the term are cut before counting: " a " counts as one character
  // and starts no search.
  const QString term = core::name_search_key(tools_widgets.search_input->text()).trimmed();
  // Counted in code points, as the user typed them.
  if (term.toUcs4().size() < 2) return;

  std::vector<SearchResultsModel::Hit> hits;
  try {
    for (const MenuEntry& entry : kMenuMap) {
      const QString label = QString::fromUtf8(entry.label);
      if (core::name_search_key(label).contains(term))
        hits.push_back({QStringLiteral("Menü / Ekran"), label, QStringLiteral("Sayfaya Git"),
                        navigation_record(locate_screen, entry)});
    }
    // The order of the groups decides what survives a failure: if the product read throws, the
    // screens and persons already collected are listed, and the scrap, ziynet, repair and debt
    // groups are not read.
    add_group(app.person_manager, person_search_source(), term, app.lang[QStringLiteral("person")], "Tel: ", "person",
              hits);
    add_group(app.product_manager, definitions_source(app.product_manager, true), term,
              app.lang[QStringLiteral("product")], "Barkod: ", "product_def", hits);
    add_group(app.scrap_manager, definitions_source(app.scrap_manager, false), term,
              app.lang[QStringLiteral("scrap_definition")], "Ayar: ", "scrap_def", hits);
    add_group(app.ziynet_manager, definitions_source(app.ziynet_manager, false), term,
              app.lang[QStringLiteral("ziynet_definition")], "Ayar: ", "ziynet_def", hits);
    add_group(app.repair_manager,
              two_text_search_source(QStringLiteral("customer_full_name"), QStringLiteral("product_description")), term,
              app.lang[QStringLiteral("repair_record")], "Ürün: ", "repair", hits);
    add_group(app.debt_manager,
              two_text_search_source(QStringLiteral("person_full_name"), QStringLiteral("description")), term,
              app.lang[QStringLiteral("debt_record")], "Açıklama: ", "debt", hits);
  } catch (const std::exception& e) {
    // What was found before the failing read stays listed.
    model->set_hits(std::move(hits));
    qCCritical(lc_config).noquote() << QStringLiteral("Arama sırasında kayıtlar okunamadı: ") + QString::fromUtf8(e.what());
    // Raised after set_hits, so the list already holds the hits the message speaks of.
    prompts::critical(app.dialog_parent(), QStringLiteral("Hata"),
                      QStringLiteral("Arama sırasında kayıtlar okunamadı; bulunanlar listelendi."));
    return;
  }
  model->set_hits(std::move(hits));
}

// Adds to the rows already in the model instead of replacing them; the next _perform_search clears
// them. Without a results table the hit is dropped.
void UtilityManager::_add_search_result(const QString& result_type, const QString& name, const QString& details,
                                        const QVariantMap& data) {
  if (SearchResultsModel* model = search_results_model(tools_widgets.search_results_table))
    model->append({result_type, name, details, data});
}

}  // namespace utils
