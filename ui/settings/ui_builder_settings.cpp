// The settings category page: the sub-tabs with their ten pages, the one save button below them
// and the keyboard order through the fields of the General, Shop Information and Security pages.

#include "core/value_truth.h"
#include "ui/admin/admin_manager.h"
#include "ui/admin/admin_screen.h"
#include "ui/admin/admin_widgets.h"
#include "ui/settings/settings_pages.h"
#include "ui/settings/settings_screen.h"
#include "ui/settings/settings_widgets.h"
#include "ui/themes/themes_widgets.h"
#include "ui/widgets/scrolling_page.h"
#include "ui/widgets/wrapping_tab_row.h"
#include "ui/context/app_services.h"
#include "ui/context/page_builder.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

SettingsScreen::SettingsScreen(AppServices& app_in, WindowRequests& requests_in, SettingsWidgets& settings_widgets_in,
                               ThemesWidgets& themes_widgets_in, TransferWidgets& transfer_widgets_in,
                               AdminManager& admin_manager_in, AdminScreen& admin_screen_in,
                               DevicesScreen& devices_screen_in, QObject* parent)
    : QObject(parent),
      app(app_in),
      requests(requests_in),
      settings_widgets(settings_widgets_in),
      themes_widgets(themes_widgets_in),
      transfer_widgets(transfer_widgets_in),
      admin_manager(admin_manager_in),
      admin_screen(admin_screen_in),
      devices_screen(devices_screen_in) {}

QWidget* SettingsScreen::build_page(PageBuilder& builder) {
  auto* main_widget = new QWidget;
  main_widget->setObjectName(QStringLiteral("settings_category"));
  auto* main_layout = new QVBoxLayout(main_widget);
  auto* settings_tabs = new QTabWidget;
  settings_tabs->setIconSize(QSize(24, 24));
  // Ten sub-tabs are wider than one bar beside the side menu on a 1024 px screen: they wrap in
  // rows instead of hiding behind scroll arrows.
  auto* settings_tab_row = new ui_widgets::WrappingTabRow(settings_tabs);
  main_layout->addWidget(settings_tab_row);
  main_layout->addWidget(settings_tabs);
  // The window finds the sub-tab bar of this page through it (the page is no tab widget).
  main_widget->setProperty("_inner_tab_widget", QVariant::fromValue<QObject*>(settings_tabs));
  settings_widgets.settings_category_widget = main_widget;
  settings_widgets.settings_tabs_widget = settings_tabs;

  // The sub-tabs in bar order; each page takes its place as soon as it is built.
  struct Slot {
    const char* icon;
    const char* key;
    const char* default_text;
  };
  static constexpr Slot kSlots[] = {
      {"SP_ComputerIcon", "general_settings", "General Settings"},
      {"SP_DialogApplyButton", "taxes", "Taxes"},
      {"SP_DriveHDIcon", "security", "Security"},
      {"SP_FileIcon", "user", "User"},
      {"SP_ComputerIcon", "device_management", "Device Management"},
      {"SP_DriveHDIcon", "backup", "Backup"},
      {"SP_DirLinkIcon", "data_transfer", "Data Transfer"},
      {"SP_DirHomeIcon", "personnel", "Personnel"},
      {"SP_DirOpenIcon", "shop_information", "Shop Information"},
      {"SP_MessageBoxInformation", "about", "About"},
  };
  enum { kGeneral, kTaxes, kSecurity, kUser, kDevice, kBackup, kDataTransfer, kPersonnel, kShopInfo, kAbout };
  static constexpr const char* kSlotProperty = "_settings_slot";
  const auto place = [this, settings_tabs, settings_tab_row](int slot, QWidget* content) {
    int index = 0;
    while (index < settings_tabs->count() && settings_tabs->widget(index)->property(kSlotProperty).toInt() < slot)
      ++index;
    // The scroll area is the sub-tab's page, so every sub-tab stays usable on a 1024 x 768 screen.
    QScrollArea* page = ui_widgets::scrolling_page(content);
    page->setProperty(kSlotProperty, slot);
    settings_tabs->insertTab(index, page, app._get_icon(QString::fromLatin1(kSlots[slot].icon)),
                             app.lang.get(QString::fromLatin1(kSlots[slot].key), QString::fromLatin1(kSlots[slot].default_text)));
    settings_tab_row->refresh();
    return page;
  };

  builder.build_page(main_widget, [this, place] {
    const settings_tab::GeneralPage general = settings_tab::build_general_top(*this);
    QWidget* shop_info_tab = settings_tab::build_shop_info_page(*this);
    settings_tab::build_general_bottom(*this, general.layout);
    place(kGeneral, general.page);
    place(kShopInfo, shop_info_tab);
  });
  // The window finds these sub-tabs by their page.
  builder.build_page(main_widget, [this, place] {
    admin_screen.admin_widgets.security_settings_tab = place(kSecurity, settings_tab::build_security_page(*this));
  });
  builder.build_page(main_widget, [this, place] {
    settings_widgets.staff_settings_tab = place(kPersonnel, settings_tab::build_staff_page(*this));
  });
  builder.build_page(main_widget, [this, place] {
    settings_widgets.user_settings_tab = place(kUser, settings_tab::build_user_page(*this));
  });
  builder.build_page(main_widget, [this, place] { place(kDevice, settings_tab::build_device_page(*this)); });
  PageBuilder* const pages = &builder;
  builder.build_page(main_widget, [this, place] { place(kBackup, settings_tab::build_backup_page(*this)); });
  builder.build_page(main_widget, [this, place] { place(kAbout, settings_tab::build_about_page(*this)); });
  builder.build_page(main_widget, [pages, place] { place(kTaxes, pages->create_taxes_tab()); });
  builder.build_page(main_widget, [pages, place] { place(kDataTransfer, pages->create_data_transfer_tab()); });

  builder.build_page(main_widget, [this, main_layout, settings_tabs] {
    AppServices& w = app;
    // Connected only now, so adding the pages does not reach the handler.
    QObject::connect(settings_tabs, &QTabWidget::currentChanged, this, &SettingsScreen::sub_tab_changed);
    admin_screen._apply_staff_creation_guard(false);

    auto* save_btn =
        new QPushButton(w._get_icon(QStringLiteral("SP_DialogSaveButton")), w.lang[QStringLiteral("save_settings")]);
    save_btn->setObjectName(QStringLiteral("primaryButton"));
    save_btn->setAutoDefault(true);
    QObject::connect(save_btn, &QPushButton::clicked, &admin_manager, &AdminManager::_on_save_settings_clicked);
    main_layout->addWidget(save_btn);

    const SettingsWidgets& f = settings_widgets;
    const QList<QWidget*> chain = {f.shop_name_edit,      f.shop_phone_edit,     f.company_name_edit,
                                   f.company_address_edit, f.tax_office_edit,     f.tax_number_edit,
                                   f.company_phone_edit,  f.company_email_edit,  f.document_prefix_edit,
                                   themes_widgets.theme_combo, f.language_combo, f.display_currency_combo,
                                   f.tab_position_combo,  f.customer_account_view_combo,
                                   f.profile_switch_list, admin_screen.admin_widgets.password_edit, save_btn};
    for (qsizetype i = 0; i + 1 < chain.size(); ++i) QWidget::setTabOrder(chain[i], chain[i + 1]);
  });
  return main_widget;
}

namespace settings_tab {

QString page_text(const AppServices& w, const char* key, const char* default_text) {
  return w.lang.get(QString::fromLatin1(key), QString::fromUtf8(default_text));
}

bool has_value(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return false;
  return !(value.typeId() == QMetaType::QString && value.toString().isEmpty());
}

QString value_text(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return QString();
  if (value.typeId() == QMetaType::Double) return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
  return value.toString();
}

bool is_on(const QVariant& value) { return !core::is_empty_value(value); }

QString as_label(const QString& text) {
  QString escaped = text;
  return escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QString daily_limit_tooltip(int limit) {
  return QStringLiteral("Günlük limit doldu (") + QString::number(limit) + QStringLiteral("/gün). Gece yarısı sıfırlanır.");
}

}  // namespace settings_tab
