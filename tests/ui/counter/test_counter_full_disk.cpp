// A sale on a database that has no room left: the cashier reads a Turkish full-disk text, never the
// server's words, and nothing of the sale is written.

#include <QMainWindow>
#include <QPushButton>
#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/records/records_people.h"
#include "counter_fixture.h"
#include "counter_modals.h"
#include "modules/crm/person_manager.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"
#include "ui/counter/counter_screen.h"
#include "ui/counter/counter_widgets.h"
#include "ui/payment/payment_dialog.h"
#include "ui/counter/transaction_worker.h"

namespace {

using countertest::coin_line;
using countertest::CounterTest;
using countertest::ModalDriver;
using countertest::paying;

using countertest::kVitrin;

class CounterFullDisk : public CounterTest {
 protected:
  // The change queue becomes a table whose data file cannot grow past 64 KB, filled to the last
  // bytes: the server refuses the sale's first change event as a full table (1114), as it does
  // when the data folder's disk is full.
  void fill_the_change_queue() {
    db().execute_non_query(QStringLiteral("ALTER TABLE local_sync_queue ENGINE=MyISAM MAX_ROWS=1 AVG_ROW_LENGTH=1"));
    for (const char* filler : {"CONCAT('\"', REPEAT('x', 1000), '\"')", "'{}'"}) {
      try {
        db().execute_non_query(QStringLiteral("INSERT INTO local_sync_queue (table_name, payload_json) SELECT 'dolgu', ") +
                               QLatin1String(filler) + QStringLiteral(" FROM seq_1_to_2000"));
        ADD_FAILURE() << "the queue took every filler row";
      } catch (const core::DatabaseError& full) {
        ASSERT_EQ(full.server_errno(), 1114u) << full.what();
      }
    }
  }

  qint64 count(const char* table) {
    return db().fetch_one(QStringLiteral("SELECT COUNT(*) AS n FROM ") + QLatin1String(table))->value("n").toLongLong();
  }

  QPushButton* complete_button(const QString& type, const QString& dir) {
    for (QPushButton* button :
         testsupport::part<QMainWindow>(*win).findChildren<QPushButton*>(QStringLiteral("primaryButton"))) {
      QWidget* page = button->parentWidget();
      while (page && !page->property("pos_stock_type").isValid()) page = page->parentWidget();
      if (page && page->property("pos_stock_type").toString() == type &&
          page->property("pos_transaction_type").toString() == dir)
        return button;
    }
    return nullptr;
  }

  ModalDriver modals;
};

TEST_F(CounterFullDisk, ASaleIsRefusedInTurkishAndNothingIsWritten) {
  const QString full = core::disk_full_message(QStringLiteral("değişiklikler veritabanına"));
  ASSERT_EQ(full, QStringLiteral("Disk dolu: değişiklikler veritabanına kaydedilemedi; yarım yazılmış bir şey "
                                 "kalmadı. Diskte yer açıp yeniden deneyin."));
  const struct {
    const char* party;
    bool added;           // asked whether to add the party, and answered yes
    QStringList dialogs;  // the modal dialogs the completion opens
    QString box;
  } cases[] = {
      // The posting fails on the worker at its first change event.
      {"Ayşe Kaya", false, {"PaymentDialog"}, QStringLiteral("İşlem kaydedilemedi:\n") + full},
      // A party to be added fails before the payment.
      {"Yeni Müşteri", true, {}, full},
  };
  testsupport::part<AppServices>(*win).person_manager->add_item(
      core::db::Person{.full_name = QStringLiteral("Ayşe Kaya")});
  add_stock("Ziynet", "Çeyrek", 5, 5, 900, kVitrin);
  cart("Ziynet", "Sale").push_back(coin_line("Çeyrek", 2, 1000, "TRY"));
  testsupport::part<CounterScreen>(*win)._update_cart_display("Ziynet", "Sale");
  QPushButton* complete = complete_button("Ziynet", "Sale");
  ASSERT_TRUE(complete);
  fill_the_change_queue();
  const qint64 queued = count("local_sync_queue");
  modals.pay = paying("cash - Ana Kasa", "2000");

  for (const auto& c : cases) {
    SCOPED_TRACE(c.party);
    modals.seen.clear();
    const qsizetype prompts_before = prompts().calls().size();
    widget<QComboBox>("Ziynet", "Sale", "person_combo")->setEditText(QString::fromUtf8(c.party));
    if (c.added) prompts().answer(0);
    complete->click();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !testsupport::part<CounterWidgets>(*win)._tx_worker; }, 60000));
    EXPECT_EQ(modals.seen, c.dialogs);
    ASSERT_EQ(prompts().calls().size(), prompts_before + (c.added ? 2 : 1));
    const testsupport::PromptCall& box = prompts().calls().last();
    EXPECT_EQ(box.icon, prompts::Icon::Critical);
    EXPECT_EQ(box.title, QStringLiteral("Hata"));
    EXPECT_EQ(box.text.toStdString(), c.box.toStdString());

    for (const char* table : {"sales", "financial_transactions", "customer_history_events", "stock_movements",
                              "tax_applications"})
      EXPECT_EQ(count(table), 0) << table;
    EXPECT_EQ(count("local_sync_queue"), queued);
    EXPECT_EQ(count("persons"), 1);
    EXPECT_EQ(db().fetch_one(QStringLiteral("SELECT quantity FROM stock_items WHERE item_type_name = 'Çeyrek'"))
                  ->value("quantity")
                  .toDouble(),
              5.0);
    EXPECT_EQ(cart("Ziynet", "Sale").size(), 1u);
  }
}

}  // namespace
