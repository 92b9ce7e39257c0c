// The customer accounts page: the person selector with its steps and exports, the affect-cash
// switch, the quick-action row, the person and balance boxes and the statement table. The page
// keeps nothing; the statement, the person steps and the quick actions reach its widgets through
// the window, and each build replaces them there.

#include "ui/window/ui_builder.h"

#include "modules/crm/crm_logging.h"
#include "modules/crm/person_manager.h"
#include "core/records/settings_manager.h"
#include "ui/customers/crm_manager.h"
#include "ui/window/main_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStringListModel>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString kClassicView = QStringLiteral("Tip 1 (Klasik)");

// A handler of the window's customer controller, as the window's refreshes call theirs: a failure
// is logged and never reaches Qt.
std::function<void()> statement_call(ZivazezEdovaRaz& app, const char* name, void (crm::CRMManager::*method)()) {
  return [&app, name, method] {
    app._safe_ui_call(QString::fromLatin1(name), [&app, method] {
      if (app.crm_manager) (app.crm_manager.get()->*method)();
    });
  };
}

// The stored view name; a value that is not a text names none of the layouts.
QString accounts_view_type(const QVariant& stored) {
  if (stored.typeId() != QMetaType::QString) return QString();
  const QString view = stored.toString();
  return view == QLatin1String("Tip 3") ? QStringLiteral("Tip 3 (Yan Panel)") : view;
}

class ClassicAccountsPage {
 public:
  explicit ClassicAccountsPage(InterfaceBuilder& builder)
      : builder_(builder), app_(builder.main_app), lang_(builder.main_app.lang) {}

  QWidget* build() {
    widget_ = new QWidget;
    main_layout_ = new QVBoxLayout(widget_);
    main_layout_->setContentsMargins(10, 10, 10, 10);
    main_layout_->setSpacing(10);
    add_selection_group();
    add_affect_cash_row();
    add_quick_action_row();
    add_person_and_balance_row();
    add_statement_table();
    builder_._register_account_table_focus_shortcuts(widget_);
    return widget_;
  }

 private:
  QString text(const char* key, const char* fallback) const {
    return lang_.get(QString::fromLatin1(key), QString::fromUtf8(fallback));
  }

  void add_selection_group() {
    auto* search_group = new QGroupBox(text("customer_transactions", "Müşteri İşlemleri"));
    auto* search_layout = new QHBoxLayout(search_group);
    auto* lbl_search = new QLabel(text("select_person", "Kişi Seç:"));
    lbl_search->setStyleSheet(QStringLiteral("font-weight: bold;"));
    search_layout->addWidget(lbl_search);

    auto* combo = new QComboBox;
    app_.acc_search_combo = combo;
    combo->setEditable(true);
    combo->setMinimumWidth(300);
    const QStringList person_names = app_.person_manager->get_person_names();
    // A string list model holds a shop's hundred thousand names without an item each; the
    // pickers' refill reuses it.
    combo->setModel(new QStringListModel(person_names, combo));
    combo->setCurrentIndex(-1);
    combo->setStyleSheet(QStringLiteral("QComboBox::drop-down { border: 0px; width: 0px; }\n"
                                        "QComboBox::down-arrow { image: none; border: none; }\n"
                                        "QComboBox { padding-right: 0px; }"));
    auto* completer = new QCompleter(person_names, combo);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchContains);
    combo->setCompleter(completer);
    ZivazezEdovaRaz* app = &app_;
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo, [app] {
      app->_safe_ui_call(QStringLiteral("_update_excel_account_view"), [app] {
        if (app->crm_manager) app->crm_manager->_update_excel_account_view();
      });
    });
    search_layout->addWidget(combo);

    QStyle* style = app_.style();
    auto* btn_prev = new QPushButton;
    btn_prev->setIcon(style->standardIcon(QStyle::SP_ArrowLeft));
    btn_prev->setFixedSize(40, 30);
    btn_prev->setToolTip(text("prev_customer", "Previous Customer"));
    QObject::connect(btn_prev, &QPushButton::clicked, btn_prev,
                     statement_call(app_, "_select_previous_person", &crm::CRMManager::_select_previous_person));
    auto* btn_next = new QPushButton;
    btn_next->setIcon(style->standardIcon(QStyle::SP_ArrowRight));
    btn_next->setFixedSize(40, 30);
    btn_next->setToolTip(text("next_customer", "Next Customer"));
    QObject::connect(btn_next, &QPushButton::clicked, btn_next,
                     statement_call(app_, "_select_next_person", &crm::CRMManager::_select_next_person));
    search_layout->addWidget(btn_prev);
    search_layout->addWidget(btn_next);

    auto* btn_pdf = new QPushButton(text("export_pdf", "PDF Aktar"));
    btn_pdf->setIcon(app_._get_icon(QStringLiteral("SP_FilePrint")));
    QObject::connect(btn_pdf, &QPushButton::clicked, btn_pdf,
                     statement_call(app_, "_export_account_pdf", &crm::CRMManager::_export_account_pdf));
    auto* btn_excel = new QPushButton(text("export_excel", "Excel Aktar"));
    btn_excel->setIcon(app_._get_icon(QStringLiteral("SP_DialogSaveButton")));
    QObject::connect(btn_excel, &QPushButton::clicked, btn_excel,
                     statement_call(app_, "_export_account_excel", &crm::CRMManager::_export_account_excel));
    search_layout->addWidget(btn_pdf);
    search_layout->addWidget(btn_excel);
    search_layout->addStretch();
    main_layout_->addWidget(search_group);
  }

  void add_affect_cash_row() {
    auto* checkbox_layout = new QHBoxLayout;
    checkbox_layout->addStretch();
    auto* affect_cash = new QCheckBox(text("affect_cash", "Kasayı Etkilesin"));
    app_.affect_cash_checkbox = affect_cash;
    affect_cash->setToolTip(text("affect_cash_desc", "İşaretliyse, işlemler kasayı da etkiler"));
    const QVariant stored = app_.settings_manager->get_setting(QStringLiteral("affect_cash_in_accounts"), true);
    affect_cash->setChecked(stored.toBool());
    // Connected after the initial state: building the page stores nothing.
    InterfaceBuilder* builder = &builder_;
    QObject::connect(affect_cash, &QCheckBox::stateChanged, affect_cash,
                     [builder](int state) { builder->_store_affect_cash_setting(state); });
    checkbox_layout->addWidget(affect_cash);
    main_layout_->addLayout(checkbox_layout);
  }

  void add_quick_action_row() {
    auto* btn_layout = new QHBoxLayout;
    for (const InterfaceBuilder::AccountActionDefinition& definition : builder_._account_action_definitions()) {
      auto* button = new QPushButton(definition.button_label);
      button->setIcon(app_._get_icon(definition.icon_name));
      button->setFixedHeight(40);
      button->setToolTip(InterfaceBuilder::_format_shortcut_tooltip(definition.shortcut));
      QObject::connect(button, &QPushButton::clicked, button, [callback = definition.callback] { callback(); });
      btn_layout->addWidget(button);
    }
    builder_._register_account_action_shortcuts(widget_);
    main_layout_->addLayout(btn_layout);
  }

  // Stored names and addresses are shown as typed, never read as markup.
  static QLabel* plain_label(const QString& initial) {
    auto* label = new QLabel(initial);
    label->setTextFormat(Qt::PlainText);
    return label;
  }

  static QLabel* balance_label(const char* colour) {
    QLabel* label = plain_label(QStringLiteral("0"));
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 14px; font-weight: bold;").arg(QLatin1String(colour)));
    label->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    label->setWordWrap(true);
    return label;
  }

  static QScrollArea* balance_scroll(QLabel* value) {
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* wrap = new QWidget;
    auto* wrap_layout = new QVBoxLayout(wrap);
    wrap_layout->setContentsMargins(0, 0, 0, 0);
    wrap_layout->addWidget(value);
    wrap_layout->addStretch();
    scroll->setWidget(wrap);
    return scroll;
  }

  void add_person_and_balance_row() {
    auto* info_balance_layout = new QHBoxLayout;
    auto* info_group = new QGroupBox(text("person_info", "Kişi Bilgileri"));
    auto* info_layout = new QFormLayout(info_group);
    app_.lbl_ad_soyad = plain_label(QStringLiteral("-"));
    app_.lbl_telefon = plain_label(QStringLiteral("-"));
    app_.lbl_adres = plain_label(QStringLiteral("-"));
    info_layout->addRow(text("full_name", "Ad Soyad:"), app_.lbl_ad_soyad);
    info_layout->addRow(text("phone", "Telefon:"), app_.lbl_telefon);
    info_layout->addRow(text("address", "Adres:"), app_.lbl_adres);
    info_balance_layout->addWidget(info_group, 1);

    auto* balance_group = new QGroupBox(text("balance_status", "Bakiye Durumu"));
    auto* balance_layout = new QGridLayout(balance_group);
    balance_layout->addWidget(new QLabel(QStringLiteral("<b>") + text("debtor", "BORÇLU") + QStringLiteral("</b>")), 0, 0);
    balance_layout->addWidget(new QLabel(QStringLiteral("<b>") + text("creditor", "ALACAKLI") + QStringLiteral("</b>")), 0, 1);
    app_.lbl_borclu_val = balance_label("#D32F2F");
    app_.lbl_alacakli_val = balance_label("#388E3C");
    QScrollArea* debtor_scroll = balance_scroll(app_.lbl_borclu_val);
    QScrollArea* creditor_scroll = balance_scroll(app_.lbl_alacakli_val);
    // Five lines of the debtor label, whatever either side holds.
    constexpr int visible_rows = 5;
    const int scroll_height = visible_rows * app_.lbl_borclu_val->fontMetrics().lineSpacing() + 8;
    debtor_scroll->setFixedHeight(scroll_height);
    creditor_scroll->setFixedHeight(scroll_height);
    balance_layout->addWidget(debtor_scroll, 1, 0);
    balance_layout->addWidget(creditor_scroll, 1, 1);
    balance_layout->setRowStretch(1, 1);
    balance_layout->addWidget(builder_._create_account_balance_navigation_widget(), 2, 0, 1, 2);
    info_balance_layout->addWidget(balance_group, 2);
    main_layout_->addLayout(info_balance_layout);
  }

  void add_statement_table() {
    auto* table = new QTableWidget;
    app_.excel_table = table;
    const QStringList headers = {text("transaction_col", "İŞLEM"), text("date_col", "TARİH"),
                                 text("description_col", "AÇIKLAMA"), text("type_col", "TÜR"),
                                 text("amount_col", "TUTAR"), text("detail_col", "DETAIL")};
    table->setColumnCount(6);
    table->setHorizontalHeaderLabels(headers);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->horizontalHeader()->setSectionResizeMode(static_cast<int>(headers.size()) - 1, QHeaderView::ResizeToContents);
    table->setAlternatingRowColors(true);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    // The buttons follow the selection before the cutoff does.
    QObject::connect(table, &QTableWidget::itemSelectionChanged, table,
                     statement_call(app_, "_acc_excel_update_buttons", &crm::CRMManager::_acc_excel_update_buttons));
    QObject::connect(table, &QTableWidget::itemSelectionChanged, table,
                     statement_call(app_, "_sync_excel_account_cutoff_from_selection",
                                    &crm::CRMManager::_sync_excel_account_cutoff_from_selection));
    app_.acc_tab_history_table = table;
    main_layout_->addWidget(table, 1);

    auto* manage_layout = new QHBoxLayout;
    manage_layout->addStretch();
    auto* edit_btn = new QPushButton(text("edit_selected_transaction", "Seçili İşlemi Düzenle"));
    app_.acc_excel_edit_btn = edit_btn;
    edit_btn->setIcon(app_._get_icon(QStringLiteral("SP_DialogResetButton")));
    edit_btn->setEnabled(false);
    QObject::connect(edit_btn, &QPushButton::clicked, edit_btn,
                     statement_call(app_, "_acc_excel_edit_transaction", &crm::CRMManager::_acc_excel_edit_transaction));
    auto* delete_btn = new QPushButton(text("delete_selected_transaction", "Seçili İşlemi Sil"));
    app_.acc_excel_delete_btn = delete_btn;
    delete_btn->setIcon(app_._get_icon(QStringLiteral("SP_TrashIcon")));
    delete_btn->setObjectName(QStringLiteral("dangerButton"));
    delete_btn->setEnabled(false);
    QObject::connect(delete_btn, &QPushButton::clicked, delete_btn,
                     statement_call(app_, "_acc_excel_delete_transaction", &crm::CRMManager::_acc_excel_delete_transaction));
    manage_layout->addWidget(edit_btn);
    manage_layout->addWidget(delete_btn);
    main_layout_->addLayout(manage_layout);
  }

  InterfaceBuilder& builder_;
  ZivazezEdovaRaz& app_;
  const core::SafeLangDict& lang_;
  QWidget* widget_ = nullptr;
  QVBoxLayout* main_layout_ = nullptr;
};

}  // namespace

QWidget* InterfaceBuilder::create_accounts_tab() {
  // The person dialog of an earlier page shows that page's labels: it goes first.
  if (QDialog* existing = main_app.acc_info_dialog) {
    try {
      existing->close();
      existing->deleteLater();
    } catch (...) {
    }
  }
  main_app.acc_info_dialog = nullptr;

  const QString view_type =
      accounts_view_type(main_app.settings_manager->get_setting(QStringLiteral("customer_account_view"), kClassicView));
  if (view_type != kClassicView)
    qCInfo(lc_crm).noquote() << QStringLiteral("Customer account view '%1' is shown in the classic layout.").arg(view_type);
  return ClassicAccountsPage(*this).build();
}
