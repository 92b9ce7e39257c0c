/*
 * Holds the widgets, queries and messages that the profile dialogs are put together from. The list
 * shows names but carries each id in its item, and the callers act on that id. load_profile_list
 * deals with its own failures, while confirm_profile_password lets a database exception reach the
 * caller, who can turn it into a sentence with failure_text.
 */
#include "ui/profiles/profile_dialog_parts.h"

#include "core/auth/auth_repository.h"
#include "core/database/db_adapters.h"
#include "core/errors.h"
#include "core/logging.h"

#include <QFont>
#include <QFontMetrics>
#include <QIcon>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>

namespace profile_dialog_parts {

QListWidget* new_profile_list(QWidget* parent) {
  auto* list = new QListWidget(parent);
  list->setStyleSheet(QStringLiteral(
      "QListWidget { font-size: 14px; padding: 5px; border: 1px solid #ccc; border-radius: 4px; }"
      "QListWidget::item { padding: 8px; }"
      "QListWidget::item:selected { background-color: #3498db; color: white; border-radius: 3px; }"));
  return list;
}

namespace {

// Room left and right of a caption on a button whose style sheet has no padding.
constexpr int kCaptionMargin = 24;

void fill_profile_list(QListWidget* list, core::BaseDBAdapter& db) {
  // Cleared before the query, so after a failed read no outdated profiles remain on show.
  list->clear();
  const core::Rows rows = db.fetch_all(
      QStringLiteral("SELECT id, name FROM profiles WHERE is_active = 1 AND COALESCE(is_deleted, 0) = 0 "
                     "ORDER BY name ASC"));
  for (const core::Row& profile : rows) {
    auto* item = new QListWidgetItem(QIcon::fromTheme(QStringLiteral("folder")),
                                     profile.value(QStringLiteral("name")).toString());
    // The id travels hidden with the item, since a name alone need not identify a profile.
    item->setData(Qt::UserRole, profile.value(QStringLiteral("id")).toString());
    list->addItem(item);
  }
  // With a row already current, OK and delete have something to act on without a click.
  if (list->count() > 0) list->setCurrentRow(0);
}

}  // namespace

void load_profile_list(QWidget* parent, QListWidget* list, QPushButton* ok, core::BaseDBAdapter& db,
                       const QString& error_title) {
  try {
    fill_profile_list(list, db);
    // An empty list leaves nothing to open, so OK is switched off.
    ok->setEnabled(list->count() > 0);
  } catch (const std::exception& error) {
    qCCritical(lc_config).noquote() << "Profil listesi yüklenemedi: " + QString::fromUtf8(error.what());
    QMessageBox::warning(parent, error_title, QStringLiteral("Profiller yüklenirken bir sorun oluştu."));
  }
}

QPushButton* new_delete_button(const QString& caption, QWidget* parent) {
  auto* button = new QPushButton(QIcon::fromTheme(QStringLiteral("edit-delete")), caption, parent);
  button->setObjectName(QStringLiteral("dangerButton"));
  button->setStyleSheet(
      QStringLiteral("background-color: #e74c3c; color: white; font-weight: bold; border-radius: 4px;"));
  button->setMinimumHeight(45);
  // The style sheet gives no padding: the bold caption would be cut at the button's edges.
  QFont bold = button->font();
  // The bold weight comes from the style sheet, so it is set on a copy of the font for measuring.
  // A caption 90 pixels wide gives a minimum width of 114.
  bold.setBold(true);
  button->setMinimumWidth(QFontMetrics(bold).horizontalAdvance(caption) + kCaptionMargin);
  return button;
}


QString failure_text(const std::exception& error, const QString& what_failed) {
  // A validation message goes back word for word and is not logged here.
  if (dynamic_cast<const core::ValidationError*>(&error)) return QString::fromUtf8(error.what());
  qCCritical(lc_config).noquote() << what_failed + QStringLiteral(": ") + QString::fromUtf8(error.what());
  return what_failed + QStringLiteral(". Veritabanı işlemi tamamlanamadı.");
}

bool confirm_profile_password(QWidget* parent, core::BaseDBAdapter& db, const QString& profile_id,
                              const QString& name) {
  core::auth::AuthRepository repo(db, profile_id);
  // A profile without a password passes without a question.
  if (!repo.has_admin_password(profile_id)) return true;
  bool ok = false;
  const QString typed = QInputDialog::getText(
      parent, QStringLiteral("Profil Şifresi"),
      QStringLiteral("'%1' profili şifreli. Silmek için profil şifresini girin:").arg(name), QLineEdit::Password,
      QString(), &ok);
  // `ok` separates cancelling from an empty entry: cancelling ends quietly, an empty entry
  // confirmed with OK is checked like any other password.
  if (!ok) return false;
  if (!repo.verify_profile_password(typed, profile_id)) {
    QMessageBox::critical(parent, QStringLiteral("Hata"),
                          QStringLiteral("'%1' profili için şifre yanlış. Profil silinmedi.").arg(name));
    return false;
  }
  return true;
}

}  // namespace profile_dialog_parts
