/*
 * Draws codes until one is neither in the caller's set nor, when a database is given, in use in
 * the profile. Both new_system_barcode overloads share draw_free_code and differ in the check they
 * hand it. Nothing is reserved, so a caller filling a batch must add each code to `taken` before
 * the next draw.
 */
#include "modules/stock/system_barcode.h"

#include "core/records/cursor_reads.h"
#include "core/errors.h"
#include "modules/stock/stock_rules.h"

namespace stock {

namespace {

bool code_in_use(core::BaseDBAdapter& db, const QString& profile_id, const QString& code, core::Cursor* cursor) {
  // Neither half filters on is_deleted, so a deleted stock row still blocks its code.
  const QString sql = QStringLiteral(
      "SELECT 1 AS hit FROM stock_items WHERE profile_id = %s AND unique_barcode = %s "
      "UNION ALL SELECT 1 AS hit FROM barcode_history WHERE profile_id = %s AND barcode = %s LIMIT 1");
  const core::Params params{profile_id, code, profile_id, code};
  return core::db::fetch_one_on(db, cursor, sql, params).has_value();
}

QString draw_free_code(const QSet<QString>& taken, const SystemBarcodeSource& source,
                       const std::function<bool(const QString&)>& in_use) {
  // 16^8 codes: a handful of draws settles it unless the profile is absurdly full.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const QString code = source ? source() : draw_system_barcode();
    // The set is checked first, which spares a query; a rejected code still uses up one attempt.
    if (taken.contains(code)) continue;
    if (!in_use || !in_use(code)) return code;
  }
  throw core::RidodaError(QStringLiteral("Sistem barkodu üretilemedi."));
}

}  // namespace

QString new_system_barcode(core::BaseDBAdapter& db, const QString& profile_id, const QSet<QString>& taken,
                           core::Cursor* cursor, const SystemBarcodeSource& source) {
  return draw_free_code(taken, source,
                        [&](const QString& code) { return code_in_use(db, profile_id, code, cursor); });
}

QString new_system_barcode(const QSet<QString>& taken, const SystemBarcodeSource& source) {
  return draw_free_code(taken, source, {});
}

}  // namespace stock
