#pragma once

// What the layouts of the customer accounts page build alike: the person selector, the
// affect-cash switch, the statement table with its edit and delete row, the two balance values
// and their scroll areas; and the page under construction, which a failed build takes down whole.

#include <QLayout>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class AppServices;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QScrollArea;
class QVariant;
class WindowRequests;
struct CustomersWidgets;

namespace crm {
class CRMManager;
}

namespace accounts_page {

inline const QString kClassicView = QStringLiteral("Tip 1 (Klasik)");
inline const QString kSidePanelView = QStringLiteral("Tip 3 (Yan Panel)");

// The stored layout name, "Tip 3" read as the side panel; a value that is not text names none.
QString view_type(const QVariant& stored);

// The page being built owns every widget made for it (they are made on it) and the layouts not
// yet placed in it. Left unreleased, it deletes them all, so nothing the window published from
// the unfinished page outlives it: those `QPointer` members read as absent.
class PageUnderConstruction {
 public:
  PageUnderConstruction();
  ~PageUnderConstruction();
  PageUnderConstruction(const PageUnderConstruction&) = delete;
  PageUnderConstruction& operator=(const PageUnderConstruction&) = delete;

  QWidget* page() const { return page_; }
  template <class Layout>
  Layout* loose_layout() {
    auto* layout = new Layout;
    loose_.append(layout);
    return layout;
  }
  QWidget* release();

 private:
  QPointer<QWidget> page_;
  QList<QPointer<QLayout>> loose_;
};

QString text(const AppServices& app, const char* key, const char* fallback);

// A handler of the window's customer controller, as the window's refreshes call theirs: a failure
// is logged and never reaches Qt.
std::function<void()> statement_call(AppServices& app, WindowRequests& requests, const char* name,
                                     void (crm::CRMManager::*method)());

// Stored names and addresses are shown as typed, never read as markup.
QLabel* plain_label(const QString& initial, QWidget* owner);
// "<b>text</b>" as rich text.
QLabel* bold_heading(const QString& text, QWidget* owner);

// Published as `acc_search_combo`: every person's name, nobody chosen, a contains-completer; a
// choice refills the statement. `max_width` 0 leaves the width open.
QComboBox* make_person_combo(AppServices& app, WindowRequests& requests, CustomersWidgets& widgets, QWidget* owner,
                             int min_width, int max_width = 0);
// Published as `affect_cash_checkbox`, ticked from the stored setting; each toggle is stored.
QCheckBox* make_affect_cash_switch(AppServices& app, CustomersWidgets& widgets, QWidget* owner);
// `excel_table` over its statement model with stretch 1, then the edit and delete row.
void add_statement_block(AppServices& app, WindowRequests& requests, CustomersWidgets& widgets, QWidget* owner,
                         QBoxLayout* into);
// `lbl_borclu_val` and `lbl_alacakli_val`, both "0".
void make_balance_values(CustomersWidgets& widgets, QWidget* owner);
// The value label on a frameless, vertically scrolling area.
QScrollArea* balance_scroll(QLabel* value);
// Five lines of the value label's font and 8 pixels.
int balance_scroll_height(const QLabel& value);

// The compact page (`side_panel` false) or the side-panel page.
QWidget* build_compact_page(AppServices& app, WindowRequests& requests, CustomersWidgets& widgets, bool side_panel);

// Tests stand a failing key registration here: the watcher runs before the table-focus key is
// bound and may throw. None by default.
void set_focus_key_watcher(std::function<void(QWidget*)> watcher);
void notify_focus_key_registration(QWidget* page);

}  // namespace accounts_page
