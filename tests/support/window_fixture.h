#pragma once

// A signed-in main window on a seeded profile, with the window's runtime services off and every
// address it may reach (both rates feeds, the cloud service) pointing at loopback servers of the
// test.

#include "support/test_database.h"
#include "support/window_parts.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QWidget;
class ZivazezEdovaRaz;

namespace cloud_standin {
class LoopbackServer;
}

namespace testsupport {

class WindowTest : public DatabaseTest {
 public:
  WindowTest();
  ~WindowTest() override;

 protected:
  void SetUp() override;
  void TearDown() override;

  // A new window on `profile_name` (made by SetUp as "Merkez"); no user: the built-in administrator.
  testsupport::OwnedWindow open_window(const std::optional<QVariantMap>& user = std::nullopt,
                                       const QString& profile_name = QStringLiteral("Merkez"));
  QString add_profile(const QString& name);

  // Session user records as the sign-in hands them to the window (all seven keys).
  static QVariantMap admin_user(const QString& name = QStringLiteral("Yönetici"));
  static QVariantMap employee_user(const QString& name, const QStringList& permissions,
                                   const QStringList& depots = {}, const QStringList& cash_accounts = {},
                                   const QStringList& card_accounts = {});

  // Whether both rates feeds answer with rates (from SetUp on) or fail as a feed that is down.
  void serve_rates(bool on) { rates_served_->store(on); }
  // Requests the rates feeds received.
  int rates_requests() const { return rates_hits_->load(); }
  // steady_clock nanoseconds of the first rates request, 0 before it.
  long long first_rates_request_ns() const { return first_rates_hit_ns_->load(); }

  QString profile_id;

 private:
  std::unique_ptr<cloud_standin::LoopbackServer> rates_server_;
  std::shared_ptr<std::atomic<bool>> rates_served_ = std::make_shared<std::atomic<bool>>(true);
  std::shared_ptr<std::atomic<int>> rates_hits_ = std::make_shared<std::atomic<int>>(0);
  std::shared_ptr<std::atomic<long long>> first_rates_hit_ns_ = std::make_shared<std::atomic<long long>>(0);
};

// Puts the shipped Turkish texts (lang/TR.json under `source_dir`) in place of the fixture's few;
// windows opened afterwards read them.
bool use_shipped_language(const QString& source_dir);

// Collects "logger - LEVEL - message" for every log line written while it lives (levels as the
// program's log handler names them).
class LogLines {
 public:
  LogLines();
  ~LogLines();
  LogLines(const LogLines&) = delete;
  LogLines& operator=(const LogLines&) = delete;
  QStringList lines() const;
  int count_containing(const QString& text) const;
};

// The texts of the language file the fixture writes.
inline constexpr const char* TEST_APP_TITLE = "Ridoda Test";

// Waits for the next modal widget (polling, up to `timeout_ms`), hands it to `act`, which closes it
// (clicks a button, rejects). The returned text is the modal's message-box text or window title,
// filled in once it was seen.
std::shared_ptr<QString> on_next_modal(std::function<void(QWidget*)> act, int timeout_ms = 60000);
// Presses the button of the next message box whose text is `button_text` (any button when empty).
std::shared_ptr<QString> answer_next_message_box(const QString& button_text = QString());

}  // namespace testsupport
