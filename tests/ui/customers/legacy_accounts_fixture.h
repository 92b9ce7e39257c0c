/*
 * Builds a stand-alone page of widgets, hands their pointers to the window's customer widgets, and
 * lets the window's CRM code work on them as if the program had laid them out. A test calls
 * build_screen() first, seeds ledger lines with add_line(), and picks a person with choose(). What
 * the screen then shows is read back as plain text from the table, the labels and the buttons'
 * enabled states. Row counts per table tell whether an action wrote anything. The page belongs to
 * the fixture, not to the window, and is rebuilt for each test that asks for it.
 */
#pragma once

// A host for the older customer accounts screen: no screen of the program builds it, so the test
// lays out its widgets on a page of its own and sets them on the window, with a seven-column
// history table (balance column, then the detail column).

#include "quick_dialog_fixture.h"

#include "core/records/data_manager.h"
#include "modules/crm/customer_history_manager.h"
#include "support/query_lines.h"
#include "support/window_parts.h"
#include "tests/core/test_manager_helpers.h"
#include "ui/context/app_services.h"
#include "ui/customers/crm_manager.h"
#include "ui/customers/customers_widgets.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <memory>

namespace legacytest {

class LegacyAccountsTest : public quicktest::QuickDialogTest {
 protected:
  void SetUp() override {
    QuickDialogTest::SetUp();
    // Opens the window a second time so that it has transaction managers for the seeded accounts;
    // build_screen() must come after this, because it sets its widgets on the current window.
    reopen_with_accounts();
  }
  void TearDown() override {
    // The page has no parent, so nothing else frees it. Its child widgets go with it, while the
    // window that was given their pointers is still there.
    page.reset();
    QuickDialogTest::TearDown();
  }

  // Lays the screen out and sets its widgets on the window; `with_person_combo` false leaves the
  // person selector out, as in the program.
  void build_screen(bool with_person_combo = true) {
    // Calling this again frees the earlier page with its widgets, so pointers a test kept from the
    // first build are no longer valid.
    page = std::make_unique<QWidget>();
    page->resize(1000, 640);
    auto* layout = new QVBoxLayout(page.get());
    auto* filter_row = new QHBoxLayout;
    // choose() uses this selector without a check, so a test that builds the screen without it
    // must set the person some other way.
    if (with_person_combo) {
      testsupport::part<CustomersWidgets>(*win).acc_tab_person_combo = new QComboBox(page.get());
      testsupport::part<CustomersWidgets>(*win).acc_tab_person_combo->setMinimumWidth(220);
      filter_row->addWidget(testsupport::part<CustomersWidgets>(*win).acc_tab_person_combo);
    }
    // The range covers the whole of 2024, both end days included, so a line dated in another year
    // lies outside it until a test moves the dates.
    testsupport::part<CustomersWidgets>(*win).acc_tab_start_date = new QDateEdit(QDate(2024, 1, 1), page.get());
    testsupport::part<CustomersWidgets>(*win).acc_tab_end_date = new QDateEdit(QDate(2024, 12, 31), page.get());
    // Changes only how the dates are written in the fields; the dates themselves stay as set
    // above.
    for (QDateEdit* edit : {testsupport::part<CustomersWidgets>(*win).acc_tab_start_date.data(),
                            testsupport::part<CustomersWidgets>(*win).acc_tab_end_date.data()})
      edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    testsupport::part<CustomersWidgets>(*win).acc_tab_filter_btn =
        new QPushButton(QStringLiteral("Filtrele"), page.get());
    filter_row->addWidget(testsupport::part<CustomersWidgets>(*win).acc_tab_start_date);
    filter_row->addWidget(testsupport::part<CustomersWidgets>(*win).acc_tab_end_date);
    filter_row->addWidget(testsupport::part<CustomersWidgets>(*win).acc_tab_filter_btn);
    filter_row->addStretch();
    layout->addLayout(filter_row);

    auto* info = new QGridLayout;
    // Parented to the page, so captions that nobody keeps a pointer to are still freed with it.
    auto label = [this](const char* text) { return new QLabel(QString::fromUtf8(text), page.get()); };
    // These placeholders are what labels() reads back before anything has filled them in: "----- /
    // ----- / ----- / 0.00 / 0.00".
    testsupport::part<CustomersWidgets>(*win).acc_tab_name_label = label("-----");
    testsupport::part<CustomersWidgets>(*win).acc_tab_phone_label = label("-----");
    testsupport::part<CustomersWidgets>(*win).acc_tab_address_label = label("-----");
    testsupport::part<CustomersWidgets>(*win).acc_tab_borclu_label = label("0.00");
    testsupport::part<CustomersWidgets>(*win).acc_tab_alacakli_label = label("0.00");
    info->addWidget(label("Ad Soyad:"), 0, 0);
    info->addWidget(testsupport::part<CustomersWidgets>(*win).acc_tab_name_label, 0, 1);
    info->addWidget(label("Telefon:"), 1, 0);
    info->addWidget(testsupport::part<CustomersWidgets>(*win).acc_tab_phone_label, 1, 1);
    info->addWidget(label("Adres:"), 2, 0);
    info->addWidget(testsupport::part<CustomersWidgets>(*win).acc_tab_address_label, 2, 1);
    info->addWidget(label("Borçlu:"), 0, 2);
    info->addWidget(testsupport::part<CustomersWidgets>(*win).acc_tab_borclu_label, 0, 3);
    info->addWidget(label("Alacaklı:"), 1, 2);
    info->addWidget(testsupport::part<CustomersWidgets>(*win).acc_tab_alacakli_label, 1, 3);
    // Spare width goes to the column of the two totals, and the captions keep their natural size.
    info->setColumnStretch(3, 1);
    layout->addLayout(info);

    // Starts with no rows. The balance is column 5 and the detail column 6, counted from zero;
    // code that fills the table by index depends on this order.
    auto* table = new QTableWidget(0, 7, page.get());
    table->setHorizontalHeaderLabels({"İşlem", "Tarih", "Açıklama", "Tür", "Tutar", "Bakiye", "Detay"});
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    // The window's slot for this table is separate from the page's ownership: the layout call
    // below places it, and the page frees it.
    testsupport::part<CustomersWidgets>(*win).acc_tab_history_table_legacy = table;
    layout->addWidget(table, 1);

    auto* buttons = new QHBoxLayout;
    // Creates the button and appends it to the row at once, so the order of the calls below is the
    // order on screen.
    auto button = [&](const char* text) {
      auto* b = new QPushButton(QString::fromUtf8(text), page.get());
      buttons->addWidget(b);
      return b;
    };
    // No signal is connected in this function: a press has an effect only after the program's code
    // or the test has connected the button.
    testsupport::part<CustomersWidgets>(*win).acc_tab_nakit_giris_btn = button("Tahsilat");
    testsupport::part<CustomersWidgets>(*win).acc_tab_nakit_cikis_btn = button("Ödeme");
    testsupport::part<CustomersWidgets>(*win).acc_tab_urun_giris_btn = button("Borç Al");
    testsupport::part<CustomersWidgets>(*win).acc_tab_urun_cikis_btn = button("Borç Ver");
    testsupport::part<CustomersWidgets>(*win).acc_tab_edit_btn = button("Düzenle");
    testsupport::part<CustomersWidgets>(*win).acc_tab_delete_btn = button("Sil");
    testsupport::part<CustomersWidgets>(*win).acc_tab_print_pdf_btn = button("PDF");
    testsupport::part<CustomersWidgets>(*win).acc_tab_print_excel_btn = button("Excel");
    layout->addLayout(buttons);
  }

  void choose(const QString& person) {
    // A person missing from the selector is added first, so no reload is needed after seeding. In
    // an empty selector the added entry becomes current at once, and the last call then changes
    // nothing. Choosing the person who is already current emits no index change either, so a test
    // that wants a refresh must trigger it differently.
    QComboBox* combo = testsupport::part<CustomersWidgets>(*win).acc_tab_person_combo;
    if (combo->findText(person) < 0) combo->addItem(person);
    combo->setCurrentIndex(combo->findText(person));
  }

  crm::CRMManager& crm() { return testsupport::part<crm::CRMManager>(*win); }
  // Valid only after build_screen(), which creates the table that is dereferenced here.
  QTableWidget& table() { return *testsupport::part<CustomersWidgets>(*win).acc_tab_history_table_legacy; }

  // Column texts of every row of the screen's table.
  QStringList rows(int columns = 6) {
    // One string per row, with cells joined by " | ". A cell without an item counts as empty text,
    // so later columns keep their place. The default of six columns stops at the balance and
    // leaves the detail column out; pass 7 to include it.
    QStringList out;
    for (int row = 0; row < table().rowCount(); ++row) {
      QStringList cells;
      for (int column = 0; column < columns; ++column) {
        const QTableWidgetItem* item = table().item(row, column);
        cells << (item ? item->text() : QString());
      }
      out << cells.join(QStringLiteral(" | "));
    }
    return out;
  }

  QStringList buttons_enabled() {
    // The order is collection, payment, borrow, lend, edit, delete, as laid out on the page; the
    // PDF and Excel buttons are not part of the result. A screen where only the first two can be
    // pressed gives on, on, off, off, off, off.
    QStringList out;
    for (QPushButton* b : {testsupport::part<CustomersWidgets>(*win).acc_tab_nakit_giris_btn.data(),
                           testsupport::part<CustomersWidgets>(*win).acc_tab_nakit_cikis_btn.data(),
                           testsupport::part<CustomersWidgets>(*win).acc_tab_urun_giris_btn.data(),
                           testsupport::part<CustomersWidgets>(*win).acc_tab_urun_cikis_btn.data(),
                           testsupport::part<CustomersWidgets>(*win).acc_tab_edit_btn.data(),
                           testsupport::part<CustomersWidgets>(*win).acc_tab_delete_btn.data()})
      out << (b->isEnabled() ? QStringLiteral("on") : QStringLiteral("off"));
    return out;
  }

  QString labels() {
    // Name, phone, address, debtor total and creditor total, in that order, so one comparison
    // covers the whole info block.
    return QStringList{testsupport::part<CustomersWidgets>(*win).acc_tab_name_label->text(),
                       testsupport::part<CustomersWidgets>(*win).acc_tab_phone_label->text(),
                       testsupport::part<CustomersWidgets>(*win).acc_tab_address_label->text(),
                       testsupport::part<CustomersWidgets>(*win).acc_tab_borclu_label->text(),
                       testsupport::part<CustomersWidgets>(*win).acc_tab_alacakli_label->text()}
        .join(QStringLiteral(" / "));
  }

  // A ledger line stored as the ledger stores it; `at` in "YYYY-MM-DDTHH:MM:SS".
  core::db::CustomerHistoryEvent add_line(const QString& person, const char* at, const char* currency, double debt,
                                          double credit, const char* description = "Kayıt",
                                          const char* type = "Nakit") {
    // The time is part of the date text: "2024-03-05T10:00:00" with "TRY", 100 and 0 makes a debt
    // of 100 lira at ten o'clock, and different times let a test control the order of lines on one
    // day.
    core::db::CustomerHistoryEvent e{.person_full_name = person,
                                     .event_date = QString::fromLatin1(at),
                                     .event_type = QString::fromUtf8(type),
                                     .description = QString::fromUtf8(description)};
    e.debt_original = debt;
    e.credit_original = credit;
    // An empty currency leaves the field at the record's default, which lets a test store a line
    // that names no currency.
    if (*currency) e.currency = QString::fromUtf8(currency);
    testsupport::part<AppServices>(*win).customer_history_manager->add_item(e);
    return e;
  }

  qint64 count(const char* table_name) { return managertest::count(db(), QString::fromLatin1(table_name)); }
  QMap<QString, qint64> counts() {
    QMap<QString, qint64> out;
    // Covers stock and barcode tables as well as money ones, since the product buttons can touch
    // both; comparing the maps from before and after an action shows which table gained or lost
    // rows.
    for (const char* name : {"customer_history_events", "financial_transactions", "debt_records", "stock_items",
                             "barcode_history", "local_sync_queue"})
      out.insert(QString::fromLatin1(name), count(name));
    return out;
  }
  QStringList lines(const QString& sql, const QStringList& columns) {
    return testsupport::query_lines(db(), sql, columns);
  }

  // Owns every widget that build_screen() makes; null until then.
  std::unique_ptr<QWidget> page;
};

// Must match the spelling of the person seeded by the base fixture.
inline const QString AYSE = QStringLiteral("Ayşe Yılmaz");

}  // namespace legacytest
