#pragma once

// Stock added to or taken out of a depot by hand (a counting surplus, a gift, a loss). The form
// only collects the entry; its caller changes the stock.

#include "core/config.h"

#include "ui/widgets/number_fields.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class QComboBox;
class QLineEdit;

namespace stock {

class ManualStockDialog : public QDialog {
 public:
  ManualStockDialog(const QString& mode, const QString& stock_type, const QStringList& product_list,
                    const QStringList& depot_list, const core::SafeLangDict& lang, QWidget* parent = nullptr);

  QString mode;
  core::SafeLangDict lang;
  QComboBox* depot_combo = nullptr;
  QComboBox* product_combo = nullptr;
  ui::NumberField* qty_entry = nullptr;
  ui::NumberField* price_entry = nullptr;
  QComboBox* currency_combo = nullptr;
  QLineEdit* desc_entry = nullptr;

  // depot, product, quantity, description, price, currency. A quantity or price that does not
  // read as a number zeroes both numbers.
  QVariantMap get_data() const;
};

}  // namespace stock
