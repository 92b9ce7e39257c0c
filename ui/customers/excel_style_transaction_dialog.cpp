// The frame every mode of the quick transaction window shares: title, header, the body the mode
// asks for, the button row with its keys, and the focus rules.

#include "ui/customers/excel_style_transaction_dialog.h"
#include "ui/customers/transaction_header.h"

#include "ui/customers/customers_widgets.h"
#include "ui/widgets/user_action.h"
#include "ui/widgets/enter_key.h"
#include "ui/context/app_services.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

#include <utility>

namespace cash {

namespace {

// Window titles by exact mode code. The texts hold Turkish letters and are decoded as UTF-8 when
// the title is made.
const std::pair<const char*, const char*> MODE_TITLES[] = {
    {"CashIn", "NAKİT GİRİŞİ (TAHSİLAT)"},
    {"CashOut", "NAKİT ÇIKIŞI (ÖDEME)"},
    {"CashPaidIn", "BEDELLİ NAKİT GİRİŞİ"},
    {"CashPaidOut", "BEDELLİ NAKİT ÇIKIŞI"},
    {"ProductIn", "ALTIN GİRİŞİ (ALACAK)"},
    {"ProductOut", "ALTIN ÇIKIŞI (BORÇ)"},
    {"ProductPaidIn", "BEDELLİ ALTIN GİRİŞİ"},
    {"ProductPaidOut", "BEDELLİ ALTIN ÇIKIŞI"},
    {"ZiynetIn", "ZİYNET GİRİŞİ (ALACAK)"},
    {"ZiynetOut", "ZİYNET ÇIKIŞI (BORÇ)"},
    {"ZiynetPaidIn", "BEDELLİ ZİYNET GİRİŞİ"},
    {"ZiynetPaidOut", "BEDELLİ ZİYNET ÇIKIŞI"},
    {"ScrapIn", "HURDA GİRİŞİ (ALACAK)"},
    {"ScrapOut", "HURDA ÇIKIŞI (BORÇ)"},
    {"ScrapPaidIn", "BEDELLİ HURDA GİRİŞİ"},
    {"ScrapPaidOut", "BEDELLİ HURDA ÇIKIŞI"},
    {"VirmanPayable", "VİRMAN - BORÇ (Borcumu Aktar)"},
    {"VirmanReceivable", "VİRMAN - ALACAK (Alacağımı Aktar)"},
    {"ExchangePayable", "ÇEVİRİ - BORÇ (Benim Borcum)"},
    {"ExchangeReceivable", "ÇEVİRİ - ALACAK (Benim Alacağım)"},
};

// Matches part of the code, so the paid variants count as stock too: "ProductPaidIn" is both stock
// and paid.
bool is_stock_mode(const QString& mode) {
  return mode.contains(QLatin1String("Product")) || mode.contains(QLatin1String("Ziynet")) ||
         mode.contains(QLatin1String("Scrap"));
}

}  // namespace

// The parent is also the source of the application services; with another kind of parent, or none,
// main_app is null. The interface must be built before the tab order, which uses the date and
// description fields created there.
ExcelStyleTransactionDialog::ExcelStyleTransactionDialog(const QString& mode_, const QVariant& person_name_,
                                                         const QuickTransactionManagers& managers_,
                                                         const core::SafeLangDict& lang_, QWidget* parent)
    : QDialog(parent),
      mode(mode_),
      person_name(_clean_person_name(person_name_)),
      managers(managers_),
      lang(lang_),
      main_app(dynamic_cast<AppServices*>(parent)) {
  setWindowTitle(_get_title());
  setMinimumWidth(750);
  _init_ui();
  _setup_tab_order();
}

// An unlisted mode keeps the general title "İŞLEM". The person's name comes first, as in "<name> -
// NAKİT GİRİŞİ (TAHSİLAT)" for "CashIn".
QString ExcelStyleTransactionDialog::_get_title() const {
  QString title = QStringLiteral("İŞLEM");
  for (const auto& [code, text] : MODE_TITLES)
    if (mode == QLatin1String(code)) title = QString::fromUtf8(text);
  return person_name + QStringLiteral(" - ") + title;
}

// Stacks the header, the body and the button row. The mode's text alone decides the body and the
// buttons, and the Enter keys are wired last because they depend on which buttons were made.
void ExcelStyleTransactionDialog::_init_ui() {
  auto* layout = new QVBoxLayout(this);

  const TransactionHeader header = build_transaction_header(this, lang, person_name);
  date_edit = header.date_edit;
  desc_edit = header.desc_edit;
  layout->addWidget(header.box);

  if (mode.contains(QLatin1String("Exchange")))
    _init_exchange_ui(layout);
  else if (mode.contains(QLatin1String("Virman")))
    _init_virman_ui(layout);
  else
    _init_standard_ui(layout);

  auto* buttons = new QHBoxLayout;
  const bool paid = mode.contains(QLatin1String("Paid"));
  const bool stock = is_stock_mode(mode);
  // Cleared first because the code below tests these pointers to learn which buttons this mode
  // has.
  btn_save = nullptr;
  btn_payment = nullptr;
  btn_print_doc = nullptr;
  // Each button and its keys share one handler, so a click and a shortcut take the same path
  // through _run.
  const auto run_save = [this] { _run("accept_save", [this] { accept_save(); }); };
  const auto run_payment = [this] { _run("accept_payment", [this] { accept_payment(); }); };
  const auto run_print = [this] { _run("_print_document", [this] { _print_document(); }); };

  // Saving is offered for everything except unpaid stock. "CashIn" gets the plain caption,
  // "ProductPaidIn" the paid one, and "ProductIn" gets the payment button below instead.
  if (paid || !stock) {
    const QString caption = paid ? lang.get(QStringLiteral("save_paid_debt"), QStringLiteral("SAVE (Paid/Debt Transaction)"))
                                 : lang.get(QStringLiteral("save_upper"), QStringLiteral("SAVE"));
    btn_save = new QPushButton(QIcon::fromTheme(QStringLiteral("document-save")),
                               caption + QStringLiteral(" (Ctrl+Enter)"), this);
    btn_save->setMinimumHeight(40);
    connect(btn_save, &QPushButton::clicked, this, run_save);
    // The main and the keypad Enter key.
    for (const char* keys : {"Ctrl+Return", "Ctrl+Enter"})
      connect(new QShortcut(QKeySequence(QString::fromLatin1(keys)), this), &QShortcut::activated, this, run_save);
    buttons->addWidget(btn_save);
  }
  // The exact opposite of the save condition, so a dialog has one of the two buttons and never
  // both.
  if (stock && !paid) {
    btn_payment = new QPushButton(
        QIcon::fromTheme(QStringLiteral("emblem-money")),
        lang.get(QStringLiteral("make_payment_receive"), QStringLiteral("MAKE PAYMENT / RECEIVE")), this);
    btn_payment->setMinimumHeight(40);
    btn_payment->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 13px;"));
    connect(btn_payment, &QPushButton::clicked, this, run_payment);
    buttons->addWidget(btn_payment);
  }
  // The exchange and transfer bodies get neither the print button nor its Ctrl+P key.
  if (!mode.contains(QLatin1String("Exchange")) && !mode.contains(QLatin1String("Virman"))) {
    btn_print_doc = new QPushButton(
        QIcon::fromTheme(QStringLiteral("document-print")),
        lang.get(QStringLiteral("print_invoice_receipt"), QStringLiteral("Print Invoice/Receipt (Ctrl+P)")), this);
    btn_print_doc->setMinimumHeight(40);
    connect(btn_print_doc, &QPushButton::clicked, this, run_print);
    connect(new QShortcut(QKeySequence(QStringLiteral("Ctrl+P")), this), &QShortcut::activated, this, run_print);
    buttons->addWidget(btn_print_doc);
  }
  btn_save_as_has = nullptr;
  // Compared in full, so "CashPaidIn" and "CashPaidOut" do not get this button.
  if (mode == QLatin1String("CashIn") || mode == QLatin1String("CashOut")) {
    btn_save_as_has =
        new QPushButton(QIcon::fromTheme(QStringLiteral("emblem-money")), QStringLiteral("Has Olarak Kaydet"), this);
    btn_save_as_has->setMinimumHeight(40);
    connect(btn_save_as_has, &QPushButton::clicked, this,
            [this] { _run("accept_save_as_has", [this] { accept_save_as_has(); }); });
    buttons->addWidget(btn_save_as_has);
  }
  btn_cancel = new QPushButton(lang.get(QStringLiteral("cancel"), QStringLiteral("Cancel")), this);
  btn_cancel->setMinimumHeight(40);
  connect(btn_cancel, &QPushButton::clicked, this, &QDialog::reject);
  buttons->addWidget(btn_cancel);

  // Cannot be null, since the two conditions above cover every mode between them. A new mode rule
  // has to keep it that way.
  QPushButton* primary = btn_payment ? btn_payment : btn_save;
  primary->setDefault(true);
  primary->setAutoDefault(true);

  // Only the fields that exist now take Enter; rows added later do not.
  for (QLineEdit* field : findChildren<QLineEdit*>()) {
    // Enter in a field runs the same action as the default button. The search goes through nested
    // widgets, so fields inside group boxes and date editors are included, and it must come after
    // the body is built.
    if (btn_payment)
      connect(field, &QLineEdit::returnPressed, this, run_payment);
    else
      connect(field, &QLineEdit::returnPressed, this, run_save);
    // Qt's line edit passes Enter on to the dialog, where the default button would answer it as
    // well; the key is meant to stay with the field.
    ui::keep_enter_in_field(field);
  }

  layout->addLayout(buttons);
  action_type = QStringLiteral("save");
}

void ExcelStyleTransactionDialog::_setup_tab_order() { setTabOrder(date_edit, desc_edit); }

// The window is expected to be both the services and the customer widgets, hence the cast across
// from one base to the other. If that fails or the accounts screen's switch does not exist, the
// answer is true.
bool ExcelStyleTransactionDialog::_get_main_affect_cash_value() const {
  const auto* widgets = main_app ? dynamic_cast<const CustomersWidgets*>(main_app) : nullptr;
  if (widgets && widgets->affect_cash_checkbox) return widgets->affect_cash_checkbox->isChecked();
  return true;
}

bool ExcelStyleTransactionDialog::eventFilter(QObject* source, QEvent* event) {
  // The table pointer is tested first because only some modes have an exchange table.
  if (exchange_table && source == exchange_table && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab) {
    // Tab in column 1 of the last row, such as row 2 of 3, leaves the table for the add button
    // instead of moving on inside it. Returning true stops the table from handling the key too. An
    // empty table has no current column, so its Tab goes the usual way.
    if (exchange_table->currentRow() == exchange_table->rowCount() - 1 && exchange_table->currentColumn() == 1) {
      btn_add_bedel->setFocus();
      return true;
    }
  }
  return QDialog::eventFilter(source, event);
}

// The common way into every button action: the name identifies the action to run_action, which is
// also given the message kind for a failed read.
void ExcelStyleTransactionDialog::_run(const char* name, const std::function<void()>& action) {
  definitions::run_action(this, QString::fromLatin1(name), definitions::kReadFailed, action);
}

}  // namespace cash
