/*
 * Holds the loaded movements of one account beside a tick for each, and turns them into table
 * cells on request. Rows enter through append_rows and leave through drop_rows, which keep the two
 * vectors equally long, so one row number serves both. The view asks data, which checks the index
 * and lets cell pick the value; ticks come back through setData and are gathered by checked_ids.
 */
#include "ui/money/transaction_list_model.h"

#include "core/logging.h"
#include "modules/cash/currency_manager.h"

#include <QColor>

TransactionListModel::TransactionListModel(const QStringList& headers, QObject* parent)
    : PagedTableModel(headers, QStringLiteral("Hareket listesinin devamı okunamadı: "), parent) {}

QStringList TransactionListModel::headers(const core::SafeLangDict& lang) {
  return {QString(), lang[QStringLiteral("date")], lang[QStringLiteral("transaction_type")], lang[QStringLiteral("amount")],
          lang[QStringLiteral("description")]};
}

void TransactionListModel::set_source(PageReader reader, const core::SafeLangDict& lang,
                                      cash::CurrencyManager* currency) {
  // Read before the reset: a failing read leaves the list as it was.
  ListPage first = reader(std::nullopt, kBatch);
  // Language and currency are set before the rows are replaced, so cells asked for after the reset
  // already use them.
  lang_ = lang;
  currency_ = currency;
  replace(std::move(reader), std::move(first));
}

// The old language and currency stay behind, but no row is left to use them.
void TransactionListModel::clear() { replace(nullptr, {}); }

void TransactionListModel::drop_rows() {
  rows_.clear();
  checked_.clear();
}

void TransactionListModel::append_rows(ListPage page) {
  rows_.insert(rows_.end(), std::make_move_iterator(page.rows.begin()), std::make_move_iterator(page.rows.end()));
  // Growing fills only the new places with 0, so earlier ticks survive: with row 3 ticked, going
  // from 100 to 200 rows leaves it ticked.
  checked_.resize(rows_.size(), 0);
}

QStringList TransactionListModel::checked_ids() const {
  QStringList ids;
  for (size_t i = 0; i < rows_.size(); ++i)
    if (checked_[i]) ids << rows_[i].id;
  return ids;
}

QVariant TransactionListModel::cell(int row, int column, int role) const {
  const core::db::FinancialTransaction& t = row_at(row);
  if (column == 0) return role == Qt::CheckStateRole ? QVariant(checked_[static_cast<size_t>(row)] ? Qt::Checked : Qt::Unchecked) : QVariant();
  if (column == 1) {
    if (role == Qt::DisplayRole) return t.transaction_date;
    if (role == Qt::UserRole) return t.id;
    return QVariant();
  }
  if (column == 2) return role == Qt::DisplayRole ? lang_.get(t.transaction_type.toLower(), t.transaction_type) : QVariant();
  if (column == 3) {
    // Without a currency manager the amount is left blank.
    if (role == Qt::DisplayRole) return currency_ ? currency_->format_currency(t.original_amount, t.currency) : QString();
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::ForegroundRole)
      return QColor(t.transaction_type == QLatin1String("Income") ? QStringLiteral("green") : QStringLiteral("red"));
    return QVariant();
  }
  if (column == 4) return role == Qt::DisplayRole ? t.description : QVariant();
  return QVariant();
}

QVariant TransactionListModel::data(const QModelIndex& index, int role) const {
  // The row is tested here because cell indexes both vectors unchecked.
  if (!index.isValid() || index.row() >= loaded()) return QVariant();
  try {
    return cell(index.row(), index.column(), role);
  } catch (const std::exception& e) {
    // One bad row never blanks the list; its cell stays empty.
    qCWarning(lc_config).noquote() << QStringLiteral("Tablo satır hatası (Index: %1): ").arg(index.row()) +
                                          QString::fromUtf8(e.what());
  }
  return QVariant();
}

bool TransactionListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole || index.row() >= loaded()) return false;
  // A partly checked state counts as unticked.
  checked_[static_cast<size_t>(index.row())] = static_cast<Qt::CheckState>(value.toInt()) == Qt::Checked ? 1 : 0;
  // The account pages listen to this signal to switch their delete button.
  emit dataChanged(index, index, {Qt::CheckStateRole});
  return true;
}

Qt::ItemFlags TransactionListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  // As the tick box cells were: checkable, not selectable.
  if (index.column() == 0) return Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
  return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}
