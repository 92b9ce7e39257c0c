#pragma once

// What a screen may ask of the running window: the loading overlay, the area refreshes whose
// screens show its writes, navigation and the window's shared controllers. The window is its one
// implementation; a screen that asks nothing of it is not handed one.

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

class LoadingDialog;
class ShortcutManager;

namespace crm {
class CRMManager;
}
namespace utils {
class UtilityManager;
}

class WindowRequests {
 public:
  // The loading overlay; nested shows need as many hides.
  virtual void _show_loading(const QString& message = QStringLiteral("Veriler okunuyor...")) = 0;
  virtual void _hide_loading() = 0;
  // Shows the loading overlay for its lifetime; a failed show leaves nothing to hide.
  class LoadingScope {
   public:
    LoadingScope(WindowRequests& requests, const QString& message) : requests_(requests) {
      requests_._show_loading(message);
    }
    ~LoadingScope() { requests_._hide_loading(); }
    LoadingScope(const LoadingScope&) = delete;
    LoadingScope& operator=(const LoadingScope&) = delete;

   private:
    WindowRequests& requests_;
  };
  [[nodiscard]] LoadingScope _loading_scope(const QString& message = QStringLiteral("Veriler okunuyor...")) {
    return LoadingScope(*this, message);
  }
  // The window's area refreshes and signals, for screens whose writes other screens show.
  virtual void update_all_displays(bool show_loading = true) = 0;
  virtual void refresh_dashboard_cards() = 0;
  virtual void refresh_account_balances() = 0;
  virtual void refresh_current_account_table() = 0;
  virtual void refresh_cash_table() = 0;
  virtual void refresh_staff_table() = 0;
  virtual void refresh_definition_tables() = 0;
  virtual void reload_definition_tables() = 0;
  virtual void reload_related_combos() = 0;
  virtual void _refresh_crm_ui() = 0;
  virtual void _refresh_finance_ui() = 0;
  virtual void _refresh_repairs_ui() = 0;
  virtual void _refresh_services_ui(const QString& key, const QVariant& payload) = 0;
  virtual void _refresh_staff_ui() = 0;
  virtual void _refresh_stock_ops_ui() = 0;
  virtual void _reload_product_definition_models(const std::optional<QString>& stock_type = std::nullopt) = 0;
  virtual void update_product_comboboxes(bool force = false) = 0;
  virtual void update_depot_displays() = 0;
  virtual void _navigate_to_tab_by_name(const QString& widget_attr_name) = 0;
  // Whether the main tab shown now is the page of that name ("finance_tab_widget", …).
  virtual bool _page_shown(const QString& widget_attr_name) = 0;
  // The window's controllers other screens call into; nullptr before the window has made them.
  virtual crm::CRMManager* crm_controller() = 0;
  virtual utils::UtilityManager* utility_controller() = 0;
  virtual ShortcutManager* shortcut_controller() = 0;
  virtual void _emit_data_changed(const QString& key, const QVariantMap& payload = QVariantMap()) = 0;
  virtual void dispatch_transaction_complete(const QString& source = QStringLiteral("unknown"),
                                             const QVariantMap& payload = QVariantMap()) = 0;
  // The loading overlay's dialog while one shows, for work that drives its bar; else nullptr.
  virtual LoadingDialog* _find_visible_loading_dialog() = 0;

 protected:
  WindowRequests() = default;
  ~WindowRequests() = default;
  WindowRequests(const WindowRequests&) = delete;
  WindowRequests& operator=(const WindowRequests&) = delete;
};
