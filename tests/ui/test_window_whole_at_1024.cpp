// The window, its pages and its main dialogs on a 1024 x 768 screen with the shipped Turkish texts,
// filled with a busy month and two backups: nothing wider or taller than the screen, every table header, tab and
// button text whole, every column of the gold entry dialog in sight, and every stock sub-tab whole
// without scroll arrows in each layout.

#include "core/backup/backup_service.h"
#include "core/records/settings_manager.h"
#include "modules/cash/account_managers.h"
#include "modules/stock/product_definition_manager.h"
#include "support/header_check.h"
#include "support/page_walk.h"
#include "support/screenshot.h"
#include "support/window_parts.h"
#include "tests/ui/reports/general_report_fixture.h"
#include "ui/barcodes/barcode_query_dialog.h"
#include "ui/payment/payment_dialog.h"
#include "ui/customers/add_debt_dialog.h"
#include "ui/customers/excel_style_transaction_dialog.h"
#include "ui/gold_batch/gold_batch_dialog.h"
#include "ui/gold_entry/advanced_gold_entry_dialog.h"
#include "ui/gold_entry/manual_stock_dialog.h"
#include "ui/labels/bulk_barcode_dialog.h"
#include "ui/money/edit_transaction_dialog.h"
#include "ui/startup/staff_editor_dialog.h"
#include "ui/taxes/tax_definition_editor_dialog.h"
#include "ui/taxes/tax_selection_dialog.h"
#include "ui/themes/create_theme_dialog.h"
#include "ui/widgets/wrapping_tab_row.h"
#include "ui/window/main_window.h"

#include <QApplication>
#include <QPushButton>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace reporttest {
namespace {

// Measures the program's window, its pages and its dialogs against one fixed size and reports what
// does not fit as lines of text. The fixture seeds the data and shows the window; each test then
// changes a setting, layout, tab or dialog and measures again. Faults are gathered through
// settled_faults, because headers, tabs and rows are still being laid out by the event loop after
// a change. A layout change takes two steps in order: store the setting, then apply it to the
// window. Screenshots are saved after the checks, so they show the state that was measured.
constexpr QSize kScreen(1024, 740);  // 1024 x 768 less the title bar

// The layouts of the main tabs: side menu left or right, tab bar over or under the pages, a menu
// row of buttons over them.
const char* const kLayouts[] = {"Sol", "Sağ", "Üst 1", "Alt 1", "Üst 2"};

// What keeps `w` or a text on it from being seen whole on the screen.
QStringList not_whole(QWidget* w) {
  // An empty list means whole. Several faults can stand side by side, since no check ends the
  // function early.
  QStringList faults;
  // A widget has two lower limits, the one its layout asks for and the one set on it, and the
  // larger counts in each direction. A hint of 900x760 with a set minimum of 1000x0 gives
  // 1000x760: the width fits, the height passes 740, and the fault reads "needs at least
  // 1000x760".
  const QSize minimum = w->minimumSizeHint().expandedTo(w->minimumSize());
  if (minimum.width() > kScreen.width() || minimum.height() > kScreen.height())
    faults << QStringLiteral("needs at least %1x%2").arg(minimum.width()).arg(minimum.height());
  // The present size is checked apart from the minimum, as a widget that could shrink may still
  // stand larger than the screen.
  if (w->width() > kScreen.width() || w->height() > kScreen.height())
    faults << QStringLiteral("is %1x%2").arg(w->width()).arg(w->height());
  // These look at the texts on the widget, which can be cut even when its outer size fits.
  faults << testsupport::cut_headers(w) << testsupport::cut_tabs(w) << testsupport::cut_buttons(w);
  return faults;
}

// Turns a label into part of a file name by replacing each run of characters that are not word
// characters with one underscore: "Tip 2 (Kompakt)" becomes "Tip_2_Kompakt_". The Unicode option
// makes \w match Turkish letters; without it "Sağ" would become "Sa_".
QString file_name(QString text) {
  static const QRegularExpression others(QStringLiteral(R"([^\w]+)"), QRegularExpression::UseUnicodePropertiesOption);
  return text.replace(others, QStringLiteral("_"));
}

// Shared ground for the tests below: the shipped texts, the width checks, the filled window and
// the cleaning up of the backup files it needs.
class WholeAt1024 : public GeneralReportFixture {
 protected:
  void SetUp() override {
    GeneralReportFixture::SetUp();
    // A fatal failure in SetUp keeps the test body from running, so nothing is measured when the
    // shipped texts could not be loaded.
    ASSERT_TRUE(testsupport::use_shipped_language(QStringLiteral(RIDODA_SOURCE_DIR)));
  }
  static void expect_headers_whole(QWidget* root) {
    // The column fit runs from the event loop once the headers change.
    for (const QString& cut : testsupport::settled_faults([root] { return testsupport::cut_headers(root); }))
      ADD_FAILURE() << cut.toStdString();
  }
  // Checks the width alone, both as it is and as the least the window accepts. A window can stand
  // at 1024 while a page already asks for more. The height is left to not_whole.
  void expect_window_fits() {
    EXPECT_LE(win->width(), kScreen.width());
    EXPECT_LE(win->minimumSizeHint().expandedTo(win->minimumSize()).width(), kScreen.width());
  }
  // Runs after a failed test as well, so the backup files do not stay behind for the next one.
  // Tests that made none have an empty list here.
  void TearDown() override {
    for (const QString& file : backups) QFile::remove(file);
    GeneralReportFixture::TearDown();
  }
  // The window filled with a busy month and two backups in its list, shown at the screen's size.
  void show_busy_window() {
    // The files are written before open(), so they are already in the folder when the window comes
    // up. mkpath also succeeds when the folder exists.
    const QString folder = core::backup_service::backup_storage_dir();
    QDir().mkpath(folder);
    for (const char* name : {"20250331_090000_Merkez_manual.ridoda", "20250330_230000_Merkez_auto.ridoda"}) {
      // The path is noted before the file is opened, so TearDown also covers a file whose opening
      // failed halfway through the loop.
      backups << QDir(folder).filePath(QString::fromLatin1(name));
      QFile file(backups.last());
      // The ASSERT macros return without a value, so this helper has to stay void.
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      // A few bytes are enough, as the tests only need the files to be listed and never restore
      // them. QFile closes the file when it goes out of scope at the end of the turn.
      file.write("yedek");
    }
    open();
    seed_busy_month();
    // Resized before it is shown, so the first layout already works with the screen's room.
    win->resize(kScreen);
    win->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win.get()));
    // The month was seeded after the window was opened, so the displays are refreshed before
    // anything is measured.
    win->update_all_displays(false);
  }
  // Closes a box that a page puts up on first show (the device list without an account).
  void close_boxes_as_they_come() {
    // A modal box runs its own event loop and would hold the test until someone closed it. The
    // timer keeps firing inside that loop, so a box goes within about 50 ms. It has to be started
    // before the step that may bring up a box.
    modal_closer.setInterval(50);
    QObject::connect(&modal_closer, &QTimer::timeout, [] {
      // With no modal widget the cast gives null and the tick does nothing. The box is rejected
      // rather than accepted, so closing it confirms nothing.
      if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) modal->reject();
    });
    modal_closer.start();
  }
  // Idle until close_boxes_as_they_come starts it. It rejects whichever QDialog is the active
  // modal one, so it does not suit a test that measures modal dialogs of its own. As a member it
  // stops with the fixture.
  QTimer modal_closer;
  // Full paths of the files show_busy_window wrote, for TearDown to remove.
  QStringList backups;
};

// Narrows the general report step by step and checks the headers after each step, since new
// contents can change the column widths.
TEST_F(WholeAt1024, GeneralReportTablesShowEveryHeaderWhole) {
  open();
  seed_busy_month();
  show_general(kScreen);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(win.get()));
  // On a hidden dashboard the header checks would say nothing about what the user sees, so the
  // test stops here.
  ASSERT_FALSE(win->general_report_dashboard_widget->isHidden());
  // The steps build on each other, as nothing resets the combos: when the depot is chosen, "Ali
  // Veli" is still the chosen person.
  const struct {
    const char* name;
    std::function<void()> act;
  } steps[] = {
      {"every person, every depot", [] {}},
      {"one person",
       [this] {
         // The person step asks for the accounts panel itself after changing the combo; the depot
         // step relies on the combo's change alone.
         win->general_report_customer_combo->setCurrentText(QStringLiteral("Ali Veli"));
         manager()._update_general_report_accounts_panel();
       }},
      {"one depot", [this] { win->general_report_depot_combo->setCurrentText(QStringLiteral("Merkez")); }},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    step.act();
    // Both tables must hold rows at each step, so that the headers are measured over real contents
    // and not over an empty table.
    EXPECT_GT(win->general_report_transactions_table->model()->rowCount(), 0);
    EXPECT_GT(win->general_report_accounts_table->model()->rowCount(), 0);
    expect_headers_whole(win->general_report_dashboard_widget);
    expect_window_fits();
  }
  EXPECT_GT(win->general_report_depot_table->model()->rowCount(), 0);
  testsupport::save_screenshot(win.get(), QStringLiteral("general-report-1024.png"));
}

// Opens the dialog in both modes, with and without barcodes, four cases in all.
TEST_F(WholeAt1024, GoldEntryDialogShowsEveryColumnWhole) {
  open();
  win->resize(kScreen);
  win->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(win.get()));
  const struct {
    const char* mode;
    bool barcodes;
  } cases[] = {{"In", true}, {"Out", true}, {"In", false}, {"Out", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + (c.barcodes ? " with barcodes" : " without barcodes"));
    // Stored before the dialog is built, and each case builds a new dialog, so none carries over
    // the setting of the case before.
    win->settings_manager->set_setting(QStringLiteral("use_barcode_system"), c.barcodes);
    stock::AdvancedGoldEntryDialog dialog(QString::fromLatin1(c.mode), QStringLiteral("Bilezik"), 3, win->stock_manager,
                                          win->product_manager, win.get());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // This also gives the column fit its time, so the scroll range read next belongs to the fitted
    // columns. A scroll maximum of 0 means there is nothing to scroll to, so no column lies
    // outside the view.
    expect_headers_whole(&dialog);
    // Every column in sight as the dialog opens, the currency last.
    EXPECT_EQ(dialog.table->horizontalScrollBar()->maximum(), 0);
    EXPECT_LE(dialog.width(), kScreen.width());
    // The flag enters the name as 1 or 0, which keeps the four pictures apart:
    // "gold-entry-In-1.png" is the In mode with barcodes.
    testsupport::save_screenshot(&dialog, QStringLiteral("gold-entry-%1-%2.png").arg(QString::fromLatin1(c.mode)).arg(c.barcodes));
  }
}

// Goes through the stock sub-tabs in the four layouts that show a sub-tab bar; "Üst 2" is left
// out, as it hides them.
TEST_F(WholeAt1024, StockSubTabsShowEveryTabWhole) {
  open();
  win->resize(kScreen);
  win->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(win.get()));
  // The layouts that show sub-tab bars: beside the side menu, and under or over the main tabs.
  for (const char* position : {"Sol", "Sağ", "Üst 1", "Alt 1"}) {
    SCOPED_TRACE(position);
    // Storing the position does not move anything by itself here; _apply_tab_position follows to
    // rearrange the window, so the two calls keep this order.
    win->settings_manager->set_setting(QStringLiteral("tab_position"), QString::fromUtf8(position));
    win->_apply_tab_position();
    win->tabs->setCurrentWidget(win->stocks_tab_widget);
    // Asked for anew in each layout instead of being kept from the turn before, so the check
    // follows whatever widget serves the page now.
    QTabWidget* tabs = win->_resolve_sub_tab_widget(win->stocks_tab_widget);
    ASSERT_TRUE(tabs);
    // Each tab chosen in turn: the chosen one is drawn bold, wider than the rest.
    for (int i = 0; i < tabs->count(); ++i) {
      SCOPED_TRACE(tabs->tabText(i).toStdString());
      tabs->setCurrentIndex(i);
      // The bar must be on screen before its tabs are measured. The 60000 ms are an upper limit;
      // the wait ends as soon as the bar is visible.
      ASSERT_TRUE(QTest::qWaitFor([tabs] { return tabs->tabBar()->isVisible(); }, 60000));
      for (const QString& problem : testsupport::settled_faults([tabs] { return testsupport::cut_tabs(tabs->tabBar()); }))
        ADD_FAILURE() << problem.toStdString();
      // Repeated for each tab, since a wider chosen tab or its page could push the window's
      // minimum past the screen.
      expect_window_fits();
    }
    // Back to the first tab, so the pictures of the four layouts can be compared.
    tabs->setCurrentIndex(0);
    testsupport::save_screenshot(
        win.get(), QStringLiteral("stock-tabs-%1.png").arg(QString::fromUtf8(position).replace(QLatin1Char(' '), QLatin1Char('_'))));
  }
}

// Walks through all pages in each of the five layouts and then again in two further views of the
// customer accounts, measuring the whole window at each stop.
TEST_F(WholeAt1024, EveryPageIsWholeInEveryLayout) {
  // Comes before the window is shown, since a page may put up its box as soon as it is first
  // shown.
  close_boxes_as_they_come();
  show_busy_window();
  // Lines already reported. A line joins label, page and fault, so only a repeat of the same fault
  // on the same page under the same label is dropped; the same fault in another layout is still
  // reported.
  QSet<QString> reported;
  // Opens every category and sub-tab, from the first page on.
  const auto walk = [&](const QString& label) {
    // Each walk starts from the same page, whatever the walk before left open.
    win->tabs->setCurrentIndex(0);
    int pages = 0;
    testsupport::visit_every_page(win.get(), [&](const QString& page) {
      ++pages;
      // The window is measured, not the page alone, so a page that forces the frame wider is
      // caught too.
      for (const QString& fault : testsupport::settled_faults([this] { return not_whole(win.get()); })) {
        const QString line = label + QStringLiteral(": ") + page + QStringLiteral(": ") + fault;
        if (reported.contains(line)) continue;
        reported.insert(line);
        ADD_FAILURE() << line.toStdString();
      }
    });
    // Every category and its sub-tabs were opened, not the first page alone.
    EXPECT_GT(pages, win->tabs->count()) << label.toStdString();
    // The first page is brought back so that each label's picture shows the same one.
    win->tabs->setCurrentIndex(0);
    testsupport::save_screenshot(win.get(), QStringLiteral("whole-%1.png").arg(file_name(label)));
  };
  for (const char* layout : kLayouts) {
    // The names hold Turkish letters in UTF-8; read as Latin-1, "Sağ" would be stored as a
    // different text.
    const QString position = QString::fromUtf8(layout);
    win->settings_manager->set_setting(QStringLiteral("tab_position"), position);
    win->_apply_tab_position();
    walk(position);
  }
  // The other layouts of the customer accounts page, beside the side menu.
  win->settings_manager->set_setting(QStringLiteral("tab_position"), QStringLiteral("Sol"));
  // The loop above ended on "Üst 2", so the side menu has to be applied again before the views are
  // compared.
  win->_apply_tab_position();
  for (const char* view : {"Tip 2 (Kompakt)", "Tip 3 (Yan Panel)"}) {
    win->settings_manager->set_setting(QStringLiteral("customer_account_view"), QString::fromUtf8(view));
    // The page is rebuilt after the setting is stored, so that it is built for the new view. The
    // walk then covers all pages again, not this one alone.
    win->rebuild_customer_category_tab();
    walk(QString::fromUtf8(view));
  }
}

// Checks the row of buttons that stands in for the settings tab bar: its wrapping, its link with
// the tabs in both directions, and its showing and hiding with the layouts.
TEST_F(WholeAt1024, SettingsSubTabsWrapInRowsThatFollowTheTabs) {
  show_busy_window();
  win->tabs->setCurrentWidget(win->settings_category_widget);
  QTabWidget* tabs = win->settings_tabs_widget;
  ui_widgets::WrappingTabRow* row = ui_widgets::WrappingTabRow::of(tabs);
  // The row is used through this pointer from here on, so the test cannot go on without it.
  ASSERT_NE(row, nullptr);
  // Buttons are looked up by tab index below, which only holds with one button to each tab.
  ASSERT_EQ(row->buttons().size(), tabs->count());
  // The row lays its buttons out from the event loop once it is shown.
  EXPECT_TRUE(QTest::qWaitFor(
      [row] {
        // A row no higher than its first button has not wrapped yet, so the wait goes on.
        if (!row->isVisible() || row->height() <= row->buttons().front()->height()) return false;
        // Wrapping alone is not enough: a button placed partly outside the row would be cut.
        for (const QPushButton* button : row->buttons())
          if (!row->rect().contains(button->geometry())) return false;
        return true;
      },
      60000));
  EXPECT_FALSE(tabs->tabBar()->isVisible());
  // Beside the side menu the ten buttons take more than one row, each whole and inside the row.
  EXPECT_GT(row->height(), row->buttons().front()->height());
  // Checked again after the wait, so that a timeout is followed by the text of each button that
  // lies outside.
  for (const QPushButton* button : row->buttons()) EXPECT_TRUE(row->rect().contains(button->geometry())) << button->text().toStdString();
  // A click opens its page; a page opened otherwise checks its button.
  QTest::mouseClick(row->buttons()[7], Qt::LeftButton);
  // The click has to change the tab widget itself, not only the button's look.
  EXPECT_EQ(tabs->currentWidget(), win->staff_settings_tab.data());
  win->_open_profile_security_settings();
  EXPECT_EQ(tabs->currentWidget(), win->security_settings_tab.data());
  EXPECT_TRUE(row->buttons()[tabs->currentIndex()]->isChecked());
  // Two checked buttons would point to two open pages, so the earlier one must have been released.
  EXPECT_FALSE(row->buttons()[7]->isChecked());
  // The layouts that hide the sub-tab bars hide the row; the others show it and never the bar.
  for (const auto& [position, shown] : {std::pair{"Üst 2", false}, std::pair{"Üst 1", true}, std::pair{"Sol", true}}) {
    SCOPED_TRACE(position);
    win->settings_manager->set_setting(QStringLiteral("tab_position"), QString::fromUtf8(position));
    win->_apply_tab_position();
    // isVisible is true only when all parents are visible too, so the settings page must be the
    // current one, or the row would count as hidden in any layout.
    win->tabs->setCurrentWidget(win->settings_category_widget);
    EXPECT_TRUE(QTest::qWaitFor([&] { return row->isVisible() == shown && !tabs->tabBar()->isVisible(); }, 60000));
    // The wait joins both conditions; stated singly, they tell which one failed after a timeout.
    EXPECT_EQ(row->isVisible(), shown);
    EXPECT_FALSE(tabs->tabBar()->isVisible());
  }
}

// Builds each dialog over the filled window, opens it at the size the screen would allow and
// measures it like the window.
TEST_F(WholeAt1024, MainDialogsAreWhole) {
  show_busy_window();
  // The products give the dialogs' lists something to show; "Künye" needs the UTF-8 reading.
  for (const char* name : {"Bilezik", "Künye"})
    win->product_manager->add_item(core::db::ProductDefinition{.product_name = QString::fromUtf8(name)});
  win->ziynet_manager->add_item(core::db::ProductDefinition{
      .product_name = QStringLiteral("Çeyrek"), .default_weight_gr = 1.75, .stock_type = QStringLiteral("Ziynet")});
  win->scrap_manager->add_item(
      core::db::ProductDefinition{.product_name = QStringLiteral("22 Ayar Hurda"), .stock_type = QStringLiteral("Scrap")});
  // The designated initializers must keep the order in which the struct declares its members. The
  // dialog factories below hold this object by reference, so it has to live as long as they are
  // called.
  const cash::QuickTransactionManagers quick{.cash_acc = win->cash_account_manager,
                                             .card_acc = win->card_account_manager,
                                             .product = win->product_manager,
                                             .ziynet = win->ziynet_manager,
                                             .scrap = win->scrap_manager,
                                             .product_stock = win->stock_manager,
                                             .ziynet_stock = win->ziynet_stock_manager,
                                             .scrap_stock = win->scrap_stock_manager,
                                             .depot = win->depot_manager,
                                             .person = win->person_manager};
  // One percent tax and one fixed amount, so the tax choice shows both kinds. The tax factories
  // refer to this list, and taxes.front() needs it to be filled.
  const std::vector<core::db::TaxDefinition> taxes = {
      {.name = QStringLiteral("KDV %20"), .rate = 20, .type = QStringLiteral("percent")},
      {.name = QStringLiteral("İşçilik Vergisi"), .rate = 150, .type = QStringLiteral("fixed")}};
  const core::db::FinancialTransaction expense{.transaction_date = QStringLiteral("05.03.2025"),
                                               .transaction_type = QStringLiteral("Expense"),
                                               .original_amount = 1500,
                                               .currency = QStringLiteral("TRY"),
                                               .base_amount = 1500,
                                               .description = QStringLiteral("Kira")};
  // A plain pointer for the factories to copy; the fixture's win keeps the window alive while they
  // run.
  ZivazezEdovaRaz* w = win.get();
  const auto payment = [w](const QString& direction) {
    // The direction is copied into the inner lambda, because the parameter is gone by the time the
    // dialog is made.
    return [w, direction]() -> std::unique_ptr<QDialog> {
      return std::make_unique<counter::PaymentDialog>(
          12450.0, QStringLiteral("TRY"), QStringLiteral("Ali Veli"), w->_get_accessible_cash_accounts(),
          w->_get_accessible_card_accounts(), w->depot_manager, w->product_manager, w->stock_manager, w->lang,
          w->currency_manager, w->_get_accessible_depots(), direction, true, true, true, w);
    };
  };
  const auto quick_window = [w, &quick](const char* mode) {
    // Only the pointer of the mode is copied, which holds because the callers pass string
    // literals; quick is referred to, not copied.
    return [w, &quick, mode]() -> std::unique_ptr<QDialog> {
      return std::make_unique<cash::ExcelStyleTransactionDialog>(QString::fromLatin1(mode), QStringLiteral("Ali Veli"),
                                                                 quick, w->lang, w);
    };
  };
  const auto gold_batch = [w](const char* mode) {
    return [w, mode]() -> std::unique_ptr<QDialog> {
      return std::make_unique<stock::GoldBatchDialog>(QString::fromLatin1(mode), w->stock_manager, w->product_manager,
                                                      w->_get_accessible_depots(), w);
    };
  };
  const auto manual_stock = [w](const char* mode, const char* type) {
    return [w, mode, type]() -> std::unique_ptr<QDialog> {
      return std::make_unique<stock::ManualStockDialog>(QString::fromLatin1(mode), QString::fromLatin1(type),
                                                        w->product_manager->get_product_names(),
                                                        w->_get_accessible_depots(), w->lang, w);
    };
  };
  const struct {
    const char* name;
    // Factories rather than finished dialogs, so each dialog is built in its own turn.
    // std::function converts a returned pointer to the derived dialog into unique_ptr<QDialog>,
    // and QDialog's virtual destructor deletes it rightly.
    std::function<std::unique_ptr<QDialog>()> make;
  } dialogs[] = {
      {"payment in", payment(QStringLiteral("in"))},
      {"payment out", payment(QStringLiteral("out"))},
      {"quick cash in", quick_window("CashIn")},
      {"quick paid gold out", quick_window("ProductPaidOut")},
      {"quick paid ziynet in", quick_window("ZiynetPaidIn")},
      {"quick scrap in", quick_window("ScrapIn")},
      {"quick transfer", quick_window("VirmanPayable")},
      {"quick exchange", quick_window("ExchangeReceivable")},
      {"gold batch in", gold_batch("In")},
      {"gold batch out", gold_batch("Out")},
      {"manual stock in", manual_stock("In", "Product")},
      {"manual stock out", manual_stock("Out", "Scrap")},
      {"debt",
       [w] {
         return std::make_unique<crm::AddDebtDialog>(
             QStringLiteral("Borç"), QStringLiteral("Ali Veli"), w->lang, w->product_manager->get_product_names(),
             w->_get_accessible_depots(), w->cash_account_manager->get_all(), w->card_account_manager->get_all(), w);
       }},
      {"income or expense edit",
       [w, &expense] {
         return std::make_unique<cash::EditTransactionDialog>(expense, w->lang, core::SUPPORTED_CURRENCIES(), w);
       }},
      {"staff member",
       [w] {
         return std::make_unique<EmployeeEditorDialog>(w->lang, *w->depot_manager, *w->cash_account_manager,
                                                       *w->card_account_manager, QVariantMap(), w);
       }},
      {"tax choice", [w, &taxes] { return std::make_unique<tax::TaxSelectionDialog>(taxes, QStringList(), w); }},
      {"tax definition", [w, &taxes] { return std::make_unique<tax::TaxDefinitionEditorDialog>(taxes.front(), w); }},
      {"bulk barcodes",
       [w] { return std::make_unique<labels::BulkBarcodeDialog>(w->product_manager, w->stock_manager, w->lang, w); }},
      {"barcode query",
       [w] {
         return std::make_unique<stock::BarcodeQueryDialog>(w->stock_manager, w->sale_manager, w->product_manager,
                                                            w->currency_manager, w->stock_movement_manager,
                                                            w->barcode_history_manager, w->lang, w);
       }},
      {"theme", [w] { return std::make_unique<ui::themes::CreateThemeDialog>(w->lang, w); }},
  };
  for (const auto& d : dialogs) {
    SCOPED_TRACE(d.name);
    // The dialog has the window as its parent but is deleted here first, at the end of the turn,
    // which also takes it off the parent's list of children.
    std::unique_ptr<QDialog> dialog = d.make();
    // As a 1024 x 768 screen opens it: its wished size, within the screen where its minimum allows.
    dialog->resize(dialog->sizeHint().boundedTo(kScreen).expandedTo(dialog->minimumSizeHint()));
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    for (const QString& fault : testsupport::settled_faults([&dialog] { return not_whole(dialog.get()); }))
      ADD_FAILURE() << fault.toStdString();
    testsupport::save_screenshot(dialog.get(), QStringLiteral("dialog-%1.png").arg(file_name(QString::fromLatin1(d.name))));
  }
}

}  // namespace
}  // namespace reporttest
