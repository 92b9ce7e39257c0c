#pragma once

// A signed-in administrator's window with its settings tab, scripted prompts, and readers of the
// profile's stored settings and their change events.

#include "core/config.h"
#include "core/database/db_adapters.h"
#include "core/records/settings_manager.h"
#include "support/scripted_prompts.h"
#include "support/window_cloud.h"
#include "support/window_fixture.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"
#include "ui/window/ui_builder.h"

#include <QApplication>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace settingstest {

class SettingsTabTest : public testsupport::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    prompts = std::make_unique<testsupport::ScriptedPrompts>();
  }
  void TearDown() override {
    win.reset();
    QApplication::processEvents();
    prompts.reset();
    WindowTest::TearDown();
  }

  void open(const std::optional<QVariantMap>& user = std::nullopt) {
    win = open_window(user);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !testsupport::part<AppServices>(*win)._startup_phase; }, 60000));
  }

  // A stored setting as the settings store writes it: `json_text` is the stored JSON text (an
  // invalid QVariant stores SQL NULL).
  void seed(const QString& key, const QVariant& json_text) {
    db().execute_non_query(QStringLiteral("INSERT INTO app_settings (profile_id, setting_key, setting_value, setting_type) "
                                          "VALUES (%s, %s, %s, 'str') ON DUPLICATE KEY UPDATE setting_value = VALUES(setting_value)"),
                           {profile_id, key, json_text});
  }

  static cloud_standin::CloudStandin& cloud() { return testsupport::window_cloud(); }

  // The tab built once more on the open window, from the settings as they are in memory now.
  std::unique_ptr<QWidget> rebuild() {
    return std::unique_ptr<QWidget>(testsupport::part<InterfaceBuilder>(*win).create_settings_tab());
  }

  qint64 count(const QString& sql, const core::Params& params = {}) {
    return db().fetch_one(sql, params)->first().toLongLong();
  }
  // The keys of the profile's app_settings change events, oldest first.
  QStringList setting_events() {
    QStringList keys;
    for (const core::Row& row : db().fetch_all(
             QStringLiteral("SELECT JSON_UNQUOTE(JSON_EXTRACT(payload_json, '$.after.setting_key')) AS k "
                            "FROM local_sync_queue WHERE table_name = 'app_settings' ORDER BY id")))
      keys << row.value(QStringLiteral("k")).toString();
    return keys;
  }
  // The stored JSON text of a setting; an invalid QVariant when no row holds it.
  QVariant stored(const QString& key) {
    const auto row = db().fetch_one(
        QStringLiteral("SELECT setting_value FROM app_settings WHERE profile_id = %s AND setting_key = %s"),
        {profile_id, key});
    return row ? row->value(QStringLiteral("setting_value")) : QVariant();
  }
  QStringList message_titles() const {
    QStringList out;
    for (const auto& call : prompts->calls()) out << call.title;
    return out;
  }

  std::unique_ptr<testsupport::ScriptedPrompts> prompts;
  testsupport::OwnedWindow win;
};

}  // namespace settingstest
