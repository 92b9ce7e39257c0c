// One service type's job page offscreen over the real store: layout, save, selection, status,
// delete, filter and sort, colours, refused writes and failures, and the boss view's selection.

#include "ui/services/service_tab_widget.h"

#include "core/records/data_manager.h"
#include "modules/crm/person_manager.h"
#include "modules/services/service_manager.h"
#include "support/fixed_clock.h"
#include "support/scripted_prompts.h"
#include "support/shown_texts.h"
#include "support/window_fixture.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"
#include "ui/context/window_requests.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QMainWindow>
#include <QMap>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using core::db::ServiceDefinition;
using core::db::ServiceJob;
using testsupport::PromptCall;
using testsupport::ScriptedPrompts;

// The day the fixed clock reports. The "10.03.2024" delivery stamp and the moved clock in the
// status test are derived from it, so changing it means changing those literals too.
const QDate kToday(2024, 3, 10);

// Runs the page and the test over one store: `store` wraps the window's own data manager, and the
// page from open_tab gets that same `store`. A test can therefore write behind the page's back and
// read back what the page wrote. Window, store and page depend on each other in that order.
class ServiceTabTest : public testsupport::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    win = open_window();
    // Pages built while the window opens get their names from its load; these are built after.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !testsupport::part<AppServices>(*win)._startup_phase; }, 60000));
    // Borrows the window's data manager, so it has to be gone before the window is.
    store = std::make_unique<services::ServiceManager>(*testsupport::part<AppServices>(*win).data_manager);
    // Added once the startup load is over. A page built later finds both in its name lists, which
    // is why the filter has 3 entries: "Show All" and two people.
    for (const char* name : {"Ayşe Kaya", "Ali Veli"})
      testsupport::part<AppServices>(*win).person_manager->add_item(
          core::db::Person{.full_name = QString::fromUtf8(name)});
    // "Tarih" is the odd one out: the page already has a date field of its own, so this custom
    // column gets neither a table column nor an input. "Teslim Tarihi" gets both.
    def = ServiceDefinition{.name = "Tamir", .custom_columns = {"Renk", "Tarih", "Teslim Tarihi"}};
    store->add_definition(def);
  }
  // Tears down in reverse order of dependence: the page uses the store and the window's parts, and
  // the store uses the window's data manager. This has to come before the base TearDown, because
  // members would otherwise be destroyed only after it.
  void TearDown() override {
    tab.reset();
    store.reset();
    win.reset();
    WindowTest::TearDown();
  }

  // The page lists the jobs stored when it is built, so tests add their jobs first. A second call
  // replaces the earlier page and leaves references to it dangling.
  ServiceTabWidget& open_tab(const ServiceDefinition& definition) {
    tab = std::make_unique<ServiceTabWidget>(testsupport::part<AppServices>(*win),
                                             testsupport::part<WindowRequests>(*win), definition, *store);
    return *tab;
  }

  // Writes through the store and not through the page, so an open page doesn't show the job until
  // it reloads. An empty `def_id` means the fixture's type. The returned job is a snapshot; later
  // changes have to be read with find_job.
  ServiceJob add_job(const QString& customer, const QString& start, const QString& status = "Alindi",
                     const QString& def_id = QString()) {
    ServiceJob job{.service_def_id = def_id.isEmpty() ? def.id : def_id, .customer_name = customer,
                   .description = "Lehim", .status = status, .fee = 1500, .currency = "TRY", .start_date = start};
    job.dynamic_data = {{"Renk", "Sarı"}, {"Teslim Tarihi", "12.03.2024"}};
    store->add_job(job);
    return job;
  }

  static QStringList row_texts(const QTableWidget* table, int row) {
    QStringList cells;
    for (int c = 0; c < table->columnCount(); ++c) cells << (table->item(row, c) ? table->item(row, c)->text() : "<none>");
    return cells;
  }
  // Needs a header item in every column, since the pointer isn't checked.
  static QStringList headers(const QTableWidget* table) {
    QStringList out;
    for (int c = 0; c < table->columnCount(); ++c) out << table->horizontalHeaderItem(c)->text();
    return out;
  }
  // Finds a job by the id kept under UserRole in the first column. Rows are sorted by date, so a
  // test with several jobs can't rely on insertion order. Returns -1 if the table doesn't list the
  // job. It reads the table and not the store, so a deleted job is still found until the list
  // reloads.
  int row_of(const QString& job_id) const {
    for (int r = 0; r < tab->table->rowCount(); ++r)
      if (tab->table->item(r, 0)->data(Qt::UserRole).toString() == job_id) return r;
    return -1;
  }
  // Reads the latest recorded text, which may date from an earlier step. Tests that expect silence
  // clear the record first and then expect an empty string.
  QString status_message() const { return testsupport::shown_texts(*win).last(); }
  // Holds the prompts of the whole test so far, questions as well as warnings, in the order they
  // came up.
  QList<PromptCall> boxes() const { return prompts.calls(); }

  // Constructed before SetUp runs, so the window already opens on the fixed day.
  testsupport::FixedClock clock{QDateTime(kToday, QTime(12, 0))};
  // Answers must be queued before the click that raises the question, because the prompt is
  // answered while the click is still being handled.
  ScriptedPrompts prompts;
  testsupport::OwnedWindow win;
  std::unique_ptr<services::ServiceManager> store;
  std::unique_ptr<ServiceTabWidget> tab;
  ServiceDefinition def{.name = "x"};
};

TEST_F(ServiceTabTest, PageIsBuiltFromTheTypesColumns) {
  ServiceTabWidget& page = open_tab(def);
  // Four fixed columns, then the type's own, then the stage. With two custom columns shown,
  // "Status" is at index 6, which the later tests rely on.
  EXPECT_EQ(headers(page.table), QStringList({"Customer Name", "Description", "Date", "Estimated Fee", "Renk",
                                              "Teslim Tarihi", "Status"}));
  auto* form = qobject_cast<QFormLayout*>(page.form_group->layout());
  ASSERT_NE(form, nullptr);
  // The 2 is the share that depends on the type: one row for each custom column that is shown.
  EXPECT_EQ(form->rowCount(), 4 + 2 + 1);
  // Pairs of column name and input widget, in column order. The other tests reach the inputs by
  // these positions: 0 is the text field "Renk", 1 the date field "Teslim Tarihi".
  ASSERT_EQ(page.dynamic_inputs.size(), 2u);
  EXPECT_EQ(page.dynamic_inputs[0].first, "Renk");
  auto* colour = qobject_cast<QLineEdit*>(page.dynamic_inputs[0].second);
  ASSERT_NE(colour, nullptr);
  EXPECT_EQ(colour->placeholderText(), "Renk giriniz...");
  auto* delivery = qobject_cast<QDateEdit*>(page.dynamic_inputs[1].second);
  ASSERT_NE(delivery, nullptr);
  // A date input has no empty state here; it starts on the clock's day.
  EXPECT_EQ(delivery->date(), kToday);
  EXPECT_EQ(page.form_group->title(), "New Tamir Record");
  EXPECT_EQ(page.filter_combo->itemText(0), "Show All");
  EXPECT_EQ(page.filter_combo->count(), 3);
  // The blank first entry means a new form names no customer until the user picks or types one.
  EXPECT_EQ(page.customer_combo->itemText(0), "");
  EXPECT_EQ(page.currency_combo->currentText(), testsupport::part<AppServices>(*win).display_currency);
  QStringList stages;
  for (int i = 0; i < page.status_action_combo->count(); ++i) stages << page.status_action_combo->itemText(i);
  EXPECT_EQ(stages, core::db::default_service_stages());
  // These three act on a selected job, and nothing is selected yet.
  for (QPushButton* b : {page.change_status_btn, page.deliver_btn, page.delete_btn}) EXPECT_FALSE(b->isEnabled());
  // "Deliver & Collect" shows its "&" and binds no Alt key.
  EXPECT_TRUE(QKeySequence::mnemonic(page.deliver_btn->text()).isEmpty());
  // Code that holds the page only as a QObject can reach the table through this property.
  EXPECT_EQ(page.property("table").value<QObject*>(), page.table);

  // This type is never added to the store: the page is built from the definition it is handed.
  // Without custom columns the table has 4 + 1 = 5 columns.
  ServiceTabWidget plain(testsupport::part<AppServices>(*win), testsupport::part<WindowRequests>(*win),
                         ServiceDefinition{.name = "Temizlik"}, *store);
  EXPECT_EQ(plain.table->columnCount(), 5);
  EXPECT_TRUE(plain.dynamic_inputs.empty());
}

TEST_F(ServiceTabTest, SaveStoresTheTrimmedFormAsANewJobInTheFirstStage) {
  ServiceTabWidget& page = open_tab(def);
  // Blanks rather than an empty string, so the name has to be trimmed before it is checked. A
  // plain test for emptiness would let this through.
  page.customer_combo->setEditText("   ");
  QTest::mouseClick(page.add_update_btn, Qt::LeftButton);
  ASSERT_EQ(boxes().size(), 1);
  EXPECT_EQ(boxes()[0].title, "Eksik Bilgi");
  EXPECT_EQ(boxes()[0].text, "Musteri adi zorunludur.");
  EXPECT_TRUE(store->jobs().empty());

  // The name, the description and "Renk" carry blanks at both ends; the stored values below must
  // have lost them.
  page.customer_combo->setEditText("  Ayşe Kaya ");
  page.desc_edit->setText(" Yüzük lehim ");
  page.fee_spin->setValue(1234.5);
  page.currency_combo->setCurrentText("USD");
  page.date_edit->setDate(QDate(2024, 3, 5));
  qobject_cast<QLineEdit*>(page.dynamic_inputs[0].second)->setText(" Kırmızı ");
  qobject_cast<QDateEdit*>(page.dynamic_inputs[1].second)->setDate(QDate(2024, 3, 7));
  QTest::mouseClick(page.add_update_btn, Qt::LeftButton);

  const auto jobs = store->jobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].customer_name, "Ayşe Kaya");
  EXPECT_EQ(jobs[0].description, "Yüzük lehim");
  // The form has no say in the stage of a new job. It comes from the type, whose first default
  // stage is "Alindi".
  EXPECT_EQ(jobs[0].status, "Alindi");
  EXPECT_EQ(jobs[0].fee, 1234.5);
  EXPECT_EQ(jobs[0].currency, "USD");
  // Dates are stored as day.month.year text with leading zeros, so 5 March 2024 becomes
  // "05.03.2024".
  EXPECT_EQ(jobs[0].start_date, "05.03.2024");
  // An ordered_json compares its keys in order too, so the values must be stored in column order.
  // The skipped "Tarih" leaves no key behind.
  EXPECT_EQ(jobs[0].dynamic_data, (nlohmann::ordered_json{{"Renk", "Kırmızı"}, {"Teslim Tarihi", "07.03.2024"}}));
  ASSERT_EQ(page.table->rowCount(), 1);
  // The fee is shown with a thousands separator, two decimals and its currency: 1234.5 in USD
  // reads "1,234.50 USD".
  EXPECT_EQ(row_texts(page.table, 0), QStringList({"Ayşe Kaya", "Yüzük lehim", "05.03.2024", "1,234.50 USD", "Kırmızı",
                                                   "07.03.2024", "Alindi"}));
  // Selecting a row finds its job through this id, so the first cell must carry it.
  EXPECT_EQ(page.table->item(0, 0)->data(Qt::UserRole).toString(), jobs[0].id);
  EXPECT_TRUE(page.table->item(0, 6)->font().bold());
  EXPECT_EQ(status_message(), "Yeni kayit eklendi.");
  // A successful save ends with an empty form in "new" mode. If the id stayed set, the next save
  // would overwrite this job instead of adding one.
  EXPECT_FALSE(page.current_job_id);
  EXPECT_EQ(page.form_group->title(), "Yeni Tamir Kaydi");
  EXPECT_EQ(page.add_update_btn->text(), "Ekle");
  EXPECT_EQ(page.customer_combo->currentText(), "");
  EXPECT_EQ(page.currency_combo->currentText(), testsupport::part<AppServices>(*win).display_currency);
  EXPECT_EQ(page.date_edit->date(), kToday);
  for (QPushButton* b : {page.change_status_btn, page.deliver_btn, page.delete_btn}) EXPECT_FALSE(b->isEnabled());

  // A type without stages starts its jobs in "Alindi".
  ServiceDefinition stageless{.name = "Boş", .stages = {}};
  store->add_definition(stageless);
  ServiceTabWidget other(testsupport::part<AppServices>(*win), testsupport::part<WindowRequests>(*win), stageless,
                         *store);
  other.customer_combo->setEditText("Ali Veli");
  QTest::mouseClick(other.add_update_btn, Qt::LeftButton);
  // Looked up by type, because the store already holds the job saved on the first page.
  ASSERT_EQ(store->get_jobs_by_def_id(stageless.id).size(), 1u);
  EXPECT_EQ(store->get_jobs_by_def_id(stageless.id)[0].status, "Alindi");
}

TEST_F(ServiceTabTest, SelectingARowLoadsTheJobAndSaveUpdatesItWithoutTouchingItsStage) {
  // "Hazir" is not the first stage, so a save that wrongly reset the stage to "Alindi" would show
  // up below.
  const ServiceJob job = add_job("Ayşe Kaya", "05.03.2024", "Hazir");
  // Has no custom values, and "XAU" is a currency the combo doesn't offer. It shows what the form
  // does when there is nothing to load into an input.
  ServiceJob bare{.service_def_id = def.id, .customer_name = "Ali Veli", .description = "Temizlik", .status = "Alindi",
                  .fee = 10, .currency = "XAU", .start_date = "04.03.2024"};
  store->add_job(bare);
  ServiceTabWidget& page = open_tab(def);

  // Changing the selection is what loads the job into the form; no further call is needed.
  page.table->selectRow(row_of(job.id));
  ASSERT_EQ(page.current_job_id, job.id);
  EXPECT_EQ(page.customer_combo->currentText(), "Ayşe Kaya");
  EXPECT_EQ(page.desc_edit->text(), "Lehim");
  EXPECT_EQ(page.fee_spin->value(), 1500.0);
  EXPECT_EQ(page.currency_combo->currentText(), "TRY");
  EXPECT_EQ(page.date_edit->date(), QDate(2024, 3, 5));
  EXPECT_EQ(qobject_cast<QLineEdit*>(page.dynamic_inputs[0].second)->text(), "Sarı");
  EXPECT_EQ(qobject_cast<QDateEdit*>(page.dynamic_inputs[1].second)->date(), QDate(2024, 3, 12));
  EXPECT_EQ(page.form_group->title(), "Kaydi Duzenle: Ayşe Kaya");
  EXPECT_EQ(page.add_update_btn->text(), "Guncelle");
  for (QPushButton* b : {page.change_status_btn, page.deliver_btn, page.delete_btn}) EXPECT_TRUE(b->isEnabled());

  // A job without the values keeps the date input's date and the unknown currency's previous one.
  page.table->selectRow(row_of(bare.id));
  // Depends on `job` having been selected just before: 12 March and "TRY" below are left over from
  // it. The text input, by contrast, is emptied.
  EXPECT_EQ(page.current_job_id, bare.id);
  EXPECT_EQ(qobject_cast<QLineEdit*>(page.dynamic_inputs[0].second)->text(), "");
  EXPECT_EQ(qobject_cast<QDateEdit*>(page.dynamic_inputs[1].second)->date(), QDate(2024, 3, 12));
  EXPECT_EQ(page.currency_combo->currentText(), "TRY");

  // Selected again so that the save goes to `job`. It writes to the job in current_job_id, which
  // was `bare` until now.
  page.table->selectRow(row_of(job.id));
  page.customer_combo->setEditText("Ali Veli");
  page.fee_spin->setValue(2000);
  QTest::mouseClick(page.add_update_btn, Qt::LeftButton);
  const auto read = store->find_job(job.id);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->customer_name, "Ali Veli");
  EXPECT_EQ(read->fee, 2000.0);
  // Saving the form leaves the stage alone, and no delivery date appears because that belongs to
  // the stage change.
  EXPECT_EQ(read->status, "Hazir");
  EXPECT_EQ(read->delivery_date, "");
  EXPECT_EQ(status_message(), "Kayit guncellendi.");
  EXPECT_FALSE(page.current_job_id);
  // Still two jobs, so the save updated the row and didn't insert a third.
  EXPECT_EQ(store->jobs().size(), 2u);

  // A row whose job went meanwhile changes nothing.
  page.table->selectRow(row_of(bare.id));
  // Deleted through the store, so the open table still shows the row. Selecting it makes the page
  // look up a job that no longer exists; the form then stays on `bare` and no box appears.
  store->delete_job(job.id);
  page.table->selectRow(row_of(job.id));
  EXPECT_EQ(page.current_job_id, bare.id);
  EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(ServiceTabTest, StatusChangeStampsDeliveryAndKeepsItWhenGoingBack) {
  const ServiceJob job = add_job("Ayşe Kaya", "05.03.2024", "Hazir");
  ServiceTabWidget& page = open_tab(def);
  page.table->selectRow(0);

  // The job is already in this stage. Choosing it again must not report a change, hence the
  // cleared record and the empty message.
  page.status_action_combo->setCurrentText("Hazir");
  testsupport::shown_texts(*win).clear();
  QTest::mouseClick(page.change_status_btn, Qt::LeftButton);
  EXPECT_EQ(status_message(), "");

  page.table->selectRow(0);
  page.status_action_combo->setCurrentText("Teslim Edildi");
  QTest::mouseClick(page.change_status_btn, Qt::LeftButton);
  EXPECT_EQ(store->find_job(job.id)->status, "Teslim Edildi");
  // Reaching the closing stage stamps the clock's day as the delivery date.
  EXPECT_EQ(store->find_job(job.id)->delivery_date, "10.03.2024");
  EXPECT_EQ(status_message(), "Durum guncellendi: Teslim Edildi");
  EXPECT_EQ(page.table->item(0, 6)->foreground().color(), QColor("gray"));
  // The form stays in edit mode.
  EXPECT_EQ(page.current_job_id, job.id);

  // Moves the clock to 13 March. If going back stamped the date afresh, it would read "13.03.2024"
  // instead of the first delivery's "10.03.2024"; if it cleared the date, it would be empty.
  clock.set(QDateTime(kToday.addDays(3), QTime(9, 0)));
  // The stage change reloaded the list, so the row is selected again before the button is used.
  page.table->selectRow(0);
  page.status_action_combo->setCurrentText("Hazir");
  QTest::mouseClick(page.change_status_btn, Qt::LeftButton);
  EXPECT_EQ(store->find_job(job.id)->status, "Hazir");
  EXPECT_EQ(store->find_job(job.id)->delivery_date, "10.03.2024");
  EXPECT_EQ(page.table->item(0, 6)->foreground().color(), QColor("green"));
  EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(ServiceTabTest, DeleteAsksFirstAndOnlyYesDeletes) {
  const ServiceJob job = add_job("Ayşe Kaya", "05.03.2024");
  ServiceTabWidget& page = open_tab(def);
  page.table->selectRow(0);

  // The answer is the label of the button the user would press.
  prompts.answer("Hayır");
  QTest::mouseClick(page.delete_btn, Qt::LeftButton);
  ASSERT_EQ(boxes().size(), 1);
  EXPECT_EQ(boxes()[0].title, "Sil");
  EXPECT_EQ(boxes()[0].text, "Bu kaydi silmek istediginize emin misiniz?");
  EXPECT_TRUE(store->find_job(job.id));
  EXPECT_EQ(page.table->rowCount(), 1);

  prompts.answer("Evet");
  QTest::mouseClick(page.delete_btn, Qt::LeftButton);
  EXPECT_FALSE(store->find_job(job.id));
  EXPECT_EQ(page.table->rowCount(), 0);
  EXPECT_EQ(status_message(), "Kayit silindi.");
  // The deleted job must not stay in the form, or the next save would try to update a row that is
  // gone.
  EXPECT_FALSE(page.current_job_id);
  EXPECT_EQ(page.form_group->title(), "Yeni Tamir Kaydi");
  for (QPushButton* b : {page.change_status_btn, page.deliver_btn, page.delete_btn}) EXPECT_FALSE(b->isEnabled());
}

TEST_F(ServiceTabTest, ListIsSortedNewestFirstFilteredExactlyAndColouredByTheReadyStage) {
  // The dates are chosen so that sorting them as text fails: in descending text order "20.12.2023"
  // would come first, while by date it comes after both days of 2024. A job without a date goes
  // last.
  add_job("Ayşe Kaya", "", "Islemde");
  add_job("Ayşe Kaya", "20.12.2023", "Hazir");
  const ServiceJob newer = add_job("Ali Veli", "05.03.2024", "Teslim Edildi");
  // "Başka" is not one of the type's stages. Such a job is still listed and gets the same blue as
  // any stage that is neither ready nor closing.
  add_job("Ayşe Kaya", "01.01.2024", "Başka", def.id);
  ServiceTabWidget& page = open_tab(def);

  QStringList order;
  QStringList colours;
  for (int r = 0; r < page.table->rowCount(); ++r) {
    order << page.table->item(r, 2)->text();
    colours << page.table->item(r, 6)->foreground().color().name();
  }
  EXPECT_EQ(order, QStringList({"05.03.2024", "01.01.2024", "20.12.2023", ""}));
  EXPECT_EQ(colours, QStringList({QColor("gray").name(), QColor("blue").name(), QColor("green").name(),
                                  QColor("blue").name()}));

  // Row 0 is Ali Veli's job, which the next filter hides while the form is still editing it.
  page.table->selectRow(0);
  page.filter_combo->setCurrentIndex(page.filter_combo->findText("Ayşe Kaya"));
  EXPECT_EQ(page.table->rowCount(), 3);
  // A filter change leaves the form in edit mode with no row selected.
  EXPECT_EQ(page.current_job_id, newer.id);
  EXPECT_FALSE(page.delete_btn->isEnabled());

  // Exact text only: other letter case or a trailing blank matches nobody.
  page.filter_combo->setCurrentIndex(-1);
  for (const char* typed : {"ayşe kaya", "Ayşe Kaya "}) {
    page.filter_combo->setEditText(QString::fromUtf8(typed));
    page._load_data();
    EXPECT_EQ(page.table->rowCount(), 0) << typed;
  }
  // An empty filter text counts as no filter, just like "Show All".
  page.filter_combo->setEditText("");
  page._load_data();
  EXPECT_EQ(page.table->rowCount(), 4);
  // Goes through one person's entry first, so that "Show All" has to bring back rows that a filter
  // had hidden.
  page.filter_combo->setCurrentIndex(2);
  page.filter_combo->setCurrentIndex(0);
  EXPECT_EQ(page.table->rowCount(), 4);

  // Refreshing the names keeps typed text and puts the filter back on its first entry.
  page.filter_combo->setCurrentIndex(1);
  page.customer_combo->setEditText("Yeni Müşteri");
  page._refresh_customers();
  EXPECT_EQ(page.customer_combo->currentText(), "Yeni Müşteri");
  EXPECT_EQ(page.filter_combo->currentIndex(), 0);

  // Stages "Alindi, Cilada, Teslim Edildi": the stage before the last is the ready one.
  ServiceDefinition cilada{.name = "Cila", .stages = {"Alindi", "Cilada", "Teslim Edildi"}};
  store->add_definition(cilada);
  for (const char* status : {"Alindi", "Cilada", "Hazir", "Teslim Edildi"}) add_job("Ali Veli", "01.03.2024", status, cilada.id);
  ServiceTabWidget cila_page(testsupport::part<AppServices>(*win), testsupport::part<WindowRequests>(*win), cilada,
                             *store);
  // The four jobs share one date, so their order says nothing; the colours are therefore looked up
  // by stage. Without custom columns "Status" is at index 4.
  QMap<QString, QString> by_status;
  for (int r = 0; r < cila_page.table->rowCount(); ++r)
    by_status.insert(cila_page.table->item(r, 4)->text(), cila_page.table->item(r, 4)->foreground().color().name());
  EXPECT_EQ(by_status, (QMap<QString, QString>{{"Alindi", QColor("blue").name()},
                                               {"Cilada", QColor("green").name()},
                                               {"Hazir", QColor("blue").name()},
                                               {"Teslim Edildi", QColor("gray").name()}}));
  // A type whose only stage is the closing one takes "Hazir" as its ready stage.
  EXPECT_EQ(ServiceTabWidget::status_colour("Hazir", {"Teslim Edildi"}), "green");
}

TEST_F(ServiceTabTest, RefusedWritesWarnAndStoreFailuresShowAnErrorBox) {
  const ServiceJob job = add_job("Ayşe Kaya", "05.03.2024");
  ServiceTabWidget& page = open_tab(def);
  // Created once the job is stored. From here the database refuses to change or delete any job,
  // while reading and inserting still work.
  db().execute("CREATE TRIGGER refuse_job_update BEFORE UPDATE ON service_jobs FOR EACH ROW "
               "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'guncelleme engellendi'");
  db().execute("CREATE TRIGGER refuse_job_delete BEFORE DELETE ON service_jobs FOR EACH ROW "
               "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'silme engellendi'");

  page.table->selectRow(0);
  page.desc_edit->setText("Yeni açıklama");
  // Cleared so that the empty message further down proves that none of the three refused actions
  // reported success.
  testsupport::shown_texts(*win).clear();
  QTest::mouseClick(page.add_update_btn, Qt::LeftButton);
  page.table->selectRow(0);
  page.status_action_combo->setCurrentText("Hazir");
  QTest::mouseClick(page.change_status_btn, Qt::LeftButton);
  page.table->selectRow(0);
  prompts.answer("Evet");
  QTest::mouseClick(page.delete_btn, Qt::LeftButton);

  // The question before the delete is recorded as well, so the refusals are picked out by their
  // title.
  QStringList seen;
  for (const PromptCall& call : boxes())
    if (call.title == "Uyari") seen << call.text;
  EXPECT_EQ(seen, QStringList({"Kayit guncellenemedi.", "Durum guncellenemedi.", "Kayit silinemedi."}));
  EXPECT_EQ(status_message(), "");
  EXPECT_EQ(store->find_job(job.id)->status, "Alindi");

  // A read that fails while the user works with the page: a "Hata" box, the page stays.
  db().execute("DROP TRIGGER refuse_job_update");
  db().execute("DROP TRIGGER refuse_job_delete");
  // With the table renamed, reading and writing jobs both fail, yet the rows survive and can be
  // brought back.
  db().execute("RENAME TABLE service_jobs TO service_jobs_away");
  prompts.answer(0);
  // Changing the filter reloads the list, which is the read that fails.
  page.filter_combo->setCurrentIndex(1);
  ASSERT_FALSE(boxes().isEmpty());
  EXPECT_EQ(boxes().last().title, "Hata");
  EXPECT_EQ(boxes().last().text, "Servis kayıtları okunamadı.");
  // A failed insert: the box says what could not be done and the form keeps what was typed.
  page._clear_form();
  // The cleared form edits no job, so this click tries an insert. The table is still renamed,
  // which makes it fail.
  page.customer_combo->setEditText("Ali Veli");
  QTest::mouseClick(page.add_update_btn, Qt::LeftButton);
  EXPECT_EQ(boxes().last().title, "Hata");
  EXPECT_EQ(boxes().last().text, "Kayıt kaydedilemedi.");
  EXPECT_EQ(page.customer_combo->currentText(), "Ali Veli");
  db().execute("RENAME TABLE service_jobs_away TO service_jobs");
  // Reloading shows the one original row: the page recovers once the table is back, and the failed
  // insert left nothing behind.
  page.filter_combo->setCurrentIndex(0);
  EXPECT_EQ(page.table->rowCount(), 1);
}

TEST_F(ServiceTabTest, BossViewLoadsAnotherProfilesJobAndRefusesTheSave) {
  const QString branch_id = add_profile("Şube");
  // A data manager bound to the other profile, so the type and the job below belong to the branch
  // and not to the window's own profile.
  core::db::DataManager branch_dm(db(), QStringLiteral("Şube"));
  services::ServiceManager branch_store(branch_dm);
  ServiceDefinition branch_def{.name = "Tamir", .custom_columns = {"Renk"}};
  branch_store.add_definition(branch_def);
  ServiceJob far{.service_def_id = branch_def.id, .customer_name = "Şube Müşterisi", .description = "Kolye",
                 .status = "Hazir", .fee = 250, .currency = "EUR", .start_date = "01.03.2024"};
  far.dynamic_data = {{"Renk", "Beyaz"}};
  branch_store.add_job(far);

  // Reads across both profiles and knows each by its display name. The page only sees a
  // ServiceManager and needs no separate mode for this view.
  core::db::AggregateDataManager boss_dm(db(), {profile_id, branch_id}, {{profile_id, "Merkez"}, {branch_id, "Şube"}});
  services::ServiceManager boss(boss_dm);
  ServiceTabWidget page(testsupport::part<AppServices>(*win), testsupport::part<WindowRequests>(*win), branch_def,
                        boss);
  ASSERT_EQ(page.table->rowCount(), 1);
  page.table->selectRow(0);
  EXPECT_EQ(page.current_job_id, far.id);
  // This customer is not among the window's people; the editable combo shows the name all the
  // same.
  EXPECT_EQ(page.customer_combo->currentText(), "Şube Müşterisi");
  EXPECT_EQ(page.currency_combo->currentText(), "EUR");
  EXPECT_EQ(qobject_cast<QLineEdit*>(page.dynamic_inputs[0].second)->text(), "Beyaz");

  // Turns the loaded form into a new job. The customer name is still filled in, so the save passes
  // the name check and reaches the combined store, which refuses to add because the new job would
  // have no single owner.
  page.current_job_id.reset();
  QTest::mouseClick(page.add_update_btn, Qt::LeftButton);
  ASSERT_EQ(boxes().size(), 1);
  EXPECT_EQ(boxes()[0].title, "Hata");
  EXPECT_EQ(boxes()[0].text, QString::fromUtf8(core::db::ADD_REFUSAL));
  EXPECT_EQ(branch_store.jobs().size(), 1u);
  // A refusal must leave the button usable for another try.
  EXPECT_TRUE(page.add_update_btn->isEnabled());
}

}  // namespace
