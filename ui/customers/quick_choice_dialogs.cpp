/*
 * Builds four modal choices on the shared choice dialog. Each constructor sets the title and hands
 * the base a header and pairs of button label and result value. The base reports the picked value
 * through `chosen`, which forwards it to the dialog's own select method; that stores the value and
 * accepts. The caller reads the stored value after the dialog closes, and it is still unset if
 * nothing was picked.
 */
#include "ui/customers/quick_choice_dialogs.h"

#include "modules/crm/stock_labels.h"

namespace crm {
namespace {

QString person_header(const core::SafeLangDict& lang, const QVariant& person) {
  return lang.get(QStringLiteral("person"), QStringLiteral("Kişi")) + QStringLiteral(": ") +
         choice_person_text(person);
}

// The language's prompt with the name in place of {person_name}; the name is escaped, since the
// prompt is markup.
QString side_prompt(const core::SafeLangDict& lang, const QString& key, const QString& default_text,
                    const QString& person_name) {
  // Only the name is escaped, so the prompt's own tags keep working: "A & B" goes in as "A &amp;
  // B". A translated prompt without the placeholder is shown without the name.
  return lang.get(key, default_text).replace(QStringLiteral("{person_name}"), person_name.toHtmlEscaped());
}

// Ties a stock type to the language key of its window title and the title used when the language
// has none.
struct StockTitle {
  const char* stock_type;
  const char* key;
  const char* default_text;
};
// The first entry doubles as the fallback for an unknown type, so its place in the table matters.
constexpr StockTitle STOCK_TITLES[] = {{"Product", "product_transactions", "Altın İşlemleri"},
                                       {"Ziynet", "ziynet_transactions", "Ziynet İşlemleri"},
                                       {"Scrap", "scrap_transactions", "Hurda İşlemleri"}};

}  // namespace

CashTransactionsDialog::CashTransactionsDialog(QWidget* main_app_, const QVariant& person_,
                                               const core::SafeLangDict& lang_, QWidget* parent)
    : ChoiceDialog(parent), main_app(main_app_), person(person_), lang(lang_) {
  setWindowTitle(lang.get(QStringLiteral("cash_transactions"), QStringLiteral("Nakit İşlemleri")));
  build(lang, person_header(lang, person), false,
        {{QStringLiteral("1. ") + lang.get(QStringLiteral("cash_in"), QStringLiteral("Nakit Girişi")),
          QStringLiteral("cash_in")},
         {QStringLiteral("2. ") + lang.get(QStringLiteral("cash_out"), QStringLiteral("Nakit Çıkışı")),
          QStringLiteral("cash_out")}},
        60, 400, 200);
}

void CashTransactionsDialog::_select_action(const QString& action) {
  // Stored before accepting, because accepting ends the modal run and the caller reads the value
  // next.
  selected_action = action;
  accept();
}

ProductTransactionsDialog::ProductTransactionsDialog(QWidget* main_app_, const QVariant& person_,
                                                     const QString& stock_type_, const core::SafeLangDict& lang_,
                                                     QWidget* parent)
    : ChoiceDialog(parent), main_app(main_app_), person(person_), stock_type(stock_type_), lang(lang_) {
  // A type that matches no entry keeps this first title, while `stock_type` itself stays as passed
  // and goes on to the label lookup unchanged.
  StockTitle title = STOCK_TITLES[0];
  for (const StockTitle& entry : STOCK_TITLES)
    if (stock_type == QLatin1String(entry.stock_type)) title = entry;
  // The default titles hold Turkish letters and are decoded as UTF-8; the keys are plain ASCII.
  setWindowTitle(lang.get(QString::fromLatin1(title.key), QString::fromUtf8(title.default_text)));
  const auto label = [this](const char* kind) {
    return _get_stock_label(lang, stock_type, QString::fromLatin1(kind));
  };
  // The label kinds and the result values differ for the counter-value choices: the button
  // labelled through "bedelli_entry" returns "paid_entry". Callers compare the result values,
  // which do not change with the language.
  build(lang, person_header(lang, person), false,
        {{QStringLiteral("1. ") + label("purchase"), QStringLiteral("purchase")},
         {QStringLiteral("2. ") + label("sale"), QStringLiteral("sale")},
         {QStringLiteral("3. ") + label("bedelli_entry"), QStringLiteral("paid_entry")},
         {QStringLiteral("4. ") + label("bedelli_exit"), QStringLiteral("paid_exit")}},
        50, 400, 300);
}

void ProductTransactionsDialog::_select_action(const QString& action) {
  selected_action = action;
  accept();
}

ExchangeSelectionDialog::ExchangeSelectionDialog(QWidget*, const QString& person_name,
                                                 const core::SafeLangDict& lang, QWidget* parent)
    : ChoiceDialog(parent) {
  setWindowTitle(lang.get(QStringLiteral("exchange_transaction"), QStringLiteral("ÇEVİRİ")));
  // The number is part of the label text here, unlike in the dialogs above that prefix it, so a
  // translation has to bring its own "1." and "2.".
  build(lang,
        side_prompt(lang, QStringLiteral("exchange_type_select_prompt"),
                    QStringLiteral("<b>Person: {person_name}</b> - Select Exchange Type:"), person_name),
        true,
        {{lang.get(QStringLiteral("exchange_debt_btn"), QStringLiteral("1. EXCHANGE - DEBT")),
          QStringLiteral("ExchangePayable")},
         {lang.get(QStringLiteral("exchange_credit_btn"), QStringLiteral("2. EXCHANGE - CREDIT")),
          QStringLiteral("ExchangeReceivable")}},
        60, 400, 0);
}

void ExchangeSelectionDialog::_select(const QString& mode) {
  selected_sub_type = mode;
  accept();
}

VirmanSelectionDialog::VirmanSelectionDialog(QWidget*, const QString& person_name, const core::SafeLangDict& lang,
                                             QWidget* parent)
    : ChoiceDialog(parent) {
  setWindowTitle(lang.get(QStringLiteral("transfer_transaction"), QStringLiteral("VİRMAN")));
  // Has the same shape as the exchange choice, but the values name the transfer modes; the debt
  // side comes first in both.
  build(lang,
        side_prompt(lang, QStringLiteral("virman_type_select_prompt"),
                    QStringLiteral("<b>Person: {person_name}</b> - Select Transfer Type:"), person_name),
        true,
        {{lang.get(QStringLiteral("virman_debt_btn"), QStringLiteral("1. TRANSFER - DEBT")),
          QStringLiteral("VirmanPayable")},
         {lang.get(QStringLiteral("virman_credit_btn"), QStringLiteral("2. TRANSFER - CREDIT")),
          QStringLiteral("VirmanReceivable")}},
        60, 400, 0);
}

void VirmanSelectionDialog::_select(const QString& mode) {
  selected_sub_type = mode;
  accept();
}

}  // namespace crm
