#pragma once

// Shared by the two halves of the counter posting: the working values of one posting and the
// small readers of the context's JSON values.

#include "modules/sales/transaction_service.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace sales {

// What the posting was given, then what it works out from it.
struct TransactionService::Posting : PosContext {
  QMap<QString, Json> detail_by_barcode;
  stock::StockManager* current_stock_mgr = nullptr;
  QString transaction_date;
  QString event_date_iso;
  QString trans_label;
  QString summary;
  QString desc;
  QString mode;
  Json exchange_items = Json::array();
  double on_credit_base_total = 0.0;
  double paid_total_display = 0.0;
  bool cash_card_seen = false;
  Json json_desc;
  QString json_data;
  double subtotal_display = 0.0;
  double grand_total_display = 0.0;
  double on_credit_display = 0.0;
  double remaining_display = 0.0;
  double outstanding_display = 0.0;
  std::optional<QString> sale_id;
  std::optional<QString> tax_application_id;
  QString history_event_id;
  QStringList generated_barcodes;
};

namespace posting {

// The member, or nullptr when it is missing or null ("absent").
const Json* get(const Json& object, const char* key);
using core::json::value_text;
QString text_of(const Json& object, const char* key);
const Json* get(const CartLine& line, CartLine::Member member);
QString text_of(const CartLine& line, CartLine::Member member);
bool truthy(const Json& value);
// Names the missing manager key in single quotes, as every missing key fails.
[[noreturn]] void missing_key(const char* key);

template <class T>
T& need(T* manager, const char* key) {
  if (!manager) missing_key(key);
  return *manager;
}

}  // namespace posting
}  // namespace sales
