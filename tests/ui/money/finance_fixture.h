/*
 * Opens a real window over a prepared language file and lets money tests seed and inspect it
 * through the same managers and widgets the pages use. SetUp writes the texts and creates the
 * prompts but opens no window, so a test calls open() before any helper that reaches into win.
 * Seeding helpers add records through the managers and return ids; pick_cash() then brings the
 * page up to date, and the model, summary and prompt helpers take back what is shown. The window
 * and the scripted prompts are shared by all of these, and the window goes first at the end.
 */
#pragma once

// A signed-in window with its money pages, scripted prompts, a language file with the pages'
// texts, and short ways to seed accounts and movements and to read the pages back.

#include "support/combo_texts.h"
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QTableView>
#include <QTest>

#include <memory>
#include <utility>

#include "core/config.h"
#include "core/ids.h"
#include "core/records/records_money.h"
#include "modules/cash/account_managers.h"
#include "modules/cash/financial_transaction_manager.h"
#include "modules/container.h"
#include "support/scripted_prompts.h"
#include "support/shown_texts.h"
#include "support/window_fixture.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"
#include "ui/money/finance_manager.h"
#include "ui/money/money_widgets.h"
#include "ui/money/transaction_list_model.h"

namespace financetest {

class FinanceTest : public testsupport::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // The file has to be in place before a test calls open(), so that the window finds these
    // texts.
    write_language();
    prompts = std::make_unique<testsupport::ScriptedPrompts>();
  }
  void TearDown() override {
    // The window goes before the prompts, so it cannot ask a prompt object that is already gone;
    // the base class cleans up last.
    win.reset();
    prompts.reset();
    WindowTest::TearDown();
  }

  static void write_language() {
    // Expected texts in the tests come from here, so a changed value must be changed there too.
    // Parts in braces, such as {name} and {count}, are places to be filled in.
    const QVariantMap texts{{"app_title", testsupport::TEST_APP_TITLE},
                            {"warning", "Uyarı"},
                            {"error", "Hata"},
                            {"yes", "Evet"},
                            {"no", "Hayır"},
                            {"default_depot_name", "Merkez"},
                            {"default_cash_account_name", "Ana Kasa"},
                            {"cash", "Nakit"},
                            {"card", "Kart"},
                            {"net", "Net"},
                            {"income", "Gelir"},
                            {"expense", "Gider"},
                            {"date", "Tarih"},
                            {"transaction_type", "Tür"},
                            {"amount", "Tutar"},
                            {"description", "Açıklama"},
                            {"edit", "Düzenle"},
                            {"delete", "Sil"},
                            {"existing_item", "Zaten kayıtlı"},
                            {"confirm_delete_cash_account", "{name} silinsin mi?"},
                            {"confirm_delete_prompt", "emin misiniz?"},
                            {"no_selection", "Lütfen bir {item_type} seçin."},
                            {"financial_transaction", "Finansal İşlem"},
                            {"process_error", "İşlem hatası"},
                            {"confirm_delete_transactions", "{count} işlem silinsin mi?"},
                            {"status_pending", "Bekliyor"}};
    // Opening a file for writing does not create its folder, so the folder is made first.
    QDir().mkpath(core::LANG_DIR());
    QFile file(core::LANG_DIR() + QStringLiteral("/TR.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(QJsonObject::fromVariantMap(texts)).toJson());
  }

  void open(const std::optional<QVariantMap>& user = std::nullopt) {
    win = open_window(user);
    // Waits up to 60 seconds with the event loop running, because the startup phase ends some time
    // after the window is created.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !testsupport::part<AppServices>(*win)._startup_phase; }, 60000));
  }
  cash::FinanceManager& finance() { return testsupport::part<cash::FinanceManager>(*win); }

  // Adds the account and also registers a manager for its own table, named cash_transactions_ plus
  // the id; without that entry cash_manager() would find nothing for it. Take main_cash() before
  // this call, as it returns the smallest key and a new id may sort ahead of it.
  QString add_cash(const QString& name) {
    core::db::CashAccount account;
    account.name = name;
    testsupport::part<AppServices>(*win).cash_account_manager->add_item(account);
    testsupport::part<AppServices>(*win).cash_managers->insert(
        account.id,
        testsupport::part<AppServices>(*win).container->make_financial_manager("cash_transactions_" + account.id));
    return account.id;
  }
  // The card counterpart of add_cash(), with its own table prefix and manager map.
  QString add_card(const QString& name) {
    core::db::CardAccount account;
    account.name = name;
    testsupport::part<AppServices>(*win).card_account_manager->add_item(account);
    testsupport::part<AppServices>(*win).card_managers->insert(
        account.id,
        testsupport::part<AppServices>(*win).container->make_financial_manager("card_transactions_" + account.id));
    return account.id;
  }
  // The window's first cash account: the profile's "Ana Kasa".
  QString main_cash() const { return testsupport::part<AppServices>(*win).cash_managers->firstKey(); }
  // An id without a registered manager gives a null pointer, so create the account first.
  cash::FinancialTransactionManager* cash_manager(const QString& id) const {
    return testsupport::part<AppServices>(*win).cash_managers->value(id);
  }

  // The base amount is set equal to the original amount whatever the currency: 100 USD is stored
  // with a base of 100, without conversion. The date is text in day.month.year form.
  QString add_movement(cash::FinancialTransactionManager* manager, const QString& type, double amount,
                       const QString& currency = "TRY", const QString& date = "10.03.2026",
                       const std::optional<QString>& related = std::nullopt) {
    core::db::FinancialTransaction t{.transaction_date = date, .transaction_type = type, .original_amount = amount,
                                     .currency = currency, .base_amount = amount, .description = "hareket"};
    t.related_id = related;
    manager->add_item(t);
    return t.id;
  }

  // Picks the account in the cash selector (the list and summary follow the change).
  void pick_cash(const QString& id) {
    // Refreshes the selectors first, since an account just added need not be in the list yet.
    testsupport::part<cash::FinanceManager>(*win).update_all_account_combos();
    QComboBox* selector = testsupport::part<MoneyWidgets>(*win).cash_account_selector_combo;
    const int index = selector->findData(id);
    // findData() gives -1 for an id that is not listed, and selecting -1 would clear the choice.
    ASSERT_GE(index, 0);
    selector->setCurrentIndex(index);
    // Setting the index that is already current emits no change, so the display is refreshed
    // explicitly to pick up new movements.
    testsupport::part<cash::FinanceManager>(*win).update_cash_transaction_display();
  }
  // The result is null if the table holds another kind of model.
  TransactionListModel* cash_model() const {
    return qobject_cast<TransactionListModel*>(testsupport::part<MoneyWidgets>(*win).cash_transaction_table->model());
  }
  // The movement's id sits in the user data of column 1. A result of -1 means it is not in the
  // current list, for instance because another account is picked.
  int row_of(const QString& id) const {
    for (int r = 0; r < cash_model()->rowCount(); ++r)
      if (cash_model()->index(r, 1).data(Qt::UserRole).toString() == id) return r;
    return -1;
  }

  // The summary's rows as "label|value".
  static QStringList summary_rows(QWidget* summary) {
    QStringList out;
    auto* form = qobject_cast<QFormLayout*>(summary ? summary->layout() : nullptr);
    // A missing widget, or one without a form layout, gives an empty list.
    if (!form) return out;
    for (int r = 0; r < form->rowCount(); ++r) {
      auto* label = qobject_cast<QLabel*>(form->itemAt(r, QFormLayout::LabelRole)->widget());
      auto* value = qobject_cast<QLabel*>(form->itemAt(r, QFormLayout::FieldRole)->widget());
      // A cell that is not a label shows as a question mark, so a row with a button for its value
      // reads "Net|?".
      out << (label ? label->text() : "?") + "|" + (value ? value->text() : "?");
    }
    return out;
  }
  static QStringList items(const QComboBox* combo) { return testsupport::combo_items(combo); }
  // Takes the newest text shown, so at least one must have been shown before.
  QString status() const { return testsupport::shown_texts(*win).last(); }
  // Takes what follows FROM, with any condition, such as "product_definitions WHERE id = %s", and
  // the values in params.
  qint64 count(const QString& sql, const core::Params& params = {}) {
    return db().fetch_one(QStringLiteral("SELECT COUNT(*) AS n FROM ") + sql, params)->value("n").toLongLong();
  }
  // The result is dereferenced at once, so the query has to match a row.
  QVariantMap row(const QString& sql, const core::Params& params) { return *db().fetch_one(sql, params); }
  // Keeps message boxes and leaves out file dialogs. The pointers refer to the recorded calls, so
  // ask again after another prompt.
  QList<const testsupport::PromptCall*> boxes() const {
    QList<const testsupport::PromptCall*> out;
    for (const auto& call : prompts->calls())
      if (call.kind == testsupport::PromptCall::Kind::Message) out << &call;
    return out;
  }
  // Null when no message box has come up, so test it before use.
  const testsupport::PromptCall* last_box() const {
    const auto all = boxes();
    return all.isEmpty() ? nullptr : all.last();
  }

  std::unique_ptr<testsupport::ScriptedPrompts> prompts;
  // Declared after prompts because members are destroyed in reverse order, which keeps the window
  // from outliving them here as well.
  testsupport::OwnedWindow win;
};

}  // namespace financetest
