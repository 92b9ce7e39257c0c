// The settings tab's linked devices list and the window's pairing and printer discovery openers,
// against the cloud stand-in and loopback printers.

#include "device_fixture.h"
#include "modules/devices/devices_api.h"
#include "modules/devices_discovery_support.h"
#include "support/held_answer.h"
#include "support/window_parts.h"
#include "support/window_settled.h"
#include "ui/context/app_services.h"
#include "ui/devices/device_management_dialog.h"
#include "ui/devices/device_pairing_dialog.h"
#include "ui/devices/devices_screen.h"
#include "ui/devices/devices_widgets.h"
#include "ui/devices/thermal_printer_discovery_dialog.h"

#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QTimer>

namespace {

using devices::Json;

class DeviceListTest : public devicetest::DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    list = new QListWidget(&testsupport::part<QMainWindow>(*window));
    delete_btn = new QPushButton(&testsupport::part<QMainWindow>(*window));
    // Starts disabled, so finding it enabled after a refresh shows that the refresh enabled it.
    delete_btn->setEnabled(false);
    testsupport::part<DevicesWidgets>(*window).device_list_widget = list;
    testsupport::part<DevicesWidgets>(*window).device_delete_btn = delete_btn;
    // The list is created here, so its row changes have to be connected to the screen by hand.
    QObject::connect(list, &QListWidget::currentRowChanged, &testsupport::part<DevicesScreen>(*window),
                     &DevicesScreen::_on_device_list_selection_changed);
  }
  QStringList rows() const {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
  }
  // toLongLong() turns a missing id into 0, so a text-only row and a device with id 0 look the
  // same here; the empty-state test checks the raw QVariant for that reason.
  QList<qint64> ids() const {
    QList<qint64> out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->data(Qt::UserRole).toLongLong();
    return out;
  }

  // The main window owns both widgets as their parent. A test that deletes one early must also
  // clear the pointer in DevicesWidgets.
  QListWidget* list = nullptr;
  QPushButton* delete_btn = nullptr;
};

// The five records probe the type filter: "web" and "WEB" pass, a missing type counts as web,
// while "web " and "desktop" are dropped. That leaves ids 11, 12 and 14, in the order the service
// sent them.
TEST_F(DeviceListTest, RefreshListsTheWebDevicesInReplyOrder) {
  standin.add_device(Json::parse(R"({"id": 11, "device_type": "web", "device_name": "iPhone", "active_sessions": 2,
                                     "ip_address": "10.0.0.7", "last_seen_at": "2026-12-01 09:30", "is_active_device": 1})"));
  // The group takes the place of the type in the brackets, giving "[Tablet]", a missing name gets
  // the unnamed-device text, and is_blocked decides the status shown.
  standin.add_device(Json::parse(R"({"id": 12, "device_type": "WEB", "device_group": "Tablet", "is_blocked": 1})"));
  // The type is compared without trimming, so the trailing blank keeps this record out of the
  // list.
  standin.add_device(Json::parse(R"({"id": 13, "device_type": "web ", "device_name": "Boşluklu"})"));
  // The id is text here and still has to come out as the number 14.
  standin.add_device(Json::parse(R"({"id": "14", "device_name": "Tipsiz"})"));
  standin.add_device(Json::parse(R"({"id": 15, "device_type": "desktop", "device_name": "Kasa"})"));
  testsupport::part<DevicesScreen>(*window)._refresh_device_management_view();
  ASSERT_TRUE(settle());
  EXPECT_EQ(rows(), (QStringList{
                        QStringLiteral("[web] iPhone | Son Görülme: 2026-12-01 09:30 | Oturum: 2 | IP: 10.0.0.7 | Durum: Aktif"),
                        QStringLiteral("[Tablet] Adsız Cihaz | Son Görülme: - | Oturum: 0 | IP: - | Durum: Engelli"),
                        QStringLiteral("[Web] Tipsiz | Son Görülme: - | Oturum: 0 | IP: - | Durum: Aktif"),
                    }));
  EXPECT_EQ(ids(), (QList<qint64>{11, 12, 14}));
  // A successful fill selects the first row, so the delete button is usable without a click in the
  // list.
  EXPECT_EQ(list->currentRow(), 0);
  EXPECT_TRUE(list->isEnabled());
  EXPECT_TRUE(delete_btn->isEnabled());
  EXPECT_TRUE(prompts.calls().isEmpty());
  const auto seen = standin.received("/api/devices/list.php");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "GET");
  EXPECT_EQ(seen[0].header("Authorization"),
            "Bearer " + testsupport::part<AppServices>(*window).tenant_manager->get_api_token()->toStdString());
}

// The first pass has no device at all, the second only a desktop one. Both must end in the same
// single text row, since what counts is the list after filtering.
TEST_F(DeviceListTest, NoWebDeviceGivesTheEmptyState) {
  for (const bool other_type : {false, true}) {
    if (other_type) standin.add_device(Json::parse(R"({"id": 3, "device_type": "desktop"})"));
    // Enabled before each pass, so that a disabled button afterwards is the work of the refresh
    // and not left over from set-up.
    delete_btn->setEnabled(true);
    testsupport::part<DevicesScreen>(*window)._refresh_device_management_view();
    ASSERT_TRUE(settle());
    EXPECT_EQ(rows(), QStringList{QStringLiteral("Aktif bağlı cihaz bulunamadı.")});
    // An unset role gives an invalid QVariant. Checking that directly tells this row apart from a
    // real device whose id is 0.
    EXPECT_FALSE(list->item(0)->data(Qt::UserRole).isValid());
    EXPECT_FALSE(list->isEnabled());
    EXPECT_FALSE(delete_btn->isEnabled());
  }
  // The text row is never deleted: no question, no request.
  list->setCurrentRow(0);
  testsupport::part<DevicesScreen>(*window)._delete_selected_linked_device();
  ASSERT_TRUE(settle());
  EXPECT_TRUE(prompts.calls().isEmpty());
  EXPECT_EQ(requests("/api/devices/remove.php"), 0);
}

TEST_F(DeviceListTest, FailuresAreShownAndEarlierRowsStay) {
  standin.add_device(Json::parse(R"({"id": 1, "device_type": "web", "device_name": "Birinci"})"));
  // Text where a whole number is expected fails the refresh, even though the record before it is
  // fine. The box names the offending field and comes first in the expected list below.
  standin.add_device(Json::parse(R"({"id": 2, "device_type": "web", "active_sessions": "iki"})"));
  testsupport::part<DevicesScreen>(*window)._refresh_device_management_view();
  ASSERT_TRUE(settle());
  EXPECT_EQ(rows().size(), 1);
  EXPECT_FALSE(list->isEnabled());
  EXPECT_FALSE(delete_btn->isEnabled());

  // One reply from the service and the text that must follow the common prefix in the box.
  struct Case {
    int status;
    std::string body;
    QString shown;
  };
  // A refused reply shows its own message if it has one, otherwise the default text; "OK" in
  // capitals with a message still counts as refused. HTTP 500 is an error even though its body
  // says "ok", and a device entry that is not an object fails the reply.
  const Case cases[] = {
      {200, R"({"status": "fail"})", QStringLiteral("Cihaz listesi alınamadı.")},
      {200, R"({"status": "OK", "message": "Hesap askıda"})", QStringLiteral("Hesap askıda")},
      {500, R"({"status": "ok", "devices": []})", QStringLiteral("Sunucu hatası (HTTP 500 Internal Server Error)")},
      {200, "<html>bakım</html>", QStringLiteral("Sunucunun yanıtı okunamadı.")},
      {200, R"({"status": "ok", "devices": [1]})", QStringLiteral("Cihaz kaydı okunamadı.")},
  };
  // All replies are queued up front and each refresh uses up one. Settling inside the loop keeps
  // the refreshes from overlapping, so the boxes appear in the order of the cases.
  for (const Case& c : cases) standin.queue_reply("/api/devices/list.php", canned(c.status, c.body));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    testsupport::part<DevicesScreen>(*window)._refresh_device_management_view();
    ASSERT_TRUE(settle());
    EXPECT_FALSE(list->isEnabled());
  }
  // message_texts() joins title and text with " / ". The whole list is compared, one entry for the
  // bad record and five for the cases, so a doubled or missing box fails too.
  QStringList expected{QStringLiteral("Cihaz Yönetimi / Cihazlar alınamadı:\nCihaz kaydındaki 'active_sessions' alanı tam sayı değil.")};
  for (const Case& c : cases) expected << QStringLiteral("Cihaz Yönetimi / Cihazlar alınamadı:\n") + c.shown;
  EXPECT_EQ(message_texts(), expected);
}

TEST_F(DeviceListTest, DeleteAsksThenRemovesAndReloads) {
  // Id 0 is listed like any other device but cannot be deleted. The fill selects row 0, so the
  // first delete below acts on this record.
  standin.add_device(Json::parse(R"({"id": 0, "device_type": "web", "device_name": "Kimliksiz"})"));
  standin.add_device(Json::parse(R"({"id": 21, "device_type": "web", "device_name": "Telefon A"})"));
  standin.add_device(Json::parse(R"({"id": 22, "device_type": "web", "device_name": "Telefon B"})"));
  testsupport::part<DevicesScreen>(*window)._refresh_device_management_view();
  ASSERT_TRUE(settle());
  ASSERT_EQ(ids(), (QList<qint64>{0, 21, 22}));

  testsupport::part<DevicesScreen>(*window)._delete_selected_linked_device();  // id 0: nothing
  ASSERT_TRUE(settle());
  EXPECT_TRUE(prompts.calls().isEmpty());

  // Row 1 is device 21. Declining must leave the question as the only trace, with no request sent.
  list->setCurrentRow(1);
  prompts.answer(QStringLiteral("Hayır"));
  testsupport::part<DevicesScreen>(*window)._delete_selected_linked_device();
  ASSERT_TRUE(settle());
  EXPECT_EQ(requests("/api/devices/remove.php"), 0);
  ASSERT_EQ(prompts.calls().size(), 1);
  EXPECT_EQ(prompts.calls()[0].title, QStringLiteral("Cihazı Sil"));
  EXPECT_EQ(prompts.calls()[0].text, QStringLiteral("Seçili bağlı telefonu silmek istiyor musunuz?"));

  // Nothing was reloaded after the refusal, so row 1 is still selected and the request must carry
  // id 21.
  prompts.answer(QStringLiteral("Evet"));
  testsupport::part<DevicesScreen>(*window)._delete_selected_linked_device();
  ASSERT_TRUE(settle());
  const auto removal = standin.received("/api/devices/remove.php");
  ASSERT_EQ(removal.size(), 1u);
  EXPECT_EQ(Json::parse(removal[0].body), Json::parse(R"({"device_id": 21})"));
  EXPECT_EQ(message_texts().last(), QStringLiteral("Başarılı / Cihaz silindi."));
  EXPECT_EQ(ids(), (QList<qint64>{0, 22}));
  EXPECT_EQ(list->currentRow(), 0);
  // One request from the opening refresh and one from the reload after the removal; the ignored
  // and the declined attempts added none.
  EXPECT_EQ(requests("/api/devices/list.php"), 2);

  // A refusal leaves the list as it was, without a reload.
  standin.queue_reply("/api/devices/remove.php", canned(200, R"({"status": "error"})"));
  // The reload moved the selection back to row 0, which cannot be deleted, so device 22 has to be
  // selected again at row 1.
  list->setCurrentRow(1);
  prompts.answer(QStringLiteral("Evet"));
  testsupport::part<DevicesScreen>(*window)._delete_selected_linked_device();
  ASSERT_TRUE(settle());
  // The reply carries no message, so the default text follows the prefix.
  EXPECT_EQ(message_texts().last(), QStringLiteral("Cihaz Yönetimi / Cihaz silinemedi:\nCihaz silinemedi."));
  EXPECT_EQ(ids(), (QList<qint64>{0, 22}));
  EXPECT_EQ(requests("/api/devices/list.php"), 2);
}

TEST_F(DeviceListTest, WithoutTokenNothingIsSent) {
  standin.add_device(Json::parse(R"({"id": 5, "device_type": "web"})"));
  testsupport::part<DevicesScreen>(*window)._refresh_device_management_view();
  ASSERT_TRUE(settle());
  tenant.clear_account_record();
  // The context throws when there is no token. Refresh and delete below must turn that into a box
  // instead of letting it escape.
  EXPECT_THROW(testsupport::part<DevicesScreen>(*window)._device_api_context(), devices::DeviceApiError);
  // Taken after the first, successful refresh, so the comparison at the end covers both the
  // refresh and the delete without a token.
  const int before = requests();
  testsupport::part<DevicesScreen>(*window)._refresh_device_management_view();
  ASSERT_TRUE(settle());
  EXPECT_EQ(message_texts().last(), QStringLiteral("Cihaz Yönetimi / Cihazlar alınamadı:\n") + devices::kMissingTokenText);

  list->addItem(new QListWidgetItem(QStringLiteral("elle")));
  // Gives row 0 a usable id by hand. Without one the delete would stop at the id check and never
  // get as far as the missing token.
  list->item(0)->setData(Qt::UserRole, 5);
  list->setCurrentRow(0);
  prompts.answer(QStringLiteral("Evet"));
  testsupport::part<DevicesScreen>(*window)._delete_selected_linked_device();
  ASSERT_TRUE(settle());
  EXPECT_EQ(message_texts().last(), QStringLiteral("Cihaz Yönetimi / Cihaz silinemedi:\n") + devices::kMissingTokenText);
  EXPECT_EQ(requests(), before);
}

// Only the pointers in DevicesWidgets are cleared; the widgets themselves live on. Without a list
// the refresh does not even ask the service, which the request count of 0 confirms.
TEST_F(DeviceListTest, MissingWidgetsAreSkipped) {
  testsupport::part<DevicesWidgets>(*window).device_list_widget = nullptr;
  testsupport::part<DevicesScreen>(*window)._refresh_device_management_view();
  ASSERT_TRUE(settle());
  testsupport::part<DevicesScreen>(*window)._delete_selected_linked_device();
  ASSERT_TRUE(settle());
  testsupport::part<DevicesWidgets>(*window).device_delete_btn = nullptr;
  testsupport::part<DevicesScreen>(*window)._on_device_list_selection_changed(0);
  EXPECT_EQ(requests(), 0);
  EXPECT_TRUE(prompts.calls().isEmpty());
}

TEST_F(DeviceListTest, PairingOpenerShowsTheMessageThenRefreshes) {
  // The phone redeems the code once the dialog is waiting.
  QTimer::singleShot(300, [this] { standin.pair_device(standin.pending_pairing_token(), "Yeni Telefon"); });
  // The call returns only after the dialog has closed, so the timer must be set beforehand and
  // fires while the dialog runs. The pairing token is read at that moment, not when the timer is
  // set.
  testsupport::part<DevicesScreen>(*window)._open_device_pairing_dialog();
  ASSERT_TRUE(settle());
  EXPECT_EQ(message_texts(), QStringList{QStringLiteral(
                                 "Başarılı / Telefon başarıyla sisteme bağlandı!\nWeb tarayıcınızda otomatik giriş yapıldı.")});
  // The test never refreshes by itself, so this row can only come from the refresh that follows a
  // successful pairing.
  ASSERT_EQ(list->count(), 1);
  EXPECT_TRUE(list->item(0)->text().startsWith(QStringLiteral("[web] Yeni Telefon | Son Görülme: ")));
}

TEST_F(DeviceListTest, CancelledPairingShowsNothingAndKeepsTheList) {
  // Registered before the opener runs, because the opener blocks until the dialog is closed.
  testsupport::on_next_modal([](QWidget* modal) {
    if (auto* dialog = qobject_cast<DevicePairingDialog*>(modal)) dialog->cancel_btn->click();
  });
  testsupport::part<DevicesScreen>(*window)._open_device_pairing_dialog();
  ASSERT_TRUE(settle());
  EXPECT_TRUE(prompts.calls().isEmpty());
  EXPECT_EQ(requests("/api/devices/list.php"), 0);
  EXPECT_EQ(list->count(), 0);
}

TEST_F(DeviceListTest, ManagementDialogOpensOverTheWindow) {
  standin.add_device(Json::parse(R"({"id": 61, "device_type": "web", "device_name": "Kasa Telefonu"})"));
  QString first_row;
  // The handler runs while the opener is still on the stack, so capturing first_row by reference
  // is valid. If no row arrives in time, the dialog is closed all the same and the comparison
  // fails on an empty string.
  testsupport::on_next_modal([&first_row](QWidget* modal) {
    auto* dialog = qobject_cast<DeviceManagementDialog*>(modal);
    // The list arrives from the worker while the dialog shows.
    if (QTest::qWaitFor([dialog] { return dialog->list_widget->count() > 0; }, 60000))
      first_row = dialog->list_widget->item(0)->text();
    dialog->close();
  });
  testsupport::part<DevicesScreen>(*window)._open_device_management_dialog();
  // The dialog words its rows differently from the settings list: the name comes first, and absent
  // values show as 0 or "-".
  EXPECT_EQ(first_row, QStringLiteral("Kasa Telefonu | Tip: web | Aktif Web Oturum: 0 | Son Aktivite: - | Durum: Aktif"));
  EXPECT_TRUE(prompts.calls().isEmpty());
}

TEST_F(DeviceListTest, SlowServiceKeepsTheWindowFreeAndARefreshAskedMeanwhileFollows) {
  standin.add_device(Json::parse(R"({"id": 71, "device_type": "web", "device_name": "Yeni"})"));
  testsupport::HeldAnswer answer;
  standin.queue_reply("/api/devices/list.php",
                      cloud_standin::CannedReply{200, {{"Content-Type", "application/json"}},
                                                 R"({"status": "ok", "devices": []})", std::chrono::milliseconds(0),
                                                 answer.until()});
  testsupport::part<DevicesScreen>(*window)._refresh_device_management_view();
  testsupport::part<DevicesScreen>(*window)._refresh_device_management_view();
  // Both came back with the answer held: neither waited for it.
  EXPECT_FALSE(answer.let_go_by_limit());
  answer.let_go();
  ASSERT_TRUE(settle());
  // The second fill waited for the first and shows the newer answer.
  EXPECT_EQ(requests("/api/devices/list.php"), 2);
  ASSERT_EQ(ids(), QList<qint64>{71});
  EXPECT_TRUE(prompts.calls().isEmpty());
}

TEST_F(DeviceListTest, AListGoneWhileAskingTakesNoLateAnswer) {
  standin.queue_reply("/api/devices/list.php",
                      cloud_standin::CannedReply{500, {}, "", std::chrono::milliseconds(800)});
  testsupport::part<DevicesScreen>(*window)._refresh_device_management_view();
  (void)QTest::qWaitFor([&] { return requests("/api/devices/list.php") == 1; }, 60000);
  // The request must be out before the list goes, otherwise no answer would be pending and the
  // test would prove nothing.
  EXPECT_EQ(requests("/api/devices/list.php"), 1);
  delete list;
  list = nullptr;
  testsupport::part<DevicesWidgets>(*window).device_list_widget = nullptr;
  // Outlasts the 800 ms delay of the reply. A 500 normally puts up a box, so silence here means
  // the late answer was dropped.
  QTest::qWait(1500);
  EXPECT_TRUE(prompts.calls().isEmpty());
}

// An administrator's window opened without the cloud: the settings page's own first fill of the
// device list puts up no box and shows the failure in the list.
class OfflineStartTest : public testsupport::WindowTest {
 protected:
  testsupport::ScriptedPrompts prompts;
};

TEST_F(OfflineStartTest, DeviceListFailureStaysInThePage) {
  struct Case {
    bool signed_in;
    QString shown;
  };
  // The signed-in case has to come first: clearing the account record lasts beyond the pass and
  // would leave a later case without a token.
  const Case cases[] = {
      {true, QStringLiteral("Sunucuyla bağlantı kurulamadı.")},
      {false, devices::kMissingTokenText},
  };
  // Set before any window opens, so the first fill already meets the unreachable address.
  qputenv("RIDODA_CLOUD_URL", "http://127.0.0.1:9");
  for (const Case& c : cases) {
    if (!c.signed_in) core::TenantManager().clear_account_record();
    // The prompts are shared by both passes, and the first one ends with a box, so each pass
    // counts from its own starting point.
    const qsizetype before = prompts.calls().size();
    testsupport::OwnedWindow win = open_window();
    QListWidget* list = testsupport::part<DevicesWidgets>(*win).device_list_widget;
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(testsupport::wait_for_window_settled(*win));
    ASSERT_TRUE(testsupport::wait_past_timers(300));
    EXPECT_EQ(prompts.calls().size(), before);
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Cihazlar alınamadı: ") + c.shown);
    EXPECT_FALSE(list->isEnabled());
    // The list is disabled after the failure, but the button stays usable so the user can try
    // again.
    EXPECT_TRUE(testsupport::part<DevicesWidgets>(*win).device_refresh_btn->isEnabled());

    // The user's own refresh on that page still says so in a box.
    testsupport::part<DevicesWidgets>(*win).device_refresh_btn->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return prompts.calls().size() > before; }, 60000));
    EXPECT_EQ(prompts.calls().last().title, QStringLiteral("Cihaz Yönetimi"));
    EXPECT_EQ(prompts.calls().last().text, QStringLiteral("Cihazlar alınamadı:\n") + c.shown);
  }
}

// Needs no list of its own: the opener takes both the scan network and the field to fill from
// DevicesWidgets.
class PrinterOpenerTest : public devicetest::DeviceTest {};

TEST_F(PrinterOpenerTest, ChosenAddressReplacesTheFieldText) {
  const devicetest::LoopbackPrinters printers({QStringLiteral("127.0.0.3")});
  ASSERT_TRUE(printers.listening());
  testsupport::part<DevicesWidgets>(*window).printer_discovery_network =
      std::make_shared<devices::DiscoveryNetwork>(devicetest::loopback_network(
          {QStringLiteral("127.0.0.1")}, {QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3")}, printers.port()));
  auto* field = new QLineEdit(QStringLiteral("Zebra_GK420"), &testsupport::part<QMainWindow>(*window));
  testsupport::part<DevicesWidgets>(*window).printer_name_entry = field;

  // Cancelled: nothing written, nothing shown.
  testsupport::on_next_modal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
  testsupport::part<DevicesScreen>(*window)._open_thermal_printer_discovery_dialog();
  EXPECT_EQ(field->text(), QStringLiteral("Zebra_GK420"));
  EXPECT_TRUE(prompts.calls().isEmpty());

  // Uses the address the scan found. A button that never came up cannot be clicked: the dialog is
  // closed instead, or the test would wait on it for ever.
  const auto use_found = [](QWidget* modal) {
    auto* dialog = qobject_cast<ThermalPrinterDiscoveryDialog*>(modal);
    // The button becomes enabled only once there is an address to use, so waiting for it also
    // waits for the scan.
    const bool found = QTest::qWaitFor([&] { return dialog->use_btn->isEnabled(); }, 60000);
    EXPECT_TRUE(found);
    if (found)
      dialog->use_btn->click();
    else
      dialog->reject();
  };
  testsupport::on_next_modal(use_found);
  testsupport::part<DevicesScreen>(*window)._open_thermal_printer_discovery_dialog();
  EXPECT_EQ(field->text(), QStringLiteral("127.0.0.3"));
  // Exactly one message: the cancelled opening before it added none.
  EXPECT_EQ(message_texts(), QStringList{QStringLiteral("Yazici Secildi / Bulunan termal yazici IP'si alana yazildi:\n127.0.0.3")});

  // An address with blanks around it is written and shown trimmed.
  testsupport::part<DevicesWidgets>(*window).printer_discovery_network->probe =
      [](const QString& ip, double) -> std::optional<hardware::FoundPrinter> {
    return hardware::FoundPrinter{QStringLiteral("  ") + ip + QStringLiteral(" "), QString(), ip};
  };
  testsupport::on_next_modal(use_found);
  testsupport::part<DevicesScreen>(*window)._open_thermal_printer_discovery_dialog();
  EXPECT_EQ(field->text(), QStringLiteral("127.0.0.2"));
  EXPECT_EQ(message_texts().last(), QStringLiteral("Yazici Secildi / Bulunan termal yazici IP'si alana yazildi:\n127.0.0.2"));
}

}  // namespace
