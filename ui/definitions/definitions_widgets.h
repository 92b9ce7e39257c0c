#pragma once

// The categories page of the product definitions. The window inherits it: each member keeps its
// name on the window, and a page that is not built leaves its widgets null.

#include <QPointer>

class QLineEdit;
class QListWidget;

struct DefinitionsWidgets {
  QPointer<QLineEdit> cat_name_entry;
  QPointer<QListWidget> category_list_widget;
};
