// The builder itself: the main tab configuration, the assistant page and the category pages with
// the sub-tabs the signed-in user may open.

#include "ui/window/ui_builder.h"

#include "core/config.h"
#include "core/records/settings_manager.h"
#include "core/account/tenant_manager.h"
#include "ui/ai/ai_tab.h"
#include "ui/services/services_widget.h"
#include "ui/window/main_window.h"
#include "ui/window/page_build_queue.h"
#include "ui/zakat/zakat_screen.h"

#include <QTabWidget>
#include <QWidget>

#include <memory>

InterfaceBuilder::InterfaceBuilder(ZivazezEdovaRaz& app) : DashboardPage(app), main_app(app) {}

InterfaceBuilder::~InterfaceBuilder() = default;

// Queues the step while the queue still accepts steps, otherwise runs it before returning. Once
// the queue has announced its end its timer is stopped and `add` does not restart it, so a late
// step must run here. Errors differ too: the queue logs what a step throws and carries on, whereas
// a direct build throws to the caller. `category` lets the queue drop the step if the container is
// gone, and move it forward on request.
void InterfaceBuilder::build_page(QObject* category, std::function<void()> build) {
  if (page_queue && page_queue->taking_steps())
    page_queue->add(category, std::move(build));
  else
    build();
}

// The numbers are fixed ids, not positions: the boss view yields 2, 3, 6, plus 7 when there is a
// token, with gaps where tabs are left out. Code that maps a tab to its page must go by the id and
// not by the index in the list.
InterfaceBuilder::MainTabsConfig InterfaceBuilder::get_main_tabs_config() {
  const bool boss = main_app.is_boss_mode;
  const core::SafeLangDict& lang = main_app.lang;
  MainTabsConfig config;
  if (!boss) config.append({1, lang.get(QStringLiteral("cat_shopping"), QStringLiteral("Alışveriş"))});
  config.append({2, lang.get(QStringLiteral("cat_money"), QStringLiteral("Para İşlemleri"))});
  config.append({3, lang.get(QStringLiteral("cat_stocks"), QStringLiteral("Stok İşlemleri"))});
  if (!boss) config.append({4, lang.get(QStringLiteral("cat_customers"), QStringLiteral("Müşteri İşlemleri"))});
  if (!boss) config.append({5, lang.get(QStringLiteral("cat_services"), QStringLiteral("Hizmetler"))});
  config.append({6, lang.get(QStringLiteral("cat_tools"), QStringLiteral("Araçlar"))});
  // A missing token and an empty one count the same: no assistant tab.
  const std::optional<QString> token = main_app.tenant_manager->get_api_token();
  if (token && !token->isEmpty()) config.append({7, QStringLiteral("AI Asistan")});
  return config;
}

QWidget* InterfaceBuilder::create_ai_tab() {
  auto* page = new AITab(&main_app);
  page->setObjectName(QStringLiteral("ai_tab"));
  return page;
}

// The screens of the sub-tabs come with their own subsystems; until then each sub-tab holds an
// empty page under the object name navigation looks for.
QWidget* InterfaceBuilder::sub_tab_page(const QString& object_name) {
  auto* page = new QWidget;
  page->setObjectName(object_name);
  return page;
}

namespace {

// One row of a category's table. The `const char*` fields must point to string literals, as only
// the pointer is kept; `default_text` is read as UTF-8, `key` and `permission` as Latin-1.
struct SubTab {
  const char* key;
  const char* default_text;
  const char* permission;
  QString object_name;
};

// Decides now, builds perhaps later: the permission is asked during this call, while the page
// itself may be made in a later turn of the event loop. A refused tab leaves no trace in the
// container. Tabs are appended as their steps run, and the queue keeps the order within one
// category, so the order of the calls is the order on screen.
void add_allowed(InterfaceBuilder& builder, QTabWidget* container, const SubTab& tab,
                 std::function<QWidget*(const QString&)> make_page, bool also_requires = true) {
  ZivazezEdovaRaz& app = builder.main_app;
  // Tested before the permission, so a tab ruled out by the view never reaches `has_permission`.
  if (!also_requires) return;
  if (!app.has_permission(QString::fromLatin1(tab.permission))) return;
  // The step owns copies of the maker, the name and the translated title, because `tab` is often a
  // temporary that is gone when a queued step runs. The raw `container` is good for as long as the
  // queue drops steps of a deleted category.
  builder.build_page(container, [container, make_page = std::move(make_page), name = tab.object_name,
                                 title = app.lang.get(QString::fromLatin1(tab.key), QString::fromUtf8(tab.default_text))] {
    container->addTab(make_page(name), title);
  });
}

}  // namespace

// Returns the container at once; with a queue its tabs follow later, so a caller must not expect
// them to be there yet. The makers capture `this`, which means the builder has to outlive the
// queued steps.
QWidget* InterfaceBuilder::build_shopping_category() {
  auto* container = new QTabWidget;
  const auto make = [this](const QString& name) {
    // "pos_<stock type>_<direction>"
    const QStringList parts = name.split(QLatin1Char('_'));
    // "pos_Scrap_Sale" splits into "pos", "Scrap" and "Sale", so the call receives "Scrap" and
    // "Sale". `value` gives an empty string for a missing part instead of reading past the end.
    QWidget* page = create_pos_style_tab(parts.value(1), parts.value(2));
    page->setObjectName(name);
    return page;
  };
  // The object names are also the arguments of the page: changing one here changes which stock
  // type or direction the maker asks for.
  const SubTab tabs[] = {
      {"gold_purchase_pos", "Gold Purchase (POS)", "perm_product_purchase", QStringLiteral("pos_Product_Purchase")},
      {"gold_sale_pos", "Gold Sale (POS)", "perm_product_sale", QStringLiteral("pos_Product_Sale")},
      {"scrap_purchase", "Scrap Purchase", "perm_scrap_purchase", QStringLiteral("pos_Scrap_Purchase")},
      {"scrap_sale", "Scrap Sale", "perm_scrap_sale", QStringLiteral("pos_Scrap_Sale")},
      {"ziynet_purchase", "Ziynet Purchase", "perm_ziynet_purchase", QStringLiteral("pos_Ziynet_Purchase")},
      {"ziynet_sale", "Ziynet Sale", "perm_ziynet_sale", QStringLiteral("pos_Ziynet_Sale")},
  };
  for (const SubTab& tab : tabs) add_allowed(*this, container, tab, make);
  // Both names refer to the same widget, so they have to be set together.
  main_app.shopping_tab_widget = container;
  main_app.trading_tab_widget = container;
  return container;
}

QWidget* InterfaceBuilder::build_finance_category() {
  const bool boss = main_app.is_boss_mode;
  auto* container = new QTabWidget;
  // Maps the object name to its page. Each matched branch falls through to the shared
  // `setObjectName`; an unmatched name returns early, since `sub_tab_page` names its page itself.
  const auto make = [this](const QString& name) {
    QWidget* page = nullptr;
    if (name == QLatin1String("income_tab"))
      page = create_income_subtab();
    else if (name == QLatin1String("expense_tab"))
      page = create_expense_subtab();
    else if (name == QLatin1String("account_transfer_tab"))
      page = create_account_transfer_subtab();
    else if (name == QLatin1String("scheduled_transactions_tab"))
      page = create_scheduled_transactions_subtab();
    else if (name == QLatin1String("cash_accounts_tab"))
      page = _create_cash_content();
    else if (name == QLatin1String("card_accounts_tab"))
      page = _create_cards_content();
    else if (name == QLatin1String("currency_exchange_tab"))
      page = create_currency_exchange_tab();
    else
      return sub_tab_page(name);
    page->setObjectName(name);
    return page;
  };
  // In the boss view only the account views stay; the posting pages are not even asked about.
  add_allowed(*this, container, {"tab_add_income", "Add Income", "perm_add_income", QStringLiteral("income_tab")}, make, !boss);
  add_allowed(*this, container, {"tab_add_expense", "Add Expense", "perm_add_expense", QStringLiteral("expense_tab")}, make, !boss);
  add_allowed(*this, container,
              {"tab_account_transfer", "Inter-Account Transfer", "perm_transfer", QStringLiteral("account_transfer_tab")}, make, !boss);
  add_allowed(*this, container,
              {"tab_scheduled_transactions", "Scheduled Transactions", "perm_scheduled", QStringLiteral("scheduled_transactions_tab")},
              make, !boss);
  // `also_requires` keeps its default of true here and on the next tab, so in the boss view this
  // category holds two tabs at most, each still subject to its permission.
  add_allowed(*this, container, {"tab_cash_accounts", "Cash Accounts", "perm_cash_view", QStringLiteral("cash_accounts_tab")}, make);
  add_allowed(*this, container, {"tab_card_accounts", "Card Accounts", "perm_card_view", QStringLiteral("card_accounts_tab")}, make);
  add_allowed(*this, container,
              {"tab_currency_exchange", "Currency Exchange", "perm_exchange", QStringLiteral("currency_exchange_tab")}, make, !boss);
  main_app.finance_tab_widget = container;
  main_app.cash_tab_widget = container;
  return container;
}

QWidget* InterfaceBuilder::build_stock_category() {
  auto* container = new QTabWidget;
  const QString definitions_prefix = QStringLiteral("product_definitions_");
  const QString status_prefix = QStringLiteral("stock_status_");
  // The prefixes are captured by value, as the maker may run after this function has returned.
  const auto make = [this, definitions_prefix, status_prefix](const QString& name) {
    // The rest of the name after the prefix is the stock type: "product_definitions_Scrap" passes
    // "Scrap". A new type therefore needs only a new table row, provided the page's own builder
    // knows it.
    if (name.startsWith(definitions_prefix)) return create_product_definitions_subtab(name.mid(definitions_prefix.size()));
    if (name == QLatin1String("categories_tab")) return create_category_manage_tab();
    if (name == QLatin1String("depots_tab")) return create_depots_tab();
    if (name.startsWith(status_prefix)) {
      QWidget* page = create_stock_status_subtab(name.mid(status_prefix.size()));
      page->setObjectName(name);
      return page;
    }
    return sub_tab_page(name);
  };
  const SubTab tabs[] = {
      {"product_status_tab", "Gold Stock", "perm_stock_product", QStringLiteral("stock_status_Product")},
      {"product_def_tab", "Gold Definitions", "perm_def_product", QStringLiteral("product_definitions_Product")},
      {"scrap_status_tab", "Scrap Stock", "perm_stock_scrap", QStringLiteral("stock_status_Scrap")},
      {"scrap_def_tab", "Scrap Definitions", "perm_def_scrap", QStringLiteral("product_definitions_Scrap")},
      {"ziynet_status_tab", "Ziynet Stock", "perm_stock_ziynet", QStringLiteral("stock_status_Ziynet")},
      {"ziynet_def_tab", "Ziynet Definitions", "perm_def_ziynet", QStringLiteral("product_definitions_Ziynet")},
      {"manage_depots", "Depots", "perm_depots", QStringLiteral("depots_tab")},
      // Categories have no code of their own: whoever defines gold products manages them.
      {"categories_tab", "Categories", "perm_def_product", QStringLiteral("categories_tab")},
  };
  for (const SubTab& tab : tabs) add_allowed(*this, container, tab, make);
  // With queued pages the container is still empty and this changes nothing; QTabWidget makes the
  // first tab added to it current on its own.
  container->setCurrentIndex(0);
  main_app.stocks_tab_widget = container;
  return container;
}

QWidget* InterfaceBuilder::build_customer_category() {
  // Held until complete: a failing page builder leaves no half-built category behind.
  auto owned = std::make_unique<QTabWidget>();
  // The steps need a plain pointer that stays valid after `release` hands the container to the
  // caller.
  QTabWidget* container = owned.get();
  add_allowed(*this, container,
              {"tab_current_accounts", "Current Accounts", "perm_accounts", QStringLiteral("accounts_tab")},
              [this](const QString& name) {
                QWidget* page = create_accounts_tab();
                page->setObjectName(name);
                return page;
              });
  add_allowed(*this, container,
              {"tab_customer_management", "Customer Management", "perm_contacts", QStringLiteral("contacts_manage_tab")},
              [this](const QString& name) {
                QWidget* page = create_contacts_manage_subtab();
                page->setObjectName(name);
                return page;
              });
  // Set only after both tabs went through, so an exception from a direct build leaves these
  // members as they were.
  main_app.contacts_tab_widget = container;
  main_app.customers_tab_widget = container;
  return owned.release();
}

// Each tab brings its own maker instead of sharing one that chooses by name, so no fallback page
// is needed here.
QWidget* InterfaceBuilder::build_services_category() {
  auto* container = new QTabWidget;
  add_allowed(*this, container,
              {"tab_repair_tracking", "Repair Tracking (Legacy)", "perm_repair", QStringLiteral("repair_tab")},
              [this](const QString& name) {
                QWidget* page = create_repair_tab();
                page->setObjectName(name);
                return page;
              });
  add_allowed(*this, container,
              {"tab_services_operations", "Services & Operations", "perm_services", QStringLiteral("services_operations_tab")},
              [this](const QString& name) {
                auto* page = new ServicesWidget(main_app, main_app);
                page->setObjectName(name);
                return page;
              });
  main_app.services_tab_widget = container;
  main_app.repair_tab_widget = container;
  return container;
}

QWidget* InterfaceBuilder::build_tools_category() {
  auto* container = new QTabWidget;
  // Chooses the page by object name, so a name in the table below must match one of these strings
  // exactly; otherwise the tab opens on an empty page.
  const auto make = [this](const QString& name) {
    if (name == QLatin1String("report_tab")) {
      QWidget* page = create_report_tab();
      page->setObjectName(name);
      return page;
    }
    if (name == QLatin1String("agenda_tab")) {
      QWidget* page = create_agenda_tab();
      page->setObjectName(name);
      return page;
    }
    if (name == QLatin1String("search_tab")) {
      QWidget* page = create_search_tab();
      page->setObjectName(name);
      return page;
    }
    if (name == QLatin1String("calculator_tab")) {
      QWidget* page = create_calculator_tab();
      page->setObjectName(name);
      return page;
    }
    if (name == QLatin1String("zakat_tab")) {
      // The zakat page's widgets and handlers live on its screen object, a child of the window.
      QWidget* page = (new ZakatScreen(main_app, *this))->create_zakat_tab();
      page->setObjectName(name);
      return page;
    }
    return sub_tab_page(name);
  };
  const SubTab tabs[] = {
      {"tab_reporting", "Reporting", "perm_reports", QStringLiteral("report_tab")},
      {"tab_agenda", "Agenda", "perm_agenda", QStringLiteral("agenda_tab")},
      {"tab_search", "Search", "perm_search", QStringLiteral("search_tab")},
      {"tab_calculator", "Calculator", "perm_calculator", QStringLiteral("calculator_tab")},
      // The customer calculation inside the zakat page has its own code; the page needs the store one.
      {"tab_zakat_calculator", "Zakat Calculator", "perm_zakat", QStringLiteral("zakat_tab")},
  };
  // Every call copies `make` into its own step, so the local lambda and table may go out of scope
  // before the pages are built.
  for (const SubTab& tab : tabs) add_allowed(*this, container, tab, make);
  main_app.tools_tab_widget = container;
  return container;
}

// Looks up the colours of the theme named in the settings. If that name is not in the catalogue,
// the flag decides: with it set the first theme's colours are returned, without it an empty map,
// which the caller must be ready for.
QMap<QString, QString> InterfaceBuilder::current_theme_colours(bool fall_back_to_first) const {
  const QString theme_name =
      main_app.settings_manager->get_setting(QStringLiteral("theme_name"), QStringLiteral("Green Harmony")).toString();
  const core::OrderedMap<core::ColourMap>* catalogue = &main_app.all_themes;
  // Only an empty window catalogue is replaced by the application's themes; one that merely lacks
  // the name is kept, and its first entry serves below.
  if (fall_back_to_first && catalogue->size() == 0) catalogue = &core::APP_THEMES();
  const core::ColourMap* record = catalogue->find(theme_name);
  // The size is checked again because `begin` of an empty catalogue must not be dereferenced.
  if (!record && fall_back_to_first && catalogue->size() > 0) record = &catalogue->begin()->second;
  QMap<QString, QString> colours;
  if (record)
    for (const auto& [key, value] : *record) colours.insert(key, value);
  return colours;
}
