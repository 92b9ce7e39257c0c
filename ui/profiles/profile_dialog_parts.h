#pragma once

// What both profile managers (the start-up one and the one of the dialogs module) share: the
// profile list, the delete button, and what they ask and say around deleting a profile.

#include <QString>

#include <exception>

class QListWidget;
class QPushButton;
class QWidget;

namespace core {
class BaseDBAdapter;
}

namespace profile_dialog_parts {

// The list of profiles, styled as both dialogs show it.
QListWidget* new_profile_list(QWidget* parent);
// Refills `list` with the active profiles by name (id under Qt::UserRole), the first current, and
// enables `ok` when there is one. A failed read is logged and shown in a box titled `error_title`;
// items added before it stay.
void load_profile_list(QWidget* parent, QListWidget* list, QPushButton* ok, core::BaseDBAdapter& db,
                       const QString& error_title);
QPushButton* new_delete_button(const QString& caption, QWidget* parent);

// What a box may say about a failure: a refusal of ours is meant for the user; anything else (the
// database's own words) is logged, and the user reads a Turkish sentence.
QString failure_text(const std::exception& error, const QString& what_failed);

// Asks for and checks the password of a profile that has one. False when the user cancelled or
// typed a wrong one (after saying so).
bool confirm_profile_password(QWidget* parent, core::BaseDBAdapter& db, const QString& profile_id,
                              const QString& name);

}  // namespace profile_dialog_parts
