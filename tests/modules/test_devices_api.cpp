// The row texts, filters and value readers of the three device lists, and the pairing QR Code
// read back with zbarimg.

#include "modules/devices/devices_api.h"
#include "modules/devices/qr_code.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using devices::Json;

Json record(const char* text) { return Json::parse(text); }

TEST(LinkedDeviceRows, RowTextFollowsEachFieldsRule) {
  struct Case {
    const char* device;
    const char* row;
  };
  const Case cases[] = {
      {R"({"id": 7, "device_type": "web", "device_group": "Telefon", "device_name": "iPhone",
           "last_seen_at": "2026-01-02 10:00", "active_sessions": 2, "ip_address": "10.0.0.5", "is_active_device": 1})",
       "[Telefon] iPhone | Son Görülme: 2026-01-02 10:00 | Oturum: 2 | IP: 10.0.0.5 | Durum: Aktif"},
      {"{}", "[Web] Adsız Cihaz | Son Görülme: - | Oturum: 0 | IP: - | Durum: Aktif"},
      {R"({"device_type": "web"})", "[web] Adsız Cihaz | Son Görülme: - | Oturum: 0 | IP: - | Durum: Aktif"},
      {R"({"device_type": "WEB", "device_group": ""})", "[WEB] Adsız Cihaz | Son Görülme: - | Oturum: 0 | IP: - | Durum: Aktif"},
      {R"({"device_name": null, "ip_address": 0, "active_sessions": "3"})",
       "[Web] Adsız Cihaz | Son Görülme: - | Oturum: 3 | IP: - | Durum: Aktif"},
      {R"({"last_seen_at": "", "last_active_at": "dün", "last_login": "geçen hafta"})",
       "[Web] Adsız Cihaz | Son Görülme: dün | Oturum: 0 | IP: - | Durum: Aktif"},
      {R"({"last_login": "2025-12-31T23:59:00Z"})",
       "[Web] Adsız Cihaz | Son Görülme: 2025-12-31T23:59:00Z | Oturum: 0 | IP: - | Durum: Aktif"},
      // The active flag alone decides when present, null and 0 included.
      {R"({"is_active_device": 0, "is_blocked": 1})", "[Web] Adsız Cihaz | Son Görülme: - | Oturum: 0 | IP: - | Durum: Pasif"},
      {R"({"is_active_device": null, "is_blocked": 0})", "[Web] Adsız Cihaz | Son Görülme: - | Oturum: 0 | IP: - | Durum: Pasif"},
      {R"({"is_active_device": 2})", "[Web] Adsız Cihaz | Son Görülme: - | Oturum: 0 | IP: - | Durum: Pasif"},
      {R"({"is_active_device": "1", "is_blocked": 1})", "[Web] Adsız Cihaz | Son Görülme: - | Oturum: 0 | IP: - | Durum: Aktif"},
      {R"({"is_blocked": 1})", "[Web] Adsız Cihaz | Son Görülme: - | Oturum: 0 | IP: - | Durum: Engelli"},
      {R"({"is_blocked": true})", "[Web] Adsız Cihaz | Son Görülme: - | Oturum: 0 | IP: - | Durum: Engelli"},
      {R"({"is_blocked": 2})", "[Web] Adsız Cihaz | Son Görülme: - | Oturum: 0 | IP: - | Durum: Aktif"},
      {R"({"is_blocked": false})", "[Web] Adsız Cihaz | Son Görülme: - | Oturum: 0 | IP: - | Durum: Aktif"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(devices::linked_device_row_text(record(c.device)).toStdString(), c.row) << c.device;
}

TEST(LinkedDeviceRows, NonIntegerCountsAndFlagsFail) {
  for (const char* device : {R"({"active_sessions": "iki"})", R"({"active_sessions": 1.5})", R"({"is_blocked": "x"})",
                             R"({"is_active_device": [1]})", R"({"active_sessions": {"n": 1}})"}) {
    EXPECT_THROW(devices::linked_device_row_text(record(device)), devices::DeviceApiError) << device;
  }
  EXPECT_THROW(devices::whole_member(record(R"({"id": "12a"})"), "id"), devices::DeviceApiError);
  EXPECT_EQ(devices::whole_member(record(R"({"id": " 12 "})"), "id"), 12);
  EXPECT_EQ(devices::whole_member(record(R"({"id": 4.0})"), "id"), 4);
  EXPECT_EQ(devices::whole_member(record(R"({"id": null})"), "id"), 0);
  EXPECT_EQ(devices::whole_member(record("{}"), "id"), 0);
}

TEST(DeviceFilters, EachListKeepsItsOwnRule) {
  struct Case {
    const char* device;
    bool settings_list;  // lower-cased "web", or no type
    bool scanner;        // exactly "web"
  };
  const Case cases[] = {
      {R"({"device_type": "web"})", true, true},    {R"({"device_type": "WEB"})", true, false},
      {R"({"device_type": "Web"})", true, false},   {R"({"device_type": "web "})", false, false},
      {"{}", true, false},                          {R"({"device_type": ""})", true, false},
      {R"({"device_type": null})", true, false},    {R"({"device_type": "phone"})", false, false},
      {R"({"device_type": "desktop"})", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(devices::is_linked_web_device(record(c.device)), c.settings_list) << c.device;
    EXPECT_EQ(devices::is_scanner_device(record(c.device)), c.scanner) << c.device;
  }
}

TEST(ManagedDeviceRows, RowTextFollowsTheDialogsRules) {
  struct Case {
    const char* device;
    const char* row;
  };
  const Case cases[] = {
      {"{}", "Adsız Cihaz | Tip: web | Aktif Web Oturum: 0 | Son Aktivite: - | Durum: Aktif"},
      {R"({"device_name": "Tablet", "device_type": "WEB", "active_sessions": 3, "last_active_at": "bugün",
           "last_login": "dün", "is_blocked": 1})",
       "Tablet | Tip: WEB | Aktif Web Oturum: 3 | Son Aktivite: bugün | Durum: Engelli"},
      {R"({"last_login": "dün", "is_blocked": true})", "Adsız Cihaz | Tip: web | Aktif Web Oturum: 0 | Son Aktivite: dün | Durum: Engelli"},
      {R"({"is_blocked": 0})", "Adsız Cihaz | Tip: web | Aktif Web Oturum: 0 | Son Aktivite: - | Durum: Aktif"},
      {R"({"is_blocked": false})", "Adsız Cihaz | Tip: web | Aktif Web Oturum: 0 | Son Aktivite: - | Durum: Aktif"},
      {R"({"is_blocked": 2, "is_active_device": 0})", "Adsız Cihaz | Tip: web | Aktif Web Oturum: 0 | Son Aktivite: - | Durum: Aktif"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(devices::managed_device_row_text(record(c.device)).toStdString(), c.row) << c.device;
  EXPECT_THROW(devices::managed_device_row_text(record(R"({"active_sessions": "çok"})")), devices::DeviceApiError);
}

TEST(DevicePairing, PinIsSplitAfterThreeCharacters) {
  EXPECT_EQ(devices::format_pin(QStringLiteral("482915")), QStringLiteral("482 915"));
  EXPECT_EQ(devices::format_pin(QStringLiteral("48291")), QStringLiteral("482 91"));
  EXPECT_EQ(devices::format_pin(QStringLiteral("482")), QStringLiteral("482 "));
  EXPECT_EQ(devices::format_pin(QStringLiteral("4")), QStringLiteral("4 "));
}

QString zbar_read(const QImage& image) {
  QTemporaryDir folder;
  const QString png = folder.filePath(QStringLiteral("qr.png"));
  if (!image.save(png)) return QStringLiteral("<not saved>");
  QProcess zbar;
  zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--raw"), png});
  if (!zbar.waitForFinished(60000)) return QStringLiteral("<zbarimg timed out>");
  return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
}

TEST(DevicePairing, QrCodeHoldsTheTokenWithSixPixelModulesAndTwoQuietModules) {
  for (const QString& token : {QStringLiteral("3f9a1c0e5b7d2468ace13579bdf02468"), QStringLiteral("Tk-9_x.Y~z")}) {
    const QImage image = devices::encode_qr_code(token);
    EXPECT_EQ(image.format(), QImage::Format_RGBA8888);
    EXPECT_EQ(zbar_read(image), token);
    // A square of (modules + 4) x 6 pixels; the quiet zone is white, the finder's corner black.
    ASSERT_EQ(image.width(), image.height());
    EXPECT_EQ(image.width() % 6, 0);
    const int modules = image.width() / 6 - 4;
    EXPECT_EQ((modules - 21) % 4, 0) << "a QR version's side is 21 + 4n modules";
    EXPECT_EQ(image.pixelColor(11, 11), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(12, 12), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(image.width() - 1, image.height() - 1), QColor(Qt::white));
  }
  // Level M, smallest version: 20 bytes need version 2 (25 modules; version 1-M holds 14), 27 need 3.
  EXPECT_EQ(devices::encode_qr_code(QStringLiteral("abcdefghijklmnopqrst")).width(), (25 + 4) * 6);
  EXPECT_EQ(devices::encode_qr_code(QStringLiteral("abcdefghijklmnopqrstuvwxyza")).width(), (29 + 4) * 6);
  EXPECT_THROW(devices::encode_qr_code(QString(5000, QLatin1Char('x'))), devices::DeviceApiError);
}

}  // namespace
