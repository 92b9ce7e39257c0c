// Category rebuilds: a main tab's page built again in its place, keeping the chosen sub-tab and,
// for the customer page, the chosen person.

#include "ui/window/main_window.h"

#include "ui/customers/crm_manager.h"
#include "ui/window/ui_builder.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>
#include <exception>

namespace {

// Both rebuild methods pass a CategoryRebuild to rebuild_category, which swaps the page at its own
// tab index and returns false when there is no page to swap. It catches nothing itself, so a
// throwing builder ends in the callers' log. The customer rebuild also reads its search box just
// before the build and fills it in again afterwards.
QString failure_text(const std::exception& e) { return QString::fromUtf8(e.what()); }

bool is_menu_bar_layout(const QString& position) {
  // "Üst 2" is not ASCII, so it can't be a QLatin1String like the other.
  return position == QStringLiteral("Üst 2") || position == QLatin1String("Alt 2");
}

struct CategoryRebuild {
  // Points at the window's own QPointer, so the page is looked up only after the pending pages are
  // finished.
  QPointer<QWidget>* page_attribute;
  QWidget* (InterfaceBuilder::*build)();
  const char* label_key;
  const char* label_default;
};

bool rebuild_category(ZivazezEdovaRaz& w, const CategoryRebuild& how, const std::function<void()>& before_build) {
  if (!w.tabs || !w.ui_builder) return false;
  // A page still waiting to be built would land in the old category.
  w.finish_building_pages();
  auto* old_page = qobject_cast<QTabWidget*>(how.page_attribute->data());
  if (!old_page) return false;
  const int page_index = w.tabs->indexOf(old_page);
  if (page_index < 0) return false;
  // Both indexes are read before the swap, because removeTab can move the current tab.
  const int main_index = w.tabs->currentIndex();
  const int inner_index = old_page->currentIndex();
  if (before_build) before_build();

  // Built before the old page goes, so that a failing builder leaves the old page in place.
  QWidget* new_page = ((*w.ui_builder).*how.build)();
  w.tabs->removeTab(page_index);
  // removeTab only detaches the page; it still has to be deleted.
  old_page->deleteLater();
  w.tabs->insertTab(page_index, new_page,
                    w.lang.get(QString::fromUtf8(how.label_key), QString::fromUtf8(how.label_default)));

  if (auto* inner = qobject_cast<QTabWidget*>(new_page); inner && inner->count() > 0) {
    // With 3 sub-tabs, an old index of 4 becomes 2, and -1 becomes 0.
    inner->setCurrentIndex(std::max(0, std::min(inner_index, inner->count() - 1)));
    inner->tabBar()->setVisible(!is_menu_bar_layout(w._normalized_tab_position()));
  }
  if (main_index >= 0 && main_index < w.tabs->count()) w.tabs->setCurrentIndex(main_index);
  return true;
}

}  // namespace

void ZivazezEdovaRaz::rebuild_shopping_category_tab() {
  try {
    rebuild_category(*this, {&shopping_tab_widget, &InterfaceBuilder::build_shopping_category, "cat_shopping", "Alışveriş"},
                     {});
  } catch (const std::exception& e) {
    _log_ui_call_failure(QStringLiteral("rebuild_shopping_category_tab"), failure_text(e));
  }
}

void ZivazezEdovaRaz::rebuild_customer_category_tab() {
  try {
    QString person;
    const bool rebuilt = rebuild_category(
        *this,
        {&contacts_tab_widget, &InterfaceBuilder::build_customer_category, "cat_customers", "Müşteri işlemleri"},
        [this, &person] {
          // A failed read only loses the person; the rebuild goes on.
          try {
            if (acc_search_combo) person = acc_search_combo->currentText().trimmed();
          } catch (...) {
            person.clear();
          }
        });
    // The pointer is tested again because the build ran since the first read.
    if (!rebuilt || person.isEmpty() || !acc_search_combo) return;
    const int found = acc_search_combo->findText(person);
    // A name that is not in the list is put back as typed text, if the box is editable.
    if (found >= 0)
      acc_search_combo->setCurrentIndex(found);
    else if (QLineEdit* edit = acc_search_combo->lineEdit())
      edit->setText(person);
    if (crm_manager)
      _safe_ui_call(QStringLiteral("_update_excel_account_view"), [this] { crm_manager->_update_excel_account_view(); });
  } catch (const std::exception& e) {
    _log_ui_call_failure(QStringLiteral("rebuild_customer_category_tab"), failure_text(e));
  } catch (...) {
    _log_ui_call_failure(QStringLiteral("rebuild_customer_category_tab"), QStringLiteral("unknown error"));
  }
}
