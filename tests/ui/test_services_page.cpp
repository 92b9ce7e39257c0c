// The services page offscreen over a signed-in window: its tabs as types come and go, the type
// dialog's stage rules, the delivery through the real payment dialog, and the job exports read
// back from the written files.

#include "support/screenshot.h"
#include "support/shown_texts.h"
#include "ui/services/services_widget.h"

#include "core/records/data_manager.h"
#include "modules/crm/person_manager.h"
#include "modules/services/service_manager.h"
#include "support/combo_texts.h"
#include "support/fixed_clock.h"
#include "support/report_files.h"
#include "support/scripted_prompts.h"
#include "support/window_fixture.h"
#include "support/window_parts.h"
#include "ui/payment/payment_dialog.h"
#include "ui/context/app_services.h"
#include "ui/context/window_requests.h"
#include "ui/services/service_def_dialog.h"
#include "ui/services/service_tab_widget.h"
#include "ui/window/shell_widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using core::db::ServiceDefinition;
using core::db::ServiceJob;
using testsupport::PromptCall;
using testsupport::ScriptedPrompts;

// The delivery stamps and the date printed in the exports, both "10.03.2024", come from this day.
const QDate kPageToday(2024, 3, 10);

// Works on the services page the window itself builds, found by its object name, and not on a page
// made for the test. The tests click that page's buttons and use its `manager` as the store, so
// page and test see the same data. `page` belongs to the window and is valid only as long as `win`
// is.
class ServicesPageTest : public testsupport::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    win = open_window();
    // Pages built while the window opens get their names from its load; these are built after.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !testsupport::part<AppServices>(*win)._startup_phase; }, 60000));
    testsupport::part<AppServices>(*win).person_manager->add_item(core::db::Person{.full_name = "Ayşe Kaya"});
    testsupport::part<AppServices>(*win).person_manager->add_item(core::db::Person{.full_name = "Ali Veli"});
    auto* category = qobject_cast<QTabWidget*>(testsupport::part<ShellWidgets>(*win).services_tab_widget.data());
    ASSERT_NE(category, nullptr);
    page = category->findChild<ServicesWidget*>(QStringLiteral("services_operations_tab"));
    ASSERT_NE(page, nullptr);
  }
  void TearDown() override {
    win.reset();
    WindowTest::TearDown();
  }

  QStringList tab_texts() const {
    QStringList out;
    for (int i = 0; i < page->tabs->count(); ++i) out << page->tabs->tabText(i);
    return out;
  }
  // Looks at direct children only, so a button inside one of the tabs can't be mistaken for one of
  // the page's own. Returns null if no label matches.
  QPushButton* button(const QString& text) const {
    for (QPushButton* b : page->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
      if (b->text() == text) return b;
    return nullptr;
  }
  // Presses the define button with the dialog answered by `fill`.
  void define(const std::function<void(ServiceDefDialog&)>& fill, bool accept = true) {
    // Registered before the click, because the click returns only after the dialog has closed. An
    // unexpected modal is closed, so the test fails on its checks instead of hanging.
    testsupport::on_next_modal([fill, accept](QWidget* modal) {
      auto* dialog = dynamic_cast<ServiceDefDialog*>(modal);
      if (!dialog) {
        modal->close();
        return;
      }
      fill(*dialog);
      accept ? dialog->accept() : dialog->reject();
    });
    QTest::mouseClick(button("Define New Service Type"), Qt::LeftButton);
  }
  void define_named(const QString& name) {
    define([name](ServiceDefDialog& d) { d.name_edit->setText(name); });
  }
  // Null if there is no tab at this index.
  ServiceTabWidget* tab(int index) const { return qobject_cast<ServiceTabWidget*>(page->tabs->widget(index)); }
  QString status_message() const { return testsupport::shown_texts(*win).last(); }

  testsupport::FixedClock clock{QDateTime(kPageToday, QTime(12, 0))};
  ScriptedPrompts prompts;
  testsupport::OwnedWindow win;
  // Must be looked up again after a test opens another window.
  ServicesWidget* page = nullptr;
};

TEST_F(ServicesPageTest, TypesComeAndGoWithTheirTabs) {
  EXPECT_TRUE(tab_texts().isEmpty());
  EXPECT_EQ(page->property("tabs").value<QObject*>(), page->tabs);
  QPushButton* remove = button("Delete Service Type");
  ASSERT_NE(remove, nullptr);
  EXPECT_EQ(remove->objectName(), "dangerButton");
  // With no type there is nothing to confirm, so a warning comes instead of the question.
  QTest::mouseClick(remove, Qt::LeftButton);
  ASSERT_EQ(prompts.calls().size(), 1);
  EXPECT_EQ(prompts.calls()[0].icon, prompts::Icon::Warning);
  EXPECT_EQ(prompts.calls()[0].title, "Uyari");
  EXPECT_EQ(prompts.calls()[0].text, "Silinecek bir hizmet turu yok.");

  // The name is trimmed before it becomes a type and a tab.
  define_named("  Tamir ");
  EXPECT_EQ(tab_texts(), QStringList({"Tamir"}));
  define_named("Cila");
  EXPECT_EQ(page->tabs->currentIndex(), 1);
  // Moved off the last tab, so the jump to index 2 after the next definition can be seen.
  page->tabs->setCurrentIndex(0);
  define_named("Kaplama");
  services::ServiceManager& store = *page->manager;
  // The tabs follow the store's order, whichever type it lists last.
  const auto stored_names = [&] {
    QStringList names;
    for (const ServiceDefinition& d : store.definitions()) names << d.name;
    return names;
  };
  // Compared with the store's own order instead of a fixed list; the sorted copy below then checks
  // which names are there.
  EXPECT_EQ(tab_texts(), stored_names());
  QStringList sorted = tab_texts();
  sorted.sort();
  EXPECT_EQ(sorted, QStringList({"Cila", "Kaplama", "Tamir"}));
  // Defining a type selects the last tab, which need not be the new type, since the store decides
  // the order.
  EXPECT_EQ(page->tabs->currentIndex(), 2) << "the last tab";
  define_named("   ");
  // The dialog is filled in but rejected, so the name must not reach the store.
  define([](ServiceDefDialog& d) { d.name_edit->setText("Vazgeçilen"); }, false);
  EXPECT_EQ(tab_texts().size(), 3);
  EXPECT_EQ(prompts.calls().size(), 1) << "a blank name is dropped without a word";

  // The order isn't known beforehand, so the later checks refer to names by their position in this
  // copy.
  const QStringList before = tab_texts();
  // A copy and not a reference: the tab that owns the definition goes away with the delete, but
  // its name and id are still needed afterwards.
  const ServiceDefinition middle = tab(1)->service_def;
  // Gives the type a job, so that the delete has to remove the jobs as well as the type.
  store.add_job(ServiceJob{.service_def_id = middle.id, .customer_name = "Ali Veli", .description = "Cila",
                           .status = "Alindi", .fee = 100, .currency = "TRY"});

  // The type to delete is the one whose tab is current.
  page->tabs->setCurrentIndex(1);
  prompts.answer(QStringLiteral("Hayır"));
  QTest::mouseClick(remove, Qt::LeftButton);
  EXPECT_EQ(tab_texts(), before);
  EXPECT_EQ(prompts.calls().last().title, "Hizmet Turunu Sil");
  EXPECT_EQ(prompts.calls().last().text,
            "'" + middle.name + "' hizmet turunu ve icindeki TUM kayitlari silmek istediginize emin misiniz?\n\n"
            "(Not: Bu hizmete ait gecmis finansal kasa/stok hareketleri korunacaktir.)");

  prompts.answer(QStringLiteral("Evet"));
  QTest::mouseClick(remove, Qt::LeftButton);
  // Deleting index 1 of three leaves the first and the third name; the third moves up to index 1.
  EXPECT_EQ(tab_texts(), QStringList({before[0], before[2]}));
  EXPECT_EQ(page->tabs->currentIndex(), 1) << "the index stays, now on the following type";
  EXPECT_EQ(status_message(), "'" + middle.name + "' hizmeti silindi.");
  EXPECT_TRUE(store.get_jobs_by_def_id(middle.id).empty());

  prompts.answer(QStringLiteral("Evet"));
  QTest::mouseClick(remove, Qt::LeftButton);
  // This time the current tab was the last one, so no tab follows it and the index drops to 0.
  EXPECT_EQ(tab_texts(), QStringList({before[0]}));
  EXPECT_EQ(page->tabs->currentIndex(), 0);
  prompts.answer(QStringLiteral("Evet"));
  QTest::mouseClick(remove, Qt::LeftButton);
  EXPECT_TRUE(tab_texts().isEmpty());
  // Qt's index for a tab widget without tabs. Another press must then give the warning from the
  // start again.
  EXPECT_EQ(page->tabs->currentIndex(), -1);
  QTest::mouseClick(remove, Qt::LeftButton);
  EXPECT_EQ(prompts.calls().last().text, "Silinecek bir hizmet turu yok.");
  EXPECT_TRUE(store.definitions().empty());
}

TEST_F(ServicesPageTest, TabsBuiltWhileTheWindowOpensGetTheirNamesFromItsLoad) {
  // Stored without touching the page, so the next window finds the type while it opens and builds
  // the tab during startup.
  page->manager->add_definition(ServiceDefinition{.name = "Tamir"});
  // The old window goes before the new one opens. `page` dangles from here until it is looked up
  // again below.
  win.reset();
  win = open_window();
  EXPECT_TRUE(testsupport::part<AppServices>(*win)._startup_phase);
  auto* category = qobject_cast<QTabWidget*>(testsupport::part<ShellWidgets>(*win).services_tab_widget.data());
  ASSERT_NE(category, nullptr);
  page = category->findChild<ServicesWidget*>(QStringLiteral("services_operations_tab"));
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->tabs->count(), 1);
  // The tab exists already, but its name lists wait for the load that ends the startup phase.
  EXPECT_EQ(tab(0)->customer_combo->count(), 0) << "no names read while the window is built";
  ASSERT_TRUE(QTest::qWaitFor([this] { return !testsupport::part<AppServices>(*win)._startup_phase; }, 60000));
  // The names come in alphabetical order, though SetUp added Ayşe Kaya first. Both lists start
  // with their own extra entry, a blank here and "Show All" in the filter.
  EXPECT_EQ(testsupport::combo_items(tab(0)->customer_combo), (QStringList{"", "Ali Veli", "Ayşe Kaya"}));
  EXPECT_EQ(testsupport::combo_items(tab(0)->filter_combo), (QStringList{"Show All", "Ali Veli", "Ayşe Kaya"}));
  EXPECT_EQ(tab(0)->filter_combo->currentIndex(), 0);
}

TEST_F(ServicesPageTest, RefusedTypeWritesAreShownAndThePageFollowsTheStore) {
  define_named("Tamir");
  // Created after "Tamir" was stored, so only later types are refused.
  db().execute_non_query(QStringLiteral(
      "CREATE TRIGGER refuse_types BEFORE INSERT ON service_definitions FOR EACH ROW "
      "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'tanım kapalı'"));
  define_named("Cila");
  ASSERT_FALSE(prompts.calls().isEmpty());
  EXPECT_EQ(prompts.calls().last().title, "Hata");
  // The user sees the database's own message behind a fixed prefix.
  EXPECT_EQ(prompts.calls().last().text, "Veritabanı hatası: tanım kapalı");
  // No tab for a type that wasn't stored.
  EXPECT_EQ(tab_texts(), QStringList({"Tamir"}));

  // Now deleting fails too: the answer is yes, but the type has to stay, and so does its tab.
  db().execute_non_query(QStringLiteral(
      "CREATE TRIGGER keep_types BEFORE DELETE ON service_definitions FOR EACH ROW "
      "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'silinemez'"));
  prompts.answer(QStringLiteral("Evet"));
  QTest::mouseClick(button("Delete Service Type"), Qt::LeftButton);
  EXPECT_EQ(prompts.calls().last().title, "Hata");
  EXPECT_EQ(prompts.calls().last().text, "Veritabanı hatası: silinemez");
  // The success message must not be shown for a refused delete.
  EXPECT_NE(status_message(), "'Tamir' hizmeti silindi.");
  EXPECT_EQ(tab_texts(), QStringList({"Tamir"}));
}

TEST_F(ServicesPageTest, TypeDialogKeepsTheClosingStageLast) {
  // Never run as a modal here. Its slots are called directly, and the text they ask for comes from
  // the scripted prompts.
  ServiceDefDialog dialog(page);
  EXPECT_EQ(dialog.windowTitle(), "Define New Service Type");
  EXPECT_EQ(dialog.minimumSize(), QSize(450, 450));
  const auto stages = [&] {
    QStringList out;
    for (int i = 0; i < dialog.stage_list->count(); ++i) out << dialog.stage_list->item(i)->text();
    return out;
  };
  EXPECT_EQ(stages(), QStringList({"Alindi", "Islemde", "Hazir", "Teslim Edildi"}));

  // A new stage goes in just before the closing one and keeps its blanks, unlike the type's name.
  prompts.answer(QStringLiteral(" Cilada "));
  dialog._add_stage();
  EXPECT_EQ(prompts.calls().last().title, "Asama Ekle");
  EXPECT_EQ(prompts.calls().last().text, "Asama Adi (Orn: Cilada, Atolyeye Gonderildi):");
  EXPECT_EQ(stages(), QStringList({"Alindi", "Islemde", "Hazir", " Cilada ", "Teslim Edildi"}));
  prompts.answer(QVariant());  // cancelled
  dialog._add_stage();
  // Confirming an empty text adds nothing, just like cancelling.
  prompts.answer(QStringLiteral(""));
  dialog._add_stage();
  EXPECT_EQ(stages().size(), 5);

  // Row 4 is the closing stage now that the list has five entries.
  dialog.stage_list->setCurrentRow(4);
  dialog._del_stage();
  EXPECT_EQ(prompts.calls().last().title, "Uyari");
  EXPECT_EQ(prompts.calls().last().text, "'Teslim Edildi' asamasi sistemin ana kapatma mekanizmasidir, silinemez!");
  // From the bottom up, so that removing a row doesn't shift the ones still to go. The default
  // stages can all be deleted except the closing one.
  for (int row : {3, 2, 1, 0}) {
    dialog.stage_list->setCurrentRow(row);
    dialog._del_stage();
  }
  EXPECT_EQ(stages(), QStringList({"Teslim Edildi"}));
  // Nothing stops a second stage with the closing name. The protection goes by the text and not by
  // the position, so both rows refuse to be deleted.
  prompts.answer(QStringLiteral("Teslim Edildi"));
  dialog._add_stage();
  EXPECT_EQ(stages(), QStringList({"Teslim Edildi", "Teslim Edildi"}));
  dialog.stage_list->setCurrentRow(0);
  dialog._del_stage();
  EXPECT_EQ(stages().size(), 2) << "both rows refuse deletion";

  prompts.answer(QStringLiteral("Renk"));
  dialog._add_column();
  EXPECT_EQ(prompts.calls().last().title, "Alan Ekle");
  EXPECT_EQ(prompts.calls().last().text, "Kolon Adi (Orn: Model No, Renk, Boyut):");
  prompts.answer(QStringLiteral(" Model "));
  dialog._add_column();
  // The same column name twice is accepted; get_data returns both below.
  prompts.answer(QStringLiteral("Renk"));
  dialog._add_column();
  dialog.col_list->setCurrentRow(-1);
  dialog._del_column();
  EXPECT_EQ(dialog.col_list->count(), 3) << "no current row: nothing goes";
  // Row 1 is " Model ", between the two "Renk" entries.
  dialog.col_list->setCurrentRow(1);
  dialog._del_column();

  dialog.name_edit->setText("  Taş Mıhlama ");
  const ServiceDefinition data = dialog.get_data();
  EXPECT_EQ(data.name, "Taş Mıhlama");
  EXPECT_EQ(data.custom_columns, QStringList({"Renk", "Renk"}));
  EXPECT_EQ(data.stages, QStringList({"Teslim Edildi", "Teslim Edildi"}));

  // Without the closing stage in the list, get_data appends it.
  ServiceDefDialog other(nullptr);
  // Emptied by hand, because _del_stage would never remove the closing stage.
  other.stage_list->clear();
  other.stage_list->addItem("Alindi");
  EXPECT_EQ(other.get_data().stages, QStringList({"Alindi", "Teslim Edildi"}));
  EXPECT_TRUE(other.get_data().custom_columns.isEmpty());

  // Enter in the name field accepts with the lists as they stand.
  ServiceDefDialog entered(page);
  // Shown and not executed, so no nested event loop runs and the result can be read right after
  // the key press.
  entered.show();
  entered.name_edit->setText("Tamir");
  QTest::keyClick(entered.name_edit, Qt::Key_Return);
  EXPECT_EQ(entered.result(), QDialog::Accepted);
  EXPECT_EQ(entered.get_data().stages, core::db::default_service_stages());
}

// Adds one type with a known id to the page and helpers that put jobs in its tab and deliver them.
// The tests follow one path: store a job, select its row, queue the answers, press the button,
// then read the job and the money tables back from the database.
class DeliveryTest : public ServicesPageTest {
 protected:
  void SetUp() override {
    ServicesPageTest::SetUp();
    // Stored behind the page's back, hence the _refresh_tabs call after it. The "/" in the name
    // matters to the export test, where it can't stay in a file name.
    page->manager->add_definition(ServiceDefinition{.name = "Tamir/Bakım", .custom_columns = {"Renk"}, .id = def_id});
    page->_refresh_tabs();
    ASSERT_EQ(page->tabs->count(), 1);
  }
  // Stores the job and reloads the first tab, so its row can be selected at once. The reload also
  // rebuilds the list, so select the job only after the last add.
  ServiceJob add_job(const QString& customer, double fee, const QString& status = "Hazir") {
    ServiceJob job{.service_def_id = def_id, .customer_name = customer, .description = "Lehim", .status = status,
                   .fee = fee, .currency = "TRY", .start_date = "05.03.2024"};
    job.dynamic_data = {{"Renk", "Sarı"}};
    page->manager->add_job(job);
    tab(0)->_load_data();
    return job;
  }
  // A missing job is reported as a failure, but the test carries on with whatever is selected.
  void select(const ServiceJob& job) {
    ServiceTabWidget& t = *tab(0);
    for (int r = 0; r < t.table->rowCount(); ++r)
      if (t.table->item(r, 0)->data(Qt::UserRole).toString() == job.id) return t.table->selectRow(r);
    ADD_FAILURE() << "job not listed";
  }
  // Returns only after the questions and the payment dialog it opens are finished, so their
  // answers must be set up first.
  void deliver() { QTest::mouseClick(tab(0)->deliver_btn, Qt::LeftButton); }
  // Joins stage and delivery date so one comparison covers both: "Hazir|" means not delivered and
  // not stamped, "<gone>" that the row no longer exists.
  QString job_state(const ServiceJob& job) {
    const auto stored = page->manager->find_job(job.id);
    return stored ? stored->status + "|" + stored->delivery_date : QStringLiteral("<gone>");
  }
  // Counts in the database itself, so rows the page doesn't show count as well. -1 means the query
  // gave no row, which no expected count matches.
  qint64 rows(const char* table) {
    const auto row = db().fetch_one(QStringLiteral("SELECT COUNT(*) AS n FROM `") + QString::fromLatin1(table) + "`");
    return row ? row->value("n").toLongLong() : -1;
  }

  const QString def_id = QStringLiteral("dddddddd-0000-4000-8000-0000000000d1");
};

TEST_F(DeliveryTest, DeliveredAndFreeJobsCollectNothing) {
  // It has a fee, so the notice shows that the stage is checked before any payment is asked for.
  const ServiceJob done = add_job("Ali Veli", 500, "Teslim Edildi");
  select(done);
  deliver();
  EXPECT_EQ(prompts.calls().last().title, "Bilgi");
  EXPECT_EQ(prompts.calls().last().text, "Bu is zaten teslim edilmis.");

  const ServiceJob free_job = add_job("Ayşe Kaya", 0);
  select(free_job);
  prompts.answer(QStringLiteral("Hayır"));
  deliver();
  EXPECT_EQ(prompts.calls().last().title, "Ucretsiz Teslimat");
  EXPECT_EQ(prompts.calls().last().text, "Ucret 0.00 gorunuyor. Tahsilat yapmadan teslim edilsin mi?");
  // Saying no leaves both the stage and the empty delivery date as they were.
  EXPECT_EQ(job_state(free_job), "Hazir|");

  const qsizetype calls = prompts.calls().size();
  select(free_job);
  prompts.answer(QStringLiteral("Evet"));
  deliver();
  EXPECT_EQ(job_state(free_job), "Teslim Edildi|10.03.2024");
  // A free delivery asks its question and then shows no success box, unlike a paid one.
  EXPECT_EQ(prompts.calls().size(), calls + 1) << "only the question";
  // With no fee there is nothing to owe and nothing to collect, so neither the customer's history
  // nor the cash records get a line.
  EXPECT_EQ(rows("customer_history_events"), 0);
  EXPECT_EQ(rows("financial_transactions"), 0);

  // The job gone before the free delivery's update: the error, never silence.
  const ServiceJob gone = add_job("Ali Veli", 0);
  select(gone);
  // Runs while the question is open and deletes the row directly, so the job disappears between
  // the page's checks and its update.
  prompts.on_call = [&](const PromptCall&) {
    db().execute_non_query(QStringLiteral("DELETE FROM service_jobs WHERE id = %s"), {gone.id});
  };
  prompts.answer(QStringLiteral("Evet"));
  deliver();
  // Removed at once, since it refers to the local `gone` and would run again on the next prompt.
  prompts.on_call = nullptr;
  EXPECT_EQ(prompts.calls().last().title, "Hata");
  EXPECT_EQ(prompts.calls().last().text, "Islem sirasinda hata olustu: Is kaydi bulunamadi.");
}

TEST_F(DeliveryTest, PaidThroughThePaymentDialog) {
  const auto cash_accounts = testsupport::part<AppServices>(*win)._get_accessible_cash_accounts();
  // The handler below picks the first account, so there must be one.
  ASSERT_FALSE(cash_accounts.empty());
  const ServiceJob job = add_job("Ayşe Kaya", 1500);
  select(job);
  // Filled inside the handler, which runs while deliver() is still busy, and compared after it
  // returns.
  auto opened = std::make_shared<QStringList>();
  testsupport::on_next_modal([opened](QWidget* modal) {
    auto* dialog = dynamic_cast<counter::PaymentDialog*>(modal);
    if (!dialog) {
        modal->close();
        return;
      }
    *opened << QString::number(dialog->total_amount) << dialog->display_currency << dialog->person_name
            << dialog->product_trade_direction << QString::number(dialog->allow_product_trade)
            << QString::number(dialog->allow_credit) << QString::number(dialog->allow_installments);
    dialog->account_combo->setCurrentIndex(0);
    // Pays 1500 in two ways: 1000 in cash as a payment part, and the remaining 500 on credit
    // through the checkbox. Without the checkbox the parts wouldn't cover the total.
    dialog->cash_amount_entry->setText("1000");
    dialog->_add_payment_part();
    dialog->credit_checkbox->setChecked(true);
    dialog->accept();
  });
  deliver();
  // In the order written above: the total, currency and customer taken from the job, then the
  // trade direction. The flags are printed as numbers, so product trade and credit are allowed and
  // installments are not.
  EXPECT_EQ(*opened, QStringList({"1500", "TRY", "Ayşe Kaya", "in", "1", "1", "0"}));
  EXPECT_EQ(prompts.calls().last().title, "Basarili");
  EXPECT_EQ(prompts.calls().last().text, "Hizmet teslim edildi ve tahsilat islendi.");
  EXPECT_EQ(job_state(job), "Teslim Edildi|10.03.2024");
  const auto lines = db().fetch_all(QStringLiteral(
      "SELECT event_type, debt_original, credit_original FROM customer_history_events ORDER BY event_type"));
  // One line charges the full fee and one credits the cash, so the customer still owes 1500 - 1000
  // = 500. Sorting by type puts "Hizmet (" before "Hizmet T".
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0].value("event_type").toString(), "Hizmet (Borclandirma)");
  EXPECT_EQ(lines[0].value("debt_original").toDouble(), 1500.0);
  EXPECT_EQ(lines[1].value("event_type").toString(), "Hizmet Tahsilati");
  EXPECT_EQ(lines[1].value("credit_original").toDouble(), 1000.0);
  // Only the cash part moves money now; the part on credit stays in the customer's history.
  EXPECT_EQ(rows("financial_transactions"), 1);
  // The reloaded list shows the new stage.
  EXPECT_EQ(tab(0)->table->item(0, 5)->text(), "Teslim Edildi");

  // Cancelled: nothing and no message.
  const ServiceJob next = add_job("Ali Veli", 800);
  select(next);
  const qsizetype calls = prompts.calls().size();
  // Closing the dialog counts as cancelling.
  testsupport::on_next_modal([](QWidget* modal) { modal->close(); });
  deliver();
  EXPECT_EQ(prompts.calls().size(), calls);
  EXPECT_EQ(job_state(next), "Hazir|");
}

TEST_F(DeliveryTest, TypesRebuiltWhileThePaymentDialogIsOpenPostNothing) {
  const ServiceJob job = add_job("Ayşe Kaya", 1500);
  select(job);
  // A plain copy of the pointer, so the handler doesn't need the fixture.
  ServicesWidget* services_page = page;
  testsupport::on_next_modal([services_page](QWidget* modal) {
    if (!dynamic_cast<counter::PaymentDialog*>(modal)) {
      modal->close();
      return;
    }
    // As the window's refresh does when sync brings a change of the service types.
    services_page->_refresh_tabs();
  });
  const qsizetype calls = prompts.calls().size();
  // Called directly rather than through a click. The rebuild may replace this tab while the call
  // is still running, so nothing after the dialog may rely on the tab or its widgets.
  tab(0)->_deliver_and_pay();
  // Neither a success nor an error box: a page that was rebuilt meanwhile drops the delivery, and
  // the job and the history stay as they were.
  EXPECT_EQ(prompts.calls().size(), calls);
  EXPECT_EQ(job_state(job), "Hazir|");
  EXPECT_EQ(rows("customer_history_events"), 0);
  EXPECT_EQ(page->tabs->count(), 1);
}

TEST_F(DeliveryTest, FailedPostingIsShownAndLeavesTheJobUndelivered) {
  const ServiceJob job = add_job("Ayşe Kaya", 1500);
  // Refuses the cash line, one of several writes that make up a paid delivery.
  db().execute_non_query(QStringLiteral(
      "CREATE TRIGGER refuse_income BEFORE INSERT ON financial_transactions FOR EACH ROW "
      "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'kasa kapalı'"));
  select(job);
  testsupport::on_next_modal([](QWidget* modal) {
    auto* dialog = dynamic_cast<counter::PaymentDialog*>(modal);
    if (!dialog) {
        modal->close();
        return;
      }
    // The whole fee in cash, so the delivery can't avoid the refused table.
    dialog->cash_amount_entry->setText("1500");
    dialog->_add_payment_part();
    dialog->accept();
  });
  deliver();
  EXPECT_EQ(prompts.calls().last().title, "Hata");
  // Two prefixes and the trigger's text: the page's own, then the database layer's.
  EXPECT_EQ(prompts.calls().last().text, "Islem sirasinda hata olustu: Veritabanı hatası: kasa kapalı");
  for (const PromptCall& call : prompts.calls()) EXPECT_NE(call.title, "Basarili");
  EXPECT_EQ(job_state(job), "Hazir|");
  // The charge must not survive without its payment. Either the history, the cash line and the
  // stage are all written or none of them is.
  EXPECT_EQ(rows("customer_history_events"), 0);
}

TEST_F(DeliveryTest, ExportsWriteTheFilteredListAsShown) {
  add_job("Ayşe Kaya", 1500);
  add_job("Ali Veli", 250.5);
  ServiceTabWidget& t = *tab(0);
  // The exports take the rows the table shows, so the filter decides what ends up in the files.
  t.filter_combo->setCurrentIndex(t.filter_combo->findText("Ayşe Kaya"));
  ASSERT_EQ(t.table->rowCount(), 1);

  QTemporaryDir dir;
  const QString pdf = dir.filePath("liste.pdf");
  const QString xlsx = dir.filePath("liste.xlsx");
  // The answer to a save dialog is the path to write to.
  prompts.answer(pdf);
  t._export_pdf();
  // The second to last prompt, because a successful export ends with one more box after the save
  // dialog.
  const PromptCall save = prompts.calls()[prompts.calls().size() - 2];
  EXPECT_EQ(save.kind, PromptCall::Kind::SaveFile);
  EXPECT_EQ(save.title, "PDF Olarak Kaydet");
  // The proposed name replaces the "/" with "_", while the report's title inside the file keeps
  // it.
  EXPECT_EQ(save.proposed, "Tamir_Bakım_Listesi.pdf");
  EXPECT_EQ(save.filter, "PDF Files (*.pdf)");
  const QString text = testsupport::pdf_text(pdf);
  for (const char* expected : {"Tamir/Bakım Raporu", "Customer Name", "Renk", "Status", "Ayşe Kaya", "1,500 TRY",
                               "Sarı", "Hazir", "Rapor Turu", "Tamir/Bakım Hizmet Listesi", "10.03.2024", "Toplam Kayit"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
  // The other customer's job is in the store but filtered out, so it must not reach the file.
  EXPECT_FALSE(text.contains("Ali Veli"));

  // The writer takes the report title as the sheet's name, where "/" is not allowed: the same
  // jobs under a plain type name.
  ServiceTabWidget plain(testsupport::part<AppServices>(*win), testsupport::part<WindowRequests>(*win),
                         ServiceDefinition{.name = "Kaplama", .custom_columns = {"Renk"}, .id = def_id},
                         *page->manager);
  // This page shows the same jobs, because it has the same type id, but it has a filter of its own
  // that must be set again.
  plain.filter_combo->setCurrentIndex(plain.filter_combo->findText("Ayşe Kaya"));
  prompts.answer(xlsx);
  plain._export_excel();
  const PromptCall save_xlsx = prompts.calls()[prompts.calls().size() - 2];
  EXPECT_EQ(save_xlsx.title, "Excel Olarak Kaydet");
  EXPECT_EQ(save_xlsx.proposed, "Kaplama_Listesi.xlsx");
  EXPECT_EQ(save_xlsx.filter, "Excel Files (*.xlsx)");
  // The sheet's name is stored in the workbook part, the cells in the sheet part read next.
  EXPECT_TRUE(testsupport::xlsx_part(xlsx, "xl/workbook.xml").contains("name=\"Kaplama Raporu\""));
  const QString strings = testsupport::xlsx_part(xlsx, "xl/worksheets/sheet1.xml");
  for (const char* expected : {"Customer Name", "Description", "Date", "Estimated Fee", "Renk", "Status", "Ayşe Kaya",
                               "Lehim", "05.03.2024", "1,500 TRY", "Sarı", "Hazir", "Rapor Turu",
                               "Kaplama Hizmet Listesi", "Tarih", "10.03.2024", "Toplam Kayit"})
    EXPECT_TRUE(strings.contains(QString::fromUtf8(expected))) << expected;
  EXPECT_FALSE(strings.contains("Ali Veli"));
  // Part of the hidden job's fee, which catches a row exported without its customer name.
  EXPECT_FALSE(strings.contains("250.5"));

  // Cancelling the save dialog writes nothing and says nothing.
  const qsizetype calls = prompts.calls().size();
  // A null string stands for a cancelled save dialog. The count below grows by one for that dialog
  // itself, and no message follows.
  prompts.answer(QString());
  t._export_pdf();
  EXPECT_EQ(prompts.calls().size(), calls + 1);
}

// Usable on the smallest screen; with RIDODA_SCREENSHOT_DIR set the window on the page is saved.
TEST_F(DeliveryTest, PageFitsTheSmallestScreen) {
  // A second type, so the page is measured with more than one tab.
  page->manager->add_definition(ServiceDefinition{.name = "Cila", .custom_columns = {}});
  page->_refresh_tabs();
  add_job("Ayşe Kaya", 1500);
  add_job("Ali Veli", 250.5, "Islemde");
  // Two levels: first the window's services category, then this page inside it.
  testsupport::safe_navigate_to_tab(*win, QStringLiteral("services_tab_widget"));
  qobject_cast<QTabWidget*>(testsupport::part<ShellWidgets>(*win).services_tab_widget.data())->setCurrentWidget(page);
  testsupport::part<QMainWindow>(*win).resize(1024, 768);
  testsupport::part<QMainWindow>(*win).show();
  // The size after the resize wouldn't prove much, since a window can't shrink below what its
  // layout needs. The minimum hint tells whether the content really fits 1024 x 768.
  EXPECT_LE(testsupport::part<QMainWindow>(*win).minimumSizeHint().width(), 1024);
  EXPECT_LE(testsupport::part<QMainWindow>(*win).minimumSizeHint().height(), 768);
  EXPECT_LE(page->minimumSizeHint().width(), 1024);
  // True only if every parent is visible too, so it also shows that the navigation reached this
  // page.
  EXPECT_TRUE(page->isVisible());
  testsupport::save_screenshot(&testsupport::part<QMainWindow>(*win), QStringLiteral("services_page.png"));
}

}  // namespace
