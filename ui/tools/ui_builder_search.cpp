// The search page: the term with its search and barcode query buttons over the hit list. The
// list is a view over one model filled once per search; each row's go button is drawn by a
// delegate and hands the row's record to the window's navigate_to_item.

#include "ui/tools/tools_screen.h"

#include "ui/barcodes/barcode_tools.h"
#include "ui/tools/search_results_model.h"
#include "ui/tools/tools_widgets.h"
#include "ui/context/app_services.h"
#include "ui/context/window_requests.h"
#include "ui/tools/utility_manager.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

QWidget* ToolsScreen::build_search_page() {
  ToolsWidgets& widgets = tools_widgets;
  utils::UtilityManager* utility = requests.utility_controller();

  auto* widget = new QWidget;
  auto* layout = new QVBoxLayout(widget);

  auto* search_group = new QGroupBox(app.lang[QStringLiteral("search")]);
  auto* search_layout = new QHBoxLayout(search_group);
  widgets.search_input = new QLineEdit;
  widgets.search_input->setPlaceholderText(app.lang[QStringLiteral("quick_search")]);
  QObject::connect(widgets.search_input, &QLineEdit::returnPressed, this, [utility] { utility->_perform_search(); });
  auto* search_btn =
      new QPushButton(app._get_icon(QStringLiteral("SP_FileDialogContentsView")), app.lang[QStringLiteral("search")]);
  search_btn->setAutoDefault(true);
  QObject::connect(search_btn, &QPushButton::clicked, this, [utility] { utility->_perform_search(); });
  auto* barcode_btn = new QPushButton(app._get_icon(QStringLiteral("SP_FileDialogInfoView")), QStringLiteral("Barkod Sorgula"));
  QObject::connect(barcode_btn, &QPushButton::clicked, this, [this] { labels::_open_barcode_query_dialog(app); });
  search_layout->addWidget(widgets.search_input);
  search_layout->addWidget(search_btn);
  search_layout->addWidget(barcode_btn);
  layout->addWidget(search_group);

  auto* results_group = new QGroupBox(app.lang[QStringLiteral("results")]);
  auto* results_layout = new QVBoxLayout(results_group);
  auto* table = new QTableView;
  auto* model = new utils::SearchResultsModel(table);
  model->set_headers({app.lang[QStringLiteral("product_type")], app.lang[QStringLiteral("product_name_type")],
                      app.lang[QStringLiteral("details")], QString()});
  model->set_go_button(app.lang[QStringLiteral("go_to_record")], app._get_icon(QStringLiteral("SP_ArrowRight")));
  table->setModel(model);
  const auto go = [this](const QVariantMap& record) { emit item_navigation_requested(record); };
  table->setItemDelegate(new utils::SearchGoButtonDelegate(go, table));
  // Enter on a go cell presses its button, as Space does.
  QObject::connect(table, &QTableView::activated, this, [go](const QModelIndex& index) {
    if (index.column() == utils::SearchResultsModel::GO_COLUMN) go(index.data(Qt::UserRole).toMap());
  });
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  QHeaderView* header = table->horizontalHeader();
  header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  header->setSectionResizeMode(1, QHeaderView::Stretch);
  header->setSectionResizeMode(2, QHeaderView::Stretch);
  header->setSectionResizeMode(utils::SearchResultsModel::GO_COLUMN, QHeaderView::ResizeToContents);
  // Every row as high as one button: the view then never measures rows it does not show.
  table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table->verticalHeader()->setDefaultSectionSize(search_btn->sizeHint().height() + 4);
  widgets.search_results_table = table;
  results_layout->addWidget(table);
  layout->addWidget(results_group);

  QWidget::setTabOrder(widgets.search_input, search_btn);
  QWidget::setTabOrder(search_btn, table);
  return widget;
}
