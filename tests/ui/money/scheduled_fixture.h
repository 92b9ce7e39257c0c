/*
 * Opens a money window with the scheduled page built, and lets tests seed items and read back what
 * the page, the database and the prompts show. Texts are written in SetUp, before open_page opens
 * the window. Since open_page creates both the window and the page, the helpers for seeding, table
 * access and selection must come after it. Items go in through the window's own manager, and
 * select redraws the table before it looks for a row. TearDown drops the page ahead of the base
 * class's own clean-up.
 */
#pragma once

// The money pages' window with the scheduled transactions page built, the texts of its boxes and
// prompts, short ways to seed scheduled items, and the due prompts among the recorded boxes.

#include "tests/ui/money/finance_fixture.h"

#include "core/records/records_money.h"
#include "support/window_parts.h"
#include "support/window_settled.h"
#include "ui/context/app_services.h"
#include "ui/money/money_screen.h"
#include "ui/money/money_widgets.h"
#include "ui/window/ui_builder.h"

#include <QTableWidget>

namespace scheduledtest {

class ScheduledTest : public financetest::FinanceTest {
 protected:
  void SetUp() override {
    FinanceTest::SetUp();
    // due_prompts compares box titles with the wording of due_transactions_notification, so
    // changing that text here means changing it there too.
    add_texts({{"status_completed", "Tamamlandı"},
               {"due_transactions_notification", "Vadesi Gelenler"},
               {"there_are_due_transactions", "{count} işlemin vadesi geldi."},
               {"due_date", "Vade"},
               {"source", "Kaynak"},
               {"complete_now", "Şimdi Tamamla"},
               {"postpone", "Ertele"},
               {"ignore", "Yoksay"},
               {"postpone_for_days", "Gün sayısı"},
               {"transaction_postponed", "Ertelendi."},
               {"transaction_completed", "Tamamlandı."},
               {"missing_info", "Eksik bilgi"},
               {"source_account", "hesap"},
               {"invalid_value", "Geçersiz değer"}});
  }
  void TearDown() override {
    // The fixture owns the page, so it is destroyed here, before the base class takes down what
    // the page was built on.
    page.reset();
    FinanceTest::TearDown();
  }

  static void add_texts(const QVariantMap& more) {
    QFile file(core::LANG_DIR() + QStringLiteral("/TR.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QVariantMap texts = QJsonDocument::fromJson(file.readAll()).object().toVariantMap();
    file.close();
    // An existing key is replaced, so a test can call this again to change a single text.
    for (auto it = more.begin(); it != more.end(); ++it) texts.insert(it.key(), it.value());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(QJsonObject::fromVariantMap(texts)).toJson());
  }

  // The window with its scheduled page, after its own start-up checks have run on an empty list.
  void open_page(const std::optional<QVariantMap>& user = std::nullopt) {
    win = open_window(user);
    ASSERT_TRUE(testsupport::wait_for_start_up_texts(*win));
    page.reset(testsupport::part<InterfaceBuilder>(*win).create_scheduled_transactions_subtab());
    page->resize(1024, 700);
    // Runs after the page is built, so that an account combo belonging to the page is there to be
    // filled.
    finance().update_all_account_combos();
  }

  // The defaults give a pending income of 100, and the currency is always TRY. The item goes to
  // the manager and not to the table, so the page has to be redrawn before the row can be relied
  // on; select does that itself.
  core::db::ScheduledTransaction add_item(const QString& target, const QString& due, const QString& description,
                                          const QString& status = "Pending", double amount = 100,
                                          const QString& type = "Income") {
    core::db::ScheduledTransaction t{.due_date = due,
                                     .transaction_type = type,
                                     .amount = amount,
                                     .currency = "TRY",
                                     .description = description,
                                     .target = target,
                                     .status = status};
    testsupport::part<AppServices>(*win).scheduled_transaction_manager->add_item(t);
    return t;
  }
  // Negative values give past dates: -1 is yesterday, which makes an overdue item, and 0 is today.
  // The format is day first, as in 05.03.2026.
  static QString days_from_today(int days) { return QDate::currentDate().addDays(days).toString("dd.MM.yyyy"); }

  QTableWidget* table() const { return testsupport::part<MoneyWidgets>(*win).scheduled_transactions_table; }
  QStringList column(int c) const {
    QStringList out;
    for (int r = 0; r < table()->rowCount(); ++r) out << (table()->item(r, c) ? table()->item(r, c)->text() : "?");
    return out;
  }
  // The item id is kept as user data on the first column, so the lookup does not depend on the
  // visible text or the sort order. Returns -1 when the item is not listed.
  int row_of(const QString& id) const {
    for (int r = 0; r < table()->rowCount(); ++r)
      if (table()->item(r, 0)->data(Qt::UserRole).toString() == id) return r;
    return -1;
  }
  void select(const QString& id) {
    testsupport::part<MoneyScreen>(*win).update_scheduled_transactions_display();
    // Looked up after the redraw, because a row number taken earlier could point at another item
    // once the table is refilled.
    const int r = row_of(id);
    ASSERT_GE(r, 0);
    table()->setCurrentCell(r, 4);
  }
  // Reads the database row and not the table, so a test can tell a stored change from one that is
  // merely displayed.
  QVariantMap stored(const QString& id) {
    return row("SELECT * FROM scheduled_transactions WHERE id = %s", {id});
  }

  // The due prompts shown so far (the notice before them, under the same title, has no buttons).
  QList<const testsupport::PromptCall*> due_prompts() const {
    QList<const testsupport::PromptCall*> out;
    for (const testsupport::PromptCall* box : boxes())
      if (box->title == "Vadesi Gelenler" && !box->options.isEmpty()) out << box;
    return out;
  }

  std::unique_ptr<QWidget> page;
};

}  // namespace scheduledtest
