#pragma once

// Labels of the four stock actions a customer's account records for gold products, coins and
// scrap, and the ledger titles derived from a posting mode.

#include <QString>

#include <array>

namespace core {
class SafeLangDict;
}

namespace crm {

struct StockLangPrefix {
  const char* stock_type;
  const char* prefix;
};

// Label kinds, in this order: purchase, sale, bedelli_entry, bedelli_exit.
inline constexpr std::array<const char*, 4> STOCK_LABEL_KINDS = {"purchase", "sale", "bedelli_entry",
                                                                 "bedelli_exit"};

struct StockLabelDefaults {
  const char* stock_type;
  std::array<const char*, 4> labels;  // by STOCK_LABEL_KINDS
};

// Stock type -> prefix of its language keys ("scrap" + "_sale").
inline constexpr std::array<StockLangPrefix, 3> _STOCK_LANG_PREFIXES = {{
    {"Product", "product"},
    {"Ziynet", "ziynet"},
    {"Scrap", "scrap"},
}};

// Stock type -> the default text of each label kind.
inline constexpr std::array<StockLabelDefaults, 3> _STOCK_LABEL_DEFAULTS = {{
    {"Product", {"Altın Alış", "Altın Satış", "Bedelli Altın Girişi", "Bedelli Altın Çıkışı"}},
    {"Ziynet", {"Ziynet Alış", "Ziynet Satış", "Bedelli Ziynet Girişi", "Bedelli Ziynet Çıkışı"}},
    {"Scrap", {"Hurda Alış", "Hurda Satış", "Bedelli Hurda Girişi", "Bedelli Hurda Çıkışı"}},
}};

// "Ziynet" when the mode names it, else "Scrap" when it names that, else "Product".
QString _get_stock_kind_from_mode(const QString& mode);

// The language text "<prefix>_<kind>" when present and not empty; for the bedelli kinds next
// "<prefix>_paid_entry" / "<prefix>_paid_exit"; else the default. Unknown stock types count as
// "Product".
QString _get_stock_label(const core::SafeLangDict& lang, const QString& stock_type,
                         const QString& label_kind);

// The ledger title of a stock posting mode ("ProductPaidOut" -> the bedelli exit label); modes
// without a stock word give `fallback`.
QString _get_stock_event_title_for_mode(const core::SafeLangDict& lang, const QString& mode,
                                        const QString& fallback = QString());

}  // namespace crm
