#pragma once

// The start-up choice of the profile (shop branch) to work in, or of the boss view over all of
// them; profiles are also created and deleted here, on the local database only.

#include "core/config.h"

#include <QDialog>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

class QDialogButtonBox;
class QListWidget;

namespace core {
class BaseDBAdapter;
}

class ProfileManagerDialog : public QDialog {
  Q_OBJECT

 public:
  ProfileManagerDialog(const core::SafeLangDict& lang, core::BaseDBAdapter& db, QWidget* parent = nullptr);

  core::SafeLangDict lang;
  core::BaseDBAdapter& db;

  // After one profile: its id and name (QString). After the boss view: the list of ids
  // (QStringList) and a map id -> name (QVariantMap). Invalid until a choice is made.
  QVariant selected_profile_id;
  QVariant selected_profile_name;

  QListWidget* list_widget = nullptr;
  QDialogButtonBox* buttons = nullptr;

 public slots:
  void load_profiles_list();
  void create_new_profile();
  void delete_selected_profile();
  void start_boss_mode();
  void accept() override;

 private:
  // Asks for and checks the password of a profile that has one. False when the user cancelled
  // or typed a wrong one (after saying so).
  bool _confirm_profile_password(const QString& profile_id, const QString& name);
};
