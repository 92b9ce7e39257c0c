/*
 * Implements the helpers that screens share through the window: permission checks, dialogs and
 * status messages, icons, the depots and accounts a user may use, and the choice of manager for a
 * stock type. The access rules read role, permissions and allowed ids from `current_user` at each
 * call, so a changed user record takes effect at the next call. Many helpers use the managers and
 * the dialog parent without a null test, so the window has to set these first.
 */
#include "ui/context/app_services.h"

#include "core/logging.h"
#include "modules/cash/account_managers.h"
#include "modules/container.h"
#include "modules/crm/person_manager.h"
#include "modules/prompts.h"
#include "modules/reports/excel_report_generator.h"
#include "modules/reports/report_generator.h"
#include "modules/stock/depot_manager.h"
#include "ui/widgets/widget_registry.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QHash>
#include <QMainWindow>
#include <QMetaEnum>
#include <QStatusBar>
#include <QStyle>

// Both are defined here because the header only forward-declares the container and the report
// writers, and their unique_ptr members need the complete types to destroy them.
AppServices::AppServices() = default;
AppServices::~AppServices() = default;

bool AppServices::has_permission(const QString& perm_id) const {
  if (current_user.value(QStringLiteral("role")).toString() == QLatin1String("admin")) return true;
  // Permissions come either as the text "ALL" or as a list of codes. A missing entry defaults to
  // an empty list and so grants nothing.
  const QVariant permissions = current_user.value(QStringLiteral("permissions"), QVariantList());
  const int type = permissions.typeId();
  // Text is tested before lists because toStringList would turn a single text into a one-item
  // list; here a text equal to `perm_id` grants nothing, only "ALL" does.
  if (type == QMetaType::QString) return permissions.toString() == QLatin1String("ALL");
  if (type == QMetaType::QVariantList || type == QMetaType::QStringList) return permissions.toStringList().contains(perm_id);
  return false;
}

bool AppServices::_show_confirm_dialog(const QString& title, const QString& message) {
  return prompts::confirm(dialog_parent_, title, message, lang[QStringLiteral("yes")], lang[QStringLiteral("no")]);
}

void AppServices::_show_status_message(const QString& message, int timeout) {
  // When the parent is not a main window, the message goes to the log only.
  if (auto* window = qobject_cast<QMainWindow*>(dialog_parent_)) window->statusBar()->showMessage(message, timeout);
  qCInfo(lc_config).noquote() << QStringLiteral("Status message: ") + message;
}

QIcon AppServices::_get_icon(const QString& icon_name) const {
  // A PNG from the resources folder wins, then one from "Resources" relative to the working
  // directory; only when neither exists does the style's own icon stand in.
  for (const QString& folder : {core::RESOURCES_DIR(), QStringLiteral("Resources")}) {
    const QString path = folder + QLatin1Char('/') + icon_name + QStringLiteral(".png");
    if (QFileInfo::exists(path)) return QIcon(path);
  }
  static const QHash<QString, QStyle::StandardPixmap> mapped{
      {QStringLiteral("dashboard"), QStyle::SP_TitleBarMenuButton},
      {QStringLiteral("home"), QStyle::SP_ComputerIcon},
      {QStringLiteral("transaction"), QStyle::SP_FileDialogDetailedView},
      {QStringLiteral("stock"), QStyle::SP_FileDialogListView},
      {QStringLiteral("repair"), QStyle::SP_ToolBarHorizontalExtensionButton},
      {QStringLiteral("transactions"), QStyle::SP_FileLinkIcon},
      {QStringLiteral("cash"), QStyle::SP_DriveHDIcon},
      {QStringLiteral("card"), QStyle::SP_DriveNetIcon},
      {QStringLiteral("depot"), QStyle::SP_DirHomeIcon},
      {QStringLiteral("contacts"), QStyle::SP_DesktopIcon},
      {QStringLiteral("accounts"), QStyle::SP_DirLinkIcon},
      {QStringLiteral("exchange"), QStyle::SP_BrowserReload},
      {QStringLiteral("report"), QStyle::SP_DialogApplyButton},
      {QStringLiteral("agenda"), QStyle::SP_FileDialogDetailedView},
      {QStringLiteral("search"), QStyle::SP_FileDialogStart},
      {QStringLiteral("calculator"), QStyle::SP_CommandLink},
      {QStringLiteral("settings"), QStyle::SP_DirOpenIcon},
  };
  if (mapped.contains(icon_name)) return dialog_parent_->style()->standardIcon(mapped.value(icon_name));
  // Names outside the table may be Qt's own, such as "SP_DirIcon", resolved through the enum's
  // meta data. An unknown name falls through to an empty icon.
  if (icon_name.startsWith(QLatin1String("SP_"))) {
    const QMetaEnum pixmaps = QMetaEnum::fromType<QStyle::StandardPixmap>();
    bool ok = false;
    const int value = pixmaps.keyToValue(icon_name.toLatin1().constData(), &ok);
    if (ok) return dialog_parent_->style()->standardIcon(static_cast<QStyle::StandardPixmap>(value));
  }
  return QIcon();
}

QStringList AppServices::_person_names_for_new_page() {
  if (_startup_phase || !person_manager) return {};
  return person_manager->get_person_names();
}

QStringList AppServices::_get_accessible_depots() {
  const QStringList names = depot_manager->get_depot_names();
  const bool is_admin = current_user.value(QStringLiteral("role")).toString() == QLatin1String("admin");
  // Only an admin gets the default depot when none is defined, so the list is not empty for that
  // role. For other users no depots, or no allowed ids, means an empty list.
  if (names.isEmpty() && is_admin) return {core::get_default_depot_name()};
  if (is_admin) return names;
  const QStringList allowed = current_user.value(QStringLiteral("allowed_depots")).toStringList();
  if (allowed.isEmpty()) return {};
  QStringList allowed_names;
  // The user record holds ids while the pages work with names, so the ids are translated first.
  for (const auto& depot : depot_manager->get_all())
    if (allowed.contains(depot.id)) allowed_names.append(depot.name);
  // Each allowed depot gives its name once, in the order of the name list.
  QStringList out;
  // Taking each match out of `allowed_names` handles equal names: with names A, A, B and one
  // allowed depot called A, the first A is taken, the second finds nothing left, and the result is
  // A once.
  for (const QString& name : names) {
    const qsizetype i = allowed_names.indexOf(name);
    if (i < 0) continue;
    out.append(name);
    allowed_names.removeAt(i);
  }
  return out;
}

std::vector<core::db::CashAccount> AppServices::_get_accessible_cash_accounts() {
  return filter_accessible_accounts(cash_account_manager->get_all(), current_user,
                                    QStringLiteral("allowed_cash_accounts"));
}

std::vector<core::db::CardAccount> AppServices::_get_accessible_card_accounts() {
  return filter_accessible_accounts(card_account_manager->get_all(), current_user,
                                    QStringLiteral("allowed_card_accounts"));
}

// Unrecognised text, an empty one included, ends at the scrap manager rather than at null.
// _get_definition_manager must keep the same branches, or stock and definitions of one type would
// come from different managers.
stock::StockManager* AppServices::_get_stock_manager(const QString& stock_type) const {
  if (stock_type == QLatin1String("Product") || stock_type == QStringLiteral("Altın")) return stock_manager;
  if (stock_type == QLatin1String("Ziynet")) return ziynet_stock_manager;
  return scrap_stock_manager;
}

stock::StockManager* AppServices::_get_stock_manager(core::StockType stock_type) const {
  return _get_stock_manager(core::value(stock_type));
}

stock::ProductDefinitionManager* AppServices::_get_definition_manager(const QString& stock_type) const {
  if (stock_type == QLatin1String("Product") || stock_type == QStringLiteral("Altın")) return product_manager;
  if (stock_type == QLatin1String("Ziynet")) return ziynet_manager;
  return scrap_manager;
}

stock::ProductDefinitionManager* AppServices::_get_definition_manager(core::StockType stock_type) const {
  return _get_definition_manager(core::value(stock_type));
}

void AppServices::_log_ui_call_failure(const QString& name, const QString& text) {
  qCCritical(lc_config).noquote() << QStringLiteral("UI refresh call failed (") + name + QStringLiteral("): ") + text;
}

// A scroll area paints its content on its viewport, so updating the area itself would not redraw
// the rows. update() only schedules the painting, which happens when control returns to the event
// loop or _pulse_ui runs it.
void AppServices::_safe_repaint(QWidget* widget) {
  if (!widget) return;
  try {
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget))
      area->viewport()->update();
    else
      widget->update();
  } catch (...) {
  }
}

// Handles every pending event, not just painting: clicks and timers can run here, so a caller must
// expect its widgets and data to have changed on return.
void AppServices::_pulse_ui() {
  try {
    QApplication::processEvents();
  } catch (...) {
  }
}

QVariant AppServices::registry_value(QObject* widget) { return ui_widgets::registry_value(widget); }

QObject* AppServices::registry_object(const QVariantMap& entry, const QString& key) {
  return ui_widgets::registry_object(entry, key);
}

// Selection is kept by text, not by index, as the new list may be ordered differently. If "B" was
// chosen and the items are now C, B, it stays "B" at index 1; if "B" is gone, the combo keeps what
// addItems left, normally the first item. The combo's change signals fire along the way, since
// they are not blocked.
void AppServices::_fill_combo_preserve_selection(QComboBox* combo, const QStringList& items) {
  if (!combo) return;
  const QString remembered = combo->currentText();
  combo->clear();
  combo->addItems(items);
  if (items.contains(remembered)) combo->setCurrentIndex(combo->findText(remembered));
}

// Text passes through unchanged; the overload below turns the enum into its text, so callers can
// hand over either form and get a string.
QString AppServices::_normalize_stock_type(const QString& stock_type) { return stock_type; }

QString AppServices::_normalize_stock_type(core::StockType stock_type) { return core::value(stock_type); }

// Asks and reports in one step: a refusal has already been shown to the user when false comes
// back, so the caller only has to stop.
bool AppServices::_ensure_delete_permission() {
  const bool allowed =
      current_user.value(QStringLiteral("role")).toString() == QLatin1String("admin") ||
      current_user.value(QStringLiteral("permissions")).toStringList().contains(QStringLiteral("delete_all"));
  if (!allowed)
    prompts::critical(dialog_parent_, QStringLiteral("Yetki Hatası"),
                      QStringLiteral("Bu kaydı silmeye yetkiniz yok.\n(Yönetici onayı gerekir)"));
  return allowed;
}
