// The pairing, linked devices, remote scanner and printer discovery dialogs offscreen, against the
// cloud stand-in and loopback printers.

#include "device_fixture.h"
#include "modules/devices/devices_api.h"
#include "modules/devices_discovery_support.h"
#include "support/screenshot.h"
#include "support/window_parts.h"
#include "support/window_settled.h"
#include "ui/devices/device_management_dialog.h"
#include "ui/devices/device_pairing_dialog.h"
#include "ui/devices/remote_barcode_scanner_dialog.h"
#include "ui/devices/thermal_printer_discovery_dialog.h"

#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

namespace {

using devices::Json;
using devicetest::DeviceTest;

// Decodes a QR code by saving the picture and running the external zbarimg program on it, so the
// code is judged by an independent reader. A failure returns a bracketed text instead of a token,
// and the caller's comparison then fails with the reason in view.
QString zbar_read(const QPixmap& pixmap) {
  // The folder and the picture in it are removed when the function returns.
  QTemporaryDir folder;
  const QString png = folder.filePath(QStringLiteral("qr.png"));
  if (!pixmap.save(png)) return QStringLiteral("<not saved>");
  QProcess zbar;
  // With -q the summary is left out and with --raw the symbol type prefix, so the output is the
  // bare content plus a line end that trimmed() removes.
  zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--raw"), png});
  // Also false when the program could not be started, so a machine without zbarimg ends up with
  // this text too.
  if (!zbar.waitForFinished(60000)) return QStringLiteral("<zbarimg timed out>");
  return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
}

// ---- pairing ----

using PairingDialogTest = DeviceTest;

TEST_F(PairingDialogTest, ShowsTheTokenAsQrCodeAndThePinThenWaits) {
  DevicePairingDialog dialog(&tenant, &testsupport::part<QMainWindow>(*window));
  // The answer needs the event loop, which has not run yet, so the label still has its loading
  // text.
  EXPECT_EQ(dialog.qr_label->text(), QStringLiteral("Yükleniyor..."));
  ASSERT_TRUE(settle());
  const std::string token = standin.pending_pairing_token();
  ASSERT_FALSE(token.empty()) << message_texts().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(dialog.pairing_token.toStdString(), token);
  ASSERT_TRUE(dialog._qr_pixmap.has_value());
  EXPECT_EQ(zbar_read(*dialog._qr_pixmap).toStdString(), token);
  // The picture on the label is decoded separately from the stored one, because it is the one a
  // phone has to read from the screen.
  EXPECT_EQ(zbar_read(dialog.qr_label->pixmap()).toStdString(), token);
  // The PIN is shown as two groups of three digits, such as "123 456".
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{3} \\d{3}$")).match(dialog.pin_label->text()).hasMatch())
      << dialog.pin_label->text().toStdString();
  EXPECT_TRUE(dialog.poll_timer->isActive());
  EXPECT_EQ(dialog.poll_timer->interval(), 2000);
  const auto create = standin.received("/api/devices/generate_qr.php");
  ASSERT_EQ(create.size(), 1u);
  EXPECT_EQ(create[0].method, "POST");
  // The request has no body; the account is identified by the Authorization header alone.
  EXPECT_EQ(create[0].body, "");
  EXPECT_EQ(create[0].header("Authorization"), "Bearer " + tenant.get_api_token()->toStdString());
  EXPECT_EQ(create[0].header("User-Agent").find("Macintosh"), std::string::npos);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  testsupport::save_screenshot(&dialog, QStringLiteral("device_pairing.png"));
}

// Goes through the ways in which creating a code can fail. Each must give exactly one message,
// start no polling and make exec() return at once.
TEST_F(PairingDialogTest, FailedCreationRejectsWithoutShowing) {
  struct Case {
    int status;
    std::string body;
    QString shown;
  };
  // An HTTP error shows the service's message, trimmed, or the raw body when the JSON has none, or
  // a fixed text when the body is not JSON. A 200 with another status than "ok" gets the plain
  // error title. The last case has a token but no PIN, which is also a failure.
  const Case cases[] = {
      {403, R"({"status": "error", "message": "  Yetkiniz yok  "})", QStringLiteral("Bağlantı Hatası / Sunucuya ulaşılamadı:\nYetkiniz yok")},
      {500, R"({"status": "error"})", QStringLiteral("Bağlantı Hatası / Sunucuya ulaşılamadı:\n{\"status\": \"error\"}")},
      {502, "Bad gateway", QStringLiteral("Bağlantı Hatası / Sunucuya ulaşılamadı:\nSunucunun yanıtı okunamadı.")},
      {200, R"({"status": "busy"})", QStringLiteral("Hata / Sunucu hatası.")},
      {200, R"({"status": "busy", "message": "Günlük sınır doldu"})", QStringLiteral("Hata / Günlük sınır doldu")},
      {200, R"({"status": "ok", "pairing_token": "abc"})",
       QStringLiteral("Bağlantı Hatası / Sunucuya ulaşılamadı:\nSunucunun yanıtında eşleştirme kodu yok.")},
  };
  for (const Case& c : cases) {
    standin.queue_reply("/api/devices/generate_qr.php", canned(c.status, c.body));
    const qsizetype before = prompts.calls().size();
    DevicePairingDialog dialog(&tenant, &testsupport::part<QMainWindow>(*window));
    // The failure is handled here, before exec() is called. The dialog has to remember it, since
    // an exec() that opened anyway would block the test.
    ASSERT_TRUE(settle());
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    // No poll ran: none was asked below, and none is due.
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.poll_timer->isActive());
    // One more message than before this case, so neither exec() nor the early failure reports
    // twice.
    ASSERT_EQ(prompts.calls().size(), before + 1);
    EXPECT_EQ(message_texts().last(), c.shown);
  }
  EXPECT_EQ(requests("/api/devices/check_qr_status.php"), 0);
}

// The other order of events: the dialog is already open when the failure arrives, and the answer
// itself must end exec().
TEST_F(PairingDialogTest, FailureArrivingWhileShownEndsTheDialog) {
  standin.queue_reply("/api/devices/generate_qr.php",
                      cloud_standin::CannedReply{200, {{"Content-Type", "application/json"}}, R"({"status": "busy"})",
                                                 std::chrono::milliseconds(600)});
  DevicePairingDialog dialog(&tenant, &testsupport::part<QMainWindow>(*window));
  bool shown_while_asking = false;
  // Looks at 200 ms, well before the answer that is held back for 600 ms, to show that the dialog
  // was open while asking.
  QTimer::singleShot(200, &dialog, [&] { shown_while_asking = dialog.isVisible(); });
  EXPECT_EQ(dialog.exec(), QDialog::Rejected);
  EXPECT_TRUE(shown_while_asking);
  EXPECT_EQ(message_texts(), QStringList{QStringLiteral("Hata / Sunucu hatası.")});
  EXPECT_FALSE(dialog.poll_timer->isActive());
}

// The dialog is cancelled after 100 ms and destroyed at the end of the block, while the error is
// due after 800 ms. The late answer must not reach a dead dialog or raise a message.
TEST_F(PairingDialogTest, ClosedWhileAskingTakesNoLateAnswer) {
  standin.queue_reply("/api/devices/generate_qr.php",
                      cloud_standin::CannedReply{500, {}, "", std::chrono::milliseconds(800)});
  {
    DevicePairingDialog dialog(&tenant, &testsupport::part<QMainWindow>(*window));
    QTimer::singleShot(100, dialog.cancel_btn, &QPushButton::click);
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
  }
  // Long enough for the 800 ms answer to have arrived, so the absence of a message means
  // something.
  QTest::qWait(1500);
  EXPECT_TRUE(prompts.calls().isEmpty());
  EXPECT_EQ(requests("/api/devices/generate_qr.php"), 1);
}

// Shortens the polling interval and slows the service down, so that many ticks fall into one
// unanswered poll.
TEST_F(PairingDialogTest, PollsNeverOverlapOnASlowService) {
  DevicePairingDialog dialog(&tenant, &testsupport::part<QMainWindow>(*window));
  ASSERT_TRUE(settle());
  // The dialog's own interval is stopped here and replaced by 100 ms below, once the slow reply is
  // queued.
  dialog.poll_timer->stop();
  standin.queue_reply("/api/devices/check_qr_status.php",
                      cloud_standin::CannedReply{200, {{"Content-Type", "application/json"}},
                                                 R"({"pairing_status": "waiting"})", std::chrono::milliseconds(4000)});
  // Counted by a second connection to the same timer, so the ticks are known to have happened even
  // though they sent nothing.
  int ticks = 0;
  QObject::connect(dialog.poll_timer, &QTimer::timeout, &dialog, [&ticks] { ++ticks; });
  dialog.poll_timer->start(100);
  // A dozen ticks go by while the first answer is still seconds away; only the first asked, the
  // rest waited for its answer.
  ASSERT_TRUE(QTest::qWaitFor([&ticks] { return ticks >= 12; }, 60000));
  // Twelve ticks of 100 ms take about 1.2 s, and the first answer needs 4 s. A second request here
  // would mean that polls can overlap.
  EXPECT_EQ(requests("/api/devices/check_qr_status.php"), 1);
  // The held answer still says "waiting", so the pairing is found by a poll sent after it. The
  // polling must therefore pick up again once the slow answer is in.
  ASSERT_TRUE(standin.pair_device(dialog.pairing_token.toStdString()));
  (void)QTest::qWaitFor([&] { return dialog.result() == QDialog::Accepted; }, 60000);
  EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
}

// Feeds the dialog answers it must ignore, some of them with "paired" in the body, and checks that
// it goes on waiting silently. A real pairing then accepts it.
TEST_F(PairingDialogTest, OnlyAnOkPollIsReadThenPairedAccepts) {
  DevicePairingDialog dialog(&tenant, &testsupport::part<QMainWindow>(*window));
  ASSERT_TRUE(settle());
  dialog.poll_timer->stop();  // polled by hand below
  standin.queue_reply("/api/devices/check_qr_status.php", canned(201, R"({"pairing_status": "paired"})"));
  standin.queue_reply("/api/devices/check_qr_status.php", canned(404, R"({"pairing_status": "paired"})"));
  standin.queue_reply("/api/devices/check_qr_status.php", canned(200, "kapalı"));
  standin.queue_reply("/api/devices/check_qr_status.php", canned(200, R"({"pairing_status": "waiting"})"));
  for (int i = 0; i < 5; ++i) {
    dialog.check_status();
    // Waits for each answer before the next call, since a poll made while another is running sends
    // nothing and the replies would no longer match the calls.
    ASSERT_TRUE(settle());
  }
  // result() starts at 0, which is also the value of QDialog::Rejected, so this rules out an
  // accept. The empty message list shows that no failure was reported.
  EXPECT_EQ(dialog.result(), 0);
  EXPECT_TRUE(prompts.calls().isEmpty());
  const auto polls = standin.received("/api/devices/check_qr_status.php");
  ASSERT_EQ(polls.size(), 5u);
  // The body holds the pairing token and nothing else.
  EXPECT_EQ(Json::parse(polls[4].body), (Json{{"pairing_token", dialog.pairing_token.toStdString()}}));

  // Started again so that the last check can show that accepting stops the timer.
  dialog.poll_timer->start();
  ASSERT_TRUE(standin.pair_device(dialog.pairing_token.toStdString()));
  dialog.check_status();
  ASSERT_TRUE(settle());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_FALSE(dialog.poll_timer->isActive());
}

TEST_F(PairingDialogTest, ExpiredCodeWarnsAndRejects) {
  DevicePairingDialog dialog(&tenant, &testsupport::part<QMainWindow>(*window));
  ASSERT_TRUE(settle());
  ASSERT_TRUE(standin.expire_pairing(dialog.pairing_token.toStdString()));
  dialog.check_status();
  ASSERT_TRUE(settle());
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_FALSE(dialog.poll_timer->isActive());
  EXPECT_EQ(message_texts(), QStringList{QStringLiteral(
                                 "Süre Doldu / Güvenlik nedeniyle kodun süresi doldu. Lütfen tekrar deneyin.")});
}

TEST_F(PairingDialogTest, CancelEndsThePolling) {
  DevicePairingDialog dialog(&tenant, &testsupport::part<QMainWindow>(*window));
  // Cancelled once the first poll is in, however late a loaded machine gets there.
  QTimer watch;
  // Runs inside the event loop of exec() and clicks cancel as soon as one poll has reached the
  // service. Waiting for the poll instead of for a fixed time keeps the test independent of the
  // machine's speed.
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (requests("/api/devices/check_qr_status.php") < 1) return;
    watch.stop();
    dialog.cancel_btn->click();
  });
  watch.start(10);
  EXPECT_EQ(dialog.exec(), QDialog::Rejected);
  // Counted after exec() has returned; the number must stay the same through the wait below.
  const int polls = requests("/api/devices/check_qr_status.php");
  EXPECT_GE(polls, 1);
  EXPECT_FALSE(dialog.poll_timer->isActive());
  // Past the next poll's turn: a poll timer left running would have fired before this one.
  ASSERT_TRUE(testsupport::wait_past_timers(DevicePairingDialog::kPollMs + 200));
  EXPECT_FALSE(dialog.poll_timer->isActive());
  EXPECT_EQ(requests("/api/devices/check_qr_status.php"), polls);
  EXPECT_TRUE(prompts.calls().isEmpty());
}

// With the account record cleared, the dialog has to fail before it sends anything. No settling is
// needed because no request is started.
TEST_F(PairingDialogTest, WithoutTokenNoRequestIsSent) {
  tenant.clear_account_record();
  DevicePairingDialog dialog(&tenant, &testsupport::part<QMainWindow>(*window));
  EXPECT_EQ(dialog.exec(), QDialog::Rejected);
  EXPECT_EQ(message_texts(),
            QStringList{QStringLiteral("Bağlantı Hatası / Sunucuya ulaşılamadı:\n") + devices::kMissingTokenText});
  // Without a path, requests() counts what reached any devices or scanner endpoint, so this covers
  // more than the pairing call.
  EXPECT_EQ(requests(), 0);
}

// ---- linked devices dialog ----

using ManagementDialogTest = DeviceTest;

// The visible texts from top to bottom, used for the lists of all three dialogs below.
QStringList rows_of(const QListWidget* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

// The three devices have fewer and fewer fields, which checks the default texts. The rest follows
// the deletion through no question, a refusal, a success and a failure.
TEST_F(ManagementDialogTest, ListsEveryDeviceAndRemovesAfterTheQuestion) {
  // Has both times, and the row shows last_active_at ("bugün"), not last_login ("dün").
  standin.add_device(Json::parse(R"({"id": 31, "device_name": "Ofis", "device_type": "web", "active_sessions": 1,
                                     "last_active_at": "bugün", "last_login": "dün"})"));
  standin.add_device(Json::parse(R"({"id": 0, "device_type": "desktop"})"));
  // Without a name, type, session count or time, the row falls back to "Adsız Cihaz", "web", 0 and
  // "-". The blocked flag changes the state text.
  standin.add_device(Json::parse(R"({"id": 33, "is_blocked": true})"));
  DeviceManagementDialog dialog(&tenant, &testsupport::part<QMainWindow>(*window));
  ASSERT_TRUE(settle());
  EXPECT_EQ(rows_of(dialog.list_widget),
            (QStringList{QStringLiteral("Ofis | Tip: web | Aktif Web Oturum: 1 | Son Aktivite: bugün | Durum: Aktif"),
                         QStringLiteral("Adsız Cihaz | Tip: desktop | Aktif Web Oturum: 0 | Son Aktivite: - | Durum: Aktif"),
                         QStringLiteral("Adsız Cihaz | Tip: web | Aktif Web Oturum: 0 | Son Aktivite: - | Durum: Engelli")}));
  EXPECT_EQ(dialog.list_widget->currentRow(), 0);
  EXPECT_TRUE(dialog.delete_btn->isEnabled());
  EXPECT_EQ(dialog.delete_btn->objectName(), QStringLiteral("dangerButton"));

  dialog.list_widget->setCurrentRow(1);  // id 0: no question, no request
  dialog.delete_btn->click();
  EXPECT_TRUE(prompts.calls().isEmpty());

  dialog.list_widget->setCurrentRow(2);
  // The answer is queued before the click, because the question is asked and answered within the
  // click itself.
  prompts.answer(QStringLiteral("Hayır"));
  dialog.delete_btn->click();
  EXPECT_EQ(requests("/api/devices/remove.php"), 0);
  EXPECT_EQ(prompts.calls()[0].text, QStringLiteral("Seçili cihaz engellenecek ve bu cihazdaki web oturumları "
                                                    "sonlanacaktır.\nDevam etmek istiyor musunuz?"));

  prompts.answer(QStringLiteral("Evet"));
  dialog.delete_btn->click();
  ASSERT_TRUE(settle());
  EXPECT_EQ(message_texts().last(), QStringLiteral("Başarılı / Cihaz silindi."));
  // Three devices less the removed one. The list was asked for again instead of just dropping the
  // row, as the request count below shows.
  EXPECT_EQ(rows_of(dialog.list_widget).size(), 2);
  EXPECT_EQ(requests("/api/devices/list.php"), 2);

  // An HTTP 200 whose status is not "ok" is a failed removal. The service's own message is shown
  // and the list is not loaded again, so its count stays at 2.
  standin.queue_reply("/api/devices/remove.php", canned(200, R"({"status": "no", "message": "Cihaz kilitli"})"));
  prompts.answer(QStringLiteral("Evet"));
  dialog.delete_btn->click();
  ASSERT_TRUE(settle());
  EXPECT_EQ(message_texts().last(), QStringLiteral("Hata / Cihaz silinemedi:\nCihaz kilitli"));
  EXPECT_EQ(requests("/api/devices/list.php"), 2);
}

// Covers an empty list, a malformed record and two failing answers. In the first two, the list and
// the delete button must end up disabled, so that the row left in the list cannot be taken for a
// device.
TEST_F(ManagementDialogTest, EmptyAndFailedLoadsDisableTheList) {
  DeviceManagementDialog dialog(&tenant, &testsupport::part<QMainWindow>(*window));
  ASSERT_TRUE(settle());
  // The empty state is an ordinary row with a text, which is why the row count is 1 and the list
  // has to be disabled.
  EXPECT_EQ(rows_of(dialog.list_widget), QStringList{QStringLiteral("Kayıtlı web cihazı bulunamadı.")});
  EXPECT_FALSE(dialog.list_widget->isEnabled());
  EXPECT_FALSE(dialog.delete_btn->isEnabled());

  standin.add_device(Json::parse(R"({"id": 41, "device_name": "İlk"})"));
  // The session count is a text instead of a number. This one record fails the whole load,
  // although the device before it is fine, and the message names the field.
  standin.add_device(Json::parse(R"({"id": 42, "active_sessions": "çok"})"));
  dialog.refresh_btn->click();
  ASSERT_TRUE(settle());
  EXPECT_EQ(rows_of(dialog.list_widget).size(), 1);
  EXPECT_FALSE(dialog.list_widget->isEnabled());
  EXPECT_FALSE(dialog.delete_btn->isEnabled());
  EXPECT_EQ(message_texts().last(),
            QStringLiteral("Hata / Cihaz listesi alınamadı:\nCihaz kaydındaki 'active_sessions' alanı tam sayı değil."));

  standin.queue_reply("/api/devices/list.php", canned(403, R"({"message": "Oturum kapandı"})"));
  standin.queue_reply("/api/devices/list.php", canned(500, ""));
  // Each load is settled before the next starts, so the two queued replies are used up one by one
  // and in order.
  dialog.load_devices();
  ASSERT_TRUE(settle());
  dialog.load_devices();
  ASSERT_TRUE(settle());
  // Compares the last two messages, since the malformed record above has already left one.
  EXPECT_EQ(message_texts().mid(message_texts().size() - 2),
            (QStringList{QStringLiteral("Hata / Cihaz listesi alınamadı:\nOturum kapandı"),
                         QStringLiteral("Hata / Cihaz listesi alınamadı:\nSunucunun yanıtı okunamadı.")}));
}

// Checks both the loading and the removing without a token. Each must report the missing token by
// itself and send nothing.
TEST_F(ManagementDialogTest, WithoutTokenNoRequestIsSent) {
  tenant.clear_account_record();
  DeviceManagementDialog dialog(&tenant, &testsupport::part<QMainWindow>(*window));
  // No waiting here: the constructor loads the list, and the missing token is reported before it
  // returns.
  EXPECT_EQ(message_texts(), QStringList{QStringLiteral("Hata / Cihaz listesi alınamadı:\n") + devices::kMissingTokenText});
  dialog.list_widget->clear();
  // The failed load left no device to choose, so a row with an id is put in by hand to get the
  // removal past the selection.
  dialog.list_widget->addItem(QStringLiteral("elle"));
  dialog.list_widget->item(0)->setData(Qt::UserRole, 9);
  dialog.list_widget->setCurrentRow(0);
  // The question still comes first; the missing token is noticed after the user has said yes.
  prompts.answer(QStringLiteral("Evet"));
  dialog.delete_selected_device();
  EXPECT_EQ(message_texts().last(), QStringLiteral("Hata / Cihaz silinemedi:\n") + devices::kMissingTokenText);
  EXPECT_EQ(requests(), 0);
}

// ---- remote scanner ----

class ScannerDialogTest : public DeviceTest {
 protected:
  // Of these four, the scanner dialog may offer 51 and 54. "WEB" does not match because the type
  // is compared exactly, and a desktop cannot scan. They are added here because the dialog asks
  // for its list as soon as it is constructed.
  void SetUp() override {
    DeviceTest::SetUp();
    standin.add_device(Json::parse(R"({"id": 51, "device_type": "web", "device_name": "Depo Telefonu"})"));
    standin.add_device(Json::parse(R"({"id": 52, "device_type": "WEB", "device_name": "Büyük Harf"})"));
    standin.add_device(Json::parse(R"({"id": 53, "device_type": "desktop", "device_name": "Kasa"})"));
    standin.add_device(Json::parse(R"({"id": 54, "device_type": "web", "device_name": "Vitrin"})"));
  }
};

// Walks through a whole scan: choosing a phone, a refused request, a second try that is accepted,
// a poll that finds nothing yet, and the barcode that closes the dialog.
TEST_F(ScannerDialogTest, OffersExactWebDevicesAndWaitsForTheScan) {
  RemoteBarcodeScannerDialog dialog(&testsupport::part<QMainWindow>(*window));
  EXPECT_FALSE(dialog.send_btn->isEnabled());
  ASSERT_TRUE(settle());
  EXPECT_TRUE(dialog.send_btn->isEnabled());
  EXPECT_EQ(rows_of(dialog.device_list), (QStringList{QStringLiteral("📱 Depo Telefonu"), QStringLiteral("📱 Vitrin")}));
  EXPECT_EQ(dialog.device_list->currentRow(), 0);
  EXPECT_EQ(dialog.send_btn->objectName(), QStringLiteral("primaryButton"));

  // A refusal without a message keeps the choice open.
  standin.queue_reply("/api/scanner/request.php", canned(200, R"({"status": "busy"})"));
  // Row 1 is "Vitrin" with id 54, since the two devices that do not qualify take up no rows. The
  // body checked below must have that id and not one derived from the row.
  dialog.device_list->setCurrentRow(1);
  dialog.send_btn->click();
  // Disabled as soon as it is clicked, so that a second click cannot send another request while
  // the first is running.
  EXPECT_FALSE(dialog.send_btn->isEnabled());
  ASSERT_TRUE(settle());
  EXPECT_TRUE(dialog.send_btn->isEnabled());
  EXPECT_EQ(message_texts(), QStringList{QStringLiteral("Hata / İstek gönderilemedi.")});
  EXPECT_FALSE(dialog.poll_timer->isActive());

  // Nothing is chosen again after the refusal, so the selection has to have survived it.
  dialog.send_btn->click();
  ASSERT_TRUE(settle());
  const auto sent = standin.received("/api/scanner/request.php");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(Json::parse(sent[1].body), Json::parse(R"({"device_id": 54})"));
  EXPECT_TRUE(dialog.poll_timer->isActive());
  EXPECT_EQ(dialog.poll_timer->interval(), 1500);
  // isHidden() is used because the dialog has not been shown yet. isVisible() would be false for
  // all of its widgets and prove nothing.
  EXPECT_TRUE(dialog.device_list->isHidden());
  EXPECT_TRUE(dialog.send_btn->isHidden());
  EXPECT_TRUE(dialog.info_label->text().startsWith(QStringLiteral("⏳ <b>Telefondan barkod okutulması bekleniyor...</b>")));
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  testsupport::save_screenshot(&dialog, QStringLiteral("remote_scanner_waiting.png"));

  dialog.poll_result();  // still pending
  ASSERT_TRUE(settle());
  EXPECT_EQ(dialog.result(), 0);
  // From here the dialog's own timer, running every 1500 ms, has to find the result; the test does
  // not poll again.
  ASSERT_TRUE(standin.complete_scan(standin.pending_scan_request(), std::string("KOLYE-0042")));
  (void)QTest::qWaitFor([&] { return dialog.result() == QDialog::Accepted; }, 60000);
  EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
  EXPECT_EQ(dialog.scanned_barcode, QStringLiteral("KOLYE-0042"));
  EXPECT_FALSE(dialog.poll_timer->isActive());
}

// Two endings without a code. A completed scan without a barcode still accepts the dialog, and a
// cancelled one rejects it with a message.
TEST_F(ScannerDialogTest, CompletedWithoutBarcodeAndCancelledScans) {
  RemoteBarcodeScannerDialog completed(&testsupport::part<QMainWindow>(*window));
  ASSERT_TRUE(settle());
  completed.send_btn->click();
  ASSERT_TRUE(settle());
  ASSERT_TRUE(standin.complete_scan(standin.pending_scan_request(), std::nullopt));
  completed.poll_result();
  ASSERT_TRUE(settle());
  EXPECT_EQ(completed.result(), QDialog::Accepted);
  // Null, so a caller must check the barcode even after the dialog was accepted.
  EXPECT_TRUE(completed.scanned_barcode.isNull());

  RemoteBarcodeScannerDialog cancelled(&testsupport::part<QMainWindow>(*window));
  ASSERT_TRUE(settle());
  cancelled.send_btn->click();
  ASSERT_TRUE(settle());
  ASSERT_TRUE(standin.cancel_scan(standin.pending_scan_request()));
  cancelled.poll_result();
  ASSERT_TRUE(settle());
  EXPECT_EQ(cancelled.result(), QDialog::Rejected);
  EXPECT_FALSE(cancelled.poll_timer->isActive());
  // A single message for both dialogs: the scan that completed without a barcode said nothing.
  EXPECT_EQ(message_texts(), QStringList{QStringLiteral(
                                 "İptal Edildi / Telefondan okuma işlemi iptal edildi veya zaman aşımına uğradı.")});
}

TEST_F(ScannerDialogTest, ClosingStopsThePolling) {
  RemoteBarcodeScannerDialog dialog(&testsupport::part<QMainWindow>(*window));
  // QDialog turns close() into reject() while it is visible, so the dialog has to be shown for
  // this test.
  dialog.show();
  ASSERT_TRUE(settle());
  dialog.send_btn->click();
  ASSERT_TRUE(settle());
  ASSERT_TRUE(dialog.poll_timer->isActive());
  dialog.close();
  EXPECT_FALSE(dialog.poll_timer->isActive());
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  // Past the first poll's turn: a poll timer left running would have fired before this one.
  ASSERT_TRUE(testsupport::wait_past_timers(RemoteBarcodeScannerDialog::kPollMs + 200));
  EXPECT_FALSE(dialog.poll_timer->isActive());
  // Closed before the first interval had passed, so no poll may have been sent at all.
  EXPECT_EQ(requests("/api/scanner/poll.php"), 0);
}

// Closes the dialog while a poll is on its way whose answer would normally raise the cancellation
// message. That answer must be dropped together with the dialog.
TEST_F(ScannerDialogTest, ClosedWhileAPollRunsTakesNoLateAnswer) {
  {
    RemoteBarcodeScannerDialog dialog(&testsupport::part<QMainWindow>(*window));
    dialog.show();
    ASSERT_TRUE(settle());
    dialog.send_btn->click();
    ASSERT_TRUE(settle());
    ASSERT_TRUE(standin.cancel_scan(standin.pending_scan_request()));
    standin.queue_reply("/api/scanner/poll.php",
                        cloud_standin::CannedReply{200, {{"Content-Type", "application/json"}},
                                                   R"({"scan_status": "cancelled"})", std::chrono::milliseconds(800)});
    dialog.poll_result();
    (void)QTest::qWaitFor([&] { return requests("/api/scanner/poll.php") == 1; }, 60000);
    // The request has reached the service and its answer is held back for 800 ms, so the second
    // call below meets a poll that is still running.
    EXPECT_EQ(requests("/api/scanner/poll.php"), 1);
    dialog.poll_result();  // the first still runs: not asked again
    dialog.close();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
  }
  // Outlasts the 800 ms delay, so the late answer has had its chance to cause a message.
  QTest::qWait(1500);
  EXPECT_EQ(requests("/api/scanner/poll.php"), 1);
  EXPECT_TRUE(prompts.calls().isEmpty());
}

// The dialog reports these states in its label and not in a message box, as the empty prompt list
// at the end confirms.
TEST_F(ScannerDialogTest, ListStatesWithoutADevice) {
  struct Case {
    int status;
    std::string body;
    QString text;
  };
  const QString none = QStringLiteral(
      "Aktif bağlı bir telefon/web cihazı bulunamadı. Lütfen Ayarlar > Cihaz Yönetimi'nden cihaz bağlayın.");
  // A status of "error" discards the devices that came with it, "Web" fails the exact comparison,
  // and a missing list counts as an empty one. A body that is not JSON gets the text for a network
  // error instead.
  const Case cases[] = {
      {200, R"({"status": "error", "devices": [{"id": 1, "device_type": "web"}]})", none},
      {200, R"({"status": "ok", "devices": [{"id": 1, "device_type": "Web"}]})", none},
      {200, R"({"status": "ok"})", none},
      {200, "sunucu bakımda", QStringLiteral("Cihazlar alınırken ağ hatası oluştu.")},
  };
  for (const Case& c : cases) {
    standin.queue_reply("/api/devices/list.php", canned(c.status, c.body));
    RemoteBarcodeScannerDialog dialog(&testsupport::part<QMainWindow>(*window));
    ASSERT_TRUE(settle());
    EXPECT_EQ(dialog.info_label->text(), c.text);
    EXPECT_FALSE(dialog.send_btn->isEnabled());
  }
  EXPECT_TRUE(prompts.calls().isEmpty());
}

// The missing token is shown in the label straight from the constructor, with sending disabled and
// no request made.
TEST_F(ScannerDialogTest, WithoutTokenNoRequestIsSent) {
  tenant.clear_account_record();
  RemoteBarcodeScannerDialog dialog(&testsupport::part<QMainWindow>(*window));
  EXPECT_EQ(dialog.info_label->text(), devices::kMissingTokenText);
  EXPECT_FALSE(dialog.send_btn->isEnabled());
  EXPECT_EQ(requests(), 0);
}

// ---- printer discovery ----

class DiscoveryDialogTest : public DeviceTest {
 protected:
  QStringList items(const ThermalPrinterDiscoveryDialog& dialog) const { return rows_of(dialog.result_list); }
  // The busy bar is shown from construction until the worker of the scan has finished.
  static void wait_done(ThermalPrinterDiscoveryDialog& dialog) {
    // Both conditions are needed for a finished scan: the bar is gone and a new scan can be
    // started. A timeout fails the test here, but the caller goes on.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.progress->isHidden() && dialog.scan_btn->isEnabled(); }, 60000));
  }
};

// Two listening printers are hidden among forty candidates that do not answer, and the list has to
// contain just those two.
TEST_F(DiscoveryDialogTest, ListsPrintersInNumericOrderAndDoubleClickAccepts) {
  const devicetest::LoopbackPrinters printers({QStringLiteral("127.0.0.20"), QStringLiteral("127.0.0.3")});
  ASSERT_TRUE(printers.listening());
  ThermalPrinterDiscoveryDialog dialog(
      &testsupport::part<QMainWindow>(*window),
      devicetest::loopback_network({QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.1")},
                                   devicetest::loopback_candidates(40)
                                       << QStringLiteral("127.0.0.20") << QStringLiteral("127.0.0.3"),
                                   printers.port(), {{QStringLiteral("127.0.0.20"), QStringLiteral("etiket")}}));
  dialog.show();
  wait_done(dialog);
  EXPECT_EQ(items(dialog), (QStringList{QStringLiteral("127.0.0.3 - Port 9100 acik"), QStringLiteral("etiket (127.0.0.20)")}));
  // The local addresses keep the order in which the network gave them, .2 before .1, unlike the
  // printers.
  EXPECT_EQ(dialog.local_ip_label->text(), QStringLiteral("Tarama cikis IP'leri: 127.0.0.2, 127.0.0.1"));
  EXPECT_EQ(dialog.info_label->text(), QStringLiteral("Bulunan cihazlar listelendi. Secip kullanabilirsiniz."));
  EXPECT_EQ(dialog.result_list->currentRow(), 0);
  EXPECT_TRUE(dialog.use_btn->isEnabled());
  EXPECT_TRUE(dialog.progress->isHidden());
  testsupport::save_screenshot(&dialog, QStringLiteral("printer_discovery.png"));

  QListWidgetItem* second = dialog.result_list->item(1);
  // visualItemRect() is in viewport coordinates, so the mouse events go to the viewport and not to
  // the list itself.
  const QRect place = dialog.result_list->visualItemRect(second);
  // The first row is current after the scan. A plain click moves to the second row before the
  // double click accepts it.
  QTest::mouseClick(dialog.result_list->viewport(), Qt::LeftButton, {}, place.center());
  QTest::mouseDClick(dialog.result_list->viewport(), Qt::LeftButton, {}, place.center());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.selected_printer_ip, QStringLiteral("127.0.0.20"));
}

TEST_F(DiscoveryDialogTest, NoLocalAddressIsNotAnError) {
  devices::DiscoveryNetwork network;
  network.local_addresses = [] { return QStringList(); };
  network.candidate_pool = [] { return QStringList(); };
  // Fails the test if it is called at all, since an empty candidate pool leaves nothing to probe.
  network.probe = [](const QString&, double) -> std::optional<hardware::FoundPrinter> {
    ADD_FAILURE() << "no probe without candidates";
    return std::nullopt;
  };
  ThermalPrinterDiscoveryDialog dialog(&testsupport::part<QMainWindow>(*window), network);
  wait_done(dialog);
  EXPECT_EQ(dialog.local_ip_label->text(), QStringLiteral("Tarama cikis IP'leri: Yerel IPv4 algilanamadi"));
  EXPECT_EQ(dialog.info_label->text(), QStringLiteral("Agda otomatik bulunan bir termal yazici yok.\nIP'yi elle girebilir "
                                                      "veya yazicinin ayni agda oldugunu kontrol edebilirsiniz."));
  EXPECT_FALSE(dialog.use_btn->isEnabled());
  EXPECT_TRUE(dialog.progress->isHidden());

  // Called directly because the button is disabled and a click on it would do nothing. The method
  // has to cope with a missing selection itself.
  dialog._use_selected();
  EXPECT_EQ(message_texts(), QStringList{QStringLiteral("Secim Gerekli / Lutfen listeden bir yazici secin.")});
  EXPECT_EQ(dialog.result(), 0);
  dialog.result_list->addItem(QStringLiteral("adressiz"));
  // An address of blanks counts as none, so the dialog must warn and stay open instead of
  // accepting an unusable printer.
  dialog.result_list->item(0)->setData(Qt::UserRole, QStringLiteral("  "));
  dialog.result_list->setCurrentRow(0);
  dialog._use_selected();
  EXPECT_EQ(message_texts().last(), QStringLiteral("Gecersiz Kayit / Secilen kayittan IP bilgisi okunamadi."));
  EXPECT_EQ(dialog.result(), 0);
}

TEST_F(DiscoveryDialogTest, FailureIsShownAndRescanClears) {
  // Shared with the lambda, which is copied into the dialog's network. A plain bool captured by
  // value would not change when the test switches the failure off.
  auto fail = std::make_shared<bool>(true);
  devices::DiscoveryNetwork network = devicetest::loopback_network({QStringLiteral("127.0.0.1")}, {}, 1);
  // The exception is thrown while the scan collects its candidates, and it must reach the user as
  // a message instead of escaping from the worker.
  network.candidate_pool = [fail]() -> QStringList {
    if (*fail) throw core::RidodaError(QStringLiteral("Ağ arabirimleri okunamadı."));
    return {};
  };
  ThermalPrinterDiscoveryDialog dialog(&testsupport::part<QMainWindow>(*window), network);
  wait_done(dialog);
  EXPECT_EQ(dialog.info_label->text(), QStringLiteral("Ag taramasi sirasinda hata olustu."));
  EXPECT_EQ(message_texts(), QStringList{QStringLiteral("Ag Taramasi / Termal yazici aranamadi:\nAğ arabirimleri okunamadı.")});

  *fail = false;
  // An old row and an old address are planted here to show that a new scan removes both.
  dialog.result_list->addItem(QStringLiteral("eski"));
  dialog.selected_printer_ip = QStringLiteral("127.0.0.9");
  dialog.scan_btn->click();
  // Checked right after the click, with no event loop in between: clearing the old result and
  // switching the buttons must not wait for the worker.
  EXPECT_EQ(dialog.result_list->count(), 0);
  EXPECT_TRUE(dialog.selected_printer_ip.isEmpty());
  EXPECT_FALSE(dialog.scan_btn->isEnabled());
  EXPECT_FALSE(dialog.use_btn->isEnabled());
  EXPECT_FALSE(dialog.progress->isHidden());
  wait_done(dialog);
  EXPECT_EQ(dialog.local_ip_label->text(), QStringLiteral("Tarama cikis IP'leri: 127.0.0.1"));
}

TEST_F(DiscoveryDialogTest, CancelDuringAScanReturnsBeforeTheScanEndsAndNothingArrivesLater) {
  // An atomic counter in shared ownership: it is raised by the scan's probes while the test reads
  // it, and those may still be running after the dialog was cancelled.
  auto probes = std::make_shared<std::atomic<int>>(0);
  ThermalPrinterDiscoveryDialog dialog(&testsupport::part<QMainWindow>(*window),
                                       devicetest::slow_network(3000, std::chrono::milliseconds(250), probes));
  dialog.show();
  // Cancelling makes sense once a probe has started; before that, no running scan would be
  // interrupted.
  ASSERT_TRUE(QTest::qWaitFor([&] { return probes->load() > 0; }, 60000));
  // The QPointer becomes null when the worker is deleted, which lets the test wait for the end of
  // an object it does not own.
  QPointer<devices::ThermalPrinterDiscoveryWorker> worker = dialog.worker;
  dialog.cancel_btn->click();
  // Three thousand probes of a quarter second each: the cancel did not wait for the scan to run out.
  EXPECT_LT(probes->load(), 3000);
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  // Deleted once its thread ended: whatever it sent before that has been handed over by then.
  EXPECT_TRUE(QTest::qWaitFor([&] { return worker.isNull(); }, 60000));
  // The list, the address line and the text are all as they were when the scan started, so nothing
  // from the cancelled worker was taken over.
  EXPECT_EQ(dialog.result_list->count(), 0);
  EXPECT_TRUE(dialog.local_ip_label->text().isEmpty());
  EXPECT_EQ(dialog.info_label->text(), QStringLiteral("Ag taraniyor... Bu islem genelde birkac saniye surer."));
  EXPECT_TRUE(prompts.calls().isEmpty());
}

}  // namespace
