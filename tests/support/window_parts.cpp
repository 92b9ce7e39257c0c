#include "support/window_parts.h"

#include "modules/themes/custom_theme_manager.h"
#include "modules/zakat/zakat_calculator.h"
#include "support/shown_texts.h"
#include "ui/admin/admin_manager.h"
#include "ui/admin/admin_screen.h"
#include "ui/counter/counter_screen.h"
#include "ui/customers/crm_manager.h"
#include "ui/definitions/definitions_screen.h"
#include "ui/depots/depots_screen.h"
#include "ui/devices/devices_screen.h"
#include "ui/gold_batch/gold_batch_screen.h"
#include "ui/labels/labels_screen.h"
#include "ui/money/finance_manager.h"
#include "ui/money/money_screen.h"
#include "ui/profiles/transfer_screen.h"
#include "ui/repairs/repairs_screen.h"
#include "ui/reports/report_manager.h"
#include "ui/settings/settings_screen.h"
#include "ui/stock/stock_bundle_screen.h"
#include "ui/stock_status/stock_status_screen.h"
#include "ui/taxes/taxes_screen.h"
#include "ui/themes/app_theme_manager.h"
#include "ui/themes/themes_screen.h"
#include "ui/tools/tools_screen.h"
#include "ui/tools/utility_manager.h"
#include "ui/widgets/shortcuts.h"
#include "ui/window/main_window.h"
#include "ui/window/ui_builder.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <stdexcept>
#include <type_traits>

namespace testsupport {

void WindowDeleter::operator()(ZivazezEdovaRaz* window) const { delete window; }

OwnedWindow make_window(const QString& profile_file_path, const QString& profile_name,
                        const std::optional<QVariantMap>& user) {
  OwnedWindow window(new ZivazezEdovaRaz(profile_file_path, profile_name, user));
  shown_texts(*window);
  return window;
}

QHash<QString, QVariantMap>& stock_widgets(ZivazezEdovaRaz& window) { return window.stock_widgets; }

void open_stocks_subtab(ZivazezEdovaRaz& window, const QString& object_name) {
  window._open_stocks_subtab_by_object_name(object_name);
}
void open_depots_tab(ZivazezEdovaRaz& window) { window._open_depots_tab(); }
void safe_navigate_to_tab(ZivazezEdovaRaz& window, const QString& widget_attr_name) {
  window._safe_navigate_to_tab(widget_attr_name);
}
void navigate_to_item(ZivazezEdovaRaz& window, const QVariantMap& data) { window.navigate_to_item(data); }
void rebuild_shopping_category_tab(ZivazezEdovaRaz& window) { window.rebuild_shopping_category_tab(); }
void rebuild_customer_category_tab(ZivazezEdovaRaz& window) { window.rebuild_customer_category_tab(); }

QPointer<DashboardWorker>& dashboard_worker(ZivazezEdovaRaz& window) { return window._dashboard_worker; }
QTimer* dashboard_data_timer(ZivazezEdovaRaz& window) { return window.dashboard_data_timer; }

std::unique_ptr<QSignalSpy> data_changed_spy(ZivazezEdovaRaz& window) {
  return std::make_unique<QSignalSpy>(&window, &ZivazezEdovaRaz::data_changed);
}

namespace {

template <class Pointer>
auto* raw(Pointer& pointer) {
  if constexpr (requires { pointer.get(); })
    return pointer.get();
  else
    return static_cast<Pointer>(pointer);
}

template <class Held>
Held& held(Held* pointer, const char* name) {
  if (!pointer) {
    ADD_FAILURE() << "the window has no " << name;
    throw std::logic_error(name);
  }
  return *pointer;
}

template <class Part>
struct Tag {};

#define RIDODA_HELD_PART(Type, member) \
  Type& held_part(ZivazezEdovaRaz& window, Tag<Type>) { return held(raw(window.member), #member); }

RIDODA_HELD_PART(InterfaceBuilder, ui_builder)
RIDODA_HELD_PART(CounterScreen, counter_screen)
RIDODA_HELD_PART(GoldBatchScreen, gold_batch_screen)
RIDODA_HELD_PART(LabelsScreen, labels_screen)
RIDODA_HELD_PART(StockBundleScreen, stock_bundle_screen)
RIDODA_HELD_PART(ThemesScreen, themes_screen)
RIDODA_HELD_PART(MoneyScreen, money_screen)
RIDODA_HELD_PART(TaxesScreen, taxes_screen)
RIDODA_HELD_PART(DepotsScreen, depots_screen)
RIDODA_HELD_PART(DefinitionsScreen, definitions_screen)
RIDODA_HELD_PART(StockStatusScreen, stock_status_screen)
RIDODA_HELD_PART(RepairsScreen, repairs_screen)
RIDODA_HELD_PART(ToolsScreen, tools_screen)
RIDODA_HELD_PART(TransferScreen, transfer_screen)
RIDODA_HELD_PART(SettingsScreen, settings_screen)
RIDODA_HELD_PART(AdminScreen, admin_screen)
RIDODA_HELD_PART(DevicesScreen, devices_screen)
RIDODA_HELD_PART(cash::FinanceManager, finance_manager)
RIDODA_HELD_PART(crm::CRMManager, crm_manager)
RIDODA_HELD_PART(reports::ReportManager, report_manager)
RIDODA_HELD_PART(AdminManager, admin_manager)
RIDODA_HELD_PART(utils::UtilityManager, utility_manager)
RIDODA_HELD_PART(ui::themes::AppThemeManager, theme_manager)
RIDODA_HELD_PART(themes::CustomThemeManager, custom_theme_manager)
RIDODA_HELD_PART(ShortcutManager, shortcut_manager)

zakat::ZakatCalculator& held_part(ZivazezEdovaRaz& window, Tag<zakat::ZakatCalculator>) {
  return held(qobject_cast<zakat::ZakatCalculator*>(window.zakat_calculator), "zakat_calculator");
}

#undef RIDODA_HELD_PART

}  // namespace

template <class Part>
Part& part(ZivazezEdovaRaz& window) {
  if constexpr (std::is_base_of_v<Part, ZivazezEdovaRaz>)
    return window;
  else
    return held_part(window, Tag<Part>{});
}

template AppServices& part<AppServices>(ZivazezEdovaRaz&);
template WindowRequests& part<WindowRequests>(ZivazezEdovaRaz&);
template QMainWindow& part<QMainWindow>(ZivazezEdovaRaz&);
template AdminWidgets& part<AdminWidgets>(ZivazezEdovaRaz&);
template CounterWidgets& part<CounterWidgets>(ZivazezEdovaRaz&);
template CustomersWidgets& part<CustomersWidgets>(ZivazezEdovaRaz&);
template DefinitionsWidgets& part<DefinitionsWidgets>(ZivazezEdovaRaz&);
template DepotsWidgets& part<DepotsWidgets>(ZivazezEdovaRaz&);
template DevicesWidgets& part<DevicesWidgets>(ZivazezEdovaRaz&);
template MoneyWidgets& part<MoneyWidgets>(ZivazezEdovaRaz&);
template ReportsWidgets& part<ReportsWidgets>(ZivazezEdovaRaz&);
template RepairsWidgets& part<RepairsWidgets>(ZivazezEdovaRaz&);
template SettingsWidgets& part<SettingsWidgets>(ZivazezEdovaRaz&);
template StockStatusWidgets& part<StockStatusWidgets>(ZivazezEdovaRaz&);
template TaxesWidgets& part<TaxesWidgets>(ZivazezEdovaRaz&);
template ThemesWidgets& part<ThemesWidgets>(ZivazezEdovaRaz&);
template ToolsWidgets& part<ToolsWidgets>(ZivazezEdovaRaz&);
template TransferWidgets& part<TransferWidgets>(ZivazezEdovaRaz&);
template ShellWidgets& part<ShellWidgets>(ZivazezEdovaRaz&);
template InterfaceBuilder& part<InterfaceBuilder>(ZivazezEdovaRaz&);
template CounterScreen& part<CounterScreen>(ZivazezEdovaRaz&);
template GoldBatchScreen& part<GoldBatchScreen>(ZivazezEdovaRaz&);
template LabelsScreen& part<LabelsScreen>(ZivazezEdovaRaz&);
template StockBundleScreen& part<StockBundleScreen>(ZivazezEdovaRaz&);
template ThemesScreen& part<ThemesScreen>(ZivazezEdovaRaz&);
template MoneyScreen& part<MoneyScreen>(ZivazezEdovaRaz&);
template TaxesScreen& part<TaxesScreen>(ZivazezEdovaRaz&);
template DepotsScreen& part<DepotsScreen>(ZivazezEdovaRaz&);
template DefinitionsScreen& part<DefinitionsScreen>(ZivazezEdovaRaz&);
template StockStatusScreen& part<StockStatusScreen>(ZivazezEdovaRaz&);
template RepairsScreen& part<RepairsScreen>(ZivazezEdovaRaz&);
template ToolsScreen& part<ToolsScreen>(ZivazezEdovaRaz&);
template TransferScreen& part<TransferScreen>(ZivazezEdovaRaz&);
template SettingsScreen& part<SettingsScreen>(ZivazezEdovaRaz&);
template AdminScreen& part<AdminScreen>(ZivazezEdovaRaz&);
template DevicesScreen& part<DevicesScreen>(ZivazezEdovaRaz&);
template cash::FinanceManager& part<cash::FinanceManager>(ZivazezEdovaRaz&);
template crm::CRMManager& part<crm::CRMManager>(ZivazezEdovaRaz&);
template reports::ReportManager& part<reports::ReportManager>(ZivazezEdovaRaz&);
template AdminManager& part<AdminManager>(ZivazezEdovaRaz&);
template utils::UtilityManager& part<utils::UtilityManager>(ZivazezEdovaRaz&);
template ui::themes::AppThemeManager& part<ui::themes::AppThemeManager>(ZivazezEdovaRaz&);
template themes::CustomThemeManager& part<themes::CustomThemeManager>(ZivazezEdovaRaz&);
template ShortcutManager& part<ShortcutManager>(ZivazezEdovaRaz&);
template zakat::ZakatCalculator& part<zakat::ZakatCalculator>(ZivazezEdovaRaz&);

}  // namespace testsupport
