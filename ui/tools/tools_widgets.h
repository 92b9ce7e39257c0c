#pragma once

// The tools category: the agenda, the calculator, the currency converter and the search. The window
// inherits it: each member keeps its name on the window, and a page that is not built leaves its
// widgets null.

#include <QPointer>

class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTextEdit;
class QWidget;

struct ToolsWidgets {
  // The calculator's display (a QLineEdit), set by the calculator page's builder.
  QPointer<QWidget> calc_display;
  // The currency converter's fields; no page lays them out.
  QPointer<QLineEdit> amount_entry;
  QPointer<QComboBox> from_currency_combo, to_currency_combo;
  QPointer<QLabel> result_label;
  QPointer<QCalendarWidget> calendar;
  QPointer<QTextEdit> notes_text;
  QPointer<QCheckBox> agenda_reminder_checkbox;
  QPointer<QFontComboBox> font_combo;
  QPointer<QComboBox> font_size_combo;
  QPointer<QPushButton> bold_btn;
  // ---- search hits (ui_builder_search.cpp, utility_search.cpp) ----
  QPointer<QTableView> search_results_table;
  QPointer<QLineEdit> search_input;
};
