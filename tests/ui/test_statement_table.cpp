// Statement rows as the page's table model gives them: cells, the id behind each row, the detail
// cell by table width, the "Detay" button drawn in its cell, and the older history row with its
// balance column.

#include "ui/customers/crm_manager.h"

#include "support/window_fixture.h"
#include "support/window_parts.h"
#include "tests/modules/test_statement_events.h"
#include "ui/widgets/bedel_details_dialog.h"
#include "ui/context/app_services.h"
#include "ui/context/window_requests.h"
#include "ui/customers/accounts_page_parts.h"
#include "ui/customers/customers_widgets.h"
#include "ui/customers/statement_table_model.h"
#include "ui/reports/action_cell_delegate.h"
#include "ui/window/main_window.h"

#include <QMainWindow>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using statementtest::event;
using statementtest::Line;
using testsupport::WindowTest;

const char* kPaid = R"({"mode": "ProductPaidIn", "main_product": "22", "main_qty": 2.0, "main_total_gram": 10.5, )"
                    R"("exchange_items": [{"amount": 1500, "type": "TRY"}, {"amount": 3.5, "type": "Has", "gram": 3.5, "karat": "24"}]})";
const char* kExchange = R"({"mode": "ExchangePayable", "main_desc": "", "exchange_items": [{"type": "USD", "amount": 100}, )"
                        R"({"type": "Has", "amount": 2.5, "gram": 2.5, "karat": "22"}]})";

class StatementTableTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    win = open_window();
    crm = &testsupport::part<crm::CRMManager>(*win);
    ASSERT_NE(crm, nullptr);
    events = {event({.description = "Peşinat", .currency = "TRY", .amount = 1500, .date = "2024-03-05T10:15:00"}),
              event({.description = kPaid, .currency = "TRY", .event_type = "Altın"}),
              event({.description = kExchange, .currency = "Karma", .credit = 7, .event_type = "Çeviri"}),
              event({.description = " {bozuk", .currency = "USD", .debt = 75, .credit = 250, .date = ""})};
  }
  void TearDown() override {
    win.reset();
    WindowTest::TearDown();
  }

  // The statement block as the accounts page builds it, shown, with the events as its rows.
  QTableView* page_table() {
    page = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(page.get());
    CustomersWidgets& widgets = testsupport::part<CustomersWidgets>(*win);
    accounts_page::add_statement_block(testsupport::part<AppServices>(*win), testsupport::part<WindowRequests>(*win),
                                       widgets, page.get(), layout);
    page->resize(1000, 400);
    page->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    qobject_cast<crm::StatementTableModel*>(widgets.excel_table->model())->set_events(events);
    return widgets.excel_table;
  }

  // A model of `columns` columns with the page's row texts.
  std::unique_ptr<crm::StatementTableModel> model_of(int columns) {
    QStringList headers;
    for (int c = 0; c < columns; ++c) headers << QString::number(c);
    auto model = std::make_unique<crm::StatementTableModel>(
        headers, [this](const core::db::CustomerHistoryEvent& e) { return crm::statement_row_texts(win->lang, e); });
    model->set_events(events);
    return model;
  }

  static QString text(const QAbstractItemModel& model, int row, int column) {
    return model.index(row, column).data().toString();
  }
  static QString text(QTableWidget* table, int row, int column) {
    return table->item(row, column) ? table->item(row, column)->text() : QStringLiteral("<none>");
  }

  static void click(QTableView* table, const QModelIndex& index) {
    table->scrollTo(index);
    QApplication::processEvents();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(index).center());
  }

  testsupport::OwnedWindow win;
  crm::CRMManager* crm = nullptr;
  std::vector<core::db::CustomerHistoryEvent> events;
  std::unique_ptr<QWidget> page;
};

TEST_F(StatementTableTest, RowsOfSixColumns) {
  const QAbstractItemModel& model = *page_table()->model();
  const std::vector<QStringList> expected = {
      {"Nakit", "05.03.2024", "Peşinat", "TRY", "1,500", "-"},
      {"Bedelli Altın Girişi", "05.03.2024 10:15",
       "2 Adet (10.50 gr) 22 Ayar | Bedel: 1,500.000 TRY + 3.500 Has (3.50 gr, 24)", "22", "2.000", "Detay"},
      {"Çeviri", "05.03.2024 10:15", "(2.50 gr) Karma | Bedel: 100.000 USD + 2.500 Has (2.50 gr, 22) | Net Gram: 2.500 gr",
       "Karma", "7.000", "Detay"},
      {"Nakit", "", " {bozuk", "USD", "75", "Detay"},
  };
  ASSERT_EQ(model.rowCount(), 4);
  for (int row = 0; row < model.rowCount(); ++row) {
    QStringList cells;
    for (int column = 0; column < 6; ++column) cells << text(model, row, column);
    EXPECT_EQ(cells, expected[static_cast<std::size_t>(row)]) << row;
    EXPECT_EQ(model.index(row, 0).data(Qt::UserRole).toString(), events[static_cast<std::size_t>(row)].id) << row;
    // "Detay" is drawn and clicked as a button; "-" is a plain cell.
    EXPECT_EQ(reports::is_action_cell(model.index(row, 5)), row > 0) << row;
    for (int column = 0; column < 5; ++column) EXPECT_FALSE(reports::is_action_cell(model.index(row, column)));
  }
}

TEST_F(StatementTableTest, DetailCellFollowsTheTableWidth) {
  const auto narrow = model_of(5);
  for (int row = 0; row < narrow->rowCount(); ++row) {
    for (int column = 0; column < 5; ++column) EXPECT_FALSE(text(*narrow, row, column).isNull()) << row << "," << column;
  }
  EXPECT_EQ(narrow->detail_column(), -1);
  EXPECT_FALSE(reports::is_action_cell(narrow->index(1, 4)));

  const auto wide = model_of(7);
  EXPECT_EQ(text(*wide, 0, 6), "-");
  EXPECT_TRUE(reports::is_action_cell(wide->index(1, 6)));
  for (int row = 0; row < wide->rowCount(); ++row) {
    EXPECT_TRUE(text(*wide, row, 5).isEmpty()) << row;
    EXPECT_FALSE(reports::is_action_cell(wide->index(row, 5))) << row;
  }
}

TEST_F(StatementTableTest, DetayOpensTheRowsOwnDescription) {
  QTableView* table = page_table();
  std::vector<QStringList> shown;
  auto title = testsupport::on_next_modal([&shown](QWidget* modal) {
    auto* dialog = qobject_cast<crm::BedelDetailsDialog*>(modal);
    if (dialog) {
      for (int r = 0; r < dialog->table->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < 4; ++c) cells << dialog->table->item(r, c)->text();
        shown.push_back(cells);
      }
    }
    QTest::keyClick(modal, Qt::Key_Return);
  });
  table->selectRow(0);
  click(table, table->model()->index(2, 5));
  EXPECT_EQ(*title, QStringLiteral("İşlem Bedelleri / Karşılıkları"));
  // As the button did, the click leaves the selection (and so the balance cutoff) where it was.
  ASSERT_EQ(table->selectionModel()->selectedRows().size(), 1);
  EXPECT_EQ(table->selectionModel()->selectedRows().first().row(), 0);
  EXPECT_EQ(shown, (std::vector<QStringList>{{"100", "USD", "-", "-"}, {"2.50", "Has", "2.50 gr", "22"}}));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

  // The unreadable row's button opens the dialog with its message; the space key on the cell does
  // what a click does.
  QString message;
  testsupport::on_next_modal([&message](QWidget* modal) {
    message = qobject_cast<crm::BedelDetailsDialog*>(modal)->table->item(0, 1)->text();
    QTest::keyClick(modal, Qt::Key_Return);
  });
  table->setCurrentIndex(table->model()->index(3, 5));
  QTest::keyClick(table, Qt::Key_Space);
  EXPECT_EQ(message, QStringLiteral("Bu işlem detaylandırılamadı."));

  // A plain cell and the "-" of a line without details open nothing.
  bool opened = false;
  testsupport::on_next_modal([&opened](QWidget* modal) {
    opened = true;
    QTest::keyClick(modal, Qt::Key_Return);
  });
  click(table, table->model()->index(0, 5));
  click(table, table->model()->index(2, 2));
  EXPECT_FALSE(opened);
}

TEST_F(StatementTableTest, OlderHistoryRowOnAPassedTable) {
  QTableWidget legacy(3, 8);
  crm->_fill_acc_history_row(0, events[0], {{"TRY", 1500}, {"USD", -12.5}, {"Has (22)", 2.25}}, &legacy);
  crm->_fill_acc_history_row(1, events[1], {{"TRY", 0.0005}}, &legacy);
  crm->_fill_acc_history_row(2, events[3], {}, &legacy);

  EXPECT_EQ(text(&legacy, 0, 6), "2.250 Has (22) | 1,500 TRY | -12.50 USD");
  EXPECT_EQ(legacy.item(0, 6)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
  EXPECT_EQ(text(&legacy, 1, 6), "0.00");
  EXPECT_EQ(text(&legacy, 2, 6), "0.00");
  EXPECT_EQ(legacy.item(0, 5), nullptr);
  EXPECT_EQ(text(&legacy, 0, 7), "-");
  EXPECT_NE(qobject_cast<QPushButton*>(legacy.cellWidget(1, 7)), nullptr);
  EXPECT_EQ(text(&legacy, 2, 7), "-") << "an unreadable record is no counter-value row";
  EXPECT_EQ(text(&legacy, 1, 3), "22");
  EXPECT_EQ(text(&legacy, 1, 4), "2.000");
  const QString ids[] = {events[0].id, events[1].id, events[3].id};
  for (int row = 0; row < 3; ++row) EXPECT_EQ(legacy.item(row, 0)->data(Qt::UserRole).toString(), ids[row]) << row;

  // Without a table the window's own history table is filled; no balance column below seven.
  auto* own = new QTableWidget(1, 6, &testsupport::part<QMainWindow>(*win));
  testsupport::part<CustomersWidgets>(*win).acc_tab_history_table = own;
  crm->_fill_acc_history_row(0, events[2], {{"TRY", 5}});
  EXPECT_EQ(text(own, 0, 2), "(2.50 gr) Karma | Bedel: 100.000 USD + 2.500 Has (2.50 gr, 22) | Net Gram: 2.500 gr");
  EXPECT_EQ(text(own, 0, 4), "7.000");
  EXPECT_NE(qobject_cast<QPushButton*>(own->cellWidget(0, 5)), nullptr);
  EXPECT_EQ(own->item(0, 5), nullptr);
}

}  // namespace
