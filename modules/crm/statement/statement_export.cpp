/*
 * Builds the texts that accompany an exported statement; both balances are flattened to one line
 * before they enter the summary.
 */
#include "modules/crm/statement/statement_export.h"

#include "core/file_names.h"

#include <QRegularExpression>

namespace crm {

QString statement_export_title(const QString& person) { return QStringLiteral("Müşteri Ekstresi - ") + person; }

QString statement_export_file_name(const QString& person, const QDate& day, const QString& extension) {
  // The cleaning runs over the joined name, so a "/" in the person's name cannot turn part of it
  // into a folder.
  return core::bare_file_name(QStringLiteral("Ekstre_") + person + QLatin1Char('_') +
                              day.toString(QStringLiteral("yyyyMMdd")) + extension);
}

QString one_line_balance(const QString& text) {
  // The two-character break must stand first, or "\r\n" would match as two breaks and give two
  // separators.
  static const QRegularExpression line_break(QStringLiteral("\r\n|\n|\r"));
  return QString(text).replace(line_break, QStringLiteral(" | "));
}

reports::SummaryData statement_export_summary(const QString& person, const QString& phone, const QString& debtor,
                                              const QString& creditor, const std::optional<QDateTime>& created) {
  reports::SummaryData summary;
  summary.insert(QStringLiteral("Müşteri"), person);
  summary.insert(QStringLiteral("Telefon"), phone);
  summary.insert(QStringLiteral("Borçlu Bakiye"), one_line_balance(debtor));
  summary.insert(QStringLiteral("Alacaklı Bakiye"), one_line_balance(creditor));
  // Without a creation time the entry is left out, not written empty.
  if (created) summary.insert(QStringLiteral("Oluşturma Tarihi"), created->toString(QStringLiteral("dd.MM.yyyy HH:mm")));
  return summary;
}

}  // namespace crm
