#pragma once

// The report types of the reports tab: the entries of its type list and which report an entry's
// text names. Both read the same language texts, so an entry always names its own report while
// the language table stays the same.

#include "core/config.h"

#include <QString>
#include <QStringList>

namespace reports {

enum class ReportKind { None, General, ProfitLoss, CashFlow, Tax, Stock, CustomerStatement, Service };

struct ReportChoice {
  ReportKind kind = ReportKind::None;
  // "Product", "Ziynet" or "Scrap" for a stock report; empty otherwise.
  QString stock_type;
};

// The general report's entry text ("Genel Rapor" by default).
QString general_report_name(const core::SafeLangDict& lang);

// The 14 entries of the type list, headings included, in list order.
QStringList report_type_entries(const core::SafeLangDict& lang);

// The report an entry's text names, by exact comparison in a fixed order (the first match wins);
// a heading or any other text names none. The service report answers to its entry's text and to
// "Genel Hizmet Raporu".
ReportChoice match_report_type(const core::SafeLangDict& lang, const QString& text);

// Whether `text` is one of the type list's group headings ("--- ... ---"), which name no report
// and are neither run nor exported.
bool is_report_heading(const core::SafeLangDict& lang, const QString& text);

}  // namespace reports
