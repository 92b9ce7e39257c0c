// The stock bundle of one stock type: its six pages in one tab widget, with the depot transfer and
// stock value report pages that only the bundle holds. No navigation entry builds it.

#include <QComboBox>
#include <QFont>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include "ui/widgets/user_action.h"
#include "ui/stock/stock_bundle_screen.h"
#include "ui/context/app_services.h"
#include "ui/context/page_builder.h"

namespace {

// Both the transfer form's quantity rule and its label hang on this answer: "Product" and "Ziynet"
// are moved in whole pieces, and a type such as "Scrap" keeps three decimals.
bool counts_whole_pieces(const QString& stock_type) {
  return stock_type == QLatin1String("Product") || stock_type == QLatin1String("Ziynet");
}

}  // namespace

StockBundleScreen::StockBundleScreen(AppServices& app_in, QHash<QString, QVariantMap>& pages_in, QObject* parent)
    : QObject(parent), app(app_in), pages(pages_in) {}

QWidget* StockBundleScreen::create_generic_stock_tab(PageBuilder& builder, const QString& stock_type) {
  auto* bundle = new QTabWidget;
  // The operator[] creates the stock type's record when there is none yet, and insert leaves its
  // other keys alone. The transfer and report builders add their own keys to this same record.
  pages[stock_type].insert(QStringLiteral("tab_widget"), AppServices::registry_value(bundle));

  // Every page is built before any is added.
  QWidget* status = builder.create_stock_status_subtab(stock_type);
  QWidget* definitions = builder.create_product_definitions_subtab(stock_type);
  QWidget* sale = builder.create_pos_style_tab(stock_type, QStringLiteral("Sale"));
  QWidget* purchase = builder.create_pos_style_tab(stock_type, QStringLiteral("Purchase"));
  QWidget* transfer = create_stock_transfer_subtab(stock_type);
  QWidget* report = create_stock_report_subtab(stock_type);

  const core::SafeLangDict& lang = app.lang;
  // "Product" and "Scrap" have titles of their own; "Ziynet", and with it any other type, takes
  // the last branch.
  QString definitions_title;
  if (stock_type == QLatin1String("Product"))
    definitions_title = lang[QStringLiteral("add_product_definition")];
  else if (stock_type == QLatin1String("Scrap"))
    definitions_title = lang[QStringLiteral("scrap_definition")];
  else
    definitions_title = lang.get(QStringLiteral("ziynet_def_tab"), QStringLiteral("Ziynet Definitions"));

  // addTab makes the tab widget the parent of each page, so the pages live and die with the
  // bundle. The order of these calls fixes the tab indexes, from 0 for the stock status to 5 for
  // the report.
  bundle->addTab(status, lang[QStringLiteral("stock_status")]);
  bundle->addTab(definitions, definitions_title);
  bundle->addTab(sale, lang[QStringLiteral("sales_pos_tab")]);
  bundle->addTab(purchase, lang[QStringLiteral("purchase_pos_tab")]);
  bundle->addTab(transfer, lang[QStringLiteral("depot_transfer_tab")]);
  bundle->addTab(report, lang[QStringLiteral("stock_value_report")]);
  return bundle;
}

QWidget* StockBundleScreen::create_stock_transfer_subtab(const QString& stock_type) {
  const core::SafeLangDict& lang = app.lang;
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  auto* group = new QGroupBox(lang[QStringLiteral("depot_transfer_tab")]);
  auto* form = new QFormLayout(group);

  auto* source = new QComboBox;
  auto* dest = new QComboBox;
  auto* product = new QComboBox;
  auto* quantity = new QLineEdit;
  QValidator* validator = AppServices::_create_float_validator(counts_whole_pieces(stock_type) ? 0 : 3);
  // setValidator does not take ownership, so the line edit is made the parent and the validator is
  // deleted with it.
  validator->setParent(quantity);
  quantity->setValidator(validator);

  // Label and validator must agree: piece types show "Adet" and accept no decimals, the others
  // show the translated quantity and accept three.
  const QString quantity_label =
      counts_whole_pieces(stock_type) ? QStringLiteral("Adet") : lang[QStringLiteral("quantity")];
  form->addRow(lang[QStringLiteral("source_depot")] + QLatin1Char(':'), source);
  form->addRow(lang[QStringLiteral("destination_depot")] + QLatin1Char(':'), dest);
  form->addRow(lang[QStringLiteral("product")] + QLatin1Char(':'), product);
  form->addRow(quantity_label + QLatin1Char(':'), quantity);

  auto* button =
      new QPushButton(app._get_icon(QStringLiteral("SP_DialogApplyButton")), lang[QStringLiteral("execute_depot_transfer")]);
  button->setObjectName(QStringLiteral("primaryButton"));
  // Outside a dialog a push button is not auto-default by itself; with this set, Enter presses it
  // while it has the focus.
  button->setAutoDefault(true);
  form->addRow(button);
  layout->addWidget(group);
  layout->addStretch();

  // The four inputs go into a nested record under "transfer", apart from the widgets of the type's
  // other pages. Whoever handles the two signals below finds them by these key names.
  QVariantMap record{{QStringLiteral("source_combo"), AppServices::registry_value(source)},
                     {QStringLiteral("dest_combo"), AppServices::registry_value(dest)},
                     {QStringLiteral("product_combo"), AppServices::registry_value(product)},
                     {QStringLiteral("quantity_entry"), AppServices::registry_value(quantity)}};
  pages[stock_type].insert(QStringLiteral("transfer"), record);

  // The signal fires for a change made in code as well as by the user: when the first depot enters
  // the empty combo, and with index -1 when it is cleared. Connecting after the record is stored
  // means that a handler can already find the widgets. The stock type is captured by value because
  // the lambda outlives this call.
  connect(source, &QComboBox::currentIndexChanged, this, [this, stock_type] { emit transfer_source_changed(stock_type); });
  connect(button, &QPushButton::clicked, this, [this, stock_type] { emit transfer_requested(stock_type); });

  // setTabOrder needs both widgets in the same window, so it runs only after the form and the
  // layout have put them all under the page.
  QWidget::setTabOrder(source, dest);
  QWidget::setTabOrder(dest, product);
  QWidget::setTabOrder(product, quantity);
  QWidget::setTabOrder(quantity, button);
  return page;
}

QWidget* StockBundleScreen::create_stock_report_subtab(const QString& stock_type) {
  const core::SafeLangDict& lang = app.lang;
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  auto* group = new QGroupBox(lang[QStringLiteral("stock_value_report")]);
  auto* column = new QVBoxLayout(group);

  auto* button_row = new QHBoxLayout;
  auto* update = new QPushButton(lang[QStringLiteral("update_report")]);
  update->setAutoDefault(true);
  button_row->addWidget(update);
  button_row->addStretch();
  column->addLayout(button_row);

  auto* display = new QTextEdit;
  display->setReadOnly(true);
  // Without Consolas any fixed-pitch face keeps the columns aligned.
  QFont font(QStringLiteral("Consolas"), 10);
  font.setStyleHint(QFont::Monospace);
  font.setFixedPitch(true);
  display->setFont(font);
  column->addWidget(display);
  layout->addWidget(group);
  // _generate_stock_report_text looks the text box up under this key; without it a click on the
  // button would do nothing.
  pages[stock_type].insert(QStringLiteral("report_display"), AppServices::registry_value(display));

  // The report method lets its exceptions through, so the click runs it inside run_action, with
  // the action's name and the read failure text.
  connect(update, &QPushButton::clicked, this, [this, stock_type] {
    definitions::run_action(app.dialog_parent(), QStringLiteral("_generate_stock_report_text"), definitions::kReadFailed,
                            [this, stock_type] { _generate_stock_report_text(stock_type); });
  });
  return page;
}
