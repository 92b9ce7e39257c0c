// What every layout of the customer accounts page shares: the six quick actions and their keys,
// the table-focus key, the balance navigation strip, the person dialog and the affect-cash switch's
// store.

#include "ui/customers/customers_pages.h"

#include "core/records/settings_manager.h"
#include "modules/crm/crm_logging.h"
#include "modules/prompts.h"
#include "ui/customers/accounts_page_parts.h"
#include "ui/customers/crm_manager.h"
#include "ui/customers/customers_widgets.h"
#include "ui/context/app_services.h"
#include "ui/context/window_requests.h"
#include "ui/widgets/shortcuts.h"

#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <exception>

namespace {

// One quick action as constant text. `key` looks up both the button and the menu label, and the
// two label members are the fallbacks when the language has no entry. The callback is a member
// pointer, so the table needs no controller; bound() joins the two later.
struct ActionRow {
  const char* key;
  const char* button_label;
  const char* menu_label;
  void (crm::CRMManager::*callback)();
  const char* icon_name;
  const char* shortcut;
  const char* description_key;
  const char* description;
};

// The order here is the order in which the definitions are handed out, and Alt+1 to Alt+6 follow
// it. Moving a row without changing its key would break that match.
const ActionRow kActions[] = {
    {"cash", "NAKİT", "Nakit", &crm::CRMManager::_open_cash_transactions_dialog, "SP_ArrowDown", "Alt+1", "quick_cash",
     "Nakit islemleri"},
    {"product", "Altın", "Altın", &crm::CRMManager::_open_product_transactions_dialog, "SP_FileDialogNewFolder",
     "Alt+2", "quick_gold", "Altin islemleri"},
    {"scrap", "Hurda", "Hurda", &crm::CRMManager::_open_scrap_transactions_dialog, "SP_FileDialogBack", "Alt+3",
     "quick_scrap", "Hurda islemleri"},
    {"ziynet", "Ziynet", "Ziynet", &crm::CRMManager::_open_ziynet_transactions_dialog, "SP_FileDialogBack", "Alt+4",
     "quick_ziynet", "Ziynet islemleri"},
    {"exchange_transaction", "ÇEVİRİ", "Çeviri", &crm::CRMManager::_excel_action_exchange, "SP_BrowserReload", "Alt+5",
     "quick_exchange", "Ceviri islemleri"},
    {"transfer_transaction", "VİRMAN", "Virman", &crm::CRMManager::_excel_action_virman, "SP_DirLinkIcon", "Alt+6",
     "quick_transfer", "Virman islemleri"},
};

// An array, so that another key for the same jump needs only another entry; the registration loops
// over it.
const char* const kTableFocusKeys[] = {"Alt+T"};

// `method` of the controller the window holds now; nothing when it holds none.
std::function<void()> bound(crm::CRMManager* controller, void (crm::CRMManager::*method)()) {
  // The pointer is fixed at the time of binding. A null one makes the callback do nothing, and a
  // controller set afterwards is not noticed, so callbacks must be fetched again once it exists.
  return [controller, method] {
    if (controller) (controller->*method)();
  };
}

}  // namespace

namespace accounts_page {

QString format_shortcut_tooltip(const QString& shortcut) { return shortcut; }

QList<AccountActionDefinition> account_action_definitions(AppServices& app, WindowRequests& requests) {
  const core::SafeLangDict& lang = app.lang;
  crm::CRMManager* controller = requests.crm_controller();
  QList<AccountActionDefinition> definitions;
  for (const ActionRow& row : kActions) {
    const QString key = QString::fromLatin1(row.key);
    // Both labels use one key, so a translation replaces the two alike; only the fallbacks differ,
    // as in "NAKİT" on the button and "Nakit" in the menu.
    definitions.append({.button_label = lang.get(key, QString::fromUtf8(row.button_label)),
                        .menu_label = lang.get(key, QString::fromUtf8(row.menu_label)),
                        .callback = bound(controller, row.callback),
                        .icon_name = QString::fromLatin1(row.icon_name),
                        .shortcut = QString::fromLatin1(row.shortcut),
                        .description = lang.get(QString::fromLatin1(row.description_key), QString::fromUtf8(row.description))});
  }
  return definitions;
}

// Derived from the definitions instead of a second list, so a shortcut runs the same callback as
// its button.
QList<AccountActionShortcut> account_action_shortcuts(AppServices& app, WindowRequests& requests) {
  QList<AccountActionShortcut> shortcuts;
  for (const AccountActionDefinition& definition : account_action_definitions(app, requests))
    shortcuts.append({definition.callback, definition.shortcut, definition.description});
  return shortcuts;
}

void register_account_action_shortcuts(AppServices& app, WindowRequests& requests, QWidget* widget) {
  ShortcutManager* manager = requests.shortcut_controller();
  // Without a shortcut manager nothing is registered and no error is raised, so this has to be
  // called after the window has one.
  if (!manager) return;
  for (const AccountActionShortcut& shortcut : account_action_shortcuts(app, requests))
    manager->add(widget, shortcut.shortcut, shortcut.callback, shortcut.description);
}

void register_account_table_focus_shortcuts(AppServices& app, WindowRequests& requests, QWidget* widget) {
  ShortcutManager* manager = requests.shortcut_controller();
  if (!manager) return;
  const QString description = app.lang.get(QStringLiteral("focus_account_table"), QStringLiteral("Cari tabloya git"));
  // Announced once per call, before the keys are added, and skipped when there is no manager.
  notify_focus_key_registration(widget);
  for (const char* key : kTableFocusKeys)
    manager->add(widget, QString::fromLatin1(key),
                 bound(requests.crm_controller(), &crm::CRMManager::_focus_account_history_table_top), description);
}

// Builds the strip and leaves its buttons and position label in `widgets`, where other code can
// reach them. A second call overwrites those pointers, so they refer to the newest strip. The bar
// has no parent; the caller places it.
QWidget* create_account_balance_navigation_widget(AppServices& app, WindowRequests& requests, CustomersWidgets& widgets,
                                                  const QString& button_style) {
  auto* bar = new QWidget;
  auto* layout = new QHBoxLayout(bar);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  auto* up = new QPushButton(QStringLiteral("▲"));
  auto* down = new QPushButton(QStringLiteral("▼"));
  auto* position = new QLabel(QStringLiteral("0 / 0"));
  widgets.acc_balance_up_btn = up;
  widgets.acc_balance_down_btn = down;
  widgets.acc_balance_position_lbl = position;
  position->setAlignment(Qt::AlignCenter);
  position->setMinimumWidth(64);
  position->setStyleSheet(QStringLiteral("font-weight: bold;"));

  // Both buttons get the same setup from this table. Up steps by -1 to a newer transaction, down
  // by +1 to an older one.
  const struct {
    QPushButton* button;
    const char* tooltip_key;
    const char* tooltip;
    int step;
  } steps[] = {{up, "newer_transaction_balance", "Daha yeni işleme çık", -1},
               {down, "older_transaction_balance", "Daha eski işleme in", +1}};
  // The click handlers keep these addresses, so both objects must outlive the buttons. The step is
  // copied into the closure because the table is gone once this function returns.
  AppServices* window = &app;
  WindowRequests* asks = &requests;
  for (const auto& s : steps) {
    s.button->setFixedSize(30, 28);
    s.button->setCursor(Qt::PointingHandCursor);
    s.button->setToolTip(app.lang.get(QString::fromLatin1(s.tooltip_key), QString::fromUtf8(s.tooltip)));
    // Without a style of its own the theme's button padding (16 px a side) leaves the arrow no room.
    s.button->setStyleSheet(button_style.isEmpty() ? QStringLiteral("padding: 0px;") : button_style);
    // The controller is the one the window holds at the click.
    QObject::connect(s.button, &QPushButton::clicked, s.button, [window, asks, step = s.step] {
      window->_safe_ui_call(QStringLiteral("_navigate_excel_account_balance"), [asks, step] {
        if (crm::CRMManager* controller = asks->crm_controller()) controller->_navigate_excel_account_balance(step);
      });
    });
  }
  layout->addWidget(up);
  layout->addWidget(position, 1);
  layout->addWidget(down);
  return bar;
}

// The dialog is built on first use and kept in `widgets`. Closing it only hides it, as
// delete-on-close is not set, so later calls show the same one again.
void show_compact_account_info_dialog(AppServices& app, CustomersWidgets& widgets) {
  QDialog* dialog = widgets.acc_info_dialog;
  if (!dialog) {
    dialog = new QDialog(app.dialog_parent());
    dialog->setWindowTitle(app.lang.get(QStringLiteral("person_info"), QStringLiteral("Kişi Bilgileri")));
    dialog->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Not modal, so the page behind stays usable while the details are open.
    dialog->setModal(false);
    dialog->setMinimumWidth(320);
    auto* form = new QFormLayout(dialog);
    // The labels themselves move in, so the dialog follows what the statement writes into them;
    // the compact pages keep them hidden until now.
    const struct {
      const char* key;
      const char* caption;
      QLabel* field;
    } rows[] = {{"full_name", "Ad Soyad:", widgets.lbl_ad_soyad},
                {"phone", "Telefon:", widgets.lbl_telefon},
                {"address", "Adres:", widgets.lbl_adres}};
    for (const auto& row : rows) {
      // A label that is null gets no row, and the dialog is built from the rest.
      if (!row.field) continue;
      // addRow makes the dialog the label's new parent, so the label leaves its old place and will
      // be deleted with the dialog.
      form->addRow(app.lang.get(QString::fromLatin1(row.key), QString::fromUtf8(row.caption)), row.field);
      row.field->show();
    }
    widgets.acc_info_dialog = dialog;
  }
  // Fitted at every call, since the texts may have grown or shrunk since the last one; raising and
  // activating then bring a dialog that is already open to the front.
  dialog->adjustSize();
  dialog->show();
  dialog->raise();
  dialog->activateWindow();
}

// Only Qt::Checked stores true; unchecked and partially checked both store false. A failed write
// is caught here, logged with its raw text and shown to the user in the wording of
// shown_failure_text.
void store_affect_cash_setting(AppServices& app, int state) {
  try {
    app.settings_manager->set_setting(QStringLiteral("affect_cash_in_accounts"), state == Qt::Checked);
  } catch (const std::exception& error) {
    qCCritical(lc_crm).noquote() << QStringLiteral("affect_cash_in_accounts could not be stored: ") +
                                        QString::fromUtf8(error.what());
    prompts::critical(app.dialog_parent(), QStringLiteral("Hata"),
                      QStringLiteral("Ayar kaydedilemedi: ") + crm::shown_failure_text(error));
  }
}

}  // namespace accounts_page
