#pragma once

// What the statement export hands the report writers besides the table: the title, the proposed
// file name and the person's summary.

#include "modules/reports/report_generator.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

namespace crm {

// "Müşteri Ekstresi - <person>".
QString statement_export_title(const QString& person);
// "Ekstre_<person>_<YYYYMMDD><extension>" with blanks, "/" and "\" written as "_".
QString statement_export_file_name(const QString& person, const QDate& day, const QString& extension);
// A balance text of several lines as one line, the lines joined by " | ".
QString one_line_balance(const QString& text);
// "Müşteri", "Telefon", "Borçlu Bakiye", "Alacaklı Bakiye" and, when `created` is given,
// "Oluşturma Tarihi" as "DD.MM.YYYY HH:MM".
reports::SummaryData statement_export_summary(const QString& person, const QString& phone, const QString& debtor,
                                              const QString& creditor,
                                              const std::optional<QDateTime>& created = std::nullopt);

}  // namespace crm
