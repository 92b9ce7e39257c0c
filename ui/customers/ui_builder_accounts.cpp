// The customer accounts page: its entry, which drops the person dialog of an earlier build and
// picks the layout the profile names, and the classic layout: the person selector with its steps
// and exports, the affect-cash switch, the quick-action row, the person and balance boxes and the
// statement table. The page keeps nothing; the statement, the person steps and the quick actions
// reach its widgets through the window, and each build replaces them there.

#include "ui/customers/customers_pages.h"

#include "core/records/settings_manager.h"
#include "ui/customers/accounts_page_parts.h"
#include "ui/customers/crm_manager.h"
#include "ui/customers/customers_widgets.h"
#include "ui/context/app_services.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace {

using accounts_page::statement_call;

// Builder for a single page: build_accounts_page makes it as a temporary, calls build() and keeps
// the returned page alone. No handler connected here captures the builder itself, which is gone
// before the first click; a handler added later has to follow that and take the app, the requests
// or the widgets instead.
class ClassicAccountsPage {
 public:
  ClassicAccountsPage(AppServices& app, WindowRequests& requests, CustomersWidgets& widgets)
      : app_(app), requests_(requests), widgets_(widgets) {}

  // widget_ and main_layout_ come first, since each add_ step parents its widgets to the one and
  // appends its row to the other. The order of the calls is the order on screen from top to
  // bottom, with the statement table last.
  QWidget* build() {
    widget_ = construction_.page();
    main_layout_ = new QVBoxLayout(widget_);
    main_layout_->setContentsMargins(10, 10, 10, 10);
    main_layout_->setSpacing(10);
    add_selection_group();
    add_affect_cash_row();
    add_quick_action_row();
    add_person_and_balance_row();
    accounts_page::add_statement_block(app_, requests_, widgets_, widget_, main_layout_);
    accounts_page::register_account_table_focus_shortcuts(app_, requests_, widget_);
    return construction_.release();
  }

 private:
  QString text(const char* key, const char* fallback) const { return accounts_page::text(app_, key, fallback); }

  // Everything goes into one horizontal row: label, selector, the two steps, the two exports. The
  // closing stretch takes the spare width, so the controls stay packed at the left.
  void add_selection_group() {
    auto* search_group = new QGroupBox(text("customer_transactions", "Müşteri İşlemleri"), widget_);
    auto* search_layout = new QHBoxLayout(search_group);
    auto* lbl_search = new QLabel(text("select_person", "Kişi Seç:"), widget_);
    lbl_search->setStyleSheet(QStringLiteral("font-weight: bold;"));
    search_layout->addWidget(lbl_search);
    search_layout->addWidget(accounts_page::make_person_combo(app_, requests_, widgets_, widget_, 300));

    // The step arrows are standard icons of the window's style, while the export icons below are
    // looked up by name through _get_icon.
    QStyle* style = app_.dialog_parent()->style();
    auto* btn_prev = new QPushButton(widget_);
    btn_prev->setIcon(style->standardIcon(QStyle::SP_ArrowLeft));
    btn_prev->setFixedSize(40, 30);
    btn_prev->setToolTip(text("prev_customer", "Previous Customer"));
    // The button is passed as the context object too, so the connection ends with the button when
    // the page is destroyed.
    QObject::connect(btn_prev, &QPushButton::clicked, btn_prev,
                     statement_call(app_, requests_, "_select_previous_person",
                                    &crm::CRMManager::_select_previous_person));
    auto* btn_next = new QPushButton(widget_);
    btn_next->setIcon(style->standardIcon(QStyle::SP_ArrowRight));
    btn_next->setFixedSize(40, 30);
    btn_next->setToolTip(text("next_customer", "Next Customer"));
    QObject::connect(btn_next, &QPushButton::clicked, btn_next,
                     statement_call(app_, requests_, "_select_next_person", &crm::CRMManager::_select_next_person));
    search_layout->addWidget(btn_prev);
    search_layout->addWidget(btn_next);

    auto* btn_pdf = new QPushButton(text("export_pdf", "PDF Aktar"), widget_);
    btn_pdf->setIcon(app_._get_icon(QStringLiteral("SP_FilePrint")));
    QObject::connect(btn_pdf, &QPushButton::clicked, btn_pdf,
                     statement_call(app_, requests_, "_export_account_pdf", &crm::CRMManager::_export_account_pdf));
    auto* btn_excel = new QPushButton(text("export_excel", "Excel Aktar"), widget_);
    btn_excel->setIcon(app_._get_icon(QStringLiteral("SP_DialogSaveButton")));
    QObject::connect(btn_excel, &QPushButton::clicked, btn_excel,
                     statement_call(app_, requests_, "_export_account_excel", &crm::CRMManager::_export_account_excel));
    search_layout->addWidget(btn_pdf);
    search_layout->addWidget(btn_excel);
    search_layout->addStretch();
    main_layout_->addWidget(search_group);
  }

  // The stretch goes in before the switch and pushes it to the right edge.
  void add_affect_cash_row() {
    auto* checkbox_layout = construction_.loose_layout<QHBoxLayout>();
    checkbox_layout->addStretch();
    checkbox_layout->addWidget(accounts_page::make_affect_cash_switch(app_, widgets_, widget_));
    main_layout_->addLayout(checkbox_layout);
  }

  // Makes one button for each entry of account_action_definitions, the list that also fills the
  // compact layout's menu, so an action added there turns up in both. The shortcuts are registered
  // on the page, apart from the buttons, which merely show theirs in the tooltip.
  void add_quick_action_row() {
    auto* btn_layout = construction_.loose_layout<QHBoxLayout>();
    for (const accounts_page::AccountActionDefinition& definition :
         accounts_page::account_action_definitions(app_, requests_)) {
      auto* button = new QPushButton(definition.button_label, widget_);
      button->setIcon(app_._get_icon(definition.icon_name));
      button->setFixedHeight(40);
      button->setToolTip(accounts_page::format_shortcut_tooltip(definition.shortcut));
      // The callback is copied into the lambda, because definition is a reference that ends with
      // this pass of the loop. The lambda takes no argument, which drops the checked flag clicked
      // sends.
      QObject::connect(button, &QPushButton::clicked, button, [callback = definition.callback] { callback(); });
      btn_layout->addWidget(button);
    }
    accounts_page::register_account_action_shortcuts(app_, requests_, widget_);
    main_layout_->addLayout(btn_layout);
  }

  // Two boxes side by side that share the width 1 to 2: of 900 pixels about 300 go to the person
  // and 600 to the balances.
  void add_person_and_balance_row() {
    auto* info_balance_layout = construction_.loose_layout<QHBoxLayout>();
    auto* info_group = new QGroupBox(text("person_info", "Kişi Bilgileri"), widget_);
    auto* info_layout = new QFormLayout(info_group);
    // Assigning to widgets_ replaces the pointers to an earlier page's labels. The new ones read
    // "-" until a person's data is written to them.
    widgets_.lbl_ad_soyad = accounts_page::plain_label(QStringLiteral("-"), widget_);
    widgets_.lbl_telefon = accounts_page::plain_label(QStringLiteral("-"), widget_);
    widgets_.lbl_adres = accounts_page::plain_label(QStringLiteral("-"), widget_);
    info_layout->addRow(text("full_name", "Ad Soyad:"), widgets_.lbl_ad_soyad);
    info_layout->addRow(text("phone", "Telefon:"), widgets_.lbl_telefon);
    info_layout->addRow(text("address", "Adres:"), widgets_.lbl_adres);
    info_balance_layout->addWidget(info_group, 1);

    auto* balance_group = new QGroupBox(text("balance_status", "Bakiye Durumu"), widget_);
    auto* balance_layout = new QGridLayout(balance_group);
    balance_layout->addWidget(accounts_page::bold_heading(text("debtor", "BORÇLU"), widget_), 0, 0);
    balance_layout->addWidget(accounts_page::bold_heading(text("creditor", "ALACAKLI"), widget_), 0, 1);
    // Has to run before the next lines, which read both value labels from widgets_ and dereference
    // the debtor one to measure its height.
    accounts_page::make_balance_values(widgets_, widget_);
    QScrollArea* debtor_scroll = accounts_page::balance_scroll(widgets_.lbl_borclu_val);
    QScrollArea* creditor_scroll = accounts_page::balance_scroll(widgets_.lbl_alacakli_val);
    // Five lines of the debtor label, whatever either side holds.
    const int scroll_height = accounts_page::balance_scroll_height(*widgets_.lbl_borclu_val);
    debtor_scroll->setFixedHeight(scroll_height);
    creditor_scroll->setFixedHeight(scroll_height);
    balance_layout->addWidget(debtor_scroll, 1, 0);
    balance_layout->addWidget(creditor_scroll, 1, 1);
    // Spare height goes to row 1, the value areas, and not to the headings or the steps. The areas
    // have a fixed height, so it shows as space around them.
    balance_layout->setRowStretch(1, 1);
    // Row 2, column 0, one row high and two columns wide: the steps sit under both balances.
    balance_layout->addWidget(accounts_page::create_account_balance_navigation_widget(app_, requests_, widgets_), 2, 0,
                              1, 2);
    info_balance_layout->addWidget(balance_group, 2);
    main_layout_->addLayout(info_balance_layout);
  }

  AppServices& app_;
  WindowRequests& requests_;
  CustomersWidgets& widgets_;
  accounts_page::PageUnderConstruction construction_;
  // Null until build() sets them. The add_ steps use them unchecked, so none may run earlier.
  QWidget* widget_ = nullptr;
  QVBoxLayout* main_layout_ = nullptr;
};

}  // namespace

// Each call builds a new page and hands it to the caller. Besides that it changes the shared
// widgets: the old dialog is dropped and the page's pointers are overwritten.
QWidget* accounts_page::build_accounts_page(AppServices& app, WindowRequests& requests, CustomersWidgets& widgets) {
  // The person dialog of an earlier page shows that page's labels: it goes first.
  if (QDialog* existing = widgets.acc_info_dialog) {
    // An exception from closing the dialog stops here, so the pointer is still cleared and the new
    // page still gets built.
    try {
      existing->close();
      // deleteLater leaves the deletion to the event loop, so a dialog whose own handler is still
      // running is not destroyed under it.
      existing->deleteLater();
    } catch (...) {
    }
  }
  // Cleared at once, because the deletion comes later and the pointer would otherwise still lead
  // to the closed dialog.
  widgets.acc_info_dialog = nullptr;

  // A profile without this setting falls back to the classic view.
  const QString view_type = accounts_page::view_type(
      app.settings_manager->get_setting(QStringLiteral("customer_account_view"), accounts_page::kClassicView));
  if (view_type == accounts_page::kClassicView) return ClassicAccountsPage(app, requests, widgets).build();
  // Whatever is not the classic view ends here. The last argument is true for the side panel
  // alone; another value gives the compact layout with its strip on the right.
  return accounts_page::build_compact_page(app, requests, widgets, view_type == accounts_page::kSidePanelView);
}
