/*
 * Opens one window per test, waits until its start-up phase is over, and reaches services and
 * widgets through that window's parts. Persons and ledger lines go in through the window's own
 * managers; choose() then drives the picker and blocks until the statement is filled. Tests that
 * send keys call show_active() first, which also fixes the window's size.
 */
#pragma once

// A signed-in window with scripted prompts, shown at 1024 × 768 and active so the accounts page's
// keys reach it, and the helpers its tests seed persons and ledger lines and choose a person with.

#include "core/records/records_people.h"
#include "modules/crm/customer_history_manager.h"
#include "modules/crm/person_manager.h"
#include "support/scripted_prompts.h"
#include "support/statement_filled.h"
#include "support/window_fixture.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"
#include "ui/customers/crm_manager.h"
#include "ui/customers/customers_widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QMainWindow>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace accountstest {

class AccountsPageTest : public testsupport::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    prompts = std::make_unique<testsupport::ScriptedPrompts>();
    win = open_window();
    // A timeout here is a fatal failure in SetUp, so the test body does not run against a window
    // that is still starting.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !testsupport::part<AppServices>(*win)._startup_phase; }, 60000));
  }

  void TearDown() override {
    // The window goes before the prompts, so a message raised while it closes still finds the
    // script in place.
    win.reset();
    prompts.reset();
    WindowTest::TearDown();
  }

  void show_active() {
    testsupport::part<QMainWindow>(*win).resize(1024, 768);
    testsupport::part<QMainWindow>(*win).show();
    // This only requests activation; the wait below confirms it before keys are sent.
    QApplication::setActiveWindow(&testsupport::part<QMainWindow>(*win));
    ASSERT_TRUE(QTest::qWaitForWindowActive(&testsupport::part<QMainWindow>(*win)));
  }

  void add_person(const char* name, const char* phone = "", const char* address = "") {
    testsupport::part<AppServices>(*win).person_manager->add_item(
        core::db::Person{.full_name = QString::fromUtf8(name),
                         .phone_number = QString::fromUtf8(phone),
                         .address = QString::fromUtf8(address)});
  }

  // A plain money line of `person` ("Nakit", "Elden"); its id.
  QString add_event(const char* person, const char* date, const char* currency, double debt, double credit) {
    // Only the original amounts are set, in the line's own currency, with no base amount: 100 and
    // 0 with "USD" make a debt of 100 dollars.
    core::db::CustomerHistoryEvent event{.person_full_name = QString::fromUtf8(person),
                                         .event_date = QString::fromUtf8(date),
                                         .event_type = QStringLiteral("Nakit"),
                                         .description = QStringLiteral("Elden"),
                                         .debt_original = debt,
                                         .credit_original = credit};
    event.currency = QString::fromLatin1(currency);
    testsupport::part<AppServices>(*win).customer_history_manager->add_item(event);
    return event.id;
  }

  // Chooses `name` in the picker and waits for its statement.
  void choose(const char* name) {
    // The person must already be in the picker: findText gives -1 for an unknown name, and index
    // -1 clears the choice instead of failing.
    testsupport::part<CustomersWidgets>(*win).acc_search_combo->setCurrentIndex(
        testsupport::part<CustomersWidgets>(*win).acc_search_combo->findText(QString::fromUtf8(name)));
    wait_for_statement();
  }

  void wait_for_statement() {
    ASSERT_TRUE(testsupport::wait_for_statement(testsupport::part<crm::CRMManager>(*win)));
  }

  std::unique_ptr<testsupport::ScriptedPrompts> prompts;
  testsupport::OwnedWindow win;
};

}  // namespace accountstest
