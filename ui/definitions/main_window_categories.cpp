// The window's handlers behind the categories page.

#include <QLineEdit>
#include <QListWidget>

#include "core/errors.h"
#include "core/records/data_manager.h"
#include "modules/prompts.h"
#include "modules/stock/category_manager.h"
#include "ui/definitions/definition_pages.h"
#include "ui/window/main_window.h"

// The entry's text is trimmed before it is looked up and stored, so " Yüzük " counts as "Yüzük"
// and blanks alone end the action silently. A duplicate leaves the typed text in the entry for
// correction; it is cleared only once add_item has returned.
void ZivazezEdovaRaz::_add_category() {
  definitions::run_action(this, QStringLiteral("_add_category"), definitions::kWriteFailed, [this] {
    if (!cat_name_entry || !category_manager) return;
    const QString name = cat_name_entry->text().trimmed();
    if (name.isEmpty()) return;
    if (category_manager->find_by_attribute(QStringLiteral("name"), name)) {
      prompts::warning(this, QStringLiteral("Uyarı"), QStringLiteral("Bu kategori zaten var."));
      return;
    }
    core::db::Category category{.name = name};
    category.profile_id = data_manager->profile_id;
    category_manager->add_item(category);
    cat_name_entry->clear();
    // The list is rebuilt from the manager instead of appended to, so the new name lands where
    // get_all puts it.
    _refresh_category_list();
    update_product_comboboxes();
    _show_status_message(QStringLiteral("Kategori eklendi: ") + name);
  });
}

void ZivazezEdovaRaz::_refresh_category_list() {
  if (!category_manager || !category_list_widget) return;
  // Read before the clear: if get_all throws, the old list stays on screen.
  const std::vector<core::db::Category> categories = category_manager->get_all();
  category_list_widget->clear();
  for (const core::db::Category& category : categories) category_list_widget->addItem(category.name);
}

void ZivazezEdovaRaz::_delete_category() {
  definitions::run_action(this, QStringLiteral("_delete_category"), definitions::kWriteFailed, [this] {
    if (!_ensure_delete_permission()) return;
    if (!category_list_widget || !category_manager) return;
    QListWidgetItem* item = category_list_widget->currentItem();
    if (!item) return;
    // The list items carry only the name, so the id that delete_item needs is looked up by that
    // text.
    const std::optional<core::db::Category> found =
        category_manager->find_by_attribute(QStringLiteral("name"), item->text());
    if (!found) return;
    // Definitions that name it keep their id and read as the default gold category from then on.
    if (!category_manager->delete_item(found->id)) throw core::RidodaError(definitions::kWriteFailed);
    // takeItem hands the item's ownership to the caller, hence the delete. It comes after
    // delete_item has succeeded, so a failed deletion keeps the row.
    delete category_list_widget->takeItem(category_list_widget->row(item));
    update_product_comboboxes();
  });
}
