// The assistant tab offscreen, its worker talking to the cloud stand-in over loopback.

#include "cloud_standin/standin_server.h"
#include "core/account/tenant_manager.h"
#include "core/database/readonly_account.h"
#include "core/records/data_manager.h"
#include "modules/ai/ai_agent_worker.h"
#include "support/held_answer.h"
#include "support/standin_session.h"
#include "support/window_fixture.h"
#include "support/window_parts.h"
#include "ui/ai/ai_tab.h"
#include "ui/context/app_services.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <utility>

namespace {

// Both the request counts and the queued replies are keyed by this path, so it has to match the
// one the worker posts to.
const std::string kAsk = "/api/ai/ask.php";

class AiTabTest : public testsupport::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    core::ensure_read_only_account(db());
    standin.start();
    standin.set_ai_query("SELECT name AS Profil, 'Açık' AS Durum FROM profiles ORDER BY name");
    // Has to be set before the sign-in and the window build, which both send requests.
    qputenv("RIDODA_CLOUD_URL", QByteArray::fromStdString(standin.base_url()));
    // Signed in first: the window's own requests at its build go to this stand-in too.
    testsupport::sign_in_to_standin(standin, core::TenantManager());
    window = open_window();
    // The tab is built on its own from the window's services, not taken out of the window. It
    // keeps using those services, so the window must outlive it.
    tab = std::make_unique<AITab>(&testsupport::part<AppServices>(*window));
    tab->resize(1024, 600);
    tab->show();
    tab->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tab.get()));
  }
  void TearDown() override {
    tab.reset();
    ai::AIAgentWorker::wait_for_running_workers();
    // Later windows of this process must not find a signed-in account.
    testsupport::part<AppServices>(*window).tenant_manager->clear_account_record();
    window.reset();
    standin.stop();
    WindowTest::TearDown();
  }

  // Both controls must be enabled, so a tab that gives back just one of them still counts as busy.
  bool idle() const { return tab->send_btn->isEnabled() && tab->question_input->isEnabled(); }
  // qWaitFor keeps the event loop turning, which lets the worker's results reach the tab. A
  // timeout after 60 seconds is a non-fatal failure, so the test goes on to its own checks.
  void wait_idle() { EXPECT_TRUE(QTest::qWaitFor([&] { return idle(); }, 60000)); }
  QString chat() const { return tab->chat_display->toPlainText(); }

  // Declared before the window and the tab: members are destroyed in reverse order, so the server
  // outlives both.
  cloud_standin::CloudStandin standin{cloud_standin::StandinSettings{}};
  testsupport::OwnedWindow window;
  std::unique_ptr<AITab> tab;
};

TEST_F(AiTabTest, StartsEmptyWithTheWelcomeText) {
  EXPECT_EQ(tab->quota_label->text(), QStringLiteral("Kalan Soru Hakki: -/100"));
  EXPECT_TRUE(chat().contains(QStringLiteral("Ridoda AI Asistanina Hosgeldiniz!")));
  EXPECT_EQ(tab->history_list->count(), 0);
  EXPECT_EQ(tab->send_btn->text(), QStringLiteral("Gonder"));
  EXPECT_EQ(tab->send_btn->objectName(), QStringLiteral("primaryButton"));
  EXPECT_EQ(tab->question_input->placeholderText(), QStringLiteral("Sorunuzu buraya yazin..."));
  EXPECT_EQ(tab->history_list->width(), 250);
}

TEST_F(AiTabTest, BlankQuestionDoesNothing) {
  const QString before = chat();
  tab->question_input->setText(QStringLiteral("   "));
  // Both ways of sending are tried. The three spaces must still be in the field afterwards, so the
  // blank check may not rewrite the input.
  QTest::keyClick(tab->question_input, Qt::Key_Return);
  QTest::mouseClick(tab->send_btn, Qt::LeftButton);
  EXPECT_EQ(tab->question_input->text(), QStringLiteral("   "));
  EXPECT_EQ(chat(), before);
  EXPECT_EQ(tab->history_list->count(), 0);
  EXPECT_TRUE(idle());
  EXPECT_TRUE(standin.received(kAsk).empty());
}

TEST_F(AiTabTest, EnterAndClickAskAlike) {
  tab->question_input->setText(QStringLiteral("  Profiller?  "));
  QTest::keyClick(tab->question_input, Qt::Key_Return);
  // Read before any wait, so the lock, the emptied field and the history entry must come from the
  // key press itself and not from the reply.
  EXPECT_FALSE(tab->send_btn->isEnabled());
  EXPECT_FALSE(tab->question_input->isEnabled());
  EXPECT_EQ(tab->question_input->text(), QString());
  ASSERT_EQ(tab->history_list->count(), 1);
  // The question was typed with two spaces on each side; history and chat get it trimmed.
  EXPECT_EQ(tab->history_list->item(0)->text(), QStringLiteral("Profiller?"));
  EXPECT_TRUE(chat().contains(QStringLiteral("👤 Siz: Profiller?")));
  wait_idle();
  // The counter shows "-" until a first answer arrives, then 99.
  EXPECT_EQ(tab->quota_label->text(), QStringLiteral("Kalan Soru Hakki: 99/100"));
  EXPECT_TRUE(chat().contains(QStringLiteral("⚙️ Yapay zeka düşünüyor...")));
  EXPECT_TRUE(chat().contains(QStringLiteral("⚙️ Veritabanınız inceleniyor...")));
  EXPECT_TRUE(chat().contains(QStringLiteral("🤖 Ridoda AI:")));
  // The profile name does not occur in the question or the SQL, so finding it shows that the query
  // ran on the database. The HTML is read because the plain text has no table tags.
  EXPECT_TRUE(tab->chat_display->toHtml().contains(QStringLiteral("Merkez")));
  EXPECT_TRUE(tab->chat_display->toHtml().contains(QStringLiteral("<table")));
  // Disabling the field takes the focus away, so the tab has to give it back for the next
  // question.
  EXPECT_EQ(tab->focusWidget(), tab->question_input);

  tab->question_input->setText(QStringLiteral("İkinci soru"));
  QTest::mouseClick(tab->send_btn, Qt::LeftButton);
  EXPECT_FALSE(idle());
  wait_idle();
  ASSERT_EQ(tab->history_list->count(), 2);
  EXPECT_EQ(tab->history_list->item(1)->text(), QStringLiteral("İkinci soru"));
  EXPECT_EQ(tab->quota_label->text(), QStringLiteral("Kalan Soru Hakki: 98/100"));
  // One question takes two requests, so two questions make 4, while the quota falls by one per
  // question: 99, then 98.
  EXPECT_EQ(standin.received(kAsk).size(), 4u);
}

TEST_F(AiTabTest, BranchReadsItsOwnCustomersAndTheBossViewEveryBranch) {
  const QString branch = add_profile(QStringLiteral("Şube"));
  db().execute_non_query(QStringLiteral("INSERT INTO persons (id, profile_id, full_name) VALUES "
                                        "(UUID(), %s, 'Merkez Müşteri'), (UUID(), %s, 'Şube Müşteri')"),
                         {profile_id, branch});
  // The SQL names no profile. Whatever narrows the rows to one branch must therefore come from the
  // application, according to the data manager in use.
  standin.set_ai_query("SELECT full_name AS Musteri FROM persons ORDER BY full_name");
  const auto ask = [&] {
    // Emptied before each question, so that rows from the first answer cannot satisfy the checks
    // on the second.
    tab->chat_display->clear();
    tab->question_input->setText(QStringLiteral("Müşteriler?"));
    QTest::mouseClick(tab->send_btn, Qt::LeftButton);
    wait_idle();
    return chat();
  };
  const QString own = ask();
  EXPECT_TRUE(own.contains(QStringLiteral("Merkez Müşteri"))) << own.toStdString();
  EXPECT_FALSE(own.contains(QStringLiteral("Şube Müşteri"))) << own.toStdString();

  core::db::AggregateDataManager boss(db(), {profile_id, branch}, {{profile_id, "Merkez"}, {branch, "Şube"}});
  // Only the data manager is swapped; tab, question and SQL stay the same. The services hold a
  // bare pointer to a local object, so the old one is put back as soon as the answer is in, before
  // boss goes out of scope.
  core::db::DataManager* opened = std::exchange(testsupport::part<AppServices>(*window).data_manager, &boss);
  const QString every = ask();
  testsupport::part<AppServices>(*window).data_manager = opened;
  EXPECT_TRUE(every.contains(QStringLiteral("Merkez Müşteri"))) << every.toStdString();
  EXPECT_TRUE(every.contains(QStringLiteral("Şube Müşteri"))) << every.toStdString();
}

TEST_F(AiTabTest, ErrorLeavesTheQuotaAndIsShownAsText) {
  tab->question_input->setText(QStringLiteral("Profiller?"));
  QTest::keyClick(tab->question_input, Qt::Key_Return);
  wait_idle();
  // The body carries no message, so the limit text expected below has to come from the client's
  // handling of status 429.
  standin.queue_reply(kAsk, cloud_standin::CannedReply{429, {}, "{}"});
  tab->question_input->setText(QStringLiteral("Bir daha"));
  QTest::keyClick(tab->question_input, Qt::Key_Return);
  wait_idle();
  EXPECT_TRUE(chat().contains(QStringLiteral("❌ Hata: Günlük 100 soruluk yapay zeka limitinizi doldurdunuz.")));
  EXPECT_EQ(tab->quota_label->text(), QStringLiteral("Kalan Soru Hakki: 99/100"));

  // The message contains markup on purpose. Inserted as HTML, its tags would vanish from the plain
  // text and the literal comparison below would fail.
  standin.queue_reply(kAsk, cloud_standin::CannedReply{500, {}, R"({"message": "<b>kalın</b> & <img src=x>"})"});
  tab->question_input->setText(QStringLiteral("Üçüncü"));
  QTest::mouseClick(tab->send_btn, Qt::LeftButton);
  wait_idle();
  EXPECT_TRUE(chat().contains(QStringLiteral("❌ Hata: Sunucu Hatası: <b>kalın</b> & <img src=x>")));
  EXPECT_EQ(tab->quota_label->text(), QStringLiteral("Kalan Soru Hakki: 99/100"));
}

TEST_F(AiTabTest, ClosedTabAbandonsItsQuestion) {
  testsupport::HeldAnswer answer;
  // The reply stays held until let_go, which keeps the worker in the middle of its request while
  // the tab is closed.
  standin.queue_reply(kAsk, cloud_standin::CannedReply{200, {}, R"({"status": "ok", "message": {"content": "geç"}})",
                                                       std::chrono::milliseconds(0), answer.until()});
  tab->question_input->setText(QStringLiteral("Yavaş soru"));
  QTest::keyClick(tab->question_input, Qt::Key_Return);
  (void)QTest::qWaitFor([&] { return standin.received(kAsk).size() == 1u; }, 60000);
  // The result of the wait is dropped because this count decides. The request must have arrived
  // before the tab closes, or the test would not cover a question under way.
  EXPECT_EQ(standin.received(kAsk).size(), 1u);
  tab.reset();
  ai::AIAgentWorker::wait_for_running_workers();
  // Back with the answer still held: the closed tab's worker did not wait for it.
  EXPECT_FALSE(answer.let_go_by_limit());
  answer.let_go();
  // Delivers whatever the worker still had queued for the closed tab, so a late call into the
  // destroyed object would show up here.
  QCoreApplication::processEvents();
  // processEvents does not carry out deferred deletions outside a running event loop, so they are
  // sent explicitly.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(AiTabTest, DISABLED_Screenshot) {
  const QString folder = qEnvironmentVariable("RIDODA_SCREENSHOT_DIR");
  if (folder.isEmpty()) GTEST_SKIP() << "RIDODA_SCREENSHOT_DIR not set";
  add_profile(QStringLiteral("Kadıköy Şube"));
  add_profile(QStringLiteral("Bakırköy Şube"));
  standin.set_ai_query(
      "SELECT name AS Profil, IF(is_active = 1, 'Açık', 'Kapalı') AS Durum, DATE_FORMAT(created_at, '%d.%m.%Y') AS "
      "`Açılış` FROM profiles ORDER BY name");
  tab->resize(1024, 768);
  tab->question_input->setText(QStringLiteral("Hangi profillerim var?"));
  QTest::keyClick(tab->question_input, Qt::Key_Return);
  wait_idle();
  // Typed but not sent, so the picture shows a filled input field below a finished answer.
  tab->question_input->setText(QStringLiteral("Kasalarimda toplam ne kadar param var?"));
  EXPECT_TRUE(tab->grab().save(folder + QStringLiteral("/ai_tab.png")));
}

}  // namespace
