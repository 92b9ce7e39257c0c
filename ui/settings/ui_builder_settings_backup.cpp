// The Backup page of the settings tab: the day's quotas with the manual backup and restore
// buttons, and the table of the backups kept on this computer.

#include "core/backup/backup_service.h"
#include "core/logging.h"
#include "modules/devices/cloud_call.h"
#include "ui/admin/admin_manager.h"
#include "ui/settings/settings_pages.h"
#include "ui/settings/settings_screen.h"
#include "ui/context/app_services.h"
#include "ui/widgets/header_fit.h"

#include <QAbstractItemView>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace bs = core::backup_service;

namespace settings_tab {

namespace {


// Enabled below the limit; at or above it disabled, with the reason as its tooltip.
void apply_daily_limit(QPushButton* button, qint64 used, int limit) {
  // This also switches back on a button that fetch_counts disabled. With a limit of 3, a count of
  // 2 enables the button and a count of 3 disables it.
  button->setEnabled(used < limit);
  if (used >= limit) button->setToolTip(daily_limit_tooltip(limit));
}

// Reads the backup list while the page is being built and wraps the table in a group.
// build_backup_page later searches this group for the table, so the table has to stay a descendant
// of it.
QGroupBox* history_group(SettingsScreen& screen) {
  const AppServices& w = screen.app;
  auto* group = new QGroupBox(page_text(w, "my_old_backups", "My Old Backups"));
  auto* layout = new QVBoxLayout(group);
  QList<QVariantMap> records;
  // The one guarded step of the tab: a listing that fails shows as an empty listing.
  try {
    for (const bs::BackupListEntry& entry : bs::list_all_backups(30)) records.append(backup_record(entry));
  } catch (...) {
    // Entries are appended one by one, so a failure midway could leave some rows behind; clearing
    // them keeps a partial list from passing for a complete one.
    records.clear();
  }
  // The restore count is not known yet, so 0 stands in for it. The real count reaches the Restore
  // buttons later, through show_counts.
  layout->addWidget(build_backup_history_table(screen, records, 0, bs::MANUAL_RESTORE_DAILY_LIMIT));
  return group;
}

// Every button the day's counts govern: the manual backup first, then each restore.
struct QuotaButtons {
  // The struct only points at the buttons; their parent widgets own them. fetch_counts uses this
  // pointer without a null check, so it has to be set.
  QPushButton* backup = nullptr;
  // Holds the file restore button first, then the Restore button of each table row that has one.
  // They all share a single daily count and limit.
  QList<QPushButton*> restores;
};

// The quota bars and the limits once the day's counts are known.
void show_counts(SettingsScreen& screen, QVBoxLayout* bars, const QuotaButtons& buttons, qint64 backup_used,
                 qint64 restore_used) {
  const AppServices& w = screen.app;
  // The quota widget is given an int, so a larger count is clamped instead of wrapping: 3000000000
  // is shown as 2147483647. The limit checks below use the full qint64 value.
  const auto shown = [](qint64 count) { return static_cast<int>(std::clamp<qint64>(count, INT_MIN, INT_MAX)); };
  // The bars are created only here, so their box stays empty until the counts arrive. Each call
  // appends two more, so it should run once per page.
  bars->addWidget(
      screen._make_quota_widget(page_text(w, "backup_quota", "Backup Quota"), shown(backup_used), bs::MANUAL_BACKUP_DAILY_LIMIT));
  bars->addWidget(screen._make_quota_widget(page_text(w, "restore_quota", "Restore Quota"), shown(restore_used),
                                            bs::MANUAL_RESTORE_DAILY_LIMIT));
  apply_daily_limit(buttons.backup, backup_used, bs::MANUAL_BACKUP_DAILY_LIMIT);
  for (QPushButton* restore : buttons.restores) apply_daily_limit(restore, restore_used, bs::MANUAL_RESTORE_DAILY_LIMIT);
}

// The counts ask the cloud (up to 5 s each), so they are fetched off the GUI thread; the buttons
// they govern wait disabled until then. The call belongs to the page and dies with it.
void fetch_counts(SettingsScreen& screen, QWidget* page, QVBoxLayout* bars, const QuotaButtons& buttons) {
  // Disabling comes before the call starts, so no click can get through while the counts are
  // unknown. apply_daily_limit is what enables the buttons again.
  buttons.backup->setEnabled(false);
  for (QPushButton* restore : buttons.restores) restore->setEnabled(false);
  auto* call = new devices::CloudCall(page);
  // With the page as context, the handler is dropped once the page is gone, along with the widgets
  // behind the captured pointers. The button struct is captured by value because the caller's copy
  // is a local that has ended by then; screen is captured by reference and must outlive the page.
  QObject::connect(call, &devices::CloudCall::finished, page,
                   [&screen, bars, buttons](const devices::CallOutcome& outcome) {
                     // A failed call is only logged: show_counts is not reached, so no bars appear
                     // and the buttons stay disabled.
                     if (!outcome.ok) {
                       qCWarning(lc_config).noquote() << QStringLiteral("Yedek kotası okunamadı: ") + outcome.failure;
                       return;
                     }
                     // A count missing from the reply is read as 0, which leaves its buttons
                     // enabled under any positive limit.
                     show_counts(screen, bars, buttons, outcome.reply.value("backup_used", qint64{0}),
                                 outcome.reply.value("restore_used", qint64{0}));
                   });
  // The job captures nothing, so it touches no widget from outside the GUI thread. The two counts
  // are fetched one after the other, so their waits add up. Both keys must match the ones the
  // handler above reads, or the count falls back to 0.
  call->start([](const devices::Abandoned&) {
    return devices::Json{{"backup_used", bs::manual_backup_daily_count()}, {"restore_used", bs::manual_restore_daily_count()}};
  });
}

}  // namespace

// Turns a listing entry into the keyed map that build_backup_history_table reads. The keys are the
// link between the two: a key renamed on one side only raises no error, and the cell just shows
// its default, such as a dash.
QVariantMap backup_record(const bs::BackupListEntry& entry) {
  return {{QStringLiteral("file_path"), entry.file_path},
          {QStringLiteral("file_name"), entry.file_name},
          {QStringLiteral("backup_type"), entry.backup_type},
          {QStringLiteral("profile_names"), entry.profile_names},
          {QStringLiteral("profile_count"), entry.profile_count},
          {QStringLiteral("file_size_bytes"), entry.file_size_bytes},
          {QStringLiteral("file_size_kb"), entry.file_size_kb},
          {QStringLiteral("created_at"), entry.created_at}};
}

// Gives floating-point values a fixed look with at least one decimal, so 12 stored as a double
// reads 12.0 and 12.5 stays 12.5. All other types go to value_text.
QString cell_text(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
      // The shortest form prints just enough digits to read back as the same double, without an
      // exponent: 0.1 gives 0.1 and not a long tail of digits.
      QString digits = QString::number(value.toDouble(), 'f', QLocale::FloatingPointShortest);
      // Whole numbers come out without a point and get .0 added. The tests for n and i leave nan
      // and inf as they are.
      if (!digits.contains(QLatin1Char('.')) && !digits.contains(QLatin1Char('n')) && !digits.contains(QLatin1Char('i')))
        digits += QStringLiteral(".0");
      return digits;
    }
    default: return value_text(value);
  }
}

// Fills five text columns and one column of buttons per record, in the order of the list.
// build_backup_page relies on the layout made here: the button widget sits in column 5, with
// Download first and Restore second.
QTableWidget* build_backup_history_table(SettingsScreen& screen,
                                         const QList<QVariantMap>& records, qint64 restore_used, int restore_limit) {
  const AppServices& w = screen.app;
  auto* table = new QTableWidget;
  table->setColumnCount(6);
  table->setHorizontalHeaderLabels({page_text(w, "file_name", "File Name"), page_text(w, "profiles", "Profiles"),
                                    page_text(w, "type", "Type"), page_text(w, "size_kb", "Size (KB)"),
                                    page_text(w, "created_at", "Created At"), page_text(w, "action", "Action")});
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setAlternatingRowColors(true);
  table->verticalHeader()->setVisible(false);
  QHeaderView* header = table->horizontalHeader();
  ui_widgets::fit_columns_to_headers(table, header);
  // Runs after fit_columns_to_headers so that these modes win for columns 1 to 5. Column 0, the
  // file name, keeps the mode that call gave it.
  for (int column = 1; column < 6; ++column) header->setSectionResizeMode(column, QHeaderView::ResizeToContents);

  // The rows must exist before the loop, because setItem and setCellWidget have no effect on a row
  // outside the table.
  table->setRowCount(static_cast<int>(records.size()));
  const QString dash = QStringLiteral("-");
  for (int i = 0; i < records.size(); ++i) {
    const QVariantMap& r = records[i];
    // The order has to match the header labels, since the position in the list becomes the column.
    // Names reading A, B with a count of 2 give "A, B (2 profil)". The defaults apply only when a
    // key is missing, not when its value is empty.
    const QStringList cells = {
        cell_text(r.value(QStringLiteral("file_name"), dash)),
        cell_text(r.value(QStringLiteral("profile_names"), dash)) + QStringLiteral(" (") +
            cell_text(r.value(QStringLiteral("profile_count"), 1)) + QStringLiteral(" profil)"),
        cell_text(r.value(QStringLiteral("backup_type"), dash)),
        cell_text(r.value(QStringLiteral("file_size_kb"), 0)),
        cell_text(r.value(QStringLiteral("created_at"), dash)),
    };
    for (int column = 0; column < cells.size(); ++column) table->setItem(i, column, new QTableWidgetItem(cells[column]));

    auto* actions = new QWidget;
    auto* actions_layout = new QHBoxLayout(actions);
    actions_layout->setContentsMargins(4, 2, 4, 2);
    actions_layout->setSpacing(6);
    // Both click handlers capture this path by value, because they run long after the record list
    // has gone.
    const QString path = cell_text(r.value(QStringLiteral("file_path"), QString()));
    auto* download = new QPushButton(w._get_icon(QStringLiteral("SP_DialogSaveButton")), page_text(w, "download", "Download"));
    QObject::connect(download, &QPushButton::clicked, &screen, [&screen, path] { screen._download(path); });
    // Adding a button to the layout makes it a child of the actions widget, so the order of these
    // calls sets the child order. Download has to go in first for Restore to be found at index 1.
    actions_layout->addWidget(download);
    auto* restore = new QPushButton(w._get_icon(QStringLiteral("SP_DialogOpenButton")), page_text(w, "restore", "Restore"));
    if (restore_used >= restore_limit) {
      restore->setEnabled(false);
      restore->setToolTip(daily_limit_tooltip(restore_limit));
    }
    QObject::connect(restore, &QPushButton::clicked, &screen, [&screen, path] { screen._restore(path); });
    actions_layout->addWidget(restore);
    // The table takes ownership of the widget and, through it, of both buttons.
    table->setCellWidget(i, 5, actions);
  }
  // Rows as tall as their buttons.
  table->resizeRowsToContents();
  if (records.isEmpty()) {
    // An empty listing gets one row whose message spans all six columns. Its column 5 holds no
    // widget, so the search for Restore buttons passes over it.
    table->setRowCount(1);
    auto* item = new QTableWidgetItem(page_text(w, "no_backups_found", "No backups found yet."));
    item->setTextAlignment(Qt::AlignCenter);
    table->setItem(0, 0, item);
    table->setSpan(0, 0, 1, 6);
  }
  return table;
}

// Builds the backup, restore and history groups, then gathers the buttons under a daily limit and
// starts the count request. The page is returned at once, and the quota bars are filled in later.
QWidget* build_backup_page(SettingsScreen& screen) {
  const AppServices& w = screen.app;
  auto* backup_tab = new QWidget;
  auto* backup_layout = new QVBoxLayout(backup_tab);

  auto* backup_group = new QGroupBox(as_label(page_text(w, "manual_backup", "Take Manual Backup & Download")));
  auto* backup_group_layout = new QVBoxLayout(backup_group);
  backup_group_layout->addWidget(new QLabel(
      page_text(w, "backup_info_text",
           "Otomatik günlük yedekler ve elle alınan yedekler birlikte kullanılabilir.\n"
           "Dilediginiz profilleri secip verilerinizi (.ridoda) formatinda indirebilirsiniz.")));
  // This empty box reserves the place of the bars above the button row. Bars added straight to the
  // group layout later would land below the button.
  auto* bars_box = new QWidget;
  auto* bars = new QVBoxLayout(bars_box);
  bars->setContentsMargins(0, 0, 0, 0);
  bars->setSpacing(0);
  backup_group_layout->addWidget(bars_box);
  auto* backup_btn_row = new QHBoxLayout;
  auto* manual_backup_btn = new QPushButton(w._get_icon(QStringLiteral("SP_DialogSaveButton")),
                                            as_label(page_text(w, "manual_backup", "Take Manual Backup & Download")));
  QObject::connect(manual_backup_btn, &QPushButton::clicked, &screen.admin_manager,
                   &AdminManager::_backup_manual_download);
  backup_btn_row->addWidget(manual_backup_btn);
  backup_btn_row->addStretch();
  backup_group_layout->addLayout(backup_btn_row);
  backup_layout->addWidget(backup_group);

  auto* restore_group = new QGroupBox(page_text(w, "restore_from_file", "Restore from File"));
  auto* restore_group_layout = new QVBoxLayout(restore_group);
  restore_group_layout->addWidget(new QLabel(page_text(
      w, "restore_info_text", "You can restore your data by selecting a previously downloaded .ridoda file.")));
  auto* restore_btn_row = new QHBoxLayout;
  auto* restore_backup_btn = new QPushButton(w._get_icon(QStringLiteral("SP_DialogOpenButton")),
                                             as_label(page_text(w, "select_file_restore", "Select File & Restore")));
  QObject::connect(restore_backup_btn, &QPushButton::clicked, &screen.admin_manager,
                   &AdminManager::_restore_backup_from_file);
  restore_btn_row->addWidget(restore_backup_btn);
  restore_btn_row->addStretch();
  restore_group_layout->addLayout(restore_btn_row);
  backup_layout->addWidget(restore_group);

  // Must come before the buttons are gathered, since the rows' Restore buttons are created in this
  // call.
  QGroupBox* history = history_group(screen);
  backup_layout->addWidget(history);
  backup_layout->addStretch();

  QuotaButtons buttons{manual_backup_btn, {restore_backup_btn}};
  // In each row index 0 is Download, which has no daily limit, and index 1 is Restore. Adding or
  // moving a button in the row changes what is picked here.
  if (auto* table = history->findChild<QTableWidget*>())
    for (int row = 0; row < table->rowCount(); ++row)
      if (QWidget* actions = table->cellWidget(row, 5)) buttons.restores << actions->findChildren<QPushButton*>().at(1);
  // Comes last because the handler works on a copy of the button struct; a button added to it
  // afterwards would never get its limit.
  fetch_counts(screen, backup_tab, bars, buttons);
  return backup_tab;
}

}  // namespace settings_tab
