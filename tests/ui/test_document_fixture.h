/*
 * Builds the ground the document tests stand on: a profile database, a settings manager and the
 * service made from both. The helpers for clock, prompts and opener are members, so they exist
 * before SetUp makes the service, which is not handed any of them. Font file and system font
 * folder are state outside the fixture, so both SetUp and TearDown put them back.
 */
#pragma once

// One shop profile with its settings, a document service on it, scripted prompts, a recording file
// opener and a clock fixed at 15.01.2026 14:30:05.

#include "core/config.h"
#include "core/records/settings_manager.h"
#include "modules/documents/document_service.h"
#include "support/fixed_clock.h"
#include "support/recording_opener.h"
#include "support/scripted_prompts.h"
#include "tests/core/scoped_home.h"
#include "tests/modules/test_profile_db.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace documenttest {

inline const QString kSystemFonts = QStringLiteral("/usr/share/fonts/truetype/dejavu");

class DocumentTest : public managertest::ProfileDb {
 protected:
  DocumentTest() : ProfileDb(QStringLiteral("44444444-4444-4444-4444-444444444444"), QStringLiteral("Kuyumcu")) {}

  void SetUp() override {
    ProfileDb::SetUp();
    ASSERT_TRUE(folder.isValid());
    QDir().mkpath(core::APP_DATA_DIR());
    // With no font file of the shop's own, each test starts from the system folder; a test that
    // wants another case writes the file itself.
    QFile::remove(core::FONT_PATH());
    core::set_system_font_folder(kSystemFonts);
    settings = std::make_unique<core::db::SettingsManager>(*dm);
    service = std::make_unique<documents::DocumentService>(*dm, *settings);
  }
  void TearDown() override {
    // The service was built on the settings manager, and both on the database, so they go in the
    // reverse order of their making.
    service.reset();
    settings.reset();
    QFile::remove(core::FONT_PATH());
    core::set_system_font_folder(kSystemFonts);
    ProfileDb::TearDown();
  }

  // Saved through a settings manager of its own, so the service's cached settings do not know it.
  void save_settings(const QVariantMap& values) {
    core::db::SettingsManager other(*dm);
    for (auto it = values.cbegin(); it != values.cend(); ++it) other.set_setting(it.key(), it.value());
  }
  void save_company() {
    save_settings({{QStringLiteral("company_name"), QStringLiteral("Altın Saray Kuyumculuk")},
                   {QStringLiteral("tax_office"), QStringLiteral("Kadıköy")},
                   {QStringLiteral("tax_number"), QStringLiteral("1234567890")}});
  }
  // The total also serves as unit price and subtotal, whatever the quantity: qty 2 with total 300
  // still gives unit price 300. Tests that compare amounts must not expect a product.
  static QVariantMap line(const QString& name, const QVariant& qty, const QVariant& total, const QVariant& tax = 0) {
    return {{QStringLiteral("name"), name},          {QStringLiteral("qty"), qty},
            {QStringLiteral("unit_price"), total},   {QStringLiteral("line_subtotal"), total},
            {QStringLiteral("line_tax_total"), tax}, {QStringLiteral("line_total"), total}};
  }
  // The totals are fixed and not summed from the lines, so a single line of 100 still comes with a
  // grand total of 1500.
  static QVariantMap snapshot(const QVariantList& lines) {
    return {{QStringLiteral("lines"), lines},
            {QStringLiteral("subtotal"), QStringLiteral("1500")},
            {QStringLiteral("tax_total"), 0},
            {QStringLiteral("grand_total"), QStringLiteral("1500")},
            {QStringLiteral("currency"), QStringLiteral("TRY")}};
  }
  // Gives 0 when the type has no counter row yet, which the tests read as no number taken.
  qint64 last_no(const QString& type = QStringLiteral("invoice")) {
    const auto row = db().fetch_one(
        QStringLiteral("SELECT last_no FROM document_counters WHERE profile_id=%s AND doc_type=%s"), {pid, type});
    return row ? row->value(QStringLiteral("last_no")).toLongLong() : 0;
  }
  QString path(const QString& name) const { return folder.filePath(name); }

  // A data folder of its own: no language file or font left by another test.
  ScopedHome home;
  QTemporaryDir folder;
  testsupport::FixedClock clock{QDateTime(QDate(2026, 1, 15), QTime(14, 30, 5))};
  testsupport::ScriptedPrompts prompts;
  testsupport::RecordingOpener opener;
  std::unique_ptr<core::db::SettingsManager> settings;
  std::unique_ptr<documents::DocumentService> service;
};

}  // namespace documenttest
