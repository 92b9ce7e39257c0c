/*
 * Opens a window, waits out its startup phase and brings the page with the person table to the
 * front, so that a test can begin with clicks and keys. Tests write persons through the window's
 * own manager, call refill() to load them into the list, and read the result from the table's
 * model or straight from the database. The list is read asynchronously, so shown() and row_of()
 * return whatever rows are in at that moment. The crm pointer leads into the window and is valid
 * until TearDown resets it.
 */
#pragma once

// A signed-in window showing the person management page, with scripted prompts and small
// helpers that type, click and read the database as the shop's staff would see it.

#include "core/records/records_people.h"
#include "modules/crm/person_manager.h"
#include "support/scripted_prompts.h"
#include "support/typed_keys.h"
#include "support/window_fixture.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"
#include "ui/customers/crm_manager.h"
#include "ui/customers/customers_widgets.h"
#include "ui/window/shell_widgets.h"
#include "support/window_settled.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace persontest {

class PersonScreenTest : public testsupport::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    win = open_window();
    // A fatal failure here makes the test framework skip the test body, so no test runs on a
    // half-started window.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !testsupport::part<AppServices>(*win)._startup_phase; }, 120000));
    crm = &testsupport::part<crm::CRMManager>(*win);
    testsupport::part<QMainWindow>(*win).resize(1024, 768);
    testsupport::part<QMainWindow>(*win).show();
    testsupport::part<ShellWidgets>(*win).tabs->setCurrentWidget(
        testsupport::part<ShellWidgets>(*win).contacts_tab_widget);
    show_management_page();
    ASSERT_TRUE(testsupport::wait_past_timers(80));  // the tab change's refresh
  }

  void TearDown() override {
    // The window goes first, while what the base fixture set up still stands.
    win.reset();
    WindowTest::TearDown();
  }

  void show_management_page() {
    auto* customers = qobject_cast<QTabWidget*>(testsupport::part<ShellWidgets>(*win).contacts_tab_widget.data());
    // The page is found by the table it contains, so the order of the tabs may change without
    // breaking the tests.
    for (int i = 0; i < customers->count(); ++i)
      if (customers->widget(i)->isAncestorOf(testsupport::part<CustomersWidgets>(*win).person_table))
        customers->setCurrentIndex(i);
  }

  QString add_person(const QString& name, const QString& phone = QString(), const QString& address = QString()) {
    core::db::Person person;
    person.full_name = name;
    person.phone_number = phone;
    person.address = address;
    testsupport::part<AppServices>(*win).person_manager->add_item(person);
    // Read after add_item, which fills the id in. The list on screen is not refreshed here.
    return person.id;
  }

  QTableView* table() const { return testsupport::part<CustomersWidgets>(*win).person_table; }

  // The list read again and its rows in.
  void refill() {
    // The spy must exist before the update starts, or a signal sent during the call would be
    // missed.
    QSignalSpy refilled(crm, &crm::CRMManager::person_list_refilled);
    crm->update_person_list_display();
    // The signal alone could come from an earlier read, so no read may be pending either.
    ASSERT_TRUE(QTest::qWaitFor([&] { return refilled.count() > 0 && !crm->person_list_read_pending(); }, 120000));
  }

  // The texts of a column, row by row, as the list shows them.
  QStringList shown(int column = 0) const {
    QStringList texts;
    for (int row = 0; row < table()->model()->rowCount(); ++row)
      texts << table()->model()->index(row, column).data().toString();
    return texts;
  }

  // Gives -1 for a name not listed and the first row for a duplicate.
  int row_of(const QString& name) const { return static_cast<int>(shown().indexOf(name)); }

  void click_cell(int row, int column) {
    const QModelIndex cell = table()->model()->index(row, column);
    // A cell outside the viewport has no clickable position, so it is scrolled into view first.
    table()->scrollTo(cell);
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, table()->visualRect(cell).center());
  }

  QPushButton* add_button() const {
    return testsupport::part<ShellWidgets>(*win).contacts_tab_widget->findChild<QPushButton*>(
        QStringLiteral("primaryButton"));
  }
  QPushButton* clear_button() const {
    for (QPushButton* button : testsupport::part<ShellWidgets>(*win).contacts_tab_widget->findChildren<QPushButton*>())
      if (button->text() == testsupport::part<AppServices>(*win).lang[QStringLiteral("clear_form")]) return button;
    return nullptr;
  }

  // Typed key by key.
  void type_into(QLineEdit* entry, const QString& text) {
    entry->clear();
    testsupport::type_keys(entry, text);
  }

  QStringList column_values(const QString& sql, const QVariantList& params = {}) {
    QStringList out;
    for (const auto& row : db().fetch_all(sql, params)) out << row.first().toString();
    return out;
  }

  QStringList live_names() {
    return column_values(QStringLiteral("SELECT full_name FROM persons WHERE profile_id = %s AND is_deleted = 0 "
                                        "ORDER BY full_name"),
                         {profile_id});
  }

  // Declared before the window, so it is destroyed after it.
  testsupport::ScriptedPrompts prompts;
  testsupport::OwnedWindow win;
  crm::CRMManager* crm = nullptr;
};

}  // namespace persontest
