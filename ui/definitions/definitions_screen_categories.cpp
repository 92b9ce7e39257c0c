// The definitions screen's handlers behind the categories page.

#include "ui/definitions/definitions_screen.h"

#include <QLineEdit>
#include <QListWidget>

#include "core/errors.h"
#include "core/records/data_manager.h"
#include "modules/prompts.h"
#include "modules/stock/category_manager.h"
#include "ui/widgets/user_action.h"
#include "ui/definitions/definitions_widgets.h"
#include "ui/context/app_services.h"
#include "ui/context/window_requests.h"

void DefinitionsScreen::_add_category() {
  definitions::run_action(app.dialog_parent(), QStringLiteral("_add_category"), definitions::kWriteFailed, [this] {
    const QPointer<QLineEdit>& cat_name_entry = definitions_widgets.cat_name_entry;
    stock::CategoryManager* category_manager = app.category_manager;
    if (!cat_name_entry || !category_manager) return;
    const QString name = cat_name_entry->text().trimmed();
    if (name.isEmpty()) return;
    if (category_manager->find_by_attribute(QStringLiteral("name"), name)) {
      prompts::warning(app.dialog_parent(), QStringLiteral("Uyarı"), QStringLiteral("Bu kategori zaten var."));
      return;
    }
    core::db::Category category{.name = name};
    category.profile_id = app.data_manager->profile_id;
    category_manager->add_item(category);
    cat_name_entry->clear();
    _refresh_category_list();
    requests.update_product_comboboxes();
    app._show_status_message(QStringLiteral("Kategori eklendi: ") + name);
  });
}

void DefinitionsScreen::_refresh_category_list() {
  const QPointer<QListWidget>& category_list_widget = definitions_widgets.category_list_widget;
  if (!app.category_manager || !category_list_widget) return;
  const std::vector<core::db::Category> categories = app.category_manager->get_all();
  category_list_widget->clear();
  for (const core::db::Category& category : categories) category_list_widget->addItem(category.name);
}

void DefinitionsScreen::_delete_category() {
  definitions::run_action(app.dialog_parent(), QStringLiteral("_delete_category"), definitions::kWriteFailed, [this] {
    if (!app._ensure_delete_permission()) return;
    const QPointer<QListWidget>& category_list_widget = definitions_widgets.category_list_widget;
    stock::CategoryManager* category_manager = app.category_manager;
    if (!category_list_widget || !category_manager) return;
    QListWidgetItem* item = category_list_widget->currentItem();
    if (!item) return;
    const std::optional<core::db::Category> found =
        category_manager->find_by_attribute(QStringLiteral("name"), item->text());
    if (!found) return;
    // Definitions that name it keep their id and read as the default gold category from then on.
    if (!category_manager->delete_item(found->id)) throw core::RidodaError(definitions::kWriteFailed);
    delete category_list_widget->takeItem(category_list_widget->row(item));
    requests.update_product_comboboxes();
  });
}
