// Installation B of the two-installation test: this same executable started again by the test
// (RIDODA_ACCEPTANCE_PEER set), with its own data folder, database server and database, signed in
// to the test's cloud stand-in. It takes one command a line on its standard input and answers each
// with one line "@@ <json>" on its standard output; its window runs between commands.

#include "acceptance_window.h"
#include "peer_protocol.h"
#include "profile_rows.h"
#include "scrap_posting.h"

#include "core/account/profile_sync.h"
#include "core/account/tenant_manager.h"
#include "core/http_client.h"
#include "core/records/records_people.h"
#include "modules/crm/person_manager.h"
#include "modules/stock/manual_stock.h"
#include "support/scripted_prompts.h"
#include "support/test_database.h"
#include "support/window_parts.h"
#include "ui/window/main_window.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSocketNotifier>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <memory>

namespace {

using acceptance::kWaitLimitMs;

// Serves commands from standard input against a live window in this process. Serve signs in,
// prints the ready line and spins an event loop; the input notifier gathers bytes, cuts them into
// lines and hands each to run, whose JSON object is printed as the answer. The commands share the
// window, the id of the open profile, the recorded prompts and the done flag. An open has to come
// before the commands that reach through win.
class PeerInstallation : public testsupport::DatabaseTest {
 protected:
  void SetUp() override {
    // Skipped ahead of the base SetUp, so an ordinary test run does no database work here.
    if (!qEnvironmentVariableIsSet(acceptance::kPeerVariable)) GTEST_SKIP() << "runs only as installation B";
    DatabaseTest::SetUp();
  }
  void TearDown() override {
    // gtest calls TearDown even after a skipped SetUp; without the same check the base class would
    // tear down what it never set up.
    if (!qEnvironmentVariableIsSet(acceptance::kPeerVariable)) return;
    // The window goes first, while the database is still there; the base TearDown comes last.
    win.reset();
    set_window_runtime_services_enabled(false);
    core::TenantManager().clear_account_record();
    DatabaseTest::TearDown();
  }

  // The demo account signed in as the cloud sign-in stores it.
  static void sign_in() {
    const QString base = qEnvironmentVariable("RIDODA_CLOUD_URL");
    const auto reply = core::http_client::post_form(
        QUrl(base + QStringLiteral("/api/login.php")),
        {{QStringLiteral("username"), QStringLiteral("demo")},
         {QStringLiteral("password"), QStringLiteral("demo1234")},
         {QStringLiteral("device_name"), QStringLiteral("PC-B")}},
        core::http_client::RequestOptions{});
    // A body that is not JSON throws here, before the ready line is printed, so PeerProcess::start
    // returns false.
    const nlohmann::ordered_json data = nlohmann::ordered_json::parse(reply.body.toStdString())["data"];
    core::TenantManager().save_from_api(nlohmann::ordered_json{
        {"api_token", data["api_token"]}, {"api_token_expires_at", data["api_token_expires_at"]}});
  }

  QString profile_id_of(const QString& name) {
    const auto row = db().fetch_one(QStringLiteral("SELECT id FROM profiles WHERE name = %s"), {name});
    return row ? row->value("id").toString() : QString();
  }

  // Field 0 picks the branch; value() yields an empty string for a field the line lacks, so a
  // short command cannot index past the end. The answer starts as ok, and a branch changes that
  // only where it has a result to report; exceptions pass up to Serve.
  QJsonObject run(const QStringList& command) {
    const QString verb = command.value(0);
    QJsonObject answer{{QStringLiteral("ok"), true}};
    if (verb == QLatin1String("bootstrap")) {
      core::ProfileBootstrapService(db()).run_if_needed();
      QJsonArray names;
      for (const core::Row& row : db().fetch_all(QStringLiteral("SELECT name FROM profiles ORDER BY name")))
        names.append(row.value("name").toString());
      answer.insert(QStringLiteral("profiles"), names);
    } else if (verb == QLatin1String("open")) {
      win.reset();
      win = testsupport::make_window(command.value(1), command.value(1), std::nullopt);
      // qWaitFor keeps the event loop running meanwhile; ok is false if the startup phase outlasts
      // kWaitLimitMs.
      answer.insert(QStringLiteral("ok"), QTest::qWaitFor([this] { return !win->_startup_phase; }, kWaitLimitMs));
      open_profile = profile_id_of(command.value(1));
    } else if (verb == QLatin1String("add_person")) {
      win->person_manager->add_item(core::db::Person{.full_name = command.value(1)});
    } else if (verb == QLatin1String("stock_in")) {
      const stock::ManualStockEntry entry{.product = command.value(2),
                                          .depot = command.value(3),
                                          .quantity = command.value(4).toDouble(),
                                          .description = QStringLiteral("B"),
                                          .price = 2000,
                                          .currency = QStringLiteral("TRY")};
      answer.insert(QStringLiteral("ok"),
                    stock::post_manual_stock(*win->_get_stock_manager(command.value(1)), *win->stock_movement_manager,
                                             command.value(1), QStringLiteral("In"), entry, QStringLiteral("B")));
    } else if (verb == QLatin1String("sell_scrap")) {
      answer.insert(QStringLiteral("sale_id"), acceptance::post_scrap_sale(*win->transaction_service, db(), open_profile,
                                                                           command.value(1), command.value(2).toDouble()));
    } else if (verb == QLatin1String("set_phone")) {
      const auto person =
          win->person_manager->find_by_attribute(QStringLiteral("full_name"), command.value(1));
      answer.insert(QStringLiteral("ok"), person.has_value());
      if (person) win->person_manager->update_item(person->id, {{QStringLiteral("phone_number"), command.value(2)}});
    } else if (verb == QLatin1String("stamped_rows")) {
      // The table name goes into the SQL as it stands, so it must name a table with id and
      // profile_id columns.
      answer.insert(QStringLiteral("rows"), acceptance::stamped_rows(db(), command.value(1), open_profile));
    } else if (verb == QLatin1String("pause_sync")) {
      // No worker counts as paused. requestInterruption only raises a flag; wait blocks this
      // thread until the worker has finished, and gives false after kWaitLimitMs.
      if (QThread* worker = win->_sync_worker) {
        worker->requestInterruption();
        answer.insert(QStringLiteral("ok"), worker->wait(kWaitLimitMs));
      }
    } else if (verb == QLatin1String("resume_sync")) {
      win->_start_sync_worker();
    } else if (verb == QLatin1String("state")) {
      answer.insert(QStringLiteral("queue"), count(QStringLiteral("local_sync_queue")));
      answer.insert(QStringLiteral("conflicts"), count(QStringLiteral("conflict_logs")));
      answer.insert(QStringLiteral("unread_conflicts"), count(QStringLiteral("conflict_logs WHERE is_read = 0")));
      answer.insert(QStringLiteral("conflict_boxes"),
                    calls_titled(QStringLiteral("Senkronizasyon Çakışması")));
      answer.insert(QStringLiteral("rows"), acceptance::profile_rows(db(), open_profile));
      answer.insert(QStringLiteral("sales"), count(QStringLiteral("sales")));
      QJsonArray notices;
      for (const core::Row& row : db().fetch_all(QStringLiteral("SELECT message FROM conflict_logs ORDER BY id")))
        notices.append(row.value("message").toString());
      answer.insert(QStringLiteral("notices"), notices);
    } else if (verb == QLatin1String("quit")) {
      done = true;
    } else {
      answer.insert(QStringLiteral("ok"), false);
    }
    return answer;
  }

  // The text is appended after FROM, so it may carry a WHERE clause, as for the unread conflicts.
  // COUNT(*) yields a row even for an empty table, hence the unchecked dereference.
  qint64 count(const QString& table) {
    return db().fetch_one(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table)->value("n").toLongLong();
  }
  int calls_titled(const QString& title) const {
    int n = 0;
    for (const testsupport::PromptCall& call : prompts.calls()) n += call.title == title ? 1 : 0;
    return n;
  }

  testsupport::ScriptedPrompts prompts;
  testsupport::OwnedWindow win;
  // Empty until open finds the profile by name; the sale and row commands filter on it.
  QString open_profile;
  bool done = false;
};

TEST_F(PeerInstallation, Serve) {
  core::set_window_sync_timing({.poll_seconds = 1, .reconcile_seconds = 60});
  set_window_runtime_services_enabled(true);
  sign_in();
  std::printf("%s\n", acceptance::kReadyLine);
  // Standard output is a pipe here and so fully buffered; without the flush the parent would wait
  // for a line still in the buffer.
  std::fflush(stdout);

  // Keeps an unfinished line between reads, until a later read brings its newline.
  QByteArray pending;
  QEventLoop loop;
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, &loop, [&] {
    char buffer[4096];
    const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (got <= 0) {  // the test has gone
      loop.quit();
      return;
    }
    pending.append(buffer, got);
    // One command at a time: a command's own waits must not read the next one.
    input.setEnabled(false);
    qsizetype end;
    // One read may bring several lines; the complete ones are answered in order, and those after a
    // quit stay unanswered.
    while (!done && (end = pending.indexOf('\n')) >= 0) {
      const QStringList command = QString::fromUtf8(pending.left(end)).split(QLatin1Char('\t'));
      pending.remove(0, end + 1);
      QJsonObject answer;
      // An exception becomes an answer too, so the parent still gets its one line and nothing is
      // thrown through Qt's event loop.
      try {
        answer = run(command);
      } catch (const std::exception& error) {
        answer = QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("error"), QString::fromUtf8(error.what())}};
      }
      // Compact JSON escapes newlines inside strings, so the answer stays on one line. The prefix
      // lets the parent skip gtest's own output on the same stream.
      std::printf("%s%s\n", acceptance::kAnswerPrefix, QJsonDocument(answer).toJson(QJsonDocument::Compact).constData());
      std::fflush(stdout);
    }
    // Bytes that came meanwhile are still in the pipe and wake the notifier again.
    input.setEnabled(true);
    if (done) loop.quit();
  });
  loop.exec();
}

}  // namespace
