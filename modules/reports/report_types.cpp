/*
 * Builds the entries of the report list and maps an entry's text back to the report it stands for.
 * Both directions look texts up through text_of with the same keys and defaults, so a translated
 * entry still finds its report. A key or default changed in one function has to change in the
 * other as well.
 */
#include "modules/reports/report_types.h"

namespace reports {
namespace {

QString text_of(const core::SafeLangDict& lang, const char* key) { return lang[QString::fromLatin1(key)]; }

QString text_of(const core::SafeLangDict& lang, const char* key, const char* default_text) {
  return lang.get(QString::fromLatin1(key), QString::fromUtf8(default_text));
}

}  // namespace

QString general_report_name(const core::SafeLangDict& lang) {
  return text_of(lang, "rep_general_report", "Genel Rapor");
}

QStringList report_type_entries(const core::SafeLangDict& lang) {
  return {
      text_of(lang, "rep_fin_reports", "--- FINANCIAL REPORTS ---"),
      text_of(lang, "profit_loss_report"),
      text_of(lang, "cash_flow_report"),
      general_report_name(lang),
      text_of(lang, "rep_stock_reports", "--- STOCK REPORTS ---"),
      text_of(lang, "product_stock_report"),
      text_of(lang, "scrap_stock_report"),
      text_of(lang, "ziynet_stock_report"),
      text_of(lang, "rep_cust_reports", "--- CUSTOMER REPORTS ---"),
      text_of(lang, "customer_statement_report"),
      text_of(lang, "rep_service_reports", "--- SERVICE REPORTS ---"),
      text_of(lang, "rep_gen_service", "General Service Report"),
      QStringLiteral("--- DİĞER ---"),
      text_of(lang, "rep_tax_report", "Tax Report"),
  };
}

ReportChoice match_report_type(const core::SafeLangDict& lang, const QString& text) {
  if (text == general_report_name(lang)) return {ReportKind::General, {}};
  if (text == text_of(lang, "profit_loss_report")) return {ReportKind::ProfitLoss, {}};
  if (text == text_of(lang, "cash_flow_report")) return {ReportKind::CashFlow, {}};
  if (text == text_of(lang, "rep_tax_report", "Tax Report")) return {ReportKind::Tax, {}};
  const QString product = text_of(lang, "product_stock_report");
  const QString ziynet = text_of(lang, "ziynet_stock_report");
  if (text == product) return {ReportKind::Stock, QStringLiteral("Product")};
  // The product text was tested before this, so a text shared by all three stock entries gives
  // "Product", while one shared by scrap and ziynet alone gives "Ziynet".
  if (text == text_of(lang, "scrap_stock_report")) {
    // Two stock entries with the same text: the earlier name wins, as for the report types.
    return {ReportKind::Stock, text == ziynet ? QStringLiteral("Ziynet") : QStringLiteral("Scrap")};
  }
  // Reached with a match only when the ziynet text differs from the scrap text.
  if (text == ziynet) return {ReportKind::Stock, QStringLiteral("Ziynet")};
  if (text == text_of(lang, "customer_statement_report")) return {ReportKind::CustomerStatement, {}};
  if (text == QStringLiteral("Genel Hizmet Raporu") ||
      text == text_of(lang, "rep_gen_service", "General Service Report"))
    return {ReportKind::Service, {}};
  return {};
}

bool is_report_heading(const core::SafeLangDict& lang, const QString& text) {
  // Reports are matched first, so a heading whose translation equals a report's text counts as
  // that report. The entry list is built only when no report matched.
  return match_report_type(lang, text).kind == ReportKind::None && report_type_entries(lang).contains(text);
}

}  // namespace reports
