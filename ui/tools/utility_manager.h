#pragma once

// The window's small tools (the calculator with its evaluator, the currency converter, the agenda
// note loader, the global search) and the batched table filler that long lists go through.

#include "ui/widgets/batched_table_fill.h"

#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class AppServices;
class QTableWidget;
struct ToolsWidgets;

namespace cash {
class CurrencyManager;
}

namespace utils {

class UtilityManager {
 public:
  // Keeps the context and the tools widgets (not owned) and the context's currency manager as
  // they are now.
  UtilityManager(AppServices& app, ToolsWidgets& tools_widgets);

  AppServices& app;
  ToolsWidgets& tools_widgets;
  cash::CurrencyManager* currency_manager = nullptr;

  // Where a screen of the search's menu sits in the window's tabs: {main index, sub index}, or
  // -1 and no sub index when the window lacks it. `page` is a page's object name, or
  // "dashboard" / "settings" for the two screens without a sub-tab page. The window answers.
  using ScreenLocator = std::function<std::pair<int, QVariant>(const QString& page)>;
  ScreenLocator locate_screen;

  static constexpr int BATCH_SIZE = ui_widgets::kTableFillBatch;
  // Keys append to the calculator display only while it holds fewer characters; a result may be
  // longer and is shown whole.
  static constexpr int CALC_MAX_KEYS = 20;

  // One calculator key, from its button or from the window's key handler: "=" evaluates, "C"
  // clears, "<-" removes the last character, anything else is appended.
  void _on_calc_button_click(const QString& text);

  // Converts amount_entry from from_currency_combo into to_currency_combo at the informational
  // rate; the result goes to result_label and the status bar.
  void convert_currency();

  // Loads the calendar's selected day into the agenda editor, with the reminder box and the
  // formatting tools set from it; a failure is logged and the editor keeps what it had
  // (ui/tools/utility_agenda.cpp).
  void _load_calendar_note();

  // Lists the screens and records whose texts contain search_input's text (Unicode default
  // lower-casing, at least 2 characters; phones and barcodes as stored), all rows at once. A
  // failing read keeps the rows found so far and shows "Hata" (ui/tools/utility_search.cpp).
  void _perform_search();
  // One more hit row; its go button hands `data` to the window's navigate_to_item.
  void _add_search_result(const QString& result_type, const QString& name, const QString& details,
                          const QVariantMap& data);

  // The batched table filler of ui/widgets/batched_table_fill, BATCH_SIZE rows per event-loop turn.
  template <class T>
  void _populate_table_in_batches(QTableWidget* table, std::vector<T> data_list,
                                  std::function<void(int, const T&)> row_filler_func) {
    ui_widgets::populate_table_in_batches<T>(table, std::move(data_list), std::move(row_filler_func));
  }
};

}  // namespace utils
