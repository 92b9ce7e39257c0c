#pragma once

// The profile manager of the dialogs module: lists the active profiles, creates and deletes them
// through profile sync, and hands the chosen one back. The start-up choice of a profile (with the
// boss view) is the other class of this name, in ui/startup/profile_dialog.h.

#include "core/config.h"

#include <QDialog>
#include <QString>
#include <QVariant>

class QDialogButtonBox;
class QListWidget;

namespace core {
class BaseDBAdapter;
}

namespace dialogs {

class ProfileManagerDialog : public QDialog {
  Q_OBJECT

 public:
  ProfileManagerDialog(const core::SafeLangDict& lang, core::BaseDBAdapter& db, QWidget* parent = nullptr);

  core::SafeLangDict lang;
  core::BaseDBAdapter& db;

  // The chosen profile's id and listed name (QString); invalid until a choice is accepted.
  QVariant selected_profile_id;
  QVariant selected_profile_name;

  QListWidget* list_widget = nullptr;
  QDialogButtonBox* buttons = nullptr;

 public slots:
  void load_profiles_list();
  void create_new_profile();
  void delete_selected_profile();
  void accept() override;
};

}  // namespace dialogs
