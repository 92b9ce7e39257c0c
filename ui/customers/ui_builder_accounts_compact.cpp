// The compact layouts of the customer accounts page: one toolbar (person selector, steps, the
// person dialog's "?", the actions menu and the affect-cash switch) above the statement table and
// its balances. The compact layout puts the balances in a strip right of the table; the side
// panel puts them in a column left of it. Colours come from the profile's theme.

#include "core/records/settings_manager.h"
#include "ui/customers/accounts_page_parts.h"
#include "ui/customers/compact_account_styles.h"
#include "ui/customers/crm_manager.h"
#include "ui/customers/customers_pages.h"
#include "ui/customers/customers_widgets.h"
#include "ui/context/app_services.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace accounts_page {

namespace {

// One builder for both compact layouts. side_panel_ decides the spacing, how the toolbar is
// grouped and which of add_balance_column and add_balance_strip runs. The table panel and the
// balance areas are made before that choice and placed after it, because their order from left to
// right differs between the two.
class CompactAccountsPage {
 public:
  CompactAccountsPage(AppServices& app, WindowRequests& requests, CustomersWidgets& widgets, bool side_panel)
      : app_(app), requests_(requests), widgets_(widgets), side_panel_(side_panel) {}

  // The steps depend on each other: the toolbar reads styles_, the balance areas need the labels
  // make_balance_values publishes, and both placing methods need body_layout_, table_panel_, the
  // scroll areas and scroll_height_. Moving one of them up leaves it with null pointers or empty
  // styles.
  QWidget* build() {
    widget_ = construction_.page();
    main_layout_ = new QVBoxLayout(widget_);
    main_layout_->setContentsMargins(10, 10, 10, 10);
    main_layout_->setSpacing(side_panel_ ? 4 : 8);
    add_person_labels();
    // Filled before add_toolbar, whose buttons and menu copy their style sheets from it. The
    // balance steps take the same nav style later.
    styles_ = compact_styles(theme());
    add_toolbar();
    add_table_panel();
    make_balance_values(widgets_, widget_);
    debtor_scroll_ = balance_scroll(widgets_.lbl_borclu_val);
    creditor_scroll_ = balance_scroll(widgets_.lbl_alacakli_val);
    // Measured on the debtor label alone and used for both sides, so the two areas match.
    scroll_height_ = balance_scroll_height(*widgets_.lbl_borclu_val);
    if (side_panel_)
      add_balance_column();
    else
      add_balance_strip();
    // The stretch of 1 gives the body the height the toolbar leaves over.
    main_layout_->addLayout(body_layout_, 1);
    register_account_table_focus_shortcuts(app_, requests_, widget_);
    return construction_.release();
  }

 private:
  QString text(const char* key, const char* fallback) const { return accounts_page::text(app_, key, fallback); }

  // Placed nowhere on the page: the person dialog takes them into its form. Until then the page
  // keeps them, hidden.
  void add_person_labels() {
    for (QPointer<QLabel>* published : {&widgets_.lbl_ad_soyad, &widgets_.lbl_telefon, &widgets_.lbl_adres}) {
      QLabel* label = plain_label(QStringLiteral("-"), widget_);
      // A child widget outside any layout would otherwise appear with the page at its top left
      // corner, over the toolbar.
      label->hide();
      *published = label;
    }
  }

  // The colours of the profile's theme. A theme name that all_themes does not hold gives an empty
  // map instead of an error, and compact_styles then starts from that.
  core::ColourMap theme() const {
    const QString theme_name =
        app_.settings_manager->get_setting(QStringLiteral("theme_name"), QStringLiteral("Green Harmony")).toString();
    return app_.all_themes.value(theme_name, core::ColourMap());
  }

  // Makes a small button in the page's nav style and leaves it unplaced and unconnected;
  // add_toolbar does both. It reads styles_.nav, so the styles must be filled by then.
  QPushButton* nav_button(const QString& label, const char* tooltip_key, const char* tooltip) {
    auto* button = new QPushButton(label, widget_);
    button->setFixedSize(30, 28);
    button->setStyleSheet(styles_.nav);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(text(tooltip_key, tooltip));
    return button;
  }

  // Makes the controls once, then arranges the same set in one of two ways. The connections are
  // made before the arranging, so both layouts behave alike.
  void add_toolbar() {
    top_bar_layout_ = construction_.loose_layout<QHBoxLayout>();
    top_bar_layout_->setContentsMargins(0, 0, 0, 0);
    top_bar_layout_->setSpacing(side_panel_ ? 4 : 6);
    auto* lbl_search = new QLabel(text("select_person", "Kişi Seç:"), widget_);
    lbl_search->setStyleSheet(QStringLiteral("font-weight: bold;"));
    QComboBox* combo = side_panel_ ? make_person_combo(app_, requests_, widgets_, widget_, 160, 180)
                                   : make_person_combo(app_, requests_, widgets_, widget_, 300);

    QPushButton* btn_prev = nav_button(QStringLiteral("←"), "prev_customer", "Previous Customer");
    QPushButton* btn_next = nav_button(QStringLiteral("→"), "next_customer", "Next Customer");
    QPushButton* info_btn = nav_button(QStringLiteral("?"), "person_info", "Kişi Bilgileri");
    QObject::connect(btn_prev, &QPushButton::clicked, btn_prev,
                     statement_call(app_, requests_, "_select_previous_person",
                                    &crm::CRMManager::_select_previous_person));
    QObject::connect(btn_next, &QPushButton::clicked, btn_next,
                     statement_call(app_, requests_, "_select_next_person", &crm::CRMManager::_select_next_person));
    // Plain pointers are taken for the click handler, because the builder is a temporary and this
    // would be dangling by the first click. The app and the widgets therefore have to outlive the
    // page.
    AppServices* window = &app_;
    CustomersWidgets* widgets = &widgets_;
    QObject::connect(info_btn, &QPushButton::clicked, info_btn, [window, widgets] {
      // The dialog is opened from inside _safe_ui_call, under a name for the call. It gets the
      // widgets struct and not the labels, so it reads whatever labels are published at the time
      // of the click.
      window->_safe_ui_call(QStringLiteral("_show_compact_account_info_dialog"),
                            [window, widgets] { show_compact_account_info_dialog(*window, *widgets); });
    });

    QPushButton* actions_btn = add_actions_menu();
    QCheckBox* affect_cash = make_affect_cash_switch(app_, widgets_, widget_);

    if (side_panel_) {
      auto* top_left_widget = new QWidget(widget_);
      // Maximum keeps the left group from growing past its size hint. The right group expands with
      // a stretch of 1, so the affect-cash switch sits directly beside the actions button and the
      // spare width lies after it.
      top_left_widget->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
      auto* top_left_layout = new QHBoxLayout(top_left_widget);
      top_left_layout->setContentsMargins(0, 0, 0, 0);
      top_left_layout->setSpacing(6);
      // The list type is spelled out because the label, the selector and the buttons are pointers
      // to different classes, from which a bare brace list could not deduce one type.
      for (QWidget* item : std::initializer_list<QWidget*>{lbl_search, combo, btn_prev, btn_next, info_btn, actions_btn})
        top_left_layout->addWidget(item);
      top_left_layout->addStretch();
      auto* top_right_widget = new QWidget(widget_);
      top_right_widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
      auto* top_right_layout = new QHBoxLayout(top_right_widget);
      top_right_layout->setContentsMargins(0, 0, 0, 0);
      top_right_layout->setSpacing(4);
      top_right_layout->addWidget(affect_cash, 0, Qt::AlignLeft);
      top_right_layout->addStretch();
      top_bar_layout_->addWidget(top_left_widget);
      top_bar_layout_->addWidget(top_right_widget, 1);
    } else {
      top_bar_layout_->addWidget(lbl_search);
      // Here the selector itself takes the spare width, which pushes the other controls to the
      // right end of the bar.
      top_bar_layout_->addWidget(combo, 1);
      for (QWidget* item : std::initializer_list<QWidget*>{btn_prev, btn_next, info_btn, actions_btn, affect_cash})
        top_bar_layout_->addWidget(item);
    }
    main_layout_->addLayout(top_bar_layout_);
    // Registered once on the page for either layout, so the shortcuts do not depend on the actions
    // menu being open.
    register_account_action_shortcuts(app_, requests_, widget_);
  }

  // Returns the button with its menu attached but not yet placed. The button owns the menu and the
  // menu owns its actions, so the whole set goes when the button goes.
  QPushButton* add_actions_menu() {
    // Fixed texts: the menu reads the same in every interface language.
    auto* actions_btn = new QPushButton(QStringLiteral("İşlemler ▼"), widget_);
    actions_btn->setCursor(Qt::PointingHandCursor);
    actions_btn->setStyleSheet(styles_.menu_button);
    // The parent matters: setMenu below does not take ownership, so without it nothing would
    // delete the menu.
    auto* actions_menu = new QMenu(actions_btn);
    actions_menu->setCursor(Qt::PointingHandCursor);
    actions_menu->setStyleSheet(styles_.menu);
    // Capturing this is fine for a helper that is called just within this method. The lambda
    // connected to the action keeps its own handler and nothing of the builder.
    const auto add_entry = [this, actions_menu](const QString& icon_name, const QString& label,
                                                std::function<void()> handler) {
      auto* action = new QAction(app_._get_icon(icon_name), label, actions_menu);
      QObject::connect(action, &QAction::triggered, action, [handler = std::move(handler)] { handler(); });
      actions_menu->addAction(action);
    };
    // The shared actions come first, in the order of their list and with their menu wording; the
    // two exports follow them.
    for (const accounts_page::AccountActionDefinition& definition : account_action_definitions(app_, requests_))
      add_entry(definition.icon_name, definition.menu_label, definition.callback);
    // The exports reach the same two manager calls as the buttons of the classic layout.
    add_entry(QStringLiteral("SP_FilePrint"), QStringLiteral("PDF Aktar"),
              statement_call(app_, requests_, "_export_account_pdf", &crm::CRMManager::_export_account_pdf));
    add_entry(QStringLiteral("SP_DialogSaveButton"), QStringLiteral("Excel Aktar"),
              statement_call(app_, requests_, "_export_account_excel", &crm::CRMManager::_export_account_excel));
    actions_btn->setMenu(actions_menu);
    return actions_btn;
  }

  // Makes the body row and the panel with the statement block, but does not put the panel into the
  // row: the side panel layout needs the balances in front of it.
  void add_table_panel() {
    body_layout_ = construction_.loose_layout<QHBoxLayout>();
    body_layout_->setContentsMargins(0, 0, 0, 0);
    body_layout_->setSpacing(10);
    body_layout_->setAlignment(Qt::AlignTop);
    table_panel_ = new QWidget(widget_);
    table_panel_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* table_layout = new QVBoxLayout(table_panel_);
    table_layout->setContentsMargins(0, 0, 0, 0);
    table_layout->setSpacing(8);
    // The statement block is added to the panel's own layout, while the page is still passed as
    // the widget it belongs to.
    add_statement_block(app_, requests_, widgets_, widget_, table_layout);
  }

  QGroupBox* balance_group() const { return new QGroupBox(text("balance_status", "Bakiye Durumu"), widget_); }

  // Left of the table; the balance areas share the column's height, never below ten lines.
  void add_balance_column() {
    // Twice the five-line height, but at least 220 pixels: a scroll_height_ of 90 gives 180 and is
    // raised to 220, one of 130 gives 260.
    const int min_sidebar_height = std::max(scroll_height_ * 2, 220);
    for (QScrollArea* scroll : {debtor_scroll_, creditor_scroll_}) scroll->setMinimumHeight(min_sidebar_height);
    // With a minimum height instead of a fixed one, the expanding policy lets both areas grow with
    // the window.
    for (QScrollArea* scroll : {debtor_scroll_, creditor_scroll_})
      scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    auto* balance_sidebar = new QWidget(widget_);
    balance_sidebar->setMinimumWidth(280);
    balance_sidebar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto* sidebar_layout = new QVBoxLayout(balance_sidebar);
    sidebar_layout->setContentsMargins(0, 0, 0, 0);
    sidebar_layout->setSpacing(0);
    QGroupBox* group = balance_group();
    group->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto* balance_layout = new QGridLayout(group);
    balance_layout->setContentsMargins(10, 10, 10, 10);
    balance_layout->setHorizontalSpacing(10);
    balance_layout->setVerticalSpacing(8);
    balance_layout->addWidget(bold_heading(text("debtor", "BORÇLU"), widget_), 0, 0);
    balance_layout->addWidget(bold_heading(text("creditor", "ALACAKLI"), widget_), 0, 1);
    balance_layout->addWidget(debtor_scroll_, 1, 0);
    balance_layout->addWidget(creditor_scroll_, 1, 1);
    balance_layout->addWidget(create_account_balance_navigation_widget(app_, requests_, widgets_, styles_.nav), 2, 0, 1,
                              2);
    // Equal stretch keeps the two sides equally wide, even when one holds much longer amounts.
    balance_layout->setColumnStretch(0, 1);
    balance_layout->setColumnStretch(1, 1);
    // Unlike in the classic layout the areas in this row can grow, so the spare height really goes
    // to them.
    balance_layout->setRowStretch(1, 1);
    sidebar_layout->addWidget(group, 1);
    // Widths are shared 2 to 4: of 1200 pixels about 400 go to the balances and 800 to the table.
    // In a narrow window the column's minimum of 280 wins over its share.
    body_layout_->addWidget(balance_sidebar, 2);
    body_layout_->addWidget(table_panel_, 4);
  }

  // Right of the table: both balance areas at five lines, the steps under them.
  void add_balance_strip() {
    // Fixed heights: longer balances scroll inside their area and do not stretch the strip.
    debtor_scroll_->setFixedHeight(scroll_height_);
    creditor_scroll_->setFixedHeight(scroll_height_);
    auto* right_panel = new QWidget(widget_);
    auto* right_layout = new QVBoxLayout(right_panel);
    right_layout->setContentsMargins(0, 0, 0, 0);
    right_layout->setSpacing(8);
    QGroupBox* group = balance_group();
    auto* balance_layout = new QVBoxLayout(group);
    balance_layout->setContentsMargins(10, 10, 10, 10);
    balance_layout->setSpacing(8);
    balance_layout->addWidget(bold_heading(text("debtor", "BORÇLU"), widget_));
    balance_layout->addWidget(debtor_scroll_);
    balance_layout->addWidget(bold_heading(text("creditor", "ALACAKLI"), widget_));
    balance_layout->addWidget(creditor_scroll_);
    balance_layout->addWidget(create_account_balance_navigation_widget(app_, requests_, widgets_, styles_.nav));
    balance_layout->addStretch();
    right_layout->addWidget(group);
    // Takes the height left under the group, so the group stays at the top beside the first rows
    // of the table.
    right_layout->addStretch();
    // The table goes in first and so stands on the left, with four fifths of the width to the
    // strip's one.
    body_layout_->addWidget(table_panel_, 4);
    body_layout_->addWidget(right_panel, 1);
  }

  AppServices& app_;
  WindowRequests& requests_;
  CustomersWidgets& widgets_;
  // Fixed at construction; a change of layout means building a new page.
  const bool side_panel_;
  PageUnderConstruction construction_;
  QWidget* widget_ = nullptr;
  QVBoxLayout* main_layout_ = nullptr;
  // Empty until build() fills it from the theme.
  CompactStyles styles_;
  QHBoxLayout* top_bar_layout_ = nullptr;
  QHBoxLayout* body_layout_ = nullptr;
  QWidget* table_panel_ = nullptr;
  QScrollArea* debtor_scroll_ = nullptr;
  QScrollArea* creditor_scroll_ = nullptr;
  int scroll_height_ = 0;
};

}  // namespace

// The builder ends with this statement and the page lives on. build_accounts_page comes here for
// each view that is not the classic one.
QWidget* build_compact_page(AppServices& app, WindowRequests& requests, CustomersWidgets& widgets, bool side_panel) {
  return CompactAccountsPage(app, requests, widgets, side_panel).build();
}

}  // namespace accounts_page
