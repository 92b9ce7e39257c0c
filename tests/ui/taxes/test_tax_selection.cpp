// The choice of taxes: the selection dialog on its own, and a counter page's apply-tax box with
// its label, its choice and the payable total, each page apart from the other five.

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>

#include "modules/cash/currency_manager.h"
#include "modules/tax/tax_managers.h"
#include "support/window_parts.h"
#include "tests/ui/counter/counter_fixture.h"
#include "ui/widgets/counter_page.h"
#include "ui/context/app_services.h"
#include "ui/counter/counter_screen.h"
#include "ui/taxes/tax_selection_dialog.h"
#include "support/window_settled.h"

namespace {

using countertest::coin_line;
using countertest::CounterTest;
using core::db::TaxDefinition;
using tax::TaxSelectionDialog;

// Follows a choice of taxes from the stored definitions to the payable total. The dialog turns
// active definitions into checkable rows and, on OK, the ticked ones into maps of id, name, rate
// and type. A counter page keeps those maps under "selected_taxes" in its own record, names them
// in its label and adds them to its total. Clicking the box blocks while the modal dialog is open,
// so the page tests register a handler first, and that handler ticks entries and closes the dialog
// from inside the click.
QStringList entry_texts(const QListWidget* list) {
  QStringList out;
  for (int row = 0; row < list->count(); ++row) out << list->item(row)->text();
  return out;
}
// Gives the tick of each row in the same order as entry_texts, so the two lists can be read side
// by side.
QList<bool> ticks(const QListWidget* list) {
  QList<bool> out;
  for (int row = 0; row < list->count(); ++row) out << (list->item(row)->checkState() == Qt::Checked);
  return out;
}

TEST(TaxSelectionDialogTest, ListsActiveDefinitionsAndBuildsTheChoice) {
  const TaxDefinition vat{.name = "VAT", .rate = 20, .type = "percent"};
  const TaxDefinition stamp{.name = "Stamp", .rate = 150, .type = "fixed"};
  const TaxDefinition off{.name = "Off", .rate = 1, .type = "percent", .active = false};
  // The type is compared with case: "Percent" is not "percent", so this entry is listed as a fixed
  // amount, "18.5 (Sabit)".
  const TaxDefinition odd{.name = "Odd", .rate = 18.5, .type = "Percent"};
  const TaxDefinition fine{.name = "Fine", .rate = 12.75, .type = "percent"};
  // Three ids are handed in as already chosen, one of them for an inactive definition that gets no
  // row.
  TaxSelectionDialog dialog({vat, stamp, off, odd, fine}, {stamp.id, off.id, fine.id});
  EXPECT_EQ(dialog.windowTitle(), "Uygulanacak Vergileri Seç");
  EXPECT_EQ(dialog.findChild<QLabel*>()->text(), "Listeden uygulanacak vergileri işaretleyiniz:");
  // Whole rates are written with one decimal, 20 as "20.0", while 12.75 keeps both of its
  // decimals.
  EXPECT_EQ(entry_texts(dialog.list_widget),
            (QStringList{"VAT (%20.0)", "Stamp (150.0 (Sabit))", "Odd (18.5 (Sabit))", "Fine (%12.75)"}));
  EXPECT_EQ(ticks(dialog.list_widget), (QList<bool>{false, true, false, true})) << "an inactive id ticks nothing";
  EXPECT_TRUE(dialog.list_widget->item(0)->flags() & Qt::ItemIsUserCheckable);
  EXPECT_EQ(dialog.items_map.size(), 4);
  EXPECT_TRUE(dialog.get_selected_taxes().isEmpty()) << "nothing before OK";

  // VAT is switched on and Fine off, while Stamp keeps the tick it opened with. The result must
  // then be VAT and Stamp, so both preset and changed ticks count.
  dialog.list_widget->item(0)->setCheckState(Qt::Checked);
  dialog.list_widget->item(3)->setCheckState(Qt::Unchecked);
  dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  const QVariantList chosen = dialog.get_selected_taxes();
  ASSERT_EQ(chosen.size(), 2);
  EXPECT_EQ(chosen[0].toMap(), (QVariantMap{{"id", vat.id}, {"name", "VAT"}, {"rate", 20.0}, {"type", "percent"}}));
  EXPECT_EQ(chosen[1].toMap(), (QVariantMap{{"id", stamp.id}, {"name", "Stamp"}, {"rate", 150.0}, {"type", "fixed"}}));

  // VAT opens ticked, yet Cancel gives back an empty list. The list alone therefore does not tell
  // a cancelled dialog from an empty choice; the dialog's result does.
  TaxSelectionDialog cancelled({vat}, {vat.id});
  cancelled.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
  EXPECT_EQ(cancelled.result(), QDialog::Rejected);
  EXPECT_TRUE(cancelled.get_selected_taxes().isEmpty());
}

// Kept for a look at the screens when RIDODA_SCREENSHOT_DIR names a folder.
void save_shot(QWidget& widget, const char* name) {
  // Without the variable nothing is grabbed or written. With it, a picture that cannot be saved
  // fails the test, but the test goes on.
  const QString folder = qEnvironmentVariable("RIDODA_SCREENSHOT_DIR");
  if (folder.isEmpty()) return;
  EXPECT_TRUE(widget.grab().save(folder + QLatin1Char('/') + QLatin1String(name) + ".png"));
}

// Brings the page holding `widget` to the front of every tab set around it.
void show_page(QWidget* widget) {
  QWidget* window = widget->window();
  window->resize(1024, 768);
  window->show();
  // Climbs from the widget to the window. An ancestor is a page to bring forward only when its
  // parent is a stacked widget; all others are passed over.
  for (QWidget* w = widget; w && w != window; w = w->parentWidget()) {
    auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget());
    if (!stack) continue;
    // QTabWidget keeps its pages in an inner stack. Switching through the tab widget keeps the tab
    // bar in step with the page; a stack without tabs is switched directly.
    if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
      tabs->setCurrentWidget(w);
    else
      stack->setCurrentWidget(w);
  }
  // A main tab change refreshes the window 50 ms later.
  static_cast<void>(testsupport::wait_past_timers(100));
}

// What one page shows and stores about its taxes. Comparing the three together catches a box,
// label and record that have drifted apart.
struct TabState {
  bool ticked;
  QString label;
  QVariantList choice;
  bool operator==(const TabState&) const = default;
};
// GoogleTest finds this through the namespace of TabState, so it has to stay beside it. Only tax
// names are printed: two choices that differ just in id or rate look alike in a failure message.
void PrintTo(const TabState& s, std::ostream* os) {
  QStringList names;
  for (const QVariant& tax : s.choice) names << tax.toMap().value("name").toString();
  *os << (s.ticked ? "ticked" : "unticked") << " \"" << s.label.toStdString() << "\" [" << names.join(",").toStdString()
      << "]";
}

class CounterTaxChoice : public CounterTest {
 protected:
  // Three types by two directions make the six pages; a page is always addressed by such a pair.
  static const inline QStringList kTypes{"Product", "Scrap", "Ziynet"};
  static const inline QStringList kDirections{"Sale", "Purchase"};

  QCheckBox* box(const QString& type, const QString& dir) { return widget<QCheckBox>(type, dir, "apply_taxes_checkbox"); }
  QLabel* info(const QString& type, const QString& dir) { return widget<QLabel>(type, dir, "tax_info_label"); }
  QLabel* total(const QString& type, const QString& dir) { return widget<QLabel>(type, dir, "total_amount_label"); }
  // A record without the value gives an empty list, so a page never touched compares equal to one
  // whose choice was cleared.
  QVariantList choice(const QString& type, const QString& dir) { return record(type, dir).value("selected_taxes").toList(); }
  TabState state(const QString& type, const QString& dir) {
    return {box(type, dir)->isChecked(), info(type, dir)->text(), choice(type, dir)};
  }
  // Uses the application's own formatter, so the expected totals follow its format and only the
  // amount is fixed here.
  QString money(double amount) {
    return testsupport::part<AppServices>(*win).currency_manager->format_currency(amount, QStringLiteral("TRY"));
  }

  // Gives back the definition with its id, which the tests need to build the records they expect
  // and to edit the definition later.
  TaxDefinition add_tax(const QString& name, double rate, const QString& type, bool active = true) {
    TaxDefinition tax{.name = name, .rate = rate, .type = type, .active = active};
    testsupport::part<AppServices>(*win).tax_definition_manager->add_item(tax);
    return tax;
  }
  // Clicks the box while `act` handles the selection dialog; gives back the dialog's entries.
  QStringList click_with_dialog(const QString& type, const QString& dir, std::function<void(TaxSelectionDialog&)> act) {
    // The handler keeps its own share of the list, which therefore stays valid for as long as the
    // handler does.
    auto entries = std::make_shared<QStringList>();
    // Has to be registered before the click below, because that click does not return until the
    // dialog is closed.
    const auto seen = testsupport::on_next_modal([entries, act](QWidget* modal) {
      auto* dialog = dynamic_cast<TaxSelectionDialog*>(modal);
      if (!dialog) {
        // An unexpected modal is closed as well as reported; left open, it would keep the click
        // waiting.
        ADD_FAILURE() << "the modal is no tax selection: " << modal->windowTitle().toStdString();
        modal->close();
        return;
      }
      *entries = entry_texts(dialog->list_widget);
      // The action must end by closing the dialog, through OK or Cancel, or the click never
      // returns.
      act(*dialog);
    });
    box(type, dir)->click();
    EXPECT_EQ(*seen, "Uygulanacak Vergileri Seç");
    return *entries;
  }
  static void press_ok(TaxSelectionDialog& d) { d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click(); }
  static void press_cancel(TaxSelectionDialog& d) { d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click(); }
  // The definitions come in the order the manager reads them: entries are found by name.
  static int row_named(const TaxSelectionDialog& d, const QString& name) {
    // The " (" after the name keeps one name from matching a longer one: "KDV" does not match an
    // entry such as "KDV2 (%1.0)".
    for (int row = 0; row < d.list_widget->count(); ++row)
      if (d.list_widget->item(row)->text().startsWith(name + " (")) return row;
    ADD_FAILURE() << "no entry " << name.toStdString();
    return -1;
  }
  // Each name has to be in the list, since row_named answers -1 for an absent one and that row has
  // no item.
  static void tick(TaxSelectionDialog& d, const QStringList& names) {
    for (const QString& name : names) d.list_widget->item(row_named(d, name))->setCheckState(Qt::Checked);
  }
  // The names are copied into the returned function, because it runs later, when the caller's list
  // may be gone.
  static std::function<void(TaxSelectionDialog&)> tick_and_ok(const QStringList& names) {
    return [names](TaxSelectionDialog& d) {
      tick(d, names);
      press_ok(d);
    };
  }
  // The names of `entries` that are among `names`, in list order.
  static QStringList in_list_order(const QStringList& entries, const QStringList& names) {
    QStringList out;
    // The outer loop sets the order. With Damga listed before KDV, asking for KDV and Damga gives
    // Damga first, as the page's label does.
    for (const QString& entry : entries)
      for (const QString& name : names)
        if (entry.startsWith(name + " (")) out << name;
    return out;
  }
};

TEST_F(CounterTaxChoice, WithoutDefinitionsTheRealBoxWarnsAndStaysUnticked) {
  QCheckBox* product_box = box("Product", "Sale");
  // The real mouse click below needs a visible box; the other tests call click() and can do
  // without this.
  show_page(product_box);
  total("Product", "Sale")->setText("unchanged");
  // The answer is queued before the click, because the warning is raised and answered while the
  // click is still running.
  prompts().answer(0);
  QTest::mouseClick(product_box, Qt::LeftButton);
  ASSERT_EQ(prompts().calls().size(), 1);
  const auto& warning = prompts().calls()[0];
  EXPECT_EQ(warning.icon, prompts::Icon::Warning);
  EXPECT_EQ(warning.title, "Uyarı");
  EXPECT_EQ(warning.text, "No tax definition found. Add one from Settings > Taxes.");
  EXPECT_EQ(warning.options, QStringList{"OK"});
  EXPECT_EQ(warning.parent, &testsupport::part<QMainWindow>(*win));
  // The click itself ticks the box, so finding it unticked shows that the page took the tick back.
  EXPECT_EQ(state("Product", "Sale"), (TabState{false, "Selected: None", {}}));
  EXPECT_EQ(total("Product", "Sale")->text(), "unchanged") << "the total is not recomputed";
}

// A definition exists, so no warning comes up and the dialog opens, but with no rows. OK and
// Cancel then end alike, with the box unticked.
TEST_F(CounterTaxChoice, OnlyInactiveDefinitionsOpenAnEmptyList) {
  add_tax("Eski KDV", 18, "percent", false);
  for (const auto& close : {press_ok, press_cancel}) {
    EXPECT_EQ(click_with_dialog("Scrap", "Purchase", close), QStringList());
    EXPECT_EQ(state("Scrap", "Purchase"), (TabState{false, "Selected: None", {}}));
  }
  EXPECT_TRUE(prompts().calls().isEmpty());
}

// One case per page, so each also shows that the other five pages are left alone.
TEST_F(CounterTaxChoice, EachPageKeepsItsOwnChoice) {
  const auto kdv = add_tax("KDV", 20, "percent");
  const auto otv = add_tax("ÖTV", 10, "percent");
  const auto stamp = add_tax("Damga", 150, "fixed");
  const QVariantMap kdv_record{{"id", kdv.id}, {"name", "KDV"}, {"rate", 20.0}, {"type", "percent"}};
  const QVariantMap stamp_record{{"id", stamp.id}, {"name", "Damga"}, {"rate", 150.0}, {"type", "fixed"}};
  for (const QString& type : kTypes)
    for (const QString& dir : kDirections) {
      // Each page starts from one line of 1000 TRY. KDV then adds 200 and Damga a flat 150.
      cart(type, dir).push_back(coin_line("Kalem", 1, 1000.0, "TRY"));
      testsupport::part<CounterScreen>(*win).fiyat_hesapla(type, dir);
    }

  struct Case {
    QString type, dir, name;
    std::function<void()> run;
  };
  // The cases run in this order in one window, and each leaves its page as it ended. No two use
  // the same page, so none starts from another's result.
  const Case cases[] = {
      {"Product", "Sale", "two of three",
       [&] {
         const QStringList entries = click_with_dialog("Product", "Sale", [](TaxSelectionDialog& d) {
           tick(d, {"KDV", "Damga"});
           save_shot(d, "tax_selection_dialog");
           press_ok(d);
         });
         // The reading order of the definitions is not fixed, so the entries are sorted for this
         // check, while the unsorted list gives the order expected in the label and record.
         QStringList sorted_entries = entries;
         sorted_entries.sort();
         EXPECT_EQ(sorted_entries, (QStringList{"Damga (150.0 (Sabit))", "KDV (%20.0)", "ÖTV (%10.0)"}));
         const QStringList chosen = in_list_order(entries, {"KDV", "Damga"});
         QVariantList records;
         for (const QString& name : chosen) records << (name == "KDV" ? kdv_record : stamp_record);
         EXPECT_EQ(state("Product", "Sale"), (TabState{true, "Selected: " + chosen.join(", "), records}));
         // 1000 + 200 + 150 = 1350: the percentage is taken from the cart alone. Taken after the
         // fixed amount it would be 230 and give 1380.
         EXPECT_EQ(total("Product", "Sale")->text(), money(1350));
         show_page(box("Product", "Sale"));
         save_shot(testsupport::part<QMainWindow>(*win), "counter_two_taxes");
       }},
      {"Product", "Purchase", "OK with none ticked",
       [&] {
         // The marker text shows that OK recomputes the total even with nothing ticked; otherwise
         // "stale" would remain.
         total("Product", "Purchase")->setText("stale");
         click_with_dialog("Product", "Purchase", press_ok);
         EXPECT_EQ(state("Product", "Purchase"), (TabState{false, "Selected: None", {}}));
         EXPECT_EQ(total("Product", "Purchase")->text(), money(1000));
       }},
      {"Scrap", "Sale", "Cancel right after ticking",
       [&] {
         total("Scrap", "Sale")->setText("stale");
         // The tick made before Cancel is dropped, and the total is still recomputed, to the plain
         // 1000.
         click_with_dialog("Scrap", "Sale", [](TaxSelectionDialog& d) {
           tick(d, {"ÖTV"});
           press_cancel(d);
         });
         EXPECT_EQ(state("Scrap", "Sale"), (TabState{false, "Selected: None", {}}));
         EXPECT_EQ(total("Scrap", "Sale")->text(), money(1000));
       }},
      {"Scrap", "Purchase", "untick",
       [&] {
         click_with_dialog("Scrap", "Purchase", tick_and_ok({"KDV"}));
         EXPECT_EQ(total("Scrap", "Purchase")->text(), money(1200));
         // Unticking opens no dialog, so a plain click is enough. It clears the stored choice and
         // takes the 200 off again.
         box("Scrap", "Purchase")->click();
         EXPECT_EQ(state("Scrap", "Purchase"), (TabState{false, "Selected: None", {}}));
         EXPECT_EQ(total("Scrap", "Purchase")->text(), money(1000));
       }},
      {"Ziynet", "Sale", "pre-ticked ids",
       [&] {
         // A choice the box does not show yet (the quick dialog's way in): its entries open ticked,
         // and Cancel keeps it.
         counter::set_page_value(testsupport::stock_widgets(*win), "Ziynet", "Sale", "selected_taxes",
                                 QVariantList{stamp_record});
         QList<bool> opened, expected;
         click_with_dialog("Ziynet", "Sale", [&](TaxSelectionDialog& d) {
           opened = ticks(d.list_widget);
           // The position of Damga is looked up while the dialog is open, since its row depends on
           // the reading order; every other row is expected unticked.
           for (int row = 0; row < d.list_widget->count(); ++row) expected << (row == row_named(d, "Damga"));
           press_cancel(d);
         });
         EXPECT_EQ(opened, expected);
         // The box ends ticked because a choice is still stored. The label keeps its old text: the
         // value was written to the record alone, and Cancel does not renew the label.
         EXPECT_EQ(state("Ziynet", "Sale"), (TabState{true, "Selected: None", {stamp_record}}));
       }},
      {"Ziynet", "Purchase", "rate kept after an edit",
       [&] {
         click_with_dialog("Ziynet", "Purchase", tick_and_ok({"KDV"}));
         // The page holds a copy of the tax as it was chosen, so after the edit to 25 the total is
         // still 1200 and not 1250. A failed assertion leaves only this lambda; the loop goes on.
         ASSERT_TRUE(testsupport::part<AppServices>(*win).tax_definition_manager->update_item(kdv.id, {{"rate", 25.0}}));
         EXPECT_EQ(choice("Ziynet", "Purchase"), QVariantList{kdv_record});
         EXPECT_EQ(testsupport::part<CounterScreen>(*win).fiyat_hesapla("Ziynet", "Purchase"), 1200.0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    // Taken just before the case runs, so changes left by earlier cases are part of the picture
    // and only this case's effect on the other five pages can fail.
    std::map<std::pair<QString, QString>, TabState> others;
    for (const QString& type : kTypes)
      for (const QString& dir : kDirections)
        if (type != c.type || dir != c.dir) others[{type, dir}] = state(type, dir);
    c.run();
    for (const auto& [key, before] : others)
      EXPECT_EQ(state(key.first, key.second), before) << key.first.toStdString() << " " << key.second.toStdString();
  }
  EXPECT_TRUE(prompts().calls().isEmpty());
}

TEST_F(CounterTaxChoice, AnUnreadableListShowsTheErrorBox) {
  add_tax("KDV", 20, "percent");
  // The id belongs to no stored definition; the choice has to survive unchanged all the same,
  // because the failed read comes before any new choice.
  const QVariantList kept{QVariantMap{{"id", "x"}, {"name", "KDV"}, {"rate", 20.0}, {"type", "percent"}}};
  struct Case {
    QString type, dir;
    QVariantList choice;
    bool ticked_after;
  };
  // After the error the box follows the stored choice: unticked for the empty one, ticked for the
  // kept one.
  const Case cases[] = {{"Product", "Sale", {}, false}, {"Scrap", "Sale", kept, true}};
  // With its table renamed, reading the definitions fails while the rest of the database still
  // answers.
  db().execute_non_query("RENAME TABLE taxes TO taxes_away");
  for (const Case& c : cases) {
    counter::set_page_value(testsupport::stock_widgets(*win), c.type, c.dir, "selected_taxes", c.choice);
    box(c.type, c.dir)->click();
    EXPECT_EQ(box(c.type, c.dir)->isChecked(), c.ticked_after) << c.type.toStdString();
    EXPECT_EQ(choice(c.type, c.dir), c.choice);
  }
  // The name is put back before the fatal assertion below, so a failure there cannot leave the
  // table missing.
  db().execute_non_query("RENAME TABLE taxes_away TO taxes");
  // One error box per click. The choice was set without any prompt, so two clicks make exactly two
  // calls.
  ASSERT_EQ(prompts().calls().size(), 2);
  for (const auto& call : prompts().calls()) {
    EXPECT_EQ(call.title, "Hata");
    EXPECT_EQ(call.text, "Kayıtlar okunamadı.");
  }
}

}  // namespace
