#pragma once

// The choice of the profiles that go into a manual backup: one box per live profile, by name,
// the open profile ticked in advance. It only accepts with at least one box ticked.

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QCheckBox;

namespace core {
class BaseDBAdapter;
}

class BackupProfilePickerDialog : public QDialog {
  Q_OBJECT

 public:
  // Lists the profiles once; a failing query reaches the caller.
  BackupProfilePickerDialog(core::BaseDBAdapter& db, const QString& current_profile_id = QString(),
                            QWidget* parent = nullptr);

  core::BaseDBAdapter& db;
  const QString current_profile_id;
  // (profile id, its box), in list order.
  QList<QPair<QString, QCheckBox*>> _checks;

  // The ticked ids in list order, read from the boxes at each call.
  QStringList selected_profile_ids() const;
  void _on_accept();
};
