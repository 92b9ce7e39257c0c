/*
 * Builds the widgets that the layouts of the customer accounts page have in common and publishes
 * the ones needed later through the CustomersWidgets it is given. Signals that concern the
 * statement go through AppServices::_safe_ui_call to the customer controller, which is asked for
 * anew at each signal, so a page can be built while there is none. The person combo and the cash
 * switch are connected after their starting values are set. The handlers hold bare pointers or
 * references to the window's services, so those have to outlive the widgets.
 */
#include "ui/customers/accounts_page_parts.h"

#include "core/records/settings_manager.h"
#include "ui/customers/compact_account_styles.h"
#include "ui/customers/crm_manager.h"
#include "ui/customers/customers_pages.h"
#include "ui/customers/customers_widgets.h"
#include "ui/customers/statement_table_model.h"
#include "ui/reports/action_cell_delegate.h"
#include "ui/widgets/cell_delegate.h"
#include "ui/widgets/header_fit.h"
#include "ui/widgets/name_picker.h"
#include "ui/context/app_services.h"
#include "ui/context/window_requests.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStringListModel>
#include <QItemSelectionModel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace accounts_page {

// A QVariant with a number in it would also convert to text, so the type is checked first. "Tip 3"
// becomes "Tip 3 (Yan Panel)"; a name unknown here comes back unchanged, and the caller has to
// cope with it.
QString view_type(const QVariant& stored) {
  if (stored.typeId() != QMetaType::QString) return QString();
  const QString view = stored.toString();
  return view == QLatin1String("Tip 3") ? kSidePanelView : view;
}

// The page has no parent yet, so this object alone deletes it if a later build step throws.
PageUnderConstruction::PageUnderConstruction() : page_(new QWidget) {}

// After release() the list is empty and the page pointer null, so nothing is deleted. A layout
// placed inside another has a parent and is left to it; when an outer layout goes, the QPointers
// of those nested in it turn null, so none is deleted twice.
PageUnderConstruction::~PageUnderConstruction() {
  // Unplaced layouts first, while the widgets they list still live; then the page with them all.
  for (auto it = loose_.rbegin(); it != loose_.rend(); ++it)
    if (*it && !(*it)->parent()) delete it->data();
  delete page_.data();
}

// The caller owns the page from here on. Place each loose layout before this call: clearing the
// list ends the tracking of those that still have no parent.
QWidget* PageUnderConstruction::release() {
  QWidget* page = page_;
  page_ = nullptr;
  loose_.clear();
  return page;
}

// Keys are read as Latin-1, but fallbacks as UTF-8, because they carry Turkish letters, such as
// the "ı" in "Kasayı Etkilesin", that would otherwise come out garbled.
QString text(const AppServices& app, const char* key, const char* fallback) {
  return app.lang.get(QString::fromLatin1(key), QString::fromUtf8(fallback));
}

// The returned function keeps `name` as a bare pointer, so pass a string literal. With no
// controller at the time of the call it does nothing.
std::function<void()> statement_call(AppServices& app, WindowRequests& requests, const char* name,
                                     void (crm::CRMManager::*method)()) {
  return [&app, &requests, name, method] {
    app._safe_ui_call(QString::fromLatin1(name), [&requests, method] {
      if (crm::CRMManager* controller = requests.crm_controller()) (controller->*method)();
    });
  };
}

// By default QLabel guesses the format from the text, so a name with tags in it would be rendered.
// The fixed format also holds for each later setText.
QLabel* plain_label(const QString& initial, QWidget* owner) {
  auto* label = new QLabel(initial, owner);
  label->setTextFormat(Qt::PlainText);
  return label;
}

QLabel* bold_heading(const QString& text, QWidget* owner) {
  return new QLabel(QStringLiteral("<b>") + text + QStringLiteral("</b>"), owner);
}

QComboBox* make_person_combo(AppServices& app, WindowRequests& requests, CustomersWidgets& widgets, QWidget* owner,
                             int min_width, int max_width) {
  auto* combo = new QComboBox(owner);
  widgets.acc_search_combo = combo;
  combo->setEditable(true);
  combo->setMinimumWidth(min_width);
  if (max_width > 0) combo->setMaximumWidth(max_width);
  const QStringList person_names = app._person_names_for_new_page();
  // A string list model holds a shop's hundred thousand names without an item each; the
  // pickers' refill reuses it.
  combo->setModel(new QStringListModel(person_names, combo));
  // Setting a filled model makes the combo choose its first row; without this the page would open
  // on the first person.
  combo->setCurrentIndex(-1);
  const auto t = [](const char* literal) { return QString::fromLatin1(literal); };
  // Zero width and no border take the drop-down button away, which leaves the look of a plain text
  // field.
  combo->setStyleSheet(style_sheet({
      {t("QComboBox::drop-down"), {{t("border"), t("0px")}, {t("width"), t("0px")}}},
      {t("QComboBox::down-arrow"), {{t("image"), t("none")}, {t("border"), t("none")}}},
      {t("QComboBox"), {{t("padding-right"), t("0px")}}},
  }));
  set_name_completion(combo, person_names);
  // Connected after the names and the empty choice: building the page fills no statement.
  AppServices* window = &app;
  WindowRequests* asks = &requests;
  // The signal also comes when the index goes back to -1, so clearing the choice refreshes the
  // statement too. The combo is the context object, so the connection ends with it.
  QObject::connect(combo, &QComboBox::currentIndexChanged, combo, [window, asks] {
    window->_safe_ui_call(QStringLiteral("_update_excel_account_view"), [asks] {
      if (crm::CRMManager* controller = asks->crm_controller()) controller->_update_excel_account_view();
    });
  });
  return combo;
}

QCheckBox* make_affect_cash_switch(AppServices& app, CustomersWidgets& widgets, QWidget* owner) {
  auto* affect_cash = new QCheckBox(text(app, "affect_cash", "Kasayı Etkilesin"), owner);
  widgets.affect_cash_checkbox = affect_cash;
  affect_cash->setToolTip(text(app, "affect_cash_desc", "İşaretliyse, işlemler kasayı da etkiler"));
  const QVariant stored = app.settings_manager->get_setting(QStringLiteral("affect_cash_in_accounts"), true);
  affect_cash->setChecked(stored.toBool());
  // Connected after the initial state: building the page stores nothing.
  AppServices* store = &app;
  // The state arrives as the number of a Qt::CheckState: 2 for ticked, 0 for unticked.
  QObject::connect(affect_cash, &QCheckBox::stateChanged, affect_cash,
                   [store](int state) { store_affect_cash_setting(*store, state); });
  return affect_cash;
}

void add_statement_block(AppServices& app, WindowRequests& requests, CustomersWidgets& widgets, QWidget* owner,
                         QBoxLayout* into) {
  auto* table = new QTableView(owner);
  widgets.excel_table = table;
  const QStringList headers = {text(app, "transaction_col", "İŞLEM"), text(app, "date_col", "TARİH"),
                               text(app, "description_col", "AÇIKLAMA"), text(app, "type_col", "TÜR"),
                               text(app, "amount_col", "TUTAR"), text(app, "detail_col", "DETAIL")};
  // The row function reads the window's dictionary through this pointer, so the dictionary must
  // outlive the table.
  const core::SafeLangDict* lang = &app.lang;
  auto* model = new crm::StatementTableModel(
      headers, [lang](const core::db::CustomerHistoryEvent& event) { return crm::statement_row_texts(*lang, event); },
      table);
  // setModel gives the view a new selection model, so the selectionChanged connections below have
  // to come after it.
  table->setModel(model);
  ui_widgets::fit_columns_to_headers(table, table->horizontalHeader());
  // The last column holds a "Detay" button on the rows that have details: wide and tall enough for it.
  const int detail_column = model->detail_column();
  // A temporary button measures the caption in the current style.
  const QSize button = QPushButton(QStringLiteral("Detay")).sizeHint();
  table->horizontalHeader()->setSectionResizeMode(detail_column, QHeaderView::Fixed);
  // The wider of the two wins: a button of 75 pixels asks for 83, so under a heading that needs 90
  // the column gets 90.
  table->horizontalHeader()->resizeSection(
      detail_column, std::max(button.width() + 8, ui_widgets::header_text_width(table->horizontalHeader(), detail_column)));
  // The default height is only ever raised: with a default of 30, a button of 24 asks for 26 and
  // the rows stay at 30.
  table->verticalHeader()->setDefaultSectionSize(std::max(table->verticalHeader()->defaultSectionSize(), button.height() + 2));
  // Rows keep the one height: a view sizing each row to its contents would read them all.
  table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table->setAlternatingRowColors(true);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  // A line too long for its column stays on one line, cut at its end, and shows whole on hover; the
  // "Detay" buttons fill their cells.
  table->setWordWrap(false);
  // A click on "Detay" opens the details and leaves the selection, and so the cutoff, alone.
  auto* details = new reports::ActionCellDelegate(table, false);
  ui_widgets::install_cell_delegate(table);
  // In Qt a column's own delegate takes precedence over the one set for the whole view, so the
  // buttons show in this column alone.
  table->setItemDelegateForColumn(detail_column, details);
  // The row's description as it is listed now: the model is refilled whole on every change.
  AppServices* window = &app;
  WindowRequests* asks = &requests;
  QObject::connect(details, &reports::ActionCellDelegate::clicked, table, [window, asks, model](const QModelIndex& index) {
    // Copied out before the call, so the dialog keeps its text even if the model is refilled while
    // it is open.
    const QString raw = model->event(index.row()).description;
    window->_safe_ui_call(QStringLiteral("_open_bedel_dialog"), [asks, raw] {
      if (crm::CRMManager* controller = asks->crm_controller()) controller->_open_bedel_dialog(raw);
    });
  });
  // The buttons follow the selection before the cutoff does.
  QObject::connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, table,
                   statement_call(app, requests, "_acc_excel_update_buttons",
                                  &crm::CRMManager::_acc_excel_update_buttons));
  // Qt runs the slots of one signal in the order of connection, so swapping these two connections
  // would move the cutoff first.
  QObject::connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, table,
                   statement_call(app, requests, "_sync_excel_account_cutoff_from_selection",
                                  &crm::CRMManager::_sync_excel_account_cutoff_from_selection));
  into->addWidget(table, 1);

  auto* manage_layout = new QHBoxLayout;
  // Placed before it is filled, so that `into` owns the row even if a later step throws.
  into->addLayout(manage_layout);
  manage_layout->addStretch();
  auto* edit_btn = new QPushButton(text(app, "edit_selected_transaction", "Seçili İşlemi Düzenle"), owner);
  widgets.acc_excel_edit_btn = edit_btn;
  edit_btn->setIcon(app._get_icon(QStringLiteral("SP_DialogResetButton")));
  // A new table has no selected row, so both buttons start disabled; _acc_excel_update_buttons
  // runs on each change of selection.
  edit_btn->setEnabled(false);
  QObject::connect(edit_btn, &QPushButton::clicked, edit_btn,
                   statement_call(app, requests, "_acc_excel_edit_transaction",
                                  &crm::CRMManager::_acc_excel_edit_transaction));
  auto* delete_btn = new QPushButton(text(app, "delete_selected_transaction", "Seçili İşlemi Sil"), owner);
  widgets.acc_excel_delete_btn = delete_btn;
  delete_btn->setIcon(app._get_icon(QStringLiteral("SP_TrashIcon")));
  delete_btn->setObjectName(QStringLiteral("dangerButton"));
  delete_btn->setEnabled(false);
  QObject::connect(delete_btn, &QPushButton::clicked, delete_btn,
                   statement_call(app, requests, "_acc_excel_delete_transaction",
                                  &crm::CRMManager::_acc_excel_delete_transaction));
  manage_layout->addWidget(edit_btn);
  manage_layout->addWidget(delete_btn);
}

namespace {

// Word wrap lets a long balance grow downwards, which balance_scroll relies on, as it switches the
// horizontal scroll bar off.
QLabel* balance_value(const char* colour, QWidget* owner) {
  QLabel* label = plain_label(QStringLiteral("0"), owner);
  label->setStyleSheet(QStringLiteral("color: %1; font-size: 14px; font-weight: bold;").arg(QLatin1String(colour)));
  label->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  label->setWordWrap(true);
  return label;
}

// The static is created on first use, so the setter and the notifier share one watcher whatever
// the order of start-up. It is returned by reference so that the setter can assign through it.
std::function<void(QWidget*)>& focus_key_watcher() {
  static std::function<void(QWidget*)> watcher;
  return watcher;
}

}  // namespace

void make_balance_values(CustomersWidgets& widgets, QWidget* owner) {
  widgets.lbl_borclu_val = balance_value("#D32F2F", owner);
  widgets.lbl_alacakli_val = balance_value("#388E3C", owner);
}

// The label needs its parent set beforehand, because the area is created on that same parent. The
// label then moves into `wrap`, and setWidget gives `wrap` to the area.
QScrollArea* balance_scroll(QLabel* value) {
  auto* scroll = new QScrollArea(value->parentWidget());
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  auto* wrap = new QWidget;
  auto* wrap_layout = new QVBoxLayout(wrap);
  wrap_layout->setContentsMargins(0, 0, 0, 0);
  wrap_layout->addWidget(value);
  // Takes up the spare height, so a short balance stays at the top.
  wrap_layout->addStretch();
  scroll->setWidget(wrap);
  return scroll;
}

// With a line spacing of 17 pixels this gives 5 * 17 + 8 = 93; a longer balance scrolls.
int balance_scroll_height(const QLabel& value) {
  constexpr int visible_rows = 5;
  return visible_rows * value.fontMetrics().lineSpacing() + 8;
}

// The watcher stays until it is replaced; passing an empty function removes it.
void set_focus_key_watcher(std::function<void(QWidget*)> watcher) { focus_key_watcher() = std::move(watcher); }

void notify_focus_key_registration(QWidget* page) {
  // Calling an empty std::function throws, hence the test. What the watcher itself throws passes
  // on to the caller.
  if (focus_key_watcher()) focus_key_watcher()(page);
}

}  // namespace accounts_page
