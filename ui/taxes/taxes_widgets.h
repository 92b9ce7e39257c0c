#pragma once

// The taxes page. The window inherits it: each member keeps its name on the window, and a page that
// is not built leaves its widgets null.

#include <QPointer>

class QTableWidget;

struct TaxesWidgets {
  // Set by the taxes page's builder: definitions (3 columns, one whole row selected) and ledger (7).
  QPointer<QTableWidget> tax_definitions_table;
  QPointer<QTableWidget> tax_ledger_table;
};
