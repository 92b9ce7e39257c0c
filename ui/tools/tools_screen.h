#pragma once

// The tools category's pages (the agenda, the calculator, the search) and the agenda's handlers:
// saving and deleting the selected day's note, the marks of the shown month and the editor's
// formatting actions. The object is a child of the window and works on the window's tools
// widgets; the window's agenda members forward to it.

#include <QObject>
#include <QVariantMap>

#include <optional>

class AppServices;
class QWidget;
class WindowRequests;
struct ToolsWidgets;

class ToolsScreen : public QObject {
  Q_OBJECT

 public:
  ToolsScreen(AppServices& app, WindowRequests& requests, ToolsWidgets& tools_widgets, QObject* parent);

  AppServices& app;
  WindowRequests& requests;
  ToolsWidgets& tools_widgets;

  // The pages, their widgets handed to `tools_widgets`; keys, notes and searches go through the
  // window's utility manager.
  QWidget* build_agenda_page();
  QWidget* build_calculator_page();
  QWidget* build_search_page();

  void _save_calendar_note();
  void _delete_calendar_note();
  // Marks the days of the month the calendar shows; the arguments are not read.
  void _update_calendar_markers(std::optional<int> year = std::nullopt, std::optional<int> month = std::nullopt);
  void _apply_font_family();
  void _apply_font_size();
  void _apply_font_color();
  void _apply_bold_style();

 signals:
  // A search hit's go button: the window shows the record.
  void item_navigation_requested(const QVariantMap& data);
};
