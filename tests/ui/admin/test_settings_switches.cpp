/*
 * Checks the quota bars that InterfaceBuilder makes and the check box that switches the
 * use_has_calculation setting. Toggling the box runs the builder's handler, and the tests then
 * compare the stored row, the queued change events, the settings manager's value and the box
 * itself, which must agree after a success as well as after a failed write. The window has to be
 * open before a box is made, because the box belongs to the window and takes its first state from
 * the settings manager.
 */
#include "admin_fixture.h"

#include "core/records/settings_manager.h"
#include "modules/sales/pos_cart.h"
#include "support/window_parts.h"
#include "ui/admin/admin_widgets.h"
#include "ui/context/app_services.h"
#include "ui/counter/counter_widgets.h"
#include "ui/window/ui_builder.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QProgressBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using admintest::AdminTest;

namespace {

// The style sheet is compared as exact text, so even the missing space between the two rules
// matters; only the chunk's colour varies.
QString bar_style(const char* colour) {
  return QStringLiteral("QProgressBar { background:#ddd; border-radius:4px; }QProgressBar::chunk { background:") +
         colour + QStringLiteral("; border-radius:4px; }");
}

}  // namespace

TEST_F(AdminTest, QuotaBarsShowTheCountTheBarAndTheColourOfTheirFill) {
  open();
  struct Case {
    int used, limit;
    QString text;
    int value;
    const char* colour;
  };
  // A third full is green, two thirds orange, and full or over is red. At 4 of 3 the text keeps
  // the true count while the bar stops at 3. A limit of 0 gives an empty green bar even with 2
  // used, so the fill must not be worked out by dividing by the limit.
  const QList<Case> cases = {{0, 3, "0 / 3 used", 0, "#43a047"}, {1, 3, "1 / 3 used", 1, "#43a047"},
                             {2, 3, "2 / 3 used", 2, "#fb8c00"}, {3, 3, "3 / 3 used", 3, "#e53935"},
                             {4, 3, "4 / 3 used", 3, "#e53935"}, {2, 0, "2 / 0 used", 0, "#43a047"}};
  for (const Case& c : cases) {
    // The test owns the widget, and each round frees it before the next one is built.
    std::unique_ptr<QWidget> widget(
        testsupport::part<InterfaceBuilder>(*win)._make_quota_widget("Backup Quota", c.used, c.limit));
    auto* layout = qobject_cast<QVBoxLayout*>(widget->layout());
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->contentsMargins(), QMargins(0, 4, 0, 4));
    EXPECT_EQ(layout->spacing(), 4);
    auto* row = qobject_cast<QHBoxLayout*>(layout->itemAt(0)->layout());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(qobject_cast<QLabel*>(row->itemAt(0)->widget())->text(), "Backup Quota");
    EXPECT_EQ(qobject_cast<QLabel*>(row->itemAt(2)->widget())->text(), c.text);
    auto* bar = qobject_cast<QProgressBar*>(layout->itemAt(1)->widget());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->maximum(), c.limit);
    EXPECT_EQ(bar->value(), c.value) << c.used << "/" << c.limit;
    EXPECT_FALSE(bar->isTextVisible());
    EXPECT_EQ(bar->height(), 8);
    EXPECT_EQ(bar->styleSheet(), bar_style(c.colour)) << c.used << "/" << c.limit;
  }
}

class HasRateSwitchTest : public AdminTest {
 protected:
  // An empty optional means that no row exists, which the tests must tell apart from a stored
  // "false".
  std::optional<core::Row> stored() {
    return db().fetch_one("SELECT setting_value, setting_type FROM app_settings WHERE profile_id = %s AND setting_key = 'use_has_calculation'",
                          {profile_id});
  }
  // Returns the actions oldest first, so a test can compare the whole history as a list. The
  // filter on the payload is needed because the table name alone would match the events of other
  // settings too.
  QStringList events() {
    QStringList out;
    for (const core::Row& row : db().fetch_all("SELECT action_type, payload_json FROM local_sync_queue WHERE table_name = 'app_settings' "
                                               "AND payload_json LIKE '%use_has_calculation%' ORDER BY id"))
      out << row.value("action_type").toString();
    return out;
  }
  QCheckBox* make_box() {
    auto* box = new QCheckBox(&testsupport::part<QMainWindow>(*win));
    // The first state is set before the signal is connected; the other way round, a stored true
    // would run the handler and write the setting while the box is being made.
    box->setChecked(
        testsupport::part<AppServices>(*win).settings_manager->get_setting("use_has_calculation", false).toBool());
    testsupport::part<AdminWidgets>(*win).use_has_calc_checkbox = box;
    InterfaceBuilder* builder = &testsupport::part<InterfaceBuilder>(*win);
    // With the main window as context object the connection ends with the window, so the captured
    // builder pointer is not used after that.
    QObject::connect(box, &QCheckBox::toggled, &testsupport::part<QMainWindow>(*win),
                     [builder](bool on) { builder->_on_has_calc_toggled(on); });
    return box;
  }
};

TEST_F(HasRateSwitchTest, TheFirstTickAddsTheSettingAndAnUnfinishedCartKeepsItsLine) {
  open();
  // Without the row the first tick has to insert, which is why "ADD" is expected below and
  // "UPDATE" only for the second change.
  db().execute("DELETE FROM app_settings WHERE profile_id = %s AND setting_key = 'use_has_calculation'", {profile_id});
  QCheckBox* box = make_box();
  EXPECT_FALSE(stored());
  (*testsupport::part<CounterWidgets>(*win)
        .pos_carts)[testsupport::part<CounterWidgets>(*win).pos_carts->keys().first()]
      .push_back(sales::CartLine(sales::Json{{"product_name", "Bilezik"}}));

  // The toggled signal calls the handler directly, so the row, the event and the manager's value
  // can be checked on the next lines without waiting.
  box->setChecked(true);
  auto row = stored();
  ASSERT_TRUE(row);
  EXPECT_EQ(row->value("setting_value").toString(), "true");
  EXPECT_EQ(row->value("setting_type").toString(), "bool");
  EXPECT_EQ(events(), QStringList{"ADD"});
  EXPECT_TRUE(testsupport::part<AppServices>(*win).settings_manager->get_setting("use_has_calculation").toBool());
  // The line put in before the tick must still be there: switching the calculation may not empty a
  // cart that is being filled.
  ASSERT_EQ((*testsupport::part<CounterWidgets>(*win)
                  .pos_carts)[testsupport::part<CounterWidgets>(*win).pos_carts->keys().first()]
                .size(),
            1u);

  box->setChecked(false);
  EXPECT_EQ(stored()->value("setting_value").toString(), "false");
  EXPECT_EQ(events(), (QStringList{"ADD", "UPDATE"}));
  EXPECT_TRUE(prompts->calls().isEmpty());
}

TEST_F(HasRateSwitchTest, AStoredZeroIsUpdatedAndAFailedWritePutsTheBoxBack) {
  open();
  // Plain SQL goes past the settings manager, so it queues no event and the manager's own map has
  // to be set to match by hand. The row holds "0" and not "false", yet it must count as existing
  // and lead to an update.
  db().execute("REPLACE INTO app_settings (profile_id, setting_key, setting_value, setting_type) VALUES (%s, 'use_has_calculation', '0', 'bool')",
               {profile_id});
  testsupport::part<AppServices>(*win).settings_manager->settings.insert("use_has_calculation", false);
  QCheckBox* box = make_box();
  EXPECT_FALSE(box->isChecked());
  EXPECT_TRUE(events().isEmpty());
  box->setChecked(true);
  EXPECT_EQ(stored()->value("setting_value").toString(), "true");
  EXPECT_EQ(events(), QStringList{"UPDATE"});

  // The settings table out of reach: the box and the stored value stay as they were.
  db().execute("RENAME TABLE app_settings TO app_settings_away");
  // Nothing that could end the test stands between the two renames of the table, so it is back in
  // place before stored() reads it again.
  box->setChecked(false);
  db().execute("RENAME TABLE app_settings_away TO app_settings");
  // Exactly one box: putting the tick back changes the check box again, and that must not start a
  // second failing save.
  ASSERT_EQ(prompts->calls().size(), 1);
  EXPECT_EQ(prompts->calls()[0].title, "Hata");
  EXPECT_TRUE(prompts->calls()[0].text.startsWith("Ayar kaydedilemedi: ")) << prompts->calls()[0].text.toStdString();
  EXPECT_TRUE(box->isChecked());
  EXPECT_EQ(stored()->value("setting_value").toString(), "true");
  EXPECT_TRUE(testsupport::part<AppServices>(*win).settings_manager->get_setting("use_has_calculation").toBool());
}
