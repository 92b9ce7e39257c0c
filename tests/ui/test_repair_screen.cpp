// The repair tab offscreen over a signed-in window: its layout, and its handlers through the tab's
// own widgets: intake, selection, status changes, deleting, the list, and delivery through the real
// payment dialog.

#include "core/records/data_manager.h"
#include "modules/crm/person_manager.h"
#include "modules/services/repair_manager.h"
#include "support/fixed_clock.h"
#include "support/screenshot.h"
#include "support/scripted_prompts.h"
#include "support/shown_texts.h"
#include "support/window_fixture.h"
#include "support/window_parts.h"
#include "support/window_settled.h"
#include "ui/payment/payment_dialog.h"
#include "ui/context/app_services.h"
#include "ui/repairs/repairs_screen.h"
#include "ui/repairs/repairs_widgets.h"
#include "ui/window/shell_widgets.h"
#include "ui/window/ui_builder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QValidator>
#include <gtest/gtest.h>

namespace {

using core::db::RepairRecord;
using testsupport::PromptCall;
using testsupport::ScriptedPrompts;

// Intake and delivery dates in the expectations, such as 07.03.2025, come from this moment, so the
// two change together. Most records get an earlier receipt day, which keeps the day of intake
// apart from the day of delivery.
const QDateTime kNow(QDate(2025, 3, 7), QTime(10, 15));

// Holds a signed-in window with a fixed clock and scripted answers, plus a repair tab built
// separately over it. A test calls open(), fills or selects through the tab's widgets, calls the
// handler directly, and then compares what the user sees, through rows(), messages() and
// status_bar(), with what the database holds, through stored() and count().
class RepairScreen : public testsupport::WindowTest {
 protected:
  // Takes things down in the reverse order of their making: the page was built from the window,
  // and the window runs with the prompts and the clock in place. The base class comes last, when
  // nothing of the window is left.
  void TearDown() override {
    page.reset();
    win.reset();
    prompts.reset();
    clock.reset();
    WindowTest::TearDown();
  }

  // `status_texts`: the language has texts for the four status keys.
  void open(const std::optional<QVariantMap>& user = std::nullopt, bool status_texts = true) {
    // The old clock goes first: clocks are put back in the reverse order of their installing.
    clock.reset();
    clock = std::make_unique<testsupport::FixedClock>(kNow);
    prompts = std::make_unique<ScriptedPrompts>();
    win = open_window(user);
    // The start-up texts have to be over before a test reads the last shown text through
    // status_bar().
    ASSERT_TRUE(testsupport::wait_for_start_up_texts(*win));
    // These go into the language of a window that is already open, so only a page built afterwards
    // shows them. That is why open() builds its own tab at the end.
    const std::pair<const char*, const char*> texts[] = {
        {"customer_name", "Müşteri Adı"}, {"product_desc", "Ürün Açıklaması"}, {"estimated_fee", "Tahmini Ücret"},
        {"complaint", "Şikayet"},         {"date", "Tarih"},                   {"status", "Durum"},
        {"info", "Bilgi"},                {"delete", "Sil"},                   {"show_all", "Tümünü Göster"},
        {"confirm_delete_prompt", "Bu kaydı silmek istediğinizden emin misiniz?"},
        {"new_repair_record", "Yeni Tamir Kaydı"}, {"repair_module", "Tamir Kayıtları"},
        {"add", "Ekle"},                  {"clear_form", "Temizle"},           {"mark_as", "Durumu Değiştir"},
        {"deliver_and_collect", "Teslim Et ve Tahsil Et"}, {"filter_by_person", "Kişiye Göre Filtrele:"},
        {"customer_name_placeholder", "Müşteri adı yazın veya seçin"}};
    for (const auto& [key, text] : texts)
      testsupport::part<AppServices>(*win).lang.insert(QString::fromUtf8(key), QString::fromUtf8(text));
    // Without these texts the status box and the list have no translation to show, which two of
    // the status tests need.
    if (status_texts) {
      const std::pair<const char*, const char*> statuses[] = {
          {"received", "Teslim Alındı"}, {"in_repair", "Tamirde"}, {"ready", "Hazır"}, {"delivered", "Teslim Edildi"}};
      for (const auto& [key, text] : statuses)
        testsupport::part<AppServices>(*win).lang.insert(QString::fromUtf8(key), QString::fromUtf8(text));
    }
    // A test may call open() several times, and the people must not be added again each time. Ayşe
    // is added before Ali, so the sorted combo boxes cannot pass by mere order of insertion.
    if (count("persons") == 0) {
      testsupport::part<AppServices>(*win).person_manager->add_item(core::db::Person{.full_name = "Ayşe Yılmaz"});
      testsupport::part<AppServices>(*win).person_manager->add_item(core::db::Person{.full_name = "Ali Veli"});
    }
    build_screen();
    // The repair tab is on the services category, whose list the refresh after a write reloads;
    // the tab change's own refresh is left out.
    ShellWidgets& shell = testsupport::part<ShellWidgets>(*win);
    // The blocker lasts to the end of open(), so the page change below is covered by it.
    const QSignalBlocker quiet(shell.tabs);
    shell.tabs->setCurrentWidget(shell.services_tab_widget);
  }

  // The repair tab as the services category builds it, made anew over the texts above.
  void build_screen() { page.reset(testsupport::part<InterfaceBuilder>(*win).create_repair_tab()); }

  // Stores a record through the manager, past the form, so no question is asked and the customer
  // need not be a known person. The table does not show it until update_repair_list_display()
  // runs, which must come before select(). Days are written as dd.MM.yyyy.
  QString add_record(const QString& customer, const QString& day, double fee, const QString& status = "Received",
                     const QString& currency = "TRY", const QString& created = QString()) {
    RepairRecord r{.customer_full_name = customer,
                   .product_description = "Yüzük",
                   .complaint_request = "Taş düşmüş",
                   .receipt_date = day};
    r.estimated_fee = fee;
    r.fee_currency = currency;
    r.status = status;
    testsupport::part<AppServices>(*win).repair_manager->add_item(r);
    // Only the list test sets the creation time, because there two records share a receipt day and
    // this time decides their order.
    if (!created.isEmpty())
      db().execute_non_query("UPDATE repair_records SET created_at = %s WHERE id = %s", {created, r.id});
    return r.id;
  }

  // Types the customer's name as edit text instead of picking an entry, so unknown names and stray
  // spaces can be entered too. An omitted complaint empties its box. The fee currency is left as
  // it is.
  void fill(const QString& customer, const QString& description, const QString& fee, const QString& complaint = "") {
    testsupport::part<RepairsWidgets>(*win).repair_customer_combo->setEditText(customer);
    testsupport::part<RepairsWidgets>(*win).repair_product_description_entry->setText(description);
    testsupport::part<RepairsWidgets>(*win).repair_complaint_entry->setPlainText(complaint);
    testsupport::part<RepairsWidgets>(*win).repair_estimated_fee_entry->setText(fee);
  }

  // Finds the row by the id kept in the first cell's user data, so sorting and filtering do not
  // matter. Selecting the row also loads the record into the form. A missing row is reported but
  // does not stop the test.
  void select(const QString& id) {
    QTableWidget* t = testsupport::part<RepairsWidgets>(*win).repair_table;
    for (int row = 0; row < t->rowCount(); ++row)
      if (t->item(row, 0)->data(Qt::UserRole).toString() == id) return t->selectRow(row);
    ADD_FAILURE() << "no row for " << id.toStdString();
  }

  // Gives each shown row as one string, for example Ali Veli|Yüzük|Taş düşmüş|05.03.2025|150
  // USD|Hazır, so that text, format and row order are compared at once. Every cell must hold an
  // item.
  QStringList rows() const {
    QStringList out;
    QTableWidget* t = testsupport::part<RepairsWidgets>(*win).repair_table;
    for (int row = 0; row < t->rowCount(); ++row) {
      QStringList cells;
      for (int column = 0; column < t->columnCount(); ++column) cells << t->item(row, column)->text();
      out << cells.join('|');
    }
    return out;
  }

  // The first argument is pasted in after FROM, so it may carry a WHERE clause as well as the
  // table name; values can also go through `params`. COUNT(*) returns a row even for an empty
  // table, so the result is used without a check.
  qint64 count(const QString& from_where, const core::Params& params = {}) {
    return db().fetch_one("SELECT COUNT(*) AS n FROM " + from_where, params)->value("n").toLongLong();
  }
  // Sums up a record as status, delivery date and deleted flag. A record never delivered reads
  // Received||0, since a null date becomes empty text; a deleted one reads Received||1. The marker
  // <gone> would mean that the row itself has been removed.
  QString stored(const QString& id) {
    const auto row = db().fetch_one("SELECT status, delivery_date, is_deleted FROM repair_records WHERE id = %s", {id});
    if (!row) return "<gone>";
    return row->value("status").toString() + '|' + row->value("delivery_date").toDate().toString("dd.MM.yyyy") + '|' +
           row->value("is_deleted").toString();
  }
  // The whole log since open(), oldest first. It is not emptied between steps, so tests compare
  // its size before and after or look at the last entry.
  QStringList messages() const {
    QStringList out;
    for (const PromptCall& call : prompts->calls()) out << call.title + " | " + call.text;
    return out;
  }
  // The last text shown, which may stem from an earlier step. A test that wants to prove silence
  // clears the shown texts first and then expects an empty string.
  QString status_bar() const { return testsupport::shown_texts(*win).last(); }

  // The order of these members matters: they are destroyed from the last to the first, so the page
  // goes before the window and the window before the prompts and the clock, as in TearDown().
  std::unique_ptr<testsupport::FixedClock> clock;
  std::unique_ptr<ScriptedPrompts> prompts;
  testsupport::OwnedWindow win;
  std::unique_ptr<QWidget> page;
};

// ---- the tab as built ----

TEST_F(RepairScreen, TabWidgetsAsBuilt) {
  open();
  ZivazezEdovaRaz& w = *win;
  // Nothing chosen: the placeholder shows and the actions wait for a row.
  EXPECT_EQ(testsupport::part<RepairsWidgets>(w).repair_customer_combo->currentText(), "");
  EXPECT_EQ(testsupport::part<RepairsWidgets>(w).repair_customer_combo->lineEdit()->placeholderText(),
            "Müşteri adı yazın veya seçin");
  for (QPushButton* button : {testsupport::part<RepairsWidgets>(w).repair_change_status_btn.data(),
                              testsupport::part<RepairsWidgets>(w).repair_deliver_collect_btn.data(),
                              testsupport::part<RepairsWidgets>(w).repair_delete_btn.data()})
    EXPECT_FALSE(button->isEnabled()) << button->text().toStdString();
  EXPECT_EQ(testsupport::part<RepairsWidgets>(w).repair_deliver_collect_btn->objectName(), "primaryButton");
  EXPECT_EQ(testsupport::part<RepairsWidgets>(w).repair_delete_btn->objectName(), "dangerButton");
  // Equal minimum and maximum fix the height, so the complaint box does not grow with the form.
  EXPECT_EQ(testsupport::part<RepairsWidgets>(w).repair_complaint_entry->minimumHeight(), 60);
  EXPECT_EQ(testsupport::part<RepairsWidgets>(w).repair_complaint_entry->maximumHeight(), 60);

  QStringList customer_items, filter_items, status_items;
  for (int i = 0; i < testsupport::part<RepairsWidgets>(w).repair_customer_combo->count(); ++i)
    customer_items << testsupport::part<RepairsWidgets>(w).repair_customer_combo->itemText(i);
  for (int i = 0; i < testsupport::part<RepairsWidgets>(w).repair_filter_combo->count(); ++i)
    filter_items << testsupport::part<RepairsWidgets>(w).repair_filter_combo->itemText(i);
  for (int i = 0; i < testsupport::part<RepairsWidgets>(w).repair_status_combo->count(); ++i)
    status_items << testsupport::part<RepairsWidgets>(w).repair_status_combo->itemText(i);
  // The names come out sorted although Ayşe was stored first. The customer box starts with a blank
  // entry for nobody, the filter box with the entry that shows everyone.
  EXPECT_EQ(customer_items, (QStringList{"", "Ali Veli", "Ayşe Yılmaz"}));
  EXPECT_EQ(filter_items, (QStringList{"Tümünü Göster", "Ali Veli", "Ayşe Yılmaz"}));
  EXPECT_EQ(status_items, (QStringList{"Teslim Alındı", "Tamirde", "Hazır", "Teslim Edildi"}));
  // Collects every completion offered for a prefix. setCurrentRow() returns false past the last
  // match, which ends the loop.
  const auto completions = [](QComboBox* combo, const QString& prefix) {
    QCompleter* completer = combo->completer();
    EXPECT_EQ(completer->caseSensitivity(), Qt::CaseInsensitive);
    EXPECT_EQ(completer->filterMode(), Qt::MatchContains);
    completer->setCompletionPrefix(prefix);
    QStringList out;
    for (int i = 0; completer->setCurrentRow(i); ++i) out << completer->currentCompletion();
    return out;
  };
  // Matches in the middle of the name and in the other letter case: VEL finds Ali Veli.
  EXPECT_EQ(completions(testsupport::part<RepairsWidgets>(w).repair_customer_combo, "VEL"), QStringList{"Ali Veli"});
  EXPECT_EQ(completions(testsupport::part<RepairsWidgets>(w).repair_filter_combo, "göster"),
            QStringList{"Tümünü Göster"});
  QStringList headers;
  for (int c = 0; c < testsupport::part<RepairsWidgets>(w).repair_table->columnCount(); ++c)
    headers << testsupport::part<RepairsWidgets>(w).repair_table->horizontalHeaderItem(c)->text();
  EXPECT_EQ(headers, (QStringList{"Müşteri Adı", "Ürün Açıklaması", "Şikayet", "Tarih", "Tahmini Ücret", "Durum"}));
  EXPECT_EQ(testsupport::part<RepairsWidgets>(w).repair_table->selectionMode(), QAbstractItemView::SingleSelection);
  EXPECT_EQ(testsupport::part<RepairsWidgets>(w).repair_table->editTriggers(), QAbstractItemView::NoEditTriggers);

  // The fee keeps every key as typed, judged when read.
  for (const char* fee : {"12,34", "12.3", "", "12", "12,345", "-1", "a", "1.2.3", ",5"}) {
    // validate() takes the text and the position by reference and may change them, so each round
    // gets its own copies.
    QString text = QString::fromUtf8(fee);
    int position = 0;
    // Even a lone letter and 1.2.3 are acceptable here. The refusal comes only when the record is
    // added, with a message that quotes what was typed.
    EXPECT_EQ(testsupport::part<RepairsWidgets>(w).repair_estimated_fee_entry->validator()->validate(text, position),
              QValidator::Acceptable)
        << fee;
  }
  // The field owns its validator, so a rebuilt page leaves none behind.
  EXPECT_EQ(testsupport::part<RepairsWidgets>(w).repair_estimated_fee_entry->validator()->parent(),
            testsupport::part<RepairsWidgets>(w).repair_estimated_fee_entry.data());
  testsupport::part<RepairsWidgets>(w).repair_estimated_fee_entry->clear();
  page->show();
  QTest::keyClicks(testsupport::part<RepairsWidgets>(w).repair_estimated_fee_entry, "-1a2,345");
  EXPECT_EQ(testsupport::part<RepairsWidgets>(w).repair_estimated_fee_entry->text(), "-1a2,345") << "every key stays";
}

TEST_F(RepairScreen, FeeCurrencyFollowsTheDisplayCurrencyOnlyWhenSupported) {
  open();
  const std::pair<const char*, const char*> cases[] = {{"USD", "USD"}, {"CHF", "TRY"}, {"GBP", "GBP"}};
  for (const auto& [display, shown] : cases) {
    // The currency is read when the tab is built, so each case sets it first and then builds a new
    // page. CHF is not among the four entries of the box and falls back to TRY.
    testsupport::part<AppServices>(*win).display_currency = QString::fromUtf8(display);
    build_screen();
    EXPECT_EQ(testsupport::part<RepairsWidgets>(*win).repair_fee_currency_combo->currentText(),
              QString::fromUtf8(shown))
        << display;
  }
  QStringList items;
  for (int i = 0; i < testsupport::part<RepairsWidgets>(*win).repair_fee_currency_combo->count(); ++i)
    items << testsupport::part<RepairsWidgets>(*win).repair_fee_currency_combo->itemText(i);
  EXPECT_EQ(items, (QStringList{"TRY", "USD", "EUR", "GBP"}));
}

TEST_F(RepairScreen, TabOrderFollowsTheForm) {
  open();
  ZivazezEdovaRaz& w = *win;
  // A null entry only asks for some push button at that place. The one at index 5 is looked at
  // more closely after the loop.
  const QList<QWidget*> expected{testsupport::part<RepairsWidgets>(w).repair_customer_combo,
                                 testsupport::part<RepairsWidgets>(w).repair_product_description_entry,
                                 testsupport::part<RepairsWidgets>(w).repair_complaint_entry,
                                 testsupport::part<RepairsWidgets>(w).repair_estimated_fee_entry,
                                 testsupport::part<RepairsWidgets>(w).repair_fee_currency_combo,
                                 nullptr /* add */,
                                 nullptr /* clear */,
                                 testsupport::part<RepairsWidgets>(w).repair_filter_combo,
                                 testsupport::part<RepairsWidgets>(w).repair_table,
                                 testsupport::part<RepairsWidgets>(w).repair_status_combo,
                                 testsupport::part<RepairsWidgets>(w).repair_change_status_btn,
                                 testsupport::part<RepairsWidgets>(w).repair_deliver_collect_btn,
                                 testsupport::part<RepairsWidgets>(w).repair_delete_btn};
  // The first appearance of each of the tab's focusable widgets along the focus chain.
  QList<QWidget*> order;
  QWidget* widget = testsupport::part<RepairsWidgets>(w).repair_customer_combo;
  // The focus chain is a ring, so the walk ends on coming back to the customer box. The test comes
  // at the end of the loop because the walk also starts there.
  do {
    QWidget* owner = widget;
    // An editable combo's line edit stands for its combo.
    if (auto* combo = qobject_cast<QComboBox*>(widget->parentWidget())) owner = combo;
    // Keeps widgets that Tab can reach and that lie within this page, since the chain runs through
    // the whole window. Inner parts of item views are left out, and a widget already listed is not
    // added again.
    if (owner->focusPolicy() & Qt::TabFocus && page->isAncestorOf(owner) && !order.contains(owner) &&
        !qobject_cast<QAbstractItemView*>(owner->parentWidget()) &&
        owner->parentWidget() != testsupport::part<RepairsWidgets>(w).repair_table)
      order << owner;
    widget = widget->nextInFocusChain();
  } while (widget != testsupport::part<RepairsWidgets>(w).repair_customer_combo.data());
  // Fatal, because the loop below indexes both lists by the same number.
  ASSERT_EQ(order.size(), expected.size());
  for (qsizetype i = 0; i < expected.size(); ++i) {
    if (!expected[i]) {
      EXPECT_TRUE(qobject_cast<QPushButton*>(order[i])) << i;
      continue;
    }
    EXPECT_EQ(order[i], expected[i]) << i;
  }
  EXPECT_EQ(qobject_cast<QPushButton*>(order[5])->objectName(), "primaryButton");
  EXPECT_TRUE(qobject_cast<QPushButton*>(order[5])->autoDefault());
}

TEST_F(RepairScreen, LanguageWithoutTheTabsKeysShowsTheKeys) {
  // The window's own tab, built over the test language file, which has none of its keys.
  win = open_window();
  // open() is not used in this test, because it would add the texts and build a second tab. The
  // widgets looked up below therefore belong to the tab that the window made itself.
  auto* services = qobject_cast<QTabWidget*>(testsupport::part<ShellWidgets>(*win).services_tab_widget.data());
  ASSERT_NE(services, nullptr);
  QWidget* tab = services->widget(0);
  EXPECT_EQ(services->tabText(0), "Repair Tracking (Legacy)");
  EXPECT_EQ(tab->objectName(), "repair_tab");
  QStringList titles;
  // findChildren() follows the object tree, so the expected order is that of the child objects.
  for (auto* group : tab->findChildren<QGroupBox*>()) titles << group->title();
  EXPECT_EQ(titles, (QStringList{"new_repair_record", "repair_module"}));
  QStringList labels;
  for (auto* label : tab->findChildren<QLabel*>()) labels << label->text();
  for (const char* text : {"customer_name:", "product_desc:", "complaint:", "estimated_fee:", "filter_by_person",
                           "mark_as:"})
    EXPECT_TRUE(labels.contains(QString::fromUtf8(text))) << text << " in " << labels.join(", ").toStdString();
  // No people were added, so both boxes hold only their first entry. The filter's entry still
  // reads as proper text, while the labels and buttons show their keys.
  EXPECT_EQ(testsupport::part<RepairsWidgets>(*win).repair_filter_combo->count(), 1);
  EXPECT_EQ(testsupport::part<RepairsWidgets>(*win).repair_filter_combo->itemText(0), "Tümünü Göster");
  EXPECT_EQ(testsupport::part<RepairsWidgets>(*win).repair_customer_combo->count(), 1);
  EXPECT_EQ(testsupport::part<RepairsWidgets>(*win).repair_customer_combo->itemText(0), "");
  EXPECT_EQ(testsupport::part<RepairsWidgets>(*win).repair_status_combo->itemText(3), "delivered");
  EXPECT_EQ(testsupport::part<RepairsWidgets>(*win).repair_change_status_btn->text(), "mark_as");
  EXPECT_EQ(testsupport::part<RepairsWidgets>(*win).repair_table->horizontalHeaderItem(0)->text(), "customer_name");
  QStringList buttons;
  for (auto* button : tab->findChildren<QPushButton*>()) buttons << button->text();
  EXPECT_EQ(buttons, (QStringList{"add", "clear_form", "mark_as", "deliver_and_collect", "delete"}));
  // Building ran no handler: the table waits for its first refresh.
  EXPECT_EQ(testsupport::part<RepairsWidgets>(*win).repair_table->rowCount(), 0);
}

// ---- adding ----

TEST_F(RepairScreen, AddRefusesAMissingCustomerDescriptionOrFee) {
  open();
  struct Case {
    const char* customer;
    const char* description;
    const char* fee;
    const char* message;
  };
  // Each case spoils one field and leaves the others valid, so the message can only come from that
  // field's check. Text made of spaces counts as missing, and a blank customer is refused without
  // the question about adding a new one.
  const Case cases[] = {
      {"   ", "Yüzük", "100", "Eksik Bilgi | Müşteri Adı eksik bilgi."},
      {"Ayşe Yılmaz", "  ", "100", "Eksik Bilgi | Ürün Açıklaması eksik bilgi."},
      {"Ayşe Yılmaz", "Yüzük", "", "Eksik Bilgi | 'Tahmini Ücret' eksik bilgi."},
      {"Ayşe Yılmaz", "Yüzük", "1.2.3",
       "Hata | 'Tahmini Ücret' alanına yazılan \"1.2.3\" bir sayı olarak okunamadı. Örneğin 2500 ya da 2500,5 biçiminde "
       "yazınız."},
  };
  // Even with this text in the language, the unreadable fee is reported under the title Hata.
  testsupport::part<AppServices>(*win).lang.insert("invalid_value", "Geçersiz Değer");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const qsizetype before = prompts->calls().size();
    fill(QString::fromUtf8(c.customer), QString::fromUtf8(c.description), QString::fromUtf8(c.fee));
    testsupport::part<RepairsScreen>(*win)._add_repair_record();
    // Exactly one new message: the handler stops at the first field it refuses.
    ASSERT_EQ(prompts->calls().size(), before + 1);
    EXPECT_EQ(messages().last(), QString::fromUtf8(c.message));
  }
  // The refused attempts stored nothing, and the two people from open() are still the only ones.
  EXPECT_EQ(count("repair_records"), 0);
  EXPECT_EQ(count("persons"), 2);
}

TEST_F(RepairScreen, UnknownCustomerIsAddedOnlyWhenTheUserSaysYes) {
  open();
  // No: nothing at all.
  fill("Mehmet Can", "Bileklik", "250");
  // The answer is lined up before the handler runs, because the question is asked and answered
  // inside that call.
  prompts->answer("Hayır");
  testsupport::part<RepairsScreen>(*win)._add_repair_record();
  ASSERT_EQ(prompts->calls().size(), 1);
  EXPECT_EQ(messages().first(), "Bilgi | Customer 'Mehmet Can' not found. Add new customer?");
  EXPECT_EQ(count("persons"), 2);
  EXPECT_EQ(count("repair_records"), 0);

  // Yes, but the description is missing: the person stays, no record.
  fill("Mehmet Can", "", "250");
  prompts->answer("Evet");
  testsupport::part<RepairsScreen>(*win)._add_repair_record();
  // The question about the customer comes before the check of the description, so a yes has
  // already stored the person when the form is refused.
  EXPECT_EQ(messages().last(), "Eksik Bilgi | Ürün Açıklaması eksik bilgi.");
  EXPECT_EQ(count("persons WHERE full_name = 'Mehmet Can'"), 1);
  EXPECT_EQ(count("repair_records"), 0);

  // Found now: no question, the record is stored.
  const qsizetype calls = prompts->calls().size();
  fill("Mehmet Can", "Bileklik", "250");
  testsupport::part<RepairsScreen>(*win)._add_repair_record();
  // The person stored by the refused attempt is found now, so the number of prompts does not
  // change.
  EXPECT_EQ(prompts->calls().size(), calls);
  EXPECT_EQ(count("repair_records WHERE customer_full_name = 'Mehmet Can'"), 1);

  // A new name answered yes: person and record.
  fill("Zeynep Ak", "Küpe", "0");
  prompts->answer("Evet");
  testsupport::part<RepairsScreen>(*win)._add_repair_record();
  // Person and record are both stored from one call, with the fee of 0 accepted as a real fee.
  EXPECT_EQ(count("persons WHERE full_name = 'Zeynep Ak'"), 1);
  EXPECT_EQ(count("repair_records WHERE customer_full_name = 'Zeynep Ak'"), 1);
}

TEST_F(RepairScreen, AddStoresTheKnownPersonsOwnNameAndClearsTheForm) {
  open();
  // A choice other than the default, so that the checks below can tell whether it was stored and
  // whether clearing the form kept it.
  testsupport::part<RepairsWidgets>(*win).repair_fee_currency_combo->setCurrentText("USD");
  // The name differs from the stored one in case and outer spaces and still has to match. The
  // description and the complaint lose their outer spaces, while the line break inside the
  // complaint stays. A fee of 0 is valid; only an empty one is missing.
  fill("  ayşe yılmaz ", " Altın kolye ", "0", "  Klips kırık\nZincir kısa  ");
  testsupport::part<RepairsScreen>(*win)._add_repair_record();
  EXPECT_TRUE(prompts->calls().isEmpty()) << messages().join('\n').toStdString();
  const auto row = db().fetch_one("SELECT * FROM repair_records");
  // Fatal, since the row is read directly below.
  ASSERT_TRUE(row);
  EXPECT_EQ(row->value("customer_full_name").toString(), "Ayşe Yılmaz");
  EXPECT_EQ(row->value("product_description").toString(), "Altın kolye");
  EXPECT_EQ(row->value("complaint_request").toString(), "Klips kırık\nZincir kısa");
  EXPECT_EQ(row->value("receipt_date").toDate(), kNow.date());
  EXPECT_EQ(row->value("estimated_fee").value<core::Decimal>().to_double(), 0.0);
  EXPECT_EQ(row->value("fee_currency").toString(), "USD");
  EXPECT_EQ(row->value("status").toString(), "Received");
  EXPECT_EQ(status_bar(), "Repair record added for Ayşe Yılmaz.");
  EXPECT_EQ(testsupport::part<RepairsWidgets>(*win).repair_customer_combo->currentText(), "");
  EXPECT_EQ(testsupport::part<RepairsWidgets>(*win).repair_product_description_entry->text(), "");
  EXPECT_EQ(testsupport::part<RepairsWidgets>(*win).repair_complaint_entry->toPlainText(), "");
  EXPECT_EQ(testsupport::part<RepairsWidgets>(*win).repair_estimated_fee_entry->text(), "");
  // Clearing empties the texts but keeps the currency for the next record.
  EXPECT_EQ(testsupport::part<RepairsWidgets>(*win).repair_fee_currency_combo->currentText(), "USD");
  // The handler reloads the list itself; this test never asks for it. The status is stored as
  // Received and shown in the window's language.
  EXPECT_EQ(rows(), QStringList{"Ayşe Yılmaz|Altın kolye|Klips kırık\nZincir kısa|07.03.2025|0 USD|Teslim Alındı"});
  // The differently typed name did not create a second person.
  EXPECT_EQ(count("persons"), 2);
}

// ---- selection and status ----

TEST_F(RepairScreen, SelectionLoadsTheFormAndClearingDropsIt) {
  open();
  // Status and currency differ from the first entries of their boxes, so the values checked below
  // must come from the record.
  const QString id = add_record("Ayşe Yılmaz", "05.03.2025", 150, "In Repair", "EUR");
  testsupport::part<RepairsScreen>(*win).update_repair_list_display();
  select(id);
  EXPECT_TRUE(testsupport::part<RepairsWidgets>(*win).repair_delete_btn->isEnabled());
  EXPECT_EQ(testsupport::part<RepairsWidgets>(*win).repair_customer_combo->currentText(), "Ayşe Yılmaz");
  EXPECT_EQ(testsupport::part<RepairsWidgets>(*win).repair_product_description_entry->text(), "Yüzük");
  EXPECT_EQ(testsupport::part<RepairsWidgets>(*win).repair_complaint_entry->toPlainText(), "Taş düşmüş");
  // The form shows the fee with two decimals, while the list shows a whole amount without them, as
  // in 150 USD.
  EXPECT_EQ(testsupport::part<RepairsWidgets>(*win).repair_estimated_fee_entry->text(), "150.00");
  EXPECT_EQ(testsupport::part<RepairsWidgets>(*win).repair_fee_currency_combo->currentText(), "EUR");
  EXPECT_EQ(testsupport::part<RepairsWidgets>(*win).repair_status_combo->currentText(), "Tamirde");

  // Clearing drops the selection and the texts, and with the selection the delete button goes off
  // again. The currency and status boxes keep what the record had loaded into them.
  testsupport::part<RepairsScreen>(*win)._clear_repair_form();
  EXPECT_TRUE(testsupport::part<RepairsWidgets>(*win).repair_table->selectedItems().isEmpty());
  EXPECT_FALSE(testsupport::part<RepairsWidgets>(*win).repair_delete_btn->isEnabled());
  EXPECT_EQ(testsupport::part<RepairsWidgets>(*win).repair_product_description_entry->text(), "");
  EXPECT_EQ(testsupport::part<RepairsWidgets>(*win).repair_fee_currency_combo->currentText(), "EUR");
  EXPECT_EQ(testsupport::part<RepairsWidgets>(*win).repair_status_combo->currentText(), "Tamirde");
}

// One status change: the entry picked in the box and what must hold afterwards. The steps of one
// run build on each other, since the record is not reset between them.
struct StatusStep {
  const char* box;
  const char* stored;      // after the step
  const char* bar;         // status bar after the step; "" for no new message
};

// Runs the steps through the real box and handler. `stored` and `select` are passed in because
// they are members of the fixture, which this free function does not have.
void run_status_steps(ZivazezEdovaRaz& w, const QString& id, const std::vector<StatusStep>& steps,
                      const std::function<QString(const QString&)>& stored,
                      const std::function<void(const QString&)>& select) {
  for (const StatusStep& s : steps) {
    SCOPED_TRACE(s.box);
    // Emptied for each step, so that the last text read at the end belongs to this step, or is
    // empty if nothing was said.
    testsupport::shown_texts(w).clear();
    // The row is selected before the box is set, because selecting loads the record's own status
    // into the box and would overwrite the choice.
    select(id);
    testsupport::part<RepairsWidgets>(w).repair_status_combo->setCurrentIndex(
        testsupport::part<RepairsWidgets>(w).repair_status_combo->findText(QString::fromUtf8(s.box)));
    // findText() gives -1 for an unknown entry; this stops the run before the handler works with
    // an empty choice.
    ASSERT_GE(testsupport::part<RepairsWidgets>(w).repair_status_combo->currentIndex(), 0);
    testsupport::part<RepairsScreen>(w)._update_repair_status();
    EXPECT_EQ(stored(id), QString::fromUtf8(s.stored));
    EXPECT_EQ(testsupport::shown_texts(w).last(), QString::fromUtf8(s.bar));
  }
}

TEST_F(RepairScreen, StatusBoxWithoutLanguageTextsStillStoresTheFourStatuses) {
  open(std::nullopt, false);
  QStringList items;
  for (int i = 0; i < testsupport::part<RepairsWidgets>(*win).repair_status_combo->count(); ++i)
    items << testsupport::part<RepairsWidgets>(*win).repair_status_combo->itemText(i);
  EXPECT_EQ(items, (QStringList{"received", "in_repair", "ready", "delivered"}));
  const QString id = add_record("Ayşe Yılmaz", "05.03.2025", 150);
  testsupport::part<RepairsScreen>(*win).update_repair_list_display();
  // Taken after the record is stored, so that only the status changes below are counted.
  const qint64 events_before = count("local_sync_queue WHERE table_name = 'repair_records'");
  // The first step picks the status the record already has and must neither write nor say
  // anything. Delivering sets the delivery date to the fixed day, and going back to an earlier
  // status leaves that date in place.
  run_status_steps(*win, id,
                   {{"received", "Received||0", ""},
                    {"in_repair", "In Repair||0", "Repair record status updated to in_repair."},
                    {"delivered", "Delivered|07.03.2025|0", "Repair record status updated to delivered."},
                    {"ready", "Ready|07.03.2025|0", "Repair record status updated to ready."},
                    {"received", "Received|07.03.2025|0", "Repair record status updated to received."}},
                   [this](const QString& i) { return stored(i); }, [this](const QString& i) { select(i); });
  // Five steps, but only four real changes, and each of these queues one row.
  EXPECT_EQ(count("local_sync_queue WHERE table_name = 'repair_records'"), events_before + 4);
  // Without language texts the list shows the stored value.
  EXPECT_EQ(testsupport::part<RepairsWidgets>(*win).repair_table->item(0, 5)->text(), "Received");
}

TEST_F(RepairScreen, AnotherKeyCarryingTheReadyTextCannotDecideTheStatus) {
  open(std::nullopt, false);
  // Earlier in the language than the status keys, with the same texts.
  testsupport::part<AppServices>(*win).lang.insert("stock_ready_label", "Hazır");
  testsupport::part<AppServices>(*win).lang.insert("received", "Teslim Alındı");
  testsupport::part<AppServices>(*win).lang.insert("in_repair", "Tamirde");
  testsupport::part<AppServices>(*win).lang.insert("ready", "Hazır");
  testsupport::part<AppServices>(*win).lang.insert("delivered", "Teslim Edildi");
  // The tab was built before these texts were put in, so the box is refilled by hand, in the same
  // order of statuses that the tab uses.
  testsupport::part<RepairsWidgets>(*win).repair_status_combo->clear();
  for (const char* key : {"received", "in_repair", "ready", "delivered"})
    testsupport::part<RepairsWidgets>(*win).repair_status_combo->addItem(
        testsupport::part<AppServices>(*win).lang[QString::fromLatin1(key)]);
  const QString id = add_record("Ayşe Yılmaz", "05.03.2025", 150);
  testsupport::part<RepairsScreen>(*win).update_repair_list_display();
  // Hazır now belongs to two keys. Looking the status up by its text could meet stock_ready_label
  // first; the record must still become Ready.
  run_status_steps(*win, id,
                   {{"Hazır", "Ready||0", "Repair record status updated to Hazır."},
                    {"Tamirde", "In Repair||0", "Repair record status updated to Tamirde."}},
                   [this](const QString& i) { return stored(i); }, [this](const QString& i) { select(i); });
}

TEST_F(RepairScreen, StatusChangeTheStoreRefusesSaysSo) {
  open();
  const QString id = add_record("Ayşe Yılmaz", "05.03.2025", 150);
  testsupport::part<RepairsScreen>(*win).update_repair_list_display();
  select(id);
  // The database refuses the write itself.
  db().execute_non_query(
      "CREATE TRIGGER refuse_repair BEFORE UPDATE ON repair_records FOR EACH ROW "
      "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'kilitli'");
  testsupport::part<RepairsWidgets>(*win).repair_status_combo->setCurrentText("Hazır");
  // Cleared so that the empty status bar below proves that no success was announced.
  testsupport::shown_texts(*win).clear();
  testsupport::part<RepairsScreen>(*win)._update_repair_status();
  // The user gets a general warning; the trigger's own text does not appear in it.
  EXPECT_EQ(messages(), QStringList{"Uyarı | Repair record status could not be updated."});
  EXPECT_EQ(status_bar(), "");
  EXPECT_EQ(stored(id), "Received||0");
}

// ---- deleting ----

TEST_F(RepairScreen, DeleteNeedsTheRightBeforeAnythingElse) {
  struct Case {
    const char* name;
    std::optional<QVariantMap> user;
    bool allowed;
  };
  // The right to use the repair tab is not enough to delete; an employee needs delete_all as well,
  // and an admin needs neither.
  const Case cases[] = {
      {"admin", testsupport::WindowTest::admin_user(), true},
      {"employee", testsupport::WindowTest::employee_user("Kemal", {"perm_repair"}), false},
      {"employee with delete_all", testsupport::WindowTest::employee_user("Kemal", {"perm_repair", "delete_all"}), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The old page, window and prompts go in the order of TearDown() before open() makes new ones,
    // since open() replaces the prompts while it would still hold the old window.
    page.reset();
    win.reset();
    prompts.reset();
    open(c.user);
    // Records deleted in an earlier case stay in the table as marked rows, so each case starts by
    // emptying it.
    db().execute_non_query("DELETE FROM repair_records");
    const QString id = add_record("Ayşe Yılmaz", "05.03.2025", 150);
    testsupport::part<RepairsScreen>(*win).update_repair_list_display();

    // Nothing selected: only the refusal, or nothing at all.
    testsupport::part<RepairsScreen>(*win)._delete_repair_record();
    // The right is checked before the selection: without it even an empty selection brings the
    // refusal, while a user who has it and selected nothing sees no message.
    EXPECT_EQ(messages(), c.allowed ? QStringList{}
                                    : QStringList{"Yetki Hatası | Bu kaydı silmeye yetkiniz yok.\n(Yönetici onayı gerekir)"});
    if (!c.allowed) {
      select(id);
      testsupport::part<RepairsScreen>(*win)._delete_repair_record();
      // Two refusals, one for each attempt, and no question about deleting.
      EXPECT_EQ(messages().size(), 2);
      EXPECT_EQ(prompts->calls().last().icon, prompts::Icon::Critical);
      EXPECT_EQ(stored(id), "Received||0");
      continue;
    }
    select(id);
    prompts->answer("Hayır");
    testsupport::part<RepairsScreen>(*win)._delete_repair_record();
    // The earlier attempt without a selection left no message, so the question is the only entry
    // in the log.
    EXPECT_EQ(messages(), QStringList{"Sil | Bu kaydı silmek istediğinizden emin misiniz?"});
    EXPECT_EQ(stored(id), "Received||0");

    select(id);
    prompts->answer("Evet");
    testsupport::part<RepairsScreen>(*win)._delete_repair_record();
    // Deleting only sets the flag. The row and its status stay in the database, and the list
    // leaves it out.
    EXPECT_EQ(stored(id), "Received||1");
    EXPECT_EQ(status_bar(), "Repair record deleted.");
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(testsupport::part<RepairsWidgets>(*win).repair_product_description_entry->text(), "");
  }
}

// ---- list ----

TEST_F(RepairScreen, ListOrderColoursAndFilter) {
  open();
  // Added in an order unlike the expected one, with one record for each status and currency, so
  // sorting, colours and amounts can all be read from the same four rows.
  add_record("Ayşe Yılmaz", "01.03.2025", 1500.5, "Delivered", "TRY", "2025-03-01 10:00:00");
  add_record("Ali Veli", "05.03.2025", 150, "Ready", "USD", "2025-03-05 09:00:00");
  add_record("ayşe yılmaz", "05.03.2025", 75, "In Repair", "EUR", "2025-03-05 12:00:00");
  add_record("Ayşe Yılmaz", "", 20, "Received", "GBP", "2025-03-06 08:00:00");
  // The record was added with an empty day; this makes sure that the column is really null.
  db().execute_non_query("UPDATE repair_records SET receipt_date = NULL WHERE fee_currency = 'GBP'");
  testsupport::part<RepairsScreen>(*win).update_repair_list_display();
  // The latest receipt day comes first. The two records of 05.03.2025 are ordered by creation,
  // 12:00 before 09:00, and the one without a day comes last although it was created last. Whole
  // amounts show no decimals, while 1500.5 becomes 1,500.50.
  EXPECT_EQ(rows(), (QStringList{"ayşe yılmaz|Yüzük|Taş düşmüş|05.03.2025|75 EUR|Tamirde",
                                 "Ali Veli|Yüzük|Taş düşmüş|05.03.2025|150 USD|Hazır",
                                 "Ayşe Yılmaz|Yüzük|Taş düşmüş|01.03.2025|1,500.50 TRY|Teslim Edildi",
                                 "Ayşe Yılmaz|Yüzük|Taş düşmüş||20 GBP|Teslim Alındı"}));
  // Lists the text colour of the six cells in a row, with a dash where no colour is set and the
  // default applies.
  const auto colour = [this](int row) {
    QStringList out;
    for (int column = 0; column < 6; ++column) {
      const QVariant brush =
          testsupport::part<RepairsWidgets>(*win).repair_table->item(row, column)->data(Qt::ForegroundRole);
      out << (brush.isValid() ? brush.value<QBrush>().color().name() : QStringLiteral("-"));
    }
    return out.join(' ');
  };
  EXPECT_EQ(colour(0), "- - - - - -");
  // Ready rows are green and delivered rows grey, across all the columns; the other two statuses
  // have no colour of their own.
  EXPECT_EQ(colour(1), "#008000 #008000 #008000 #008000 #008000 #008000");
  EXPECT_EQ(colour(2), "#808080 #808080 #808080 #808080 #808080 #808080");
  EXPECT_EQ(colour(3), "- - - - - -");

  // Changing the filter reloads the list by itself, with no call to update_repair_list_display().
  testsupport::part<RepairsWidgets>(*win).repair_filter_combo->setCurrentIndex(
      testsupport::part<RepairsWidgets>(*win).repair_filter_combo->findText("Ayşe Yılmaz"));
  // Three records carry this name if letter case is ignored, but only the two spelt exactly like
  // the chosen entry remain.
  EXPECT_EQ(rows().size(), 2);
  for (const QString& row : rows()) EXPECT_TRUE(row.startsWith("Ayşe Yılmaz|")) << row.toStdString();
  testsupport::part<RepairsWidgets>(*win).repair_filter_combo->setCurrentIndex(0);
  EXPECT_EQ(rows().size(), 4);
}

// ---- delivery ----

TEST_F(RepairScreen, DeliveryThroughThePaymentDialog) {
  open();
  const QString id = add_record("Ayşe Yılmaz", "05.03.2025", 150);
  testsupport::part<RepairsScreen>(*win).update_repair_list_display();
  select(id);
  // Shared, because the callback is kept and runs later, inside the handler; its own copy of the
  // pointer keeps the list alive.
  auto opened = std::make_shared<QStringList>();
  // Has to be set up before the handler is called, since the handler does not return until the
  // dialog is closed.
  testsupport::on_next_modal([opened](QWidget* modal) {
    auto* dialog = dynamic_cast<counter::PaymentDialog*>(modal);
    // Another modal window is closed at once so that the test cannot hang. `opened` then stays
    // empty and the comparison below fails.
    if (!dialog) {
      modal->close();
      return;
    }
    *opened << QString::number(dialog->total_amount) << dialog->display_currency << dialog->person_name
            << dialog->product_trade_direction << QString::number(dialog->allow_product_trade)
            << QString::number(dialog->allow_credit) << QString::number(dialog->allow_installments);
    dialog->account_combo->setCurrentIndex(0);
    // Of the 150 due, 100 is added as a cash part. The credit box then covers the rest, 50.
    dialog->cash_amount_entry->setText("100");
    dialog->_add_payment_part();
    dialog->credit_checkbox->setChecked(true);
    dialog->accept();
  });
  testsupport::part<RepairsScreen>(*win)._deliver_and_collect_repair();
  // What the handler passed to the dialog, written down before anything was entered: the fee, its
  // currency, the customer, and which kinds of payment are allowed.
  EXPECT_EQ(*opened, (QStringList{"150", "TRY", "Ayşe Yılmaz", "in", "1", "1", "1"}));
  EXPECT_TRUE(prompts->calls().isEmpty()) << messages().join('\n').toStdString();
  EXPECT_EQ(status_bar(), "Repair delivered and payment processed for Ayşe Yılmaz.");
  EXPECT_EQ(stored(id), "Delivered|07.03.2025|0");
  EXPECT_EQ(count("customer_history_events"), 2);
  // The payment is split as entered: 100 in the cash transaction and 50 as a debt, together the
  // fee of 150.
  EXPECT_EQ(count("financial_transactions WHERE amount = 100"), 1);
  EXPECT_EQ(count("debt_records WHERE total_amount_base = 50 AND currency = 'TRY'"), 1);
  EXPECT_EQ(testsupport::part<RepairsWidgets>(*win).repair_table->item(0, 5)->text(), "Teslim Edildi");

  // Delivered already: nothing opens, nothing is said or written.
  select(id);
  // The count is taken just before the second attempt; an unchanged number afterwards shows that
  // nothing was queued for a write.
  const qint64 events = count("local_sync_queue");
  testsupport::shown_texts(*win).clear();
  testsupport::part<RepairsScreen>(*win)._deliver_and_collect_repair();
  EXPECT_EQ(count("local_sync_queue"), events);
  EXPECT_EQ(status_bar(), "");
  EXPECT_TRUE(prompts->calls().isEmpty());
}

TEST_F(RepairScreen, NoFeeDeliversWithoutTheDialogAndCancelWritesNothing) {
  open();
  // A fee of 0 takes the short way: the record is delivered at once, with no dialog and no entry
  // in the customer's history. The second record has a fee and so has to go through the dialog.
  const QString free = add_record("Ali Veli", "05.03.2025", 0);
  const QString paid = add_record("Ayşe Yılmaz", "04.03.2025", 80);
  testsupport::part<RepairsScreen>(*win).update_repair_list_display();
  select(free);
  testsupport::part<RepairsScreen>(*win)._deliver_and_collect_repair();
  EXPECT_EQ(stored(free), "Delivered|07.03.2025|0");
  EXPECT_EQ(status_bar(), "Repair delivered for Ali Veli (No Fee).");
  EXPECT_EQ(count("customer_history_events"), 0);

  select(paid);
  // Counted only now, because delivering the free record has already queued its own change.
  const qint64 events = count("local_sync_queue");
  // Closing the dialog without accepting it stands for the user's cancel.
  testsupport::on_next_modal([](QWidget* modal) { modal->close(); });
  testsupport::part<RepairsScreen>(*win)._deliver_and_collect_repair();
  EXPECT_EQ(count("local_sync_queue"), events);
  // The record is still waiting and can be delivered later.
  EXPECT_EQ(stored(paid), "Received||0");
  EXPECT_TRUE(prompts->calls().isEmpty());
}

TEST_F(RepairScreen, FailedDeliveryIsShownAndRolledBack) {
  open();
  const QString id = add_record("Ayşe Yılmaz", "05.03.2025", 150);
  // Refuses updates of repair records only, so the payment's own inserts could succeed. That lets
  // the test tell a full rollback from a half-saved delivery.
  db().execute_non_query(
      "CREATE TRIGGER refuse_repair BEFORE UPDATE ON repair_records FOR EACH ROW "
      "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'tamir kilitli'");
  testsupport::part<RepairsScreen>(*win).update_repair_list_display();
  select(id);
  testsupport::on_next_modal([](QWidget* modal) {
    auto* dialog = dynamic_cast<counter::PaymentDialog*>(modal);
    if (!dialog) {
      modal->close();
      return;
    }
    // The whole fee is entered in cash, so the dialog can be accepted without credit and the
    // failure comes from the database.
    dialog->cash_amount_entry->setText("150");
    dialog->_add_payment_part();
    dialog->accept();
  });
  testsupport::shown_texts(*win).clear();
  testsupport::part<RepairsScreen>(*win)._deliver_and_collect_repair();
  // The message names the failed action in general words and does not show the trigger's text.
  EXPECT_EQ(messages(), QStringList{"Hata | Tamir teslimi kaydedilemedi: Veritabanına yazılamadı."});
  EXPECT_EQ(status_bar(), "");
  EXPECT_EQ(stored(id), "Received||0");
  // The payment must disappear together with the refused status change: neither history nor money
  // may stay for a repair that was not delivered.
  EXPECT_EQ(count("customer_history_events"), 0);
  EXPECT_EQ(count("financial_transactions"), 0);
}

// The screen at 1024 x 768, for a look.
TEST_F(RepairScreen, FitsTheSmallScreen) {
  open();
  // The three statuses and currencies give the picture rows of each colour. Mehmet Can is not a
  // stored person, which is no matter here because add_record() does not go through the form.
  add_record("Ayşe Yılmaz", "05.03.2025", 1500, "Ready");
  add_record("Ali Veli", "04.03.2025", 250, "Delivered", "USD");
  add_record("Mehmet Can", "03.03.2025", 75, "In Repair", "EUR");
  testsupport::part<RepairsScreen>(*win).update_repair_list_display();
  // The page gets 700 of the 768 pixels, which leaves 68 for the parts of the window around it.
  page->resize(1024, 700);
  page->show();
  // The size hint is what the layout needs at least. If it were larger than the screen, parts of
  // the tab would be cut off or the window would outgrow the screen.
  EXPECT_LE(page->minimumSizeHint().width(), 1024);
  EXPECT_LE(page->minimumSizeHint().height(), 700);
  // The picture is only saved for a person to look at; no check compares it.
  testsupport::save_screenshot(page.get(), QStringLiteral("repair_tab.png"));
}

}  // namespace
