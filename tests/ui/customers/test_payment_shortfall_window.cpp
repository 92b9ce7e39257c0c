// A gold purchase paid on the spot from the customer screen (Cari Hesaplar, a person, Ürün,
// "1. Altın Alış", the payment button) with the shipped Turkish texts: the payment dialog offers
// no credit there, so a part left unpaid is refused with a warning that asks only to complete the
// payment. Under a virtual X screen (QT_QPA_PLATFORM=xcb) with RIDODA_SCREENSHOT_DIR set, the
// screen with the warning up is saved there.

#include "quick_dialog_fixture.h"

#include "core/records/data_manager.h"
#include "support/window_parts.h"
#include "support/window_settled.h"
#include "tests/core/test_manager_helpers.h"
#include "ui/payment/payment_dialog.h"
#include "ui/customers/crm_manager.h"
#include "ui/customers/customers_widgets.h"
#include "ui/customers/quick_choice_dialogs.h"
#include "ui/gold_entry/advanced_gold_entry_dialog.h"
#include "ui/widgets/qt_prompts.h"
#include "ui/window/shell_widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>

#include <memory>

namespace {

using testsupport::on_next_modal;

// The modal as the dialog a step expects; any other is closed.
template <class Dialog>
Dialog* expected(QWidget* modal) {
  auto* dialog = dynamic_cast<Dialog*>(modal);
  if (!dialog) qobject_cast<QDialog*>(modal)->reject();
  return dialog;
}

// What the payment dialog showed when OK was pressed with part of the total unpaid.
struct ShortfallSeen {
  QString mode;
  double total = 0.0;
  bool credit_shown = true;
  QString title;
  QString text;
  bool stayed_open = false;
};

// The whole screen with the box up, as a person sees it.
void save_screen_with_box(const QString& folder) {
  on_next_modal([folder](QWidget* modal) {
    // The box laid out and painted before the screen is taken.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QDir().mkpath(folder);
    EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(
        QDir(folder).filePath(QStringLiteral("customer_payment_shortfall.png"))));
    if (auto* box = qobject_cast<QMessageBox*>(modal)) box->accept();
  });
}

class PaymentShortfallWindow : public quicktest::QuickDialogTest {
 protected:
  void SetUp() override {
    QuickDialogTest::SetUp();
    ASSERT_TRUE(testsupport::use_shipped_language(QStringLiteral(RIDODA_SOURCE_DIR)));
    reopen_with_accounts();
    auto& main = testsupport::part<QMainWindow>(*win);
    main.resize(1024, 768);
    main.show();
    ShellWidgets& shell = testsupport::part<ShellWidgets>(*win);
    ASSERT_TRUE(testsupport::show_main_page(*win, shell.contacts_tab_widget));
    auto* customers = qobject_cast<QTabWidget*>(shell.contacts_tab_widget.data());
    ASSERT_TRUE(customers);
    customers->setCurrentWidget(customers->findChild<QWidget*>(QStringLiteral("accounts_tab")));
    ASSERT_TRUE(testsupport::part<CustomersWidgets>(*win).acc_search_combo);
    testsupport::part<CustomersWidgets>(*win).acc_search_combo->setEditText(QStringLiteral("Ayşe Yılmaz"));
  }

  // Buys one bracelet of 5.5 g at 5,000 a gram through the quick window and pays 2,000 of it in cash.
  std::shared_ptr<ShortfallSeen> buy_paying_part(const QString& screenshot_folder) {
    auto seen = std::make_shared<ShortfallSeen>();
    const QString account = cash_id;
    testsupport::ScriptedPrompts* scripted = &prompts();
    on_next_modal([seen, account, scripted, screenshot_folder](QWidget* modal) {
      auto* choice = expected<crm::ProductTransactionsDialog>(modal);
      if (!choice) return;
      on_next_modal([seen, account, scripted, screenshot_folder](QWidget* modal) {
        auto* quick = expected<cash::ExcelStyleTransactionDialog>(modal);
        if (!quick) return;
        seen->mode = quick->mode;
        quick->product_combo->setCurrentText(QStringLiteral("Bilezik"));
        quick->depot_combo->setCurrentText(QStringLiteral("Merkez"));
        quick->quantity_edit->setText(QStringLiteral("1"));
        quick->price_edit->setText(QStringLiteral("5000"));
        on_next_modal([seen, account, scripted, screenshot_folder](QWidget* modal) {
          auto* pieces = expected<stock::AdvancedGoldEntryDialog>(modal);
          if (!pieces) return;
          pieces->table->item(0, stock::AdvancedGoldEntryDialog::BARCODE)->setText(QStringLiteral("AB-1"));
          pieces->table->item(0, stock::AdvancedGoldEntryDialog::GROSS)->setText(QStringLiteral("5.5"));
          on_next_modal([seen, account, scripted, screenshot_folder](QWidget* modal) {
            auto* pay = expected<counter::PaymentDialog>(modal);
            if (!pay) return;
            seen->total = pay->total_amount;
            seen->credit_shown = pay->credit_checkbox->isVisible();
            pay->account_combo->setCurrentIndex(
                pay->account_combo->findData(QStringList{QStringLiteral("cash"), account}));
            pay->cash_amount_entry->setText(QStringLiteral("2000"));
            pay->_add_payment_part();
            pay->buttons->button(QDialogButtonBox::Ok)->click();
            if (!scripted->calls().isEmpty()) {
              seen->title = scripted->calls().last().title;
              seen->text = scripted->calls().last().text;
            }
            seen->stayed_open = pay->isVisible();
            if (!screenshot_folder.isEmpty() && seen->stayed_open) {
              QtPrompts boxes;
              prompts::Prompts* previous = prompts::install(&boxes);
              save_screen_with_box(screenshot_folder);
              pay->buttons->button(QDialogButtonBox::Ok)->click();
              prompts::install(previous);
            }
            pay->reject();
          });
          pieces->verify();
          if (pieces->result() != QDialog::Accepted) pieces->reject();
        });
        quick->accept_payment();
        if (quick->isVisible()) quick->reject();
      });
      choice->choice_buttons[0]->click();
    });
    testsupport::part<crm::CRMManager>(*win)._open_product_transactions_dialog();
    return seen;
  }
};

TEST_F(PaymentShortfallWindow, GoldPurchaseAsksToCompleteThePaymentWithoutNamingCredit) {
  const auto seen = buy_paying_part(qEnvironmentVariable("RIDODA_SCREENSHOT_DIR"));
  EXPECT_EQ(seen->mode, QStringLiteral("ProductIn"));
  EXPECT_EQ(seen->total, 27500.0);
  EXPECT_FALSE(seen->credit_shown);
  EXPECT_EQ(seen->title, QStringLiteral("Uyarı"));
  EXPECT_EQ(seen->text, QStringLiteral("Ödenen tutar toplamla eşleşmiyor. Lütfen ödemeyi tamamlayın."));
  EXPECT_TRUE(seen->stayed_open);
  EXPECT_EQ(managertest::count(db(), QStringLiteral("customer_history_events")), 0)
      << "a refused and cancelled payment posts nothing";
}

}  // namespace
