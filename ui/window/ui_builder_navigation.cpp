// The two alternatives to the main tab bar: a sidebar of category buttons and a thin menu bar with
// hover menus of the sub-tabs.

#include "ui/window/ui_builder.h"

#include "core/config.h"
#include "core/records/settings_manager.h"
#include "ui/window/main_window.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

// The returned scroll area has no parent, so the caller must place it to own it. No click is
// connected here: a button carries its target page in the `tab_index` property, and whoever shows
// the sidebar reads it from there.
QScrollArea* InterfaceBuilder::create_sidebar_widget(const MainTabsConfig& buttons_config) {
  auto* sidebar = new QScrollArea;
  sidebar->setWidgetResizable(true);
  sidebar->setFrameShape(QFrame::NoFrame);
  sidebar->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

  // A colour missing from the theme falls back on its own, so a partial or empty record still
  // gives a complete style sheet.
  const QMap<QString, QString> theme = current_theme_colours(true);
  const QString primary = theme.value(QStringLiteral("primary"), QStringLiteral("#285430"));
  const QString secondary = theme.value(QStringLiteral("secondary"), QStringLiteral("#5F8D4E"));
  const QString background = theme.value(QStringLiteral("background"), QStringLiteral("#F1F8E9"));
  const QString text_light = theme.value(QStringLiteral("text_light"), QStringLiteral("#FFFFFF"));

  sidebar->setStyleSheet(QStringLiteral("background-color: ") + primary + QStringLiteral("; border-right: 1px solid ") +
                         secondary + QStringLiteral(";"));
  auto* column = new QWidget;
  column->setStyleSheet(QStringLiteral("background-color: ") + primary + QStringLiteral(";"));
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(5, 10, 5, 10);
  layout->setSpacing(8);

  // The placeholders follow the order of the arguments, not the order of use: %1 secondary, %2
  // light text, %3 primary, %4 background. Hovering swaps the light text colour into the
  // background and writes in the primary one.
  const QString button_style = QStringLiteral(
                                   "QPushButton { background-color: %1; color: %2; font-size: 14px; font-weight: bold; "
                                   "border: none; border-radius: 4px; text-align: left; padding: 10px; }\n"
                                   "QPushButton:hover { background-color: %2; color: %3; }\n"
                                   "QPushButton:checked { background-color: %4; color: %3; border-left: 4px solid %2; }")
                                   .arg(secondary, text_light, primary, background);

  // Checkable so that the `:checked` rule above can mark the page on show. The order of the calls
  // is the order of the buttons from top to bottom.
  const auto make_button = [&](const QString& text, int tab_index) {
    auto* button = new QPushButton(text, column);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(button_style);
    button->setCheckable(true);
    button->setMinimumHeight(50);
    button->setAttribute(Qt::WA_Hover);
    button->setProperty("tab_index", tab_index);
    layout->addWidget(button);
  };

  // The dashboard is main tab 0 and carries no number. The others show their tab position, so an
  // entry (3, "X") becomes "3. X" with `tab_index` 3.
  make_button(main_app.lang.get(QStringLiteral("dashboard_tab"), QStringLiteral("Dashboard")), 0);
  for (const auto& [index, label] : buttons_config) make_button(QString::number(index) + QStringLiteral(". ") + label, index);
  layout->addStretch();

  // Added after the stretch, so the settings button sits at the bottom of the column, and for the
  // "admin" role alone.
  if (main_app.current_user.value(QStringLiteral("role")).toString() == QLatin1String("admin")) {
    const QString text = main_app.lang.get(QStringLiteral("settings_tab"), QStringLiteral("Ayarlar"));
    // The real position of the settings page wins. If there are no tabs yet, or the page is not
    // among them (indexOf gives -1), the button takes the place after the highest configured one:
    // positions 1, 2 and 5 give 6, and an empty configuration gives 1.
    int index = -1;
    if (main_app.tabs && main_app.settings_category_widget) index = main_app.tabs->indexOf(main_app.settings_category_widget);
    if (index < 0) {
      index = 0;
      for (const auto& entry : buttons_config) index = std::max(index, entry.first);
      index += 1;
    }
    make_button(text, index);
  }

  // Handed over last, with its layout already filled; the scroll area owns the column from here
  // on.
  sidebar->setWidget(column);
  return sidebar;
}

// The base class result is passed on, so the enter event still reaches the button and its hover
// style keeps working. showMenu() does not return until the menu has closed.
bool HoverFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Enter) {
    auto* button = qobject_cast<QPushButton*>(watched);
    if (button && button->menu()) button->showMenu();
  }
  return QObject::eventFilter(watched, event);
}

// The menu is a child of its button and goes with it. Tracking delivers moves made with no mouse
// button held, which the hand-over to a neighbour relies on.
MacStyleMenu::MacStyleMenu(const QString& title, QPushButton* parent_btn_, ButtonsProvider get_all_buttons_cb_)
    : QMenu(title, parent_btn_), parent_btn(parent_btn_), get_all_buttons_cb(std::move(get_all_buttons_cb_)) {
  setMouseTracking(true);
}

// While the menu is open it receives moves outside its own area too, so pointer and buttons are
// compared in screen coordinates. The menu's own button is skipped, or resting on it would close
// and reopen the menu. This menu hides before the next one opens, and a neighbour without a menu
// just closes it. Moves over no neighbour go to QMenu, which highlights the items.
void MacStyleMenu::mouseMoveEvent(QMouseEvent* event) {
  const QPoint global_pos = mapToGlobal(event->position().toPoint());
  const QList<QPushButton*> buttons = get_all_buttons_cb ? get_all_buttons_cb() : QList<QPushButton*>();
  for (QPushButton* button : buttons) {
    if (!button || button == parent_btn) continue;
    const QRect area(button->mapToGlobal(button->rect().topLeft()), button->mapToGlobal(button->rect().bottomRight()));
    if (area.contains(global_pos)) {
      hide();
      if (button->menu()) button->showMenu();
      return;
    }
  }
  QMenu::mouseMoveEvent(event);
}

// The window's main tabs must exist and be filled before this call: buttons and menus are copied
// from them once, so tabs added, removed or renamed later show up only in a newly built bar.
QFrame* InterfaceBuilder::create_mac_style_menubar() {
  const QMap<QString, QString> theme = current_theme_colours(false);
  const QString primary = theme.value(QStringLiteral("primary"), QStringLiteral("#285430"));
  const QString secondary = theme.value(QStringLiteral("secondary"), QStringLiteral("#5F8D4E"));
  const QString text_light = theme.value(QStringLiteral("text_light"), QStringLiteral("#FFFFFF"));

  auto* bar = new QFrame;
  bar->setObjectName(QStringLiteral("MacMenuBar"));
  // Kept on the window as well as set on the buttons below. The `active` rule depends on a dynamic
  // property, and Qt applies such a rule again only when the button is re-polished after the
  // property changes.
  main_app.mac_btn_style =
      QStringLiteral(
          "QPushButton { background: transparent; color: %1; border: none; padding: 6px 14px; font-weight: bold; "
          "font-size: 13px; border-radius: 0px; margin: 0px; }\n"
          "QPushButton:hover { background-color: rgba(255, 255, 255, 0.15); }\n"
          "QPushButton[active=\"true\"] { background-color: %2; }\n"
          "QPushButton::menu-indicator { image: none; width: 0px; }")
          .arg(text_light, secondary);
  bar->setStyleSheet(QStringLiteral("QFrame#MacMenuBar { background-color: ") + primary +
                     QStringLiteral("; border-bottom: 1px solid rgba(0,0,0,0.4); }"));
  auto* layout = new QHBoxLayout(bar);
  layout->setContentsMargins(10, 0, 10, 0);
  layout->setSpacing(0);
  // Emptied first, then filled in tab order, so a button's place in the list equals its
  // `main_idx`.
  main_app.mac_menu_buttons.clear();

  const QString menu_style =
      QStringLiteral(
          "QMenu { background-color: %1; color: %2; border: 1px solid rgba(0,0,0,0.5); padding: 0px; margin: 0px; }\n"
          "QMenu::item { padding: 6px 15px; background: transparent; margin: 0px; border: none; }\n"
          "QMenu::item:selected { background-color: rgba(255,255,255,0.15); }\n"
          "QMenu::indicator { width: 0px; height: 0px; }")
          .arg(primary, text_light);

  // The handlers below run long after this call, so they hold the window's address and no local
  // reference. The window is also the context of their connections, which end with it.
  ZivazezEdovaRaz* app = &main_app;
  // Read at call time, so an open menu compares against the buttons of the bar now on show.
  const MacStyleMenu::ButtonsProvider buttons_provider = [app] {
    QList<QPushButton*> out;
    // A button that has been destroyed reads as null here and is left out.
    for (const QPointer<QPushButton>& button : app->mac_menu_buttons)
      if (button) out.append(button.data());
    return out;
  };

  QTabWidget* tabs = main_app.tabs;
  const int count = tabs->count();
  for (int i = 0; i < count; ++i) {
    const QString caption = tabs->tabText(i);
    QWidget* page = tabs->widget(i);
    auto* button = new QPushButton(caption, bar);
    button->setCursor(Qt::ArrowCursor);
    button->setStyleSheet(main_app.mac_btn_style);
    button->setProperty("main_idx", i);
    button->setProperty("active", false);
    main_app.mac_menu_buttons.append(button);

    // A page that resolves to no sub-tab widget gets a plain button without menu or hover filter.
    QTabWidget* sub_tabs = main_app._resolve_sub_tab_widget(page);
    if (sub_tabs) {
      auto* menu = new MacStyleMenu(caption, button, buttons_provider);
      menu->setStyleSheet(menu_style);
      menu->setCursor(Qt::ArrowCursor);
      for (int j = 0; j < sub_tabs->count(); ++j) {
        const QString screen_name = caption + QStringLiteral(" > ") + sub_tabs->tabText(j);
        QAction* action = menu->addAction(sub_tabs->tabText(j));
        // Both positions are captured by value as they stand now. The second sub-tab of the third
        // main tab calls _navigate_direct(2, 1, ...) with the name "caption > sub-tab".
        QObject::connect(action, &QAction::triggered, app, [app, i, j, screen_name] { app->_navigate_direct(i, j, screen_name); });
      }
      button->setMenu(menu);
      // Owned by the button, so the filter lives as long as what it watches; the property lets
      // other code find it.
      auto* filter = new HoverFilter(button);
      button->installEventFilter(filter);
      button->setProperty("hover_filter", QVariant::fromValue<QObject*>(filter));
      const QString first_screen =
          caption + QStringLiteral(" > ") + (sub_tabs->count() > 0 ? sub_tabs->tabText(0) : QString());
      QObject::connect(button, &QPushButton::clicked, app, [app, i, first_screen] { app->_navigate_direct(i, 0, first_screen); });
    } else {
      // A missing sub-tab index, rather than 0, tells the window that this page has no sub-tabs to
      // choose from.
      QObject::connect(button, &QPushButton::clicked, app, [app, i, caption] { app->_navigate_direct(i, std::nullopt, caption); });
    }
    layout->addWidget(button);
  }
  layout->addStretch();

  // Starts with the first tab's caption whatever page is open; the label is published on the
  // window so that its text can be changed later.
  auto* label = new QLabel(QStringLiteral("📍 ") + tabs->tabText(0), bar);
  label->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.7); font-size: 11px; background: transparent; padding: 5px;"));
  // The bar's buttons come first on a narrow screen; the screen name gives up its room.
  label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  label->setMinimumWidth(0);
  main_app.mac_current_screen_label = label;
  layout->addWidget(label);
  return bar;
}
