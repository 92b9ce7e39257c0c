// Moving between main tabs and sub-tabs, the empty-list prompt, the keyboard, and search hits.

#include "ui/window/main_window.h"

#include "core/logging.h"
#include "modules/crm/debt_manager.h"
#include "ui/tools/utility_manager.h"
#include "ui/widgets/selection_buttons.h"

#include <QAction>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QTableView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

#include <exception>

// QTabWidget ignores an index outside its pages, so a wrong number leaves the current tab as it
// is.
void ZivazezEdovaRaz::switch_to_tab(int index) { tabs->setCurrentIndex(index); }

void ZivazezEdovaRaz::go_home() { tabs->setCurrentIndex(0); }

// Works on the sub-tabs of the page now shown. A page without sub-tabs, or an index outside 0 to
// count - 1, changes nothing, so Ctrl+9 on a page with four sub-tabs does nothing.
void ZivazezEdovaRaz::_switch_sub_tab(int index) {
  QTabWidget* sub_tabs = _resolve_sub_tab_widget();
  if (!sub_tabs || index < 0 || index >= sub_tabs->count()) return;
  sub_tabs->setCurrentIndex(index);
  _update_current_screen_label();
}

// The main tab has to change first, because the sub-tab widget is resolved from the page that is
// current after it. A missing or out-of-range sub_idx still opens the main tab and leaves its
// sub-tab alone. screen_name is not read.
void ZivazezEdovaRaz::_navigate_direct(int main_idx, std::optional<int> sub_idx, const QString& screen_name) {
  Q_UNUSED(screen_name);
  tabs->setCurrentIndex(main_idx);
  if (sub_idx) {
    QTabWidget* sub_tabs = _resolve_sub_tab_widget(tabs->currentWidget());
    if (sub_tabs && *sub_idx >= 0 && *sub_idx < sub_tabs->count()) sub_tabs->setCurrentIndex(*sub_idx);
  }
  _update_current_screen_label(main_idx);
}

// Returns the address of the member pointer, not the page, so a caller can tell two failures
// apart: nullptr means the name is not in this table, while a null QPointer behind the address
// means the page does not exist now. The hash is rebuilt on each call, but the address stays good
// as long as the window, since it points at a member.
QPointer<QWidget>* ZivazezEdovaRaz::_page_attribute(const QString& name) {
  const QHash<QString, QPointer<QWidget>*> pages{
      {QStringLiteral("dashboard_tab_widget"), &dashboard_tab_widget},
      {QStringLiteral("shopping_tab_widget"), &shopping_tab_widget},
      {QStringLiteral("trading_tab_widget"), &trading_tab_widget},
      {QStringLiteral("finance_tab_widget"), &finance_tab_widget},
      {QStringLiteral("cash_tab_widget"), &cash_tab_widget},
      {QStringLiteral("stocks_tab_widget"), &stocks_tab_widget},
      {QStringLiteral("contacts_tab_widget"), &contacts_tab_widget},
      {QStringLiteral("customers_tab_widget"), &customers_tab_widget},
      {QStringLiteral("services_tab_widget"), &services_tab_widget},
      {QStringLiteral("repair_tab_widget"), &repair_tab_widget},
      {QStringLiteral("tools_tab_widget"), &tools_tab_widget},
      {QStringLiteral("staff_settings_tab"), &staff_settings_tab},
      {QStringLiteral("calc_display"), &calc_display},
  };
  return pages.value(name, nullptr);
}

// True only for a page that is itself the current main tab. A widget nested inside another page
// gives false even when it can be seen, and so does an unknown name.
bool ZivazezEdovaRaz::_page_shown(const QString& widget_attr_name) {
  const QPointer<QWidget>* page = _page_attribute(widget_attr_name);
  return tabs && page && *page && tabs->currentWidget() == page->data();
}

// The three failures (unknown name, page not there, page not among the main tabs) each log their
// own line and then share one warning box. Success returns before the box. Nothing is returned to
// the caller, so code that goes on after this call must check the page itself.
void ZivazezEdovaRaz::_safe_navigate_to_tab(const QString& widget_attr_name) {
  try {
    QPointer<QWidget>* attribute = _page_attribute(widget_attr_name);
    if (!attribute) {
      qCWarning(lc_config).noquote() << QStringLiteral("Widget attribute ") + widget_attr_name +
                                            QStringLiteral(" does not exist");
    } else if (!*attribute) {
      qCWarning(lc_config).noquote() << QStringLiteral("Widget attribute ") + widget_attr_name + QStringLiteral(" is None");
    } else {
      // A page can exist without having been added to the main tabs; indexOf then gives -1.
      const int index = tabs->indexOf(*attribute);
      if (index != -1) {
        tabs->setCurrentIndex(index);
        return;
      }
      qCWarning(lc_config).noquote() << QStringLiteral("Tab found but index is -1 for ") + widget_attr_name;
    }
    QMessageBox::warning(this, lang[QStringLiteral("warning")],
                         QStringLiteral("Bu sekmeye erişiminiz yoktur veya modül yüklenemedi."));
  } catch (const std::exception& e) {
    const QString text = QString::fromUtf8(e.what());
    qCCritical(lc_config).noquote() << QStringLiteral("Tab navigation error: ") + text;
    QMessageBox::critical(this, QStringLiteral("Hata"), QStringLiteral("Sekme geçişinde hata oluştu: ") + text);
  }
}

// Unlike _safe_navigate_to_tab, this writes no log and gives the user a different message for a
// page that is absent and for one that is not among the tabs.
void ZivazezEdovaRaz::_navigate_to_tab_by_name(const QString& widget_attr_name) {
  const QString title = lang[QStringLiteral("warning")];
  // The cards page is not in _page_attribute's table: it is reached as a sub-tab of the finance
  // page, so the finance tab is opened first.
  if (widget_attr_name == QLatin1String("cards_tab_widget")) {
    QWidget* finance = finance_tab_widget.data();
    const int index = finance ? tabs->indexOf(finance) : -1;
    if (index != -1) {
      tabs->setCurrentIndex(index);
      if (auto* sub_tabs = qobject_cast<QTabWidget*>(finance)) {
        // Index 5 is the sixth sub-tab, so at least six must exist. With five, the finance page
        // opens on whichever sub-tab it last showed.
        if (sub_tabs->count() > 5) sub_tabs->setCurrentIndex(5);
      }
      return;
    }
    QMessageBox::warning(this, title, QStringLiteral("Para işlemleri sekmesi bulunamadı."));
    return;
  }
  QPointer<QWidget>* attribute = _page_attribute(widget_attr_name);
  QWidget* widget = attribute ? attribute->data() : nullptr;
  if (!widget) {
    QMessageBox::warning(this, title, QStringLiteral("Bu modül aktif değil (Yetkiniz yok veya kapalı)."));
  } else if (tabs->indexOf(widget) == -1) {
    QMessageBox::warning(this, title, QStringLiteral("Bu modül şu anda yüklenemedi veya devre dışı."));
  } else {
    tabs->setCurrentWidget(widget);
  }
}

// Finds the sub-tab by object name, not by position, so reordering the stock pages does not break
// callers, but renaming a page's object does. When no page matches, the stocks tab stays on its
// current sub-tab without a message.
void ZivazezEdovaRaz::_open_stocks_subtab_by_object_name(const QString& object_name) {
  if (object_name.isEmpty()) return;
  _safe_navigate_to_tab(QStringLiteral("stocks_tab_widget"));
  auto* stocks = qobject_cast<QTabWidget*>(stocks_tab_widget.data());
  if (!stocks) return;
  for (int i = 0; i < stocks->count(); ++i) {
    QWidget* page = stocks->widget(i);
    if (page && page->objectName() == object_name) {
      stocks->setCurrentIndex(i);
      return;
    }
  }
}

// The object name is the fixed prefix plus the normalised type, so "Product" looks for
// "product_definitions_Product". navigate_to_item builds the same name; the prefix must stay equal
// in both places.
void ZivazezEdovaRaz::_open_stock_definitions(const QString& stock_type) {
  _open_stocks_subtab_by_object_name(QStringLiteral("product_definitions_") + _normalize_stock_type(stock_type));
}

void ZivazezEdovaRaz::_open_stock_definitions(core::StockType stock_type) {
  _open_stock_definitions(_normalize_stock_type(stock_type));
}

void ZivazezEdovaRaz::_open_depots_tab() { _open_stocks_subtab_by_object_name(QStringLiteral("depots_tab")); }

// Each step checks only its own widgets, so a missing one skips that step and the rest still run.
// The focus is set last, once the security page has been brought forward.
void ZivazezEdovaRaz::_open_profile_security_settings() {
  if (settings_category_widget && tabs) {
    const int index = tabs->indexOf(settings_category_widget);
    if (index != -1) tabs->setCurrentIndex(index);
  }
  if (settings_tabs_widget && security_settings_tab) settings_tabs_widget->setCurrentWidget(security_settings_tab);
  if (password_edit) password_edit->setFocus();
}

// Does nothing while _startup_phase is set, so tab changes made during that time neither rearrange
// the bars nor queue a refresh.
void ZivazezEdovaRaz::_on_tab_changed(int index) {
  if (_startup_phase) return;
  const QString pos_str = _normalized_tab_position();
  if (mac_current_screen_label) {
    _update_current_screen_label(index);
    for (const QPointer<QPushButton>& button : mac_menu_buttons) {
      if (!button) continue;
      // A button without a main_idx property is marked inactive; without the isValid test its
      // toInt() of 0 would light it up on the first tab.
      const QVariant main_idx = button->property("main_idx");
      button->setProperty("active", main_idx.isValid() && main_idx.toInt() == index);
      // A style sheet rule that depends on a dynamic property is not applied again when the
      // property changes; unpolish and polish force it.
      button->style()->unpolish(button);
      button->style()->polish(button);
    }
  }
  // The position text decides which navigation is visible: the side positions hide the tab bar and
  // refresh the sidebar buttons, the two "2" positions hide both sidebar and tab bar, and every
  // other value shows the plain tab bar.
  if (pos_str == QLatin1String("Sol") || pos_str == QStringLiteral("Sağ")) {
    tabs->tabBar()->hide();
    _update_sidebar_buttons();
  } else if (pos_str == QStringLiteral("Üst 2") || pos_str == QLatin1String("Alt 2")) {
    sidebar_container->hide();
    tabs->tabBar()->hide();
  } else {
    sidebar_container->hide();
    tabs->tabBar()->show();
  }
  // The refresh runs 50 ms later, after this handler has returned. With the window as context, the
  // timer's call is dropped if the window is destroyed first. navigate_to_item relies on this
  // delay being there: it keeps its hit for the refill that follows.
  QTimer::singleShot(50, this, [this] { update_all_displays(false); });
}

// Shows the prompt with the page's label filled in, and offers the open button only when a
// callback is given. The callback runs after the box has closed.
void ZivazezEdovaRaz::_show_empty_combo_prompt(const QString& page_label, std::function<void()> open_callback) {
  const QString template_text = lang.get(
      QStringLiteral("empty_combo_prompt"),
      QStringLiteral("This list is empty.\nIf you want to predefine items, please open \"{page}\"."));
  QString message;
  {
    // Fills {page} and reads {{ }} as literal braces; any other placeholder or a lone brace leaves
    // the template as written.
    bool ok = true;
    // With the label "Depots", "Open {page} {{now}}" becomes "Open Depots {now}". "Open {name}"
    // stops at the brace, and the text built so far is thrown away for the untouched template.
    for (int i = 0; i < template_text.size() && ok; ++i) {
      const QChar c = template_text.at(i);
      if (c == QLatin1Char('{')) {
        if (i + 1 < template_text.size() && template_text.at(i + 1) == QLatin1Char('{')) {
          message += QLatin1Char('{');
          ++i;
        } else if (template_text.mid(i, 6) == QLatin1String("{page}")) {
          message += page_label;
          // Five here and one from the loop step over the six characters of "{page}".
          i += 5;
        } else {
          ok = false;
        }
      } else if (c == QLatin1Char('}')) {
        if (i + 1 < template_text.size() && template_text.at(i + 1) == QLatin1Char('}')) {
          message += QLatin1Char('}');
          ++i;
        } else {
          ok = false;
        }
      } else {
        message += c;
      }
    }
    if (!ok) message = template_text;
  }

  QMessageBox box(this);
  box.setIcon(QMessageBox::Warning);
  box.setWindowTitle(lang.get(QStringLiteral("info"), QStringLiteral("Info")));
  box.setText(message);
  QPushButton* open_button = nullptr;
  if (open_callback)
    open_button = box.addButton(lang.get(QStringLiteral("open_page"), QStringLiteral("Open Page")), QMessageBox::ActionRole);
  QPushButton* ok_button = box.addButton(lang.get(QStringLiteral("ok"), QStringLiteral("OK")), QMessageBox::RejectRole);
  // With the escape button set, Esc or closing the box counts as OK and never as opening the page.
  box.setEscapeButton(ok_button);
  box.exec();
  if (!open_button || box.clickedButton() != open_button) return;
  // The callback is the caller's code; a std::exception from it is logged here and goes no
  // further.
  try {
    open_callback();
  } catch (const std::exception& e) {
    qCCritical(lc_config).noquote() << QStringLiteral("Empty combo navigation failed: ") + QString::fromUtf8(e.what());
  }
}

// F1 to F12 open main tabs 0 to 11, and Ctrl+1 to Ctrl+9 open sub-tabs 0 to 8. The shortcuts are
// made without looking at how many tabs exist: QTabWidget ignores a main index that is too high,
// and _switch_sub_tab checks its own range.
void ZivazezEdovaRaz::_create_shortcuts() {
  for (int index = 0; index < 12; ++index) {
    auto* action = new QAction(QStringLiteral("Go to Tab ") + QString::number(index + 1), this);
    // Relies on Qt numbering the function keys in sequence, so Key_F1 + 4 is F5.
    action->setShortcut(QKeySequence(Qt::Key_F1 + index));
    connect(action, &QAction::triggered, this, [this, index] { tabs->setCurrentIndex(index); });
    // A shortcut works only once its action is added to a widget; being the action's parent is not
    // enough.
    addAction(action);
  }
  for (int i = 0; i < 9; ++i) {
    auto* action = new QAction(QStringLiteral("Go to Sub-Tab ") + QString::number(i + 1), this);
    action->setShortcut(QKeySequence(QStringLiteral("Ctrl+") + QString::number(i + 1)));
    connect(action, &QAction::triggered, this, [this, i] { _switch_sub_tab(i); });
    addAction(action);
  }
}

// Gives the calculator button's text for a key, or nullopt when the calculator has no use for it
// and the key should be handled elsewhere. Digits come from the distance to Key_0: Key_7 is 7
// above it and gives "7".
std::optional<QString> ZivazezEdovaRaz::calculator_button_for_key(int key) {
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return QString(QChar(QLatin1Char('0' + (key - Qt::Key_0))));
  switch (key) {
    case Qt::Key_Enter:
    case Qt::Key_Return:
      return QStringLiteral("=");
    case Qt::Key_Backspace:
      return QStringLiteral("<-");
    case Qt::Key_Delete:
      return QStringLiteral("C");
    case Qt::Key_Plus:
      return QStringLiteral("+");
    case Qt::Key_Minus:
      return QStringLiteral("-");
    case Qt::Key_Asterisk:
      return QStringLiteral("*");
    case Qt::Key_Slash:
      return QStringLiteral("/");
    case Qt::Key_Period:
    // Comma and period both enter the decimal point as ".", so either keyboard habit works.
    case Qt::Key_Comma:
      return QStringLiteral(".");
    case Qt::Key_ParenLeft:
      return QStringLiteral("(");
    case Qt::Key_ParenRight:
      return QStringLiteral(")");
    default:
      return std::nullopt;
  }
}

// The order of the tests matters. The dashboard's keys come first, then the calculator's, then
// Escape as the way back to the first tab, and what is left goes to QMainWindow. Each handled key
// is accepted and returns, so it cannot act twice.
void ZivazezEdovaRaz::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (_dashboard_shown()) {
    if (key >= Qt::Key_1 && key <= Qt::Key_6) {
      // The digit is the tab index itself: 1 opens index 1, the second tab, and 6 opens index 6.
      // Index 0 has no digit here.
      tabs->setCurrentIndex(key - Qt::Key_0);
      event->accept();
      return;
    }
    // Taken without any action, so on the dashboard Escape does not reach the general rule below.
    if (key == Qt::Key_Escape) {
      event->accept();
      return;
    }
  }
  if (tools_tab_widget && tabs->currentWidget() == tools_tab_widget.data()) {
    auto* tools = qobject_cast<QTabWidget*>(tools_tab_widget.data());
    QWidget* page = tools ? tools->currentWidget() : nullptr;
    // Keys go to the calculator only while the tools sub-tab holding its display is current.
    // isAncestorOf does not count the widget itself, hence the separate comparison with the page.
    if (page && calc_display && (calc_display.data() == page || page->isAncestorOf(calc_display))) {
      // Escape has no calculator button, so it falls through and still leads to the first tab.
      if (const auto button = calculator_button_for_key(key)) {
        utility_manager->_on_calc_button_click(*button);
        event->accept();
        return;
      }
    }
  }
  if (key == Qt::Key_Escape) {
    tabs->setCurrentIndex(0);
    event->accept();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Search hits

namespace {

// Selects the first row whose key cell holds `id` under UserRole and scrolls it into view. Read
// through the model, so a lazy model hands over its later rows until the row is found.
bool select_row_by_key(QAbstractItemView* table, int key_column, const QString& id) {
  QAbstractItemModel* model = table->model();
  if (!model) return false;
  // The loop has no end condition of its own: it stops at a match, or when the row lies past
  // rowCount() and the model has nothing more to fetch.
  for (int row = 0;; ++row) {
    while (row >= model->rowCount() && model->canFetchMore(QModelIndex())) model->fetchMore(QModelIndex());
    if (row >= model->rowCount()) return false;
    const QModelIndex key_cell = model->index(row, key_column);
    const QVariant data = key_cell.data(Qt::UserRole);
    // A cell without a key is skipped before the text comparison, because its text would be empty
    // and would match an empty id.
    if (!data.isValid() || data.isNull() || data.toString() != id) continue;
    table->selectionModel()->select(key_cell, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // NoUpdate moves the current cell without touching the row selection made just above.
    table->selectionModel()->setCurrentIndex(key_cell, QItemSelectionModel::NoUpdate);
    table->scrollTo(key_cell);
    return true;
  }
}

// Makes current the page of `category` that holds `target`, when there is one.
void show_page_holding(QWidget* category, QWidget* target) {
  // A category that is not a tab widget has no pages to change, so the call then does nothing.
  auto* pages = qobject_cast<QTabWidget*>(category);
  if (!pages) return;
  for (int i = 0; i < pages->count(); ++i) {
    QWidget* page = pages->widget(i);
    if (page && (page == target || page->isAncestorOf(target))) {
      pages->setCurrentIndex(i);
      return;
    }
  }
}

// Keeps "no number" apart from 0: a missing value or a text such as "abc" gives nullopt, while "3"
// gives 3. Read as a plain int, a missing sub_idx would open the first sub-tab.
std::optional<int> optional_int(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return std::nullopt;
  bool ok = false;
  const int number = value.toInt(&ok);
  if (!ok) return std::nullopt;
  return number;
}

}  // namespace

void ZivazezEdovaRaz::_add_search_result(const QString& result_type, const QString& name, const QString& details,
                                         const QVariantMap& data) {
  if (utility_manager) utility_manager->_add_search_result(result_type, name, details, data);
}

// Opens the place a search hit stands for, chosen by its "type". Navigation, definition and debt
// hits finish inside their own branch. Person, repair and transaction hits only fill category,
// table and key_column and then share the ending, which opens the tab, selects the row and keeps
// the hit for a later refill. An unknown type changes nothing.
void ZivazezEdovaRaz::navigate_to_item(const QVariantMap& data) {
  const QString type = data.value(QStringLiteral("type")).toString();
  const QString id = data.value(QStringLiteral("id")).toString();
  if (!tabs) return;

  if (type == QLatin1String("navigation")) {
    const std::optional<int> main_idx = optional_int(data.value(QStringLiteral("main_idx")));
    const std::optional<int> sub_idx = optional_int(data.value(QStringLiteral("sub_idx")));
    if (main_idx && *main_idx >= 0 && *main_idx < tabs->count()) tabs->setCurrentIndex(*main_idx);
    // Resolved after the main tab has changed. Without a usable main_idx, the sub-tab is applied
    // to the page already shown.
    if (sub_idx) {
      QTabWidget* sub_tabs = _resolve_sub_tab_widget(tabs->currentWidget());
      if (sub_tabs && *sub_idx >= 0 && *sub_idx < sub_tabs->count()) sub_tabs->setCurrentIndex(*sub_idx);
    }
    _update_current_screen_label(main_idx);
    return;
  }

  QWidget* category = nullptr;
  QAbstractItemView* table = nullptr;
  int key_column = 0;
  bool show_holding_page = false;
  if (type == QLatin1String("person") || type == QLatin1String("repair")) {
    const bool person = type == QLatin1String("person");
    category = person ? contacts_tab_widget.data() : repair_tab_widget.data();
    if (!category) return;
    table = person ? person_table.data() : repair_table.data();
    show_holding_page = true;
  } else if (type == QLatin1String("product_def") || type == QLatin1String("scrap_def") ||
             type == QLatin1String("ziynet_def")) {
    // The one name serves as the key into stock_widgets and as the end of the page's object name:
    // "scrap_def" gives "Scrap" and "product_definitions_Scrap".
    const QString stock_type = type == QLatin1String("product_def") ? QStringLiteral("Product")
                               : type == QLatin1String("scrap_def") ? QStringLiteral("Scrap")
                                                                    : QStringLiteral("Ziynet");
    // Looked up first: a type whose definitions page was never built changes nothing on screen.
    const QVariantMap def_form = stock_widgets.value(stock_type).value(QStringLiteral("def_form")).toMap();
    table = registry_widget<QTableWidget>(def_form, QStringLiteral("table"));
    if (!table || !stocks_tab_widget) return;
    tabs->setCurrentWidget(stocks_tab_widget);
    if (auto* stocks = qobject_cast<QTabWidget*>(stocks_tab_widget.data())) {
      for (int i = 0; i < stocks->count(); ++i) {
        QWidget* page = stocks->widget(i);
        if (page && page->objectName() == QStringLiteral("product_definitions_") + stock_type) {
          stocks->setCurrentIndex(i);
          break;
        }
      }
    }
    select_row_by_key(table, 0, id);
    return;
  } else if (type == QLatin1String("debt")) {
    if (!accounts_tab_widget) return;
    // The tab opens before the record is looked up, so a debt that is no longer found still leads
    // to the accounts page.
    tabs->setCurrentWidget(accounts_tab_widget);
    if (!debt_manager) return;
    const std::optional<core::db::DebtRecord> record = debt_manager->find_by_id(id);
    if (!record) return;
    // Receivables and payables have separate tables, and the hit carries only an id, so the record
    // tells which one to search. Any type other than "Receivable" is looked for among the
    // payables.
    table = record->record_type == QLatin1String("Receivable") ? receivables_table.data() : payables_table.data();
    if (table) select_row_by_key(table, 0, id);
    return;
  } else if (type == QLatin1String("transaction")) {
    // A movement hit names its account's manager; the account is picked first, which redraws
    // the movement list the row is then looked up in.
    const QString manager_id = data.value(QStringLiteral("manager_id")).toString();
    QComboBox* selector = nullptr;
    // Cash managers are asked before card managers; an id known to neither returns before any tab
    // has changed.
    if (cash_managers && cash_managers->contains(manager_id)) {
      selector = cash_account_selector_combo;
      table = cash_transaction_table;
    } else if (card_managers && card_managers->contains(manager_id)) {
      selector = card_account_selector_combo;
      table = card_transaction_table;
    } else {
      return;
    }
    category = cash_tab_widget.data();
    if (!category) return;
    if (!selector || !table) {
      tabs->setCurrentWidget(category);
      return;
    }
    const int entry = selector->findData(manager_id);
    // An account missing from the selector leaves the choice as it is, and the row is then looked
    // for in the list already shown.
    if (entry >= 0) selector->setCurrentIndex(entry);
    key_column = 1;
    show_holding_page = true;
  } else {
    return;
  }

  // Remembered before the switch, because only a real change of main tab brings the delayed
  // refresh that the code below prepares for.
  const int main_before = tabs->currentIndex();
  tabs->setCurrentWidget(category);
  if (!table) return;
  if (show_holding_page) show_page_holding(category, table);
  // The previous hit and its watcher go before the new row is selected, so no old connection
  // reacts to this selection.
  _forget_navigation_target();
  if (!select_row_by_key(table, key_column, id) || tabs->currentIndex() == main_before) return;

  // The tab change refreshes its page a moment later; a refill there drops this selection.
  navigation_table_ = table;
  navigation_id_ = id;
  // Both connections below use this object as their context, so deleting it in
  // _forget_navigation_target cuts them together.
  auto* watch = new QObject(this);
  navigation_watch_ = watch;
  connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, watch, [this, table, key_column] {
    // An empty selection is the refill emptying the table; another row is the user's choice.
    const QString chosen = ui_widgets::selected_row_key(table, key_column);
    if (!chosen.isEmpty() && chosen != navigation_id_) _forget_navigation_target();
  });
  // Connected after the tab has been switched, so the switch made above does not trigger it; only
  // the next tab change drops the hit.
  connect(tabs, &QTabWidget::currentChanged, watch, [this] { _forget_navigation_target(); });
}

// Selects the kept hit again after its table was filled anew. It works once: the hit is forgotten
// before the row is selected, so later refills leave the user's selection alone. Other tables are
// ignored.
void ZivazezEdovaRaz::_table_refilled(QAbstractItemView* table) {
  if (!table || table != navigation_table_) return;
  // Copied because _forget_navigation_target clears the member.
  const QString id = navigation_id_;
  // The movement lists keep the id in column 1, every other searched table in column 0.
  const int key_column = (table == cash_transaction_table || table == card_transaction_table) ? 1 : 0;
  _forget_navigation_target();
  select_row_by_key(table, key_column, id);
}

// Can be called with nothing kept: deleting a null watcher does nothing, and the other two members
// are simply emptied again.
void ZivazezEdovaRaz::_forget_navigation_target() {
  delete navigation_watch_.data();
  navigation_table_ = nullptr;
  navigation_id_.clear();
}
