#pragma once

// The repair screen's handlers: the intake form, the status change, deleting, the filtered list
// and the deliver-and-collect button. The object is a child of the window and works on the
// window's repair widgets; the window's repair members forward to it.

#include <QObject>

class AppServices;
class QWidget;
class WindowRequests;
struct RepairsWidgets;

class RepairsScreen : public QObject {
  Q_OBJECT

 public:
  RepairsScreen(AppServices& app, WindowRequests& requests, RepairsWidgets& repairs_widgets, QObject* parent);

  AppServices& app;
  WindowRequests& requests;
  RepairsWidgets& repairs_widgets;

  // The repair tracking page, its widgets handed to `repairs_widgets` and wired to this screen.
  QWidget* build_page();

  void _add_repair_record();
  void _clear_repair_form();
  void _repair_record_selected();
  void _update_repair_status();
  void _delete_repair_record();
  void update_repair_list_display();
  void _deliver_and_collect_repair();
  // The actions that need a chosen record follow the selection; the form shows the record.
  void _update_repair_button_states();

 signals:
  // A repair's customer was added as a new person: every person picker is to list it.
  void person_added();
};
