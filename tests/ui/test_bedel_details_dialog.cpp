// The counter-value details dialog: its rows, its message rows and how it closes.

#include "ui/widgets/bedel_details_dialog.h"

#include "support/table_texts.h"
#include "support/window_fixture.h"

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

namespace {

using Rows = testsupport::TableRows;
using testsupport::table_rows;

// Each case builds a dialog from the description text and compares the whole table, so an extra or
// lost row fails as surely as a wrong cell.
TEST(BedelDetailsDialog, Rows) {
  struct Case {
    const char* description;
    Rows rows;
  };
  // Shown when the text does not parse, or when exchange_items holds something other than a list,
  // such as a string or a single object.
  const QString unreadable = QStringLiteral("Bu işlem detaylandırılamadı.");
  // Shown when the text parses but brings no items: the list is empty, null or absent.
  const QString no_items = QStringLiteral("Bu işlem bedelsizdir (Nakit/Cari işlem).");
  // Columns are amount, type, gram and karat. A comma text such as "2,75" reads as 2.75, while
  // "1.234,5" and "yok" read as 0 and keep their row. A gram of 0 or -2 shows "-", and karat text
  // is trimmed, so " 14 " gives "14" and blanks give "-".
  const std::vector<Case> cases = {
      {R"({"exchange_items": [{"amount": 1500, "type": "TRY"}, {"amount": 3.5, "type": "Has", "gram": 3.5, "karat": "22"}]})",
       {{"1,500", "TRY", "-", "-"}, {"3.50", "Has", "3.50 gr", "22"}}},
      {R"({"exchange_items": [{"amount": "2,75", "type": "USD"}, {"amount": "yok", "type": "EUR"}, )"
       R"({"amount": "1.234,5", "type": "GBP"}, {"amount": 2.5, "gram": "3,25", "karat": "  "}, )"
       R"({"type": "Has", "gram": 10, "karat": 22}, {"amount": 1, "type": "Has", "gram": 0}, )"
       R"({"amount": 1, "type": "Has", "gram": -2, "karat": " 14 "}]})",
       {{"2.75", "USD", "-", "-"},
        {"0", "EUR", "-", "-"},
        {"0", "GBP", "-", "-"},
        {"2.50", "-", "3.25 gr", "-"},
        {"0", "Has", "10 gr", "22"},
        {"1", "Has", "-", "-"},
        {"1", "Has", "-", "14"}}},
      // Elements that are not objects keep their row; a null type shows "-".
      {R"({"exchange_items": [7, {"amount": 2, "type": null}, "TRY", {"amount": 1, "type": "TRY"}]})",
       {{"0", "-", "-", "-"}, {"2", "-", "-", "-"}, {"0", "-", "-", "-"}, {"1", "TRY", "-", "-"}}},
      {R"(   {"exchange_items": [{"amount": 5, "type": "TRY"}]})", {{"5", "TRY", "-", "-"}}},
      {R"({"exchange_items": []})", {{"-", no_items, "-", "-"}}},
      {R"({"mode": "CashIn"})", {{"-", no_items, "-", "-"}}},
      {R"({"exchange_items": null})", {{"-", no_items, "-", "-"}}},
      {R"({"exchange_items": "TRY"})", {{"-", unreadable, "-", "-"}}},
      {R"({"exchange_items": {"amount": 1, "type": "TRY"}})", {{"-", unreadable, "-", "-"}}},
      {"", {{"-", unreadable, "-", "-"}}},
      {"Nakit tahsilat", {{"-", unreadable, "-", "-"}}},
      {R"({"exchange_items": [)", {{"-", unreadable, "-", "-"}}},
  };
  for (const auto& c : cases) {
    crm::BedelDetailsDialog dialog(QString::fromUtf8(c.description));
    EXPECT_EQ(table_rows(dialog.table), c.rows) << c.description;
  }
}

TEST(BedelDetailsDialog, FormAndMessageRowReplacesRows) {
  // Two real rows come first, so that the message row further down has something to replace.
  crm::BedelDetailsDialog dialog(QStringLiteral(R"({"exchange_items": [{"amount": 1, "type": "TRY"}, {"amount": 2, "type": "USD"}]})"));
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("İşlem Bedelleri / Karşılıkları"));
  EXPECT_EQ(dialog.minimumWidth(), 560);
  EXPECT_EQ(dialog.minimumHeight(), 300);
  QStringList headers;
  for (int c = 0; c < dialog.table->columnCount(); ++c) headers << dialog.table->horizontalHeaderItem(c)->text();
  EXPECT_EQ(headers, (QStringList{"Miktar", "Tür (TL/Altın vb.)", "Gram", "Ayar"}));
  EXPECT_EQ(dialog.table->editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_EQ(dialog.table->horizontalHeader()->sectionResizeMode(3), QHeaderView::Interactive);
  // Called directly on a filled table: the old rows must go, not merely gain a message row beneath
  // them.
  dialog._show_empty(QStringLiteral("Mesaj"));
  EXPECT_EQ(table_rows(dialog.table), (Rows{{"-", "Mesaj", "-", "-"}}));
}

TEST(BedelDetailsDialog, EnterPressesKapat) {
  crm::BedelDetailsDialog dialog(QStringLiteral(R"({"exchange_items": []})"));
  // The search is by type alone, so the caption check below confirms which button was found.
  auto* close_button = dialog.findChild<QPushButton*>();
  ASSERT_NE(close_button, nullptr);
  EXPECT_EQ(close_button->text(), QStringLiteral("Kapat"));
  EXPECT_TRUE(close_button->isDefault());
  // The key press is arranged before exec(), which blocks in its own event loop until the dialog
  // closes. Return goes to the dialog itself, not to the button, so it closes only through the
  // default button.
  auto seen = testsupport::on_next_modal([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Return); });
  EXPECT_EQ(dialog.exec(), QDialog::Accepted);
  EXPECT_EQ(*seen, QStringLiteral("İşlem Bedelleri / Karşılıkları"));
}

}  // namespace
