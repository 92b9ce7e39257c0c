/*
 * Turns a posting mode into a stock type and a label kind, then finds the text for that pair. A
 * language text comes first and the built-in default last, so a label is found even with an empty
 * dictionary. Matching is by case-sensitive substring, which makes the order of the tests matter.
 */
#include "modules/crm/stock_labels.h"

#include "core/config.h"

namespace crm {
namespace {

const StockLangPrefix& prefix_entry(const QString& stock_type) {
  for (const auto& entry : _STOCK_LANG_PREFIXES) {
    if (stock_type == QLatin1String(entry.stock_type)) return entry;
  }
  // Unknown types take the first entry, so "Product" must stay first here and in
  // _STOCK_LABEL_DEFAULTS.
  return _STOCK_LANG_PREFIXES[0];
}

const StockLabelDefaults& defaults_entry(const QString& stock_type) {
  for (const auto& entry : _STOCK_LABEL_DEFAULTS) {
    if (stock_type == QLatin1String(entry.stock_type)) return entry;
  }
  return _STOCK_LABEL_DEFAULTS[0];
}

// An empty translation counts as missing, so it cannot blank out a label.
std::optional<QString> non_empty_text(const core::SafeLangDict& lang, const QString& key) {
  std::optional<QString> text = lang.get(key);
  if (text && !text->isEmpty()) return text;
  return std::nullopt;
}

}  // namespace

QString _get_stock_kind_from_mode(const QString& mode) {
  if (mode.contains(QLatin1String("Ziynet"))) return QStringLiteral("Ziynet");
  if (mode.contains(QLatin1String("Scrap"))) return QStringLiteral("Scrap");
  return QStringLiteral("Product");
}

QString _get_stock_label(const core::SafeLangDict& lang, const QString& stock_type,
                         const QString& label_kind) {
  const QString prefix = QString::fromLatin1(prefix_entry(stock_type).prefix);
  if (auto text = non_empty_text(lang, prefix + QLatin1Char('_') + label_kind)) return *text;
  if (label_kind == QLatin1String("bedelli_entry") || label_kind == QLatin1String("bedelli_exit")) {
    // "bedelli_exit" gives "exit", so scrap tries "scrap_paid_exit".
    const QString last_word = label_kind.section(QLatin1Char('_'), -1);
    if (auto text = non_empty_text(lang, prefix + QStringLiteral("_paid_") + last_word)) return *text;
  }
  const auto& labels = defaults_entry(stock_type).labels;
  // The index is shared with `labels`, so both arrays must keep one order. An unknown kind falls
  // through to the purchase label.
  for (std::size_t i = 0; i < STOCK_LABEL_KINDS.size(); ++i) {
    if (label_kind == QLatin1String(STOCK_LABEL_KINDS[i])) return QString::fromUtf8(labels[i]);
  }
  return QString::fromUtf8(labels[0]);
}

QString _get_stock_event_title_for_mode(const core::SafeLangDict& lang, const QString& mode,
                                        const QString& fallback) {
  if (!mode.contains(QLatin1String("Product")) && !mode.contains(QLatin1String("Ziynet")) &&
      !mode.contains(QLatin1String("Scrap"))) {
    return fallback;
  }
  const QString stock_type = _get_stock_kind_from_mode(mode);
  const char* kind = nullptr;
  // The paid forms are tested first because "ProductPaidOut" also contains "Out" and would
  // otherwise be titled as a plain sale.
  if (mode.contains(QLatin1String("PaidOut"))) {
    kind = "bedelli_exit";
  } else if (mode.contains(QLatin1String("PaidIn"))) {
    kind = "bedelli_entry";
  } else if (mode.contains(QLatin1String("Out")) || mode.contains(QLatin1String("Sale"))) {
    kind = "sale";
  } else if (mode.contains(QLatin1String("In")) || mode.contains(QLatin1String("Purchase"))) {
    kind = "purchase";
  }
  if (kind) return _get_stock_label(lang, stock_type, QString::fromLatin1(kind));
  // Reached when the mode names a stock but no action, as "Product" alone does.
  if (!fallback.isEmpty()) return fallback;
  return _get_stock_label(lang, stock_type, QStringLiteral("purchase"));
}

}  // namespace crm
