// Interface assembly, permissions, tab position, sidebar and the current-screen label.

#include "ui/window/main_window.h"

#include "core/records/settings_manager.h"
#include "core/account/tenant_manager.h"
#include "ui/dashboard/dashboard_screen.h"
#include "ui/widgets/wrapping_tab_row.h"
#include "ui/window/page_build_queue.h"
#include "ui/window/ui_builder.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

// Puts the main window together and keeps its navigation in line with the saved tab position.
// _create_ui makes the frame and the main tabs and leaves the pages to a queue; when the queue
// reports it has finished, _on_pages_built lays the navigation out again and starts the first load
// and the background services. _apply_tab_position turns the setting into one of six layouts,
// using the main tab bar, the sidebar or a menu bar. Sidebar check marks and the screen label are
// both worked out from the main tab widget.
void ZivazezEdovaRaz::_create_ui() {
  ui_builder = std::make_unique<InterfaceBuilder>(*this);
  // The frame, the dashboard and the category tabs come now; their pages follow from the event
  // loop, so the window paints at once and the start-up load runs once they are all there.
  ui_builder->page_queue = std::make_unique<PageBuildQueue>();
  PageBuildQueue* pages = ui_builder->page_queue.get();

  auto* central = new QWidget(this);
  auto* layout = new QHBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  main_layout = layout;
  setCentralWidget(central);

  sidebar_container = new QWidget(central);
  sidebar_layout = new QVBoxLayout(sidebar_container);
  sidebar_layout->setContentsMargins(0, 0, 0, 0);
  // Stays hidden until _apply_tab_position finds a side position in the settings.
  sidebar_container->hide();
  sidebar_container->setFixedWidth(260);
  main_layout->addWidget(sidebar_container);

  tabs = new QTabWidget(central);
  tabs->setIconSize(QSize(24, 24));
  // Connected while there are no tabs, so adding the first one moves the index from -1 to 0 and
  // already calls _on_tab_changed. dashboard_tab_widget is set before that addTab for this reason.
  connect(tabs, &QTabWidget::currentChanged, this, &ZivazezEdovaRaz::_on_tab_changed);

  QWidget* dashboard = ui_builder->create_dashboard_tab();
  dashboard_tab_widget = dashboard;
  tabs->addTab(dashboard, lang.get(QStringLiteral("dashboard_tab"), QStringLiteral("Dashboard")));
  tabs->addTab(ui_builder->build_shopping_category(), lang.get(QStringLiteral("cat_shopping"), QStringLiteral("Alışveriş")));
  tabs->addTab(ui_builder->build_finance_category(), lang.get(QStringLiteral("cat_money"), QStringLiteral("Para işlemleri")));
  tabs->addTab(ui_builder->build_stock_category(), lang.get(QStringLiteral("cat_stocks"), QStringLiteral("Stok işlemleri")));
  tabs->addTab(ui_builder->build_customer_category(),
               lang.get(QStringLiteral("cat_customers"), QStringLiteral("Müşteri işlemleri")));
  tabs->addTab(ui_builder->build_services_category(), lang.get(QStringLiteral("cat_services"), QStringLiteral("Hizmetler")));
  tabs->addTab(ui_builder->build_tools_category(), lang.get(QStringLiteral("cat_tools"), QStringLiteral("Araçlar")));

  // The last two tabs are conditional, so positions after the tools tab at 6 are not fixed:
  // settings is at 8 when a token adds the assistant tab, and at 7 without it. Find such pages by
  // widget, not by number.
  const std::optional<QString> token = tenant_manager->get_api_token();
  if (token && !token->isEmpty()) tabs->addTab(ui_builder->create_ai_tab(), QStringLiteral("AI Asistan 🤖"));
  if (current_user.value(QStringLiteral("role")).toString() == QLatin1String("admin"))
    tabs->addTab(ui_builder->build_settings_category(), lang.get(QStringLiteral("settings_tab"), QStringLiteral("Ayarlar")));

  main_layout->addWidget(tabs);
  setStatusBar(new QStatusBar(this));
  tabs->setCurrentIndex(0);
  _apply_tab_position();
  // Connected after the starting tab is chosen, so just later tab changes reorder the queue. The
  // page the user opens is moved ahead of those still waiting.
  connect(tabs, &QTabWidget::currentChanged, pages, [this, pages](int index) { pages->put_first(tabs->widget(index)); });
  connect(pages, &PageBuildQueue::finished, this, &ZivazezEdovaRaz::_on_pages_built);
  // Started last, so the finished signal cannot come before its handler is connected.
  pages->start();
}

void ZivazezEdovaRaz::_on_pages_built() {
  // The menu bar lists the sub-tabs and the layout sets their bars: both exist only now.
  _apply_tab_position();
  if (transfer_target_profile_combo) _populate_transfer_tab_combos();
  // The timers count from this moment and do not wait for one another: the load is due after 50
  // ms, the dashboard refresh after 300 and the rates after 1500. If the load holds the event loop
  // for longer than 250 ms, the dashboard refresh runs as soon as it returns.
  QTimer::singleShot(50, this, &ZivazezEdovaRaz::_load_initial_data);
  // What follows counts from a built window, as it did when the constructor built every page.
  _start_sync_worker();
  _schedule_auto_backup();
  QTimer::singleShot(1500, this, &ZivazezEdovaRaz::_fetch_rates_in_background);
  QTimer::singleShot(300, dashboard_screen, &DashboardScreen::_refresh_dashboard_widgets);
}

// A missing builder or queue counts as built, so this also answers true before _create_ui has run.
bool ZivazezEdovaRaz::pages_built() const { return !ui_builder || !ui_builder->page_queue || ui_builder->page_queue->done(); }

void ZivazezEdovaRaz::finish_building_pages() {
  if (ui_builder && ui_builder->page_queue) ui_builder->page_queue->finish();
}

// Turns a stored value into one of the six names that _apply_tab_position compares with. The text
// is trimmed and lower-cased, then looked up: " Bottom 2 " becomes "bottom 2" and gives "Alt 2".
// Empty, null and unknown values give "Üst 1". The six results are themselves accepted as input,
// so normalising twice changes nothing.
QString ZivazezEdovaRaz::normalize_tab_position(const QVariant& value) {
  // Keys must be in lower case, because the text is lower-cased before the lookup; a key with a
  // capital would never match.
  static const QHash<QString, QString> forms{
      {QStringLiteral("ust 1"), QStringLiteral("Üst 1")},  {QStringLiteral("üst 1"), QStringLiteral("Üst 1")},
      {QStringLiteral("top 1"), QStringLiteral("Üst 1")},  {QStringLiteral("üst"), QStringLiteral("Üst 1")},
      {QStringLiteral("ust"), QStringLiteral("Üst 1")},    {QStringLiteral("ust 2"), QStringLiteral("Üst 2")},
      {QStringLiteral("üst 2"), QStringLiteral("Üst 2")},  {QStringLiteral("top 2"), QStringLiteral("Üst 2")},
      {QStringLiteral("alt 1"), QStringLiteral("Alt 1")},  {QStringLiteral("bottom 1"), QStringLiteral("Alt 1")},
      {QStringLiteral("alt"), QStringLiteral("Alt 1")},    {QStringLiteral("alt 2"), QStringLiteral("Alt 2")},
      {QStringLiteral("bottom 2"), QStringLiteral("Alt 2")}, {QStringLiteral("sol"), QStringLiteral("Sol")},
      {QStringLiteral("left"), QStringLiteral("Sol")},     {QStringLiteral("sag"), QStringLiteral("Sağ")},
      {QStringLiteral("sağ"), QStringLiteral("Sağ")},      {QStringLiteral("right"), QStringLiteral("Sağ")},
  };
  QString text;
  if (value.isValid() && !value.isNull()) {
    // Neither form of a boolean is in the table, so true and false both end at the default.
    if (value.typeId() == QMetaType::Bool)
      text = value.toBool() ? QStringLiteral("True") : QString();
    else
      text = value.toString();
  }
  return forms.value(text.trimmed().toLower(), QStringLiteral("Üst 1"));
}

QString ZivazezEdovaRaz::_normalized_tab_position() const {
  return normalize_tab_position(settings_manager->get_setting(QStringLiteral("tab_position"), QStringLiteral("Üst 1")));
}

// Lays the window out afresh for the current setting and can be called again at any time. It drops
// the old menu bar, takes the sidebar and the tabs out of the outer layout, changes that layout's
// direction if needed, refills the sidebar and then adds back what the position uses. Going from
// "Sol" to "Alt 2", for example, replaces the horizontal layout with a vertical one and puts the
// tabs above a new menu bar.
void ZivazezEdovaRaz::_apply_tab_position() {
  const QString pos_str = _normalized_tab_position();
  QWidget* central = centralWidget();

  if (mac_menu_bar_widget) {
    main_layout->removeWidget(mac_menu_bar_widget);
    mac_menu_bar_widget->hide();
    // Deletion waits for the event loop, so a handler still running inside the bar keeps a live
    // object. The pointer is cleared at once because the bar is already out of use.
    mac_menu_bar_widget->deleteLater();
    mac_menu_bar_widget = nullptr;
  }
  // With the label cleared, _update_current_screen_label does nothing in layouts that have no menu
  // bar.
  mac_current_screen_label = nullptr;
  mac_menu_buttons.clear();

  main_layout->removeWidget(sidebar_container);
  main_layout->removeWidget(tabs);
  const bool wants_vertical = pos_str == QStringLiteral("Üst 1") || pos_str == QStringLiteral("Üst 2") ||
                              pos_str == QLatin1String("Alt 1") || pos_str == QLatin1String("Alt 2");
  const bool is_vertical = qobject_cast<QVBoxLayout*>(main_layout) != nullptr;
  const bool is_horizontal = qobject_cast<QHBoxLayout*>(main_layout) != nullptr;
  if ((wants_vertical && !is_vertical) || (!wants_vertical && !is_horizontal)) {
    // A widget holds one layout at a time, so the old one must go before the new one is made on
    // the same parent. Deleting a layout leaves its widgets alive: the sidebar and the tabs still
    // belong to the central widget.
    delete main_layout;
    QBoxLayout* layout = wants_vertical ? static_cast<QBoxLayout*>(new QVBoxLayout(central))
                                        : static_cast<QBoxLayout*>(new QHBoxLayout(central));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    main_layout = layout;
  }

  // takeAt hands over the item, which is deleted here, but not the widget inside it, which needs
  // its own deletion. Without that, each call would leave another old sidebar behind.
  while (QLayoutItem* item = sidebar_layout->takeAt(0)) {
    if (QWidget* w = item->widget()) w->deleteLater();
    delete item;
  }
  QScrollArea* sidebar = ui_builder->create_sidebar_widget(ui_builder->get_main_tabs_config());
  if (QWidget* content = sidebar->widget()) {
    for (QPushButton* button : content->findChildren<QPushButton*>()) {
      const QVariant index = button->property("tab_index");
      // Buttons without a tab index get no click handler here.
      if (!index.isValid()) continue;
      const int tab_index = index.toInt();
      // A click on the page already shown changes no tab, so the check marks are set here too.
      connect(button, &QPushButton::clicked, this, [this, tab_index] {
        switch_to_tab(tab_index);
        _update_sidebar_buttons();
      });
    }
  }
  sidebar_layout->addWidget(sidebar);

  if (pos_str == QLatin1String("Sol") || pos_str == QStringLiteral("Sağ")) {
    tabs->tabBar()->hide();
    // The sidebar must be shown before its check marks are set, as _update_sidebar_buttons returns
    // early while it is hidden.
    sidebar_container->show();
    _update_sidebar_buttons();
    // Both widgets were removed above, so the order of adding alone decides which side the sidebar
    // is on.
    if (pos_str == QLatin1String("Sol")) {
      main_layout->addWidget(sidebar_container);
      main_layout->addWidget(tabs);
    } else {
      main_layout->addWidget(tabs);
      main_layout->addWidget(sidebar_container);
    }
  } else if (pos_str == QStringLiteral("Üst 2") || pos_str == QLatin1String("Alt 2")) {
    tabs->tabBar()->hide();
    sidebar_container->hide();
    mac_menu_bar_widget = ui_builder->create_mac_style_menubar();
    if (pos_str == QStringLiteral("Üst 2")) {
      main_layout->addWidget(mac_menu_bar_widget);
      main_layout->addWidget(tabs);
    } else {
      main_layout->addWidget(tabs);
      main_layout->addWidget(mac_menu_bar_widget);
    }
  } else {
    sidebar_container->hide();
    tabs->tabBar()->show();
    // Just "Üst 1" and "Alt 1" reach this branch, so the test separates top from bottom.
    tabs->setTabPosition(pos_str.contains(QStringLiteral("Üst")) ? QTabWidget::North : QTabWidget::South);
    main_layout->addWidget(tabs);
  }

  const bool hide_sub_bars = pos_str == QStringLiteral("Üst 2") || pos_str == QLatin1String("Alt 2");
  // The search covers tab widgets at any depth, but finds those that exist now; pages built later
  // need another call.
  for (QTabWidget* inner : tabs->findChildren<QTabWidget*>()) ui_widgets::WrappingTabRow::show_tabs(inner, !hide_sub_bars);
}

void ZivazezEdovaRaz::_update_sidebar_buttons() {
  // isHidden is used because it reflects the sidebar's own state. isVisible would also be false
  // while the window itself is not yet on screen, and the first marks would be skipped.
  if (!sidebar_container || sidebar_container->isHidden()) return;
  const int current = tabs->currentIndex();
  if (sidebar_layout->count() < 1) return;
  // _apply_tab_position empties this layout before adding the scroll area, so item 0 is the
  // current sidebar.
  auto* area = qobject_cast<QScrollArea*>(sidebar_layout->itemAt(0)->widget());
  if (!area || !area->widget()) return;
  for (QPushButton* button : area->widget()->findChildren<QPushButton*>()) {
    const QVariant index = button->property("tab_index");
    button->setChecked(index.isValid() && index.toInt() == current);
  }
}

// Finds the sub-tabs of a page, or of the current page when given null. It tries the page itself,
// then the properties, then its descendants, and returns null when none has a tab widget, which
// callers must check.
QTabWidget* ZivazezEdovaRaz::_resolve_sub_tab_widget(QWidget* widget) const {
  QWidget* target = widget ? widget : tabs->currentWidget();
  if (auto* tab_widget = qobject_cast<QTabWidget*>(target)) return tab_widget;
  if (!target) return nullptr;
  // A wrapper page names its sub-tab widget in one of these properties.
  for (const char* name : {"_inner_tab_widget", "tabs"}) {
    const QVariant value = target->property(name);
    // An unset property or one holding another kind of object gives null here, and the search goes
    // on.
    if (auto* named = qobject_cast<QTabWidget*>(value.value<QObject*>())) return named;
  }
  // With several nested tab widgets this takes whichever Qt finds first, so such a page should
  // name the right one in a property.
  return target->findChild<QTabWidget*>();
}

void ZivazezEdovaRaz::_update_current_screen_label(std::optional<int> main_idx) {
  if (!mac_current_screen_label) return;
  const int index = main_idx.value_or(tabs->currentIndex());
  // Also covers an empty tab widget, whose current index is -1.
  if (index < 0 || index >= tabs->count()) return;
  const QString tab_name = tabs->tabText(index);
  QTabWidget* sub_tabs = _resolve_sub_tab_widget(tabs->widget(index));
  if (sub_tabs && sub_tabs->count() > 0) {
    // The current index can be -1 even when sub-tabs exist; the first one is named then.
    const int sub_idx = std::max(sub_tabs->currentIndex(), 0);
    mac_current_screen_label->setText(QStringLiteral("📍 ") + tab_name + QStringLiteral(" > ") + sub_tabs->tabText(sub_idx));
  } else {
    mac_current_screen_label->setText(QStringLiteral("📍 ") + tab_name);
  }
  mac_current_screen_label->setStyleSheet(
      QStringLiteral("color: rgba(255,255,255,0.7); font-size: 11px; background: transparent; padding: 5px;"));
}

void ZivazezEdovaRaz::_on_settings_tabs_changed(int index) {
  try {
    if (!settings_tabs_widget || !staff_settings_tab) return;
    // Compares widgets, not positions, so the guard still runs for the right page if the sub-tabs
    // are reordered. An index of -1 yields a null widget and matches nothing.
    if (settings_tabs_widget->widget(index) == staff_settings_tab.data()) _apply_staff_creation_guard(true);
  } catch (...) {
    // Opening a settings page must never fail; the guard shows its own messages.
  }
}
