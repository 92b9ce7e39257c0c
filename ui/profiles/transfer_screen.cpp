// The data transfer page's behaviour: filling its lists, loading the target profile's accounts,
// and one transfer run behind both profiles' passwords.

#include "ui/profiles/transfer_screen.h"

#include "core/auth/auth_repository.h"
#include "core/clock.h"
#include "core/logging.h"
#include "core/records/data_manager.h"
#include "modules/cash/account_managers.h"
#include "modules/crm/person_manager.h"
#include "modules/prompts.h"
#include "modules/stock/product_definition_manager.h"
#include "modules/transfer/money_transfer.h"
#include "modules/transfer/profile_packages.h"
#include "ui/widgets/busy_dialog.h"
#include "ui/widgets/error_text.h"
#include "ui/widgets/name_picker.h"
#include "ui/profiles/transfer_widgets.h"
#include "ui/context/app_services.h"
#include "ui/context/refresh_bus.h"
#include "ui/context/window_requests.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>

#include <memory>
#include <optional>
#include <vector>

namespace {

struct Package {
  const char* key;
  QPointer<QCheckBox> TransferWidgets::*box;
  const char* summary_item;
  const char* stock_type;  // the definition packages' stock type
};

const Package kPackages[] = {
    {"customers", &TransferWidgets::transfer_chk_customers, "<li>Tüm Müşteri Tanımları</li>", nullptr},
    {"def_product", &TransferWidgets::transfer_chk_def_product, "<li>Altın Tanımları</li>", "Product"},
    {"def_scrap", &TransferWidgets::transfer_chk_def_scrap, "<li>Hurda Tanımları</li>", "Scrap"},
    {"def_ziynet", &TransferWidgets::transfer_chk_def_ziynet, "<li>Ziynet Tanımları</li>", "Ziynet"},
    {"services", &TransferWidgets::transfer_chk_services, "<li>Hizmet Tanımları ve Kayıtları</li>", nullptr},
};

void add_account_entries(QComboBox* combo, const AppServices& w, const auto& cash_accounts, const auto& card_accounts) {
  const QString cash_prefix = w.lang.get(QStringLiteral("prefix_cash"), QStringLiteral("Cash"));
  const QString card_prefix = w.lang.get(QStringLiteral("prefix_bank"), QStringLiteral("Bank"));
  for (const auto& account : cash_accounts)
    combo->addItem(cash_prefix + QStringLiteral(": ") + account.name, QStringList{QStringLiteral("cash"), account.id});
  for (const auto& account : card_accounts)
    combo->addItem(card_prefix + QStringLiteral(": ") + account.name, QStringList{QStringLiteral("card"), account.id});
}

// Asks for a profile's password when it has one. False when the user cancelled or the password
// is wrong (the wrong one is said in a box).
bool profile_password_accepted(QWidget* w, core::auth::AuthRepository& auth, const QString& profile_id,
                               const QString& title, const QString& label, const QString& wrong_text) {
  if (!auth.has_admin_password(profile_id)) return true;
  const std::optional<QString> typed = prompts::active().text_input(w, title, label, QString(), true);
  if (!typed) return false;
  if (auth.verify_profile_password(*typed, profile_id)) return true;
  prompts::critical(w, QStringLiteral("Hata"), wrong_text);
  return false;
}

// The busy dialog of one run, closed however the run ends.
class BusyWindow {
 public:
  explicit BusyWindow(QWidget* parent) : dialog_(new LoadingDialog(QStringLiteral("Veriler aktarılıyor..."), parent)) {
    dialog_->show();
    QApplication::processEvents();
  }
  ~BusyWindow() { close(); }
  BusyWindow(const BusyWindow&) = delete;
  BusyWindow& operator=(const BusyWindow&) = delete;
  void close() {
    if (!dialog_) return;
    dialog_->close();
    dialog_->deleteLater();
    dialog_ = nullptr;
  }

 private:
  QPointer<LoadingDialog> dialog_;
};

}  // namespace

TransferScreen::TransferScreen(AppServices& app, WindowRequests& requests, TransferWidgets& transfer_widgets,
                               QHash<QString, QVariantMap>& stock_widgets, QObject* parent)
    : QObject(parent), app(app), requests(requests), transfer_widgets(transfer_widgets), stock_widgets(stock_widgets) {
  // The pickers follow the writers' own refreshes and the tab change only: a picker keeps what is typed.
  app.refresh_bus->watch(this, QStringLiteral("transfer_selectors"),
                         {QStringLiteral("profiles"), QStringLiteral("persons"), QStringLiteral("depots"),
                          QStringLiteral("financial_accounts")},
                         [this] {
                           this->app._safe_ui_call(QStringLiteral("_populate_transfer_tab_combos"),
                                                   &TransferScreen::_populate_transfer_tab_combos, this);
                         },
                         &RefreshBus::never_on_commit);
}

void TransferScreen::_populate_transfer_tab_combos() {
  if (transfer_widgets.transfer_target_profile_combo) {
    QSignalBlocker block(transfer_widgets.transfer_target_profile_combo);
    app._fill_combo_preserve_selection(transfer_widgets.transfer_target_profile_combo, other_profile_names());
  }
  // While the window opens the names are left to its refresh of the pickers.
  if (transfer_widgets.transfer_customer_select_combo && !app._startup_phase) {
    const QStringList names = app.person_manager->get_person_names();
    set_picker_names(transfer_widgets.transfer_customer_select_combo, names, names);
  }
  if (transfer_widgets.transfer_stock_depot_combo) {
    QSignalBlocker block(transfer_widgets.transfer_stock_depot_combo);
    app._fill_combo_preserve_selection(transfer_widgets.transfer_stock_depot_combo, app._get_accessible_depots());
  }
  if (transfer_widgets.transfer_finance_source_combo) {
    QComboBox* combo = transfer_widgets.transfer_finance_source_combo;
    const QVariant remembered = combo->currentData();
    QSignalBlocker block(combo);
    combo->clear();
    add_account_entries(combo, app, app._get_accessible_cash_accounts(), app._get_accessible_card_accounts());
    if (remembered.isValid() && !remembered.toStringList().isEmpty()) {
      const int index = combo->findData(remembered);
      if (index >= 0) combo->setCurrentIndex(index);
    }
  }
  // The blocked target combo announced no change, so its accounts are loaded here.
  if (transfer_widgets.transfer_finance_target_combo) _on_transfer_target_profile_changed();
}

void TransferScreen::_on_transfer_target_profile_changed() {
  if (!transfer_widgets.transfer_target_profile_combo || !transfer_widgets.transfer_finance_target_combo) return;
  QComboBox* accounts = transfer_widgets.transfer_finance_target_combo;
  const QString target_name = transfer_widgets.transfer_target_profile_combo->currentText();
  if (target_name.isEmpty()) {
    accounts->clear();
    return;
  }
  try {
    core::db::DataManager target(app.data_manager->db, target_name);
    cash::CashAccountManager cash_accounts(target);
    cash::CardAccountManager card_accounts(target);
    accounts->clear();
    add_account_entries(accounts, app, cash_accounts.get_all(), card_accounts.get_all());
  } catch (const std::exception& e) {
    qCCritical(lc_config).noquote() << QStringLiteral("Hedef profil kasaları yüklenemedi: ") +
                                           QString::fromUtf8(e.what());
    accounts->clear();
  }
}

void TransferScreen::_execute_data_transfer() {
  if (!transfer_widgets.transfer_target_profile_combo) {
    qCWarning(lc_config).noquote() << QStringLiteral(
        "Data transfer requested but 'transfer_target_profile_combo' is missing. Skipping to avoid crash.");
    prompts::warning(app.dialog_parent(), QStringLiteral("Uyarı"),
                     QStringLiteral("Veri aktarım arayüzü bu kullanıcı için aktif değil veya yüklenemedi."));
    return;
  }
  const QString target_name = transfer_widgets.transfer_target_profile_combo->currentText();
  if (target_name.isEmpty()) {
    prompts::warning(app.dialog_parent(), QStringLiteral("Uyarı"), QStringLiteral("Lütfen bir hedef profil seçin."));
    return;
  }
  const bool move =
      transfer_widgets.transfer_action_combo && transfer_widgets.transfer_action_combo->currentIndex() == 1;

  try {
    if (!profile_password_accepted(
            app.dialog_parent(), *app.auth_repo, app.data_manager->profile_id, QStringLiteral("Kaynak Profil Onayı"),
            QLatin1Char('\'') + app.profile_name + QStringLiteral("' profili için şifrenizi girin:"),
            QStringLiteral("Kaynak profil şifresi yanlış!")))
      return;
  } catch (const std::exception& e) {
    qCCritical(lc_config).noquote() << QStringLiteral("Kaynak profil şifresi okunamadı: ") +
                                           QString::fromUtf8(e.what());
    prompts::critical(app.dialog_parent(), QStringLiteral("Hata"),
                      QStringLiteral("Kaynak profil şifresi okunamadı: ") + shown_error(e));
    return;
  }

  std::unique_ptr<core::db::DataManager> target;
  try {
    target = std::make_unique<core::db::DataManager>(app.data_manager->db, target_name);
    core::auth::AuthRepository target_auth(target->db, target->profile_id);
    if (!profile_password_accepted(app.dialog_parent(), target_auth, target->profile_id,
                                   QStringLiteral("Hedef Profil Onayı"),
                                   QLatin1Char('\'') + target_name + QStringLiteral("' profili için şifreyi girin:"),
                                   QStringLiteral("Hedef profil şifresi yanlış!")))
      return;
  } catch (const std::exception& e) {
    prompts::critical(app.dialog_parent(), QStringLiteral("Hata"),
                      QStringLiteral("Hedef profil okunamadı: ") + shown_error(e));
    return;
  }

  std::vector<const Package*> chosen;
  QString summary = QStringLiteral("<b>Kaynak:</b> ") + app.profile_name.toHtmlEscaped() +
                    QStringLiteral("<br><b>Hedef:</b> ") + target_name.toHtmlEscaped() +
                    QStringLiteral("<br><b>işlem:</b> ") +
                    (move ? QStringLiteral("Taşıma") : QStringLiteral("Kopyalama")) +
                    QStringLiteral("<br><br><b>Aktarılacak Veriler:</b><ul>");
  for (const Package& package : kPackages) {
    const QPointer<QCheckBox>& box = transfer_widgets.*package.box;
    if (!box || !box->isChecked()) continue;
    chosen.push_back(&package);
    summary += QString::fromUtf8(package.summary_item);
  }
  const QString typed_amount =
      transfer_widgets.transfer_finance_amount ? transfer_widgets.transfer_finance_amount->text() : QString();
  const core::Decimal amount = transfer::read_amount(typed_amount);
  const QString currency = transfer_widgets.transfer_finance_currency
                               ? transfer_widgets.transfer_finance_currency->currentText()
                               : QString();
  // The money package runs last, after every record package.
  const bool with_money = amount.sign() > 0;
  if (with_money) {
    summary += QStringLiteral("<li><b>Finansal Virman:</b> ") + typed_amount.toHtmlEscaped() + QLatin1Char(' ') +
               currency.toHtmlEscaped() + QStringLiteral("</li>");
  }
  summary += QStringLiteral("</ul><br>Bu işlemi onaylıyor musunuz?");

  if (chosen.empty() && !with_money) {
    prompts::warning(
        app.dialog_parent(), QStringLiteral("Uyarı"),
        QStringLiteral("Lütfen aktarılacak en az bir veri türü seçin veya finansal transfer tutarı girin."));
    return;
  }
  // The summary is markup with its names escaped; the window's plain confirmation would show the tags.
  prompts::Message confirmation;
  confirmation.icon = prompts::Icon::Question;
  confirmation.title = QStringLiteral("Aktarımı Onayla");
  confirmation.text = summary;
  confirmation.rich_text = true;
  confirmation.parent = app.dialog_parent();
  confirmation.buttons = {app.lang[QStringLiteral("yes")], app.lang[QStringLiteral("no")]};
  confirmation.escape_button = 1;
  if (prompts::active().message(confirmation) != 0) return;

  BusyWindow busy(app.dialog_parent());
  QStringList results;
  try {
    for (const Package* package : chosen) {
      const QString key = QString::fromLatin1(package->key);
      if (key == QLatin1String("customers")) {
        const int count = transfer::transfer_customers(*app.person_manager, *target, move);
        results << QStringLiteral("- ") + QString::number(count) + QStringLiteral(" müşteri aktarıldı.");
      } else if (key == QLatin1String("services")) {
        const transfer::ServiceCopy copied = transfer::transfer_services(*app.data_manager, *target, move);
        results << QStringLiteral("- ") + QString::number(copied.definitions) + QStringLiteral(" hizmet tanımı ve ") +
                       QString::number(copied.jobs) + QStringLiteral(" iş kaydı aktarıldı.");
      } else {
        const QString stock_type = QString::fromLatin1(package->stock_type);
        stock::ProductDefinitionManager* source = app._get_definition_manager(stock_type);
        stock::ProductDefinitionManager target_definitions(*target, stock_type);
        const transfer::DefinitionCopy copied =
            transfer::copy_product_definitions(source->get_all(), target_definitions, move ? source : nullptr);
        results << QStringLiteral("- ") + QString::number(copied.copied) + QStringLiteral(" adet ") + stock_type +
                       QStringLiteral(" tanımı aktarıldı.");
      }
    }
    if (with_money) {
      transfer::transfer_money(
          {.source = transfer_widgets.transfer_finance_source_combo
                         ? transfer_widgets.transfer_finance_source_combo->currentData().toStringList()
                         : QStringList(),
           .target = transfer_widgets.transfer_finance_target_combo
                         ? transfer_widgets.transfer_finance_target_combo->currentData().toStringList()
                         : QStringList(),
           .amount = amount,
           .currency = currency,
           .transaction_date = core::now().date().toString(QStringLiteral("dd.MM.yyyy")),
           .source_profile_name = app.profile_name,
           .target_profile_name = target_name},
          *app.cash_managers, *app.card_managers, *target);
      results << QStringLiteral("- ") + transfer::amount_text(amount) + QLatin1Char(' ') + currency +
                     QStringLiteral(" transfer edildi.");
    }
  } catch (const std::exception& e) {
    busy.close();
    qCCritical(lc_config).noquote() << QStringLiteral("Veri aktarım hatası: ") + QString::fromUtf8(e.what());
    prompts::critical(app.dialog_parent(), QStringLiteral("Kritik Hata"),
                      QStringLiteral("Aktarım sırasında bir hata oluştu: ") + shown_error(e));
    return;
  }
  busy.close();
  prompts::information(app.dialog_parent(), QStringLiteral("işlem Başarılı"),
                       QStringLiteral("Veri aktarımı tamamlandı.\n\n") + results.join(QLatin1Char('\n')));
  // What moved away leaves this profile's pickers.
  if (move) requests.reload_related_combos();
}
