/*
 * Turns the profiles table into a scrollable column of check boxes and answers with the ids of the
 * ticked ones. The constructor queries once and stores each id with its box in `_checks`; later
 * reads go to the boxes, not to the database. OK passes through `_on_accept`, which uses the same
 * reading to refuse an empty choice.
 */
#include "ui/profiles/backup_profile_picker_dialog.h"

#include "core/database/db_adapters.h"
#include "modules/prompts.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

BackupProfilePickerDialog::BackupProfilePickerDialog(core::BaseDBAdapter& db_in, const QString& current_profile_id_in,
                                                     QWidget* parent)
    : QDialog(parent), db(db_in), current_profile_id(current_profile_id_in.trimmed()) {
  setWindowTitle(QStringLiteral("Yedeklenecek Profiller"));
  setMinimumSize(420, 380);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Yedeklenecek profilleri seçin:"), this));

  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  auto* container = new QFrame;
  auto* list = new QVBoxLayout(container);

  // Profiles that are not active are listed too; only deleted ones are left out, and a NULL mark
  // counts as not deleted.
  const core::Rows rows =
      db.fetch_all(QStringLiteral("SELECT id, name FROM profiles WHERE COALESCE(is_deleted, 0) = 0 ORDER BY name ASC"));
  if (rows.isEmpty()) list->addWidget(new QLabel(QStringLiteral("Profil bulunamadı."), container));
  for (const core::Row& row : rows) {
    const QString id = row.value(QStringLiteral("id")).toString().trimmed();
    // A row without an id could not be named in the result. Skipping it also means that an empty
    // current id ticks no box.
    if (id.isEmpty()) continue;
    QString label = row.value(QStringLiteral("name")).toString();
    if (label.isEmpty()) label = id;
    auto* box = new QCheckBox(label.trimmed(), container);
    box->setChecked(id == current_profile_id);
    list->addWidget(box);
    _checks.append({id, box});
  }
  list->addStretch();
  // The container was created without a parent; the scroll area takes ownership of it here, with
  // the boxes inside.
  scroll->setWidget(container);
  layout->addWidget(scroll);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &BackupProfilePickerDialog::_on_accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

QStringList BackupProfilePickerDialog::selected_profile_ids() const {
  QStringList ids;
  for (const auto& [id, box] : _checks)
    if (box->isChecked()) ids << id;
  return ids;
}

void BackupProfilePickerDialog::_on_accept() {
  if (selected_profile_ids().isEmpty()) {
    prompts::warning(this, QStringLiteral("Uyarı"), QStringLiteral("En az bir profil seçmelisiniz."));
    return;
  }
  accept();
}
