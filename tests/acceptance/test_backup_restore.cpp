// A manual backup of "Merkez" taken from the settings tab, listed, restored as a new profile that
// holds the same business under new ids, and opened from the profile switch list.

#include "acceptance_window.h"
#include "scrap_sale.h"

#include "core/backup/backup_service.h"
#include "core/clock.h"
#include "support/event_loop.h"
#include "support/window_parts.h"
#include "ui/profiles/backup_profile_picker_dialog.h"
#include "ui/window/main_window.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

namespace bs = core::backup_service;

// Per business table: the rows of a profile counted and summed, so two profiles compare whole.
const QList<std::pair<QString, QString>> kMeasures = {
    {"stock_items", "COUNT(*), SUM(quantity), SUM(quantity_gr), SUM(purchase_price_base)"},
    {"financial_accounts", "COUNT(*), GROUP_CONCAT(name ORDER BY name)"},
    {"financial_transactions", "COUNT(*), SUM(amount), GROUP_CONCAT(transaction_type ORDER BY transaction_type)"},
    {"persons", "COUNT(*), GROUP_CONCAT(full_name ORDER BY full_name)"},
    {"customer_history_events", "COUNT(*), SUM(debt_original), SUM(credit_original)"},
    {"sales", "COUNT(*), SUM(total_amount)"},
};

// Runs a sale, a backup, a restore and a profile switch in one go and compares the two profiles by
// summary rather than row by row. The measures helper turns each table into one text line, ids
// gathers the row ids, and the page helpers find widgets in whichever window win holds at the
// moment. Backup files and the restore log lie on disk, outside the database, so the fixture
// removes them before the base SetUp and again after the base TearDown.
class BackupRestore : public acceptance::AcceptanceWindow {
 protected:
  void SetUp() override {
    clear_backups();
    AcceptanceWindow::SetUp();
  }
  void TearDown() override {
    AcceptanceWindow::TearDown();
    clear_backups();
  }
  static void clear_backups() {
    QDir(bs::backup_storage_dir()).removeRecursively();
    QFile::remove(bs::restore_log_path());
  }

  // Each measure of `kMeasures` over the live rows of one profile.
  QStringList measures(const QString& profile) {
    QStringList out;
    for (const auto& [table, columns] : kMeasures) {
      // Filtering on a column the table lacks would fail the query, so the condition is added only
      // where SHOW COLUMNS finds it.
      const bool soft_deletes =
          !db().fetch_all(QStringLiteral("SHOW COLUMNS FROM ") + table + QStringLiteral(" LIKE 'is_deleted'")).empty();
      const QString deleted = soft_deletes ? QStringLiteral(" AND is_deleted = 0") : QString();
      // Aggregates without GROUP BY give one row even when nothing matches, so the dereference
      // holds. CONCAT_WS drops NULLs: a profile without sales has COUNT 0 and SUM NULL, which
      // gives "sales: 0".
      const core::Row row = *db().fetch_one(QStringLiteral("SELECT CONCAT_WS('|', ") + columns +
                                                QStringLiteral(") AS v FROM ") + table +
                                                QStringLiteral(" WHERE profile_id = %s") + deleted,
                                            {profile});
      out << table + QStringLiteral(": ") + row.value("v").toString();
    }
    return out;
  }
  // There is no is_deleted filter here, so the ids of soft-deleted rows are included.
  QStringList ids(const QString& profile) {
    QStringList out;
    for (const auto& [table, columns] : kMeasures)
      for (const core::Row& row :
           db().fetch_all(QStringLiteral("SELECT id FROM ") + table + QStringLiteral(" WHERE profile_id = %s"), {profile}))
        out << row.value("id").toString();
    return out;
  }
  // Bound to the tab order: index 5 has to remain the backup tab.
  QWidget* backup_page() const { return win->settings_tabs_widget->widget(5); }
  // text() returns the label as it was set, so a visible ampersand must be given doubled; null
  // when nothing matches.
  QPushButton* page_button(const QString& text) const {
    for (auto* button : backup_page()->findChildren<QPushButton*>())
      if (button->text() == text) return button;
    return nullptr;
  }
  QTableWidget* history() const { return backup_page()->findChild<QTableWidget*>(); }
};

TEST_F(BackupRestore, AManualBackupIsListedAndRestoresAsANewProfileWithTheSameBusiness) {
  acceptance::ScrapSale sale(win);
  // An ASSERT inside fill only returns from fill; the wrapper stops this test as well.
  ASSERT_NO_FATAL_FAILURE(sale.fill());
  ASSERT_TRUE(sale.complete());
  const QStringList source = measures(profile_id);
  const QStringList source_ids = ids(profile_id);

  // The button asks which profiles (the open one is ticked), then where to save.
  const QString file = QDir(bs::backup_storage_dir())
                           .filePath(core::now().toUTC().toString(QStringLiteral("yyyyMMdd_HHmmss")) +
                                     QStringLiteral("_Merkez_manual.ridoda"));
  // Queued ahead of the click, since the save prompt comes up while the click is still being
  // handled.
  prompts->answer(file);
  QStringList picked;
  // The picker blocks the click in its own loop, so the handler must be in place first. Another
  // kind of dialog is rejected so the test does not hang, and picked then stays empty for the
  // check below.
  testsupport::on_next_modal([&picked](QWidget* modal) {
    auto* picker = dynamic_cast<BackupProfilePickerDialog*>(modal);
    if (!picker) {
      qobject_cast<QDialog*>(modal)->reject();
      return;
    }
    picked = picker->selected_profile_ids();
    picker->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  });
  QPushButton* take = page_button(QStringLiteral("Take Manual Backup && Download"));
  ASSERT_TRUE(take);
  // The day's counts arrive from a worker; the button waits for them.
  ASSERT_TRUE(QTest::qWaitFor([take] { return take->isEnabled(); }, 60000));
  take->click();
  EXPECT_EQ(picked, QStringList{profile_id});
  ASSERT_EQ(prompts->calls().last().title, QStringLiteral("Basarili")) << prompts->calls().last().text.toStdString();
  QStringList manual = QDir(bs::backup_storage_dir()).entryList({QStringLiteral("*_manual.ridoda")}, QDir::Files);
  ASSERT_EQ(manual, QStringList{QFileInfo(file).fileName()});
  const bs::BackupBundle bundle = bs::_read_backup_bundle(file);
  ASSERT_EQ(bundle.manifest["profiles"].size(), 1u);
  EXPECT_EQ(bundle.manifest["profiles"][0]["profile_id"].get<std::string>(), profile_id.toStdString());

  // The settings tab built again lists it; its row restores it as a new profile.
  win = open_window();
  // Looked up again because the widgets found before belonged to the window just replaced.
  QTableWidget* table = history();
  ASSERT_TRUE(table);
  int row = -1;
  for (int r = 0; r < table->rowCount(); ++r)
    if (table->item(r, 0) && table->item(r, 0)->text() == QFileInfo(file).fileName()) row = r;
  ASSERT_GE(row, 0);
  // Depends on the row's layout: column 5 holds the buttons and the second one restores.
  QPushButton* restore = table->cellWidget(row, 5)->findChildren<QPushButton*>().at(1);
  ASSERT_TRUE(QTest::qWaitFor([restore] { return restore->isEnabled(); }, 60000));
  prompts->answer(0);  // Evet
  restore->click();
  EXPECT_TRUE(prompts->calls().last().text.startsWith(QStringLiteral("Yedek geri yükleme tamamlandı.")))
      << prompts->calls().last().text.toStdString();

  // The restored profile is named after its source and the UTC day, in the form "Merkez
  // (yyyy-MM-dd yedek)".
  const QString restored_name =
      QStringLiteral("Merkez (") + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd")) +
      QStringLiteral(" yedek)");
  const std::optional<core::Row> restored =
      db().fetch_one(QStringLiteral("SELECT id FROM profiles WHERE name = %s"), {restored_name});
  ASSERT_TRUE(restored.has_value()) << restored_name.toStdString();
  const QString restored_id = restored->value("id").toString();
  // The first check compares the copy with the source as it was before the backup; the second
  // catches a restore that moved or doubled the source's own rows.
  EXPECT_EQ(measures(restored_id), source);
  EXPECT_EQ(measures(profile_id), source) << "the source is unchanged";
  // Both profiles live in the same tables, so a restored row needs an id of its own.
  for (const QString& id : ids(restored_id)) EXPECT_FALSE(source_ids.contains(id)) << id.toStdString();

  QFile log(bs::restore_log_path());
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QJsonObject counts = QJsonDocument::fromJson(log.readAll()).object();
  // The log maps a UTC day to its number of restores; SetUp deleted the file, so this one makes it
  // 1.
  EXPECT_EQ(counts.value(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd"))).toInt(), 1)
      << QJsonDocument(counts).toJson().toStdString();

  // The new profile opens from the profile switch list.
  win = open_window();
  QListWidget* list = win->profile_switch_list;
  ASSERT_TRUE(list);
  QListWidgetItem* target = nullptr;
  for (int r = 0; r < list->count(); ++r)
    if (list->item(r)->data(Qt::UserRole).toMap().value("id").toString() == restored_id) target = list->item(r);
  ASSERT_TRUE(target);
  // Choosing a profile does not swap the window in place: the application exits with code 5 and
  // the choice is left in _pending_profile_switch. The test then opens that profile itself.
  EXPECT_EQ(testsupport::run_until_exit([&] { win->_on_profile_switch_item_clicked(target); }), 5);
  EXPECT_EQ(win->_pending_profile_switch.toMap().value("name").toString(), restored_name);
  win = open_window(std::nullopt, restored_name);
  EXPECT_EQ(win->profile_name, restored_name);
  // The sale's one person, Ayşe Kaya, has come along.
  EXPECT_EQ(win->person_manager->get_all().size(), 1u);
}

}  // namespace
