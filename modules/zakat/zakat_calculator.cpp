/*
 * Values a shop's or a guest's assets in one display currency and compares them with the worth of
 * 85 g of gold. take_inputs gathers the window's state and the held rates first, and the
 * calculation then uses that one rates document throughout. Stock is turned into pure grams by a
 * purity factor and priced per gram, while balances and debts are converted by exchange rate. A
 * price or rate that is needed but unusable raises RatesUnavailableError, so a result is either
 * complete or not returned at all.
 */
#include "modules/zakat/zakat_calculator.h"

#include "core/clock.h"
#include "core/records/records_money.h"
#include "core/records/records_people.h"
#include "core/records/records_stock.h"
#include "modules/cash/account_managers.h"
#include "modules/cash/currency_manager.h"
#include "modules/cash/financial_transaction_manager.h"
#include "modules/crm/debt_manager.h"
#include "modules/stock/product_definition_manager.h"
#include "modules/stock/stock_manager.h"
#include "modules/zakat/zakat_stock_rows.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <utility>

namespace zakat {

namespace {

// Used for a karat text that is neither in the table nor a finite number, such as the "Hurda"
// given to scrap without a definition.
constexpr double kFallbackPurity = 0.916;
// Balances up to and including this amount are ignored, measured in the account's own currency
// before any conversion.
constexpr double kSmallestBalance = 0.01;
// Dividing by 40 takes 2.5 percent: net assets of 200000 give 5000.
constexpr double kZakatDivisor = 40.0;
constexpr int kZakatYearDays = 354;

const QString kGold = QStringLiteral("Altın");
// This is both a group label in the report and a category passed to _get_purity_factor, so its
// lower-cased text has to keep passing is_silver_category.
const QString kSilverCategory = QStringLiteral("Gümüş");
const QString kTry = QStringLiteral("TRY");

bool is_silver_category(const QString& category) {
  const QString lower = category.toLower();
  return lower.contains(QStringLiteral("gümüş")) || lower.contains(QStringLiteral("gumus"));
}

// Returns 0.0 for everything that cannot be used: a document that is no object, a missing code, a
// non-finite price or an exception while reading. Callers therefore test for a price above 0 and
// need no error handling of their own.
double metal_price(const nlohmann::ordered_json& rates, const char* code) {
  try {
    if (!rates.is_object()) return 0.0;
    const auto found = rates.find(code);
    const auto [buy, sell] =
        cash::CurrencyManager::_extract_buy_sell(found == rates.end() ? nlohmann::ordered_json::object() : *found);
    // The sell price stands in only when buy is exactly 0: buy 0 and sell 30 give 30.
    const double price = buy != 0.0 ? buy : sell;
    return std::isfinite(price) ? price : 0.0;
  } catch (const std::exception&) {
    return 0.0;
  }
}

// A number of the declaration: a number as it is, a text read with a decimal point; anything
// else, and anything not finite, is 0.
double amount_of(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return 0.0;
  bool ok = false;
  double amount = 0.0;
  if (value.typeId() == QMetaType::QString) {
    amount = QLocale::c().toDouble(value.toString().trimmed(), &ok);
  } else {
    amount = value.toDouble(&ok);
  }
  return ok && std::isfinite(amount) ? amount : 0.0;
}

QString text_of(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return QString();
  return value.toString();
}

// Factor from `from` to `to` in the held rates; RatesUnavailableError when they know no usable rate.
double known_rate(const nlohmann::ordered_json& rates, const QString& from, const QString& to) {
  // The negative and zero checks matter because a rate of 0 would silently wipe an asset or a debt
  // out of the total.
  const std::optional<double> rate = cash::CurrencyManager::rate_in(rates, from, to);
  if (!rate || !std::isfinite(*rate) || *rate <= 0.0) throw RatesUnavailableError();
  return *rate;
}

// The gram prices in `target` from the held rates; raises without a gold price.
BasePrices target_prices(const nlohmann::ordered_json& rates, const QString& target) {
  // A missing silver price passes through as 0, since many calculations hold no silver. Whoever
  // values silver has to check it. Gold is checked here because the nisab depends on it in every
  // calculation. With gold at 3000 TRY and a rate of 0.025 the gram price becomes 75.
  const BasePrices base = ZakatCalculator::_get_base_prices(rates);
  if (base.gold <= 0.0) throw RatesUnavailableError();
  const double try_rate = known_rate(rates, kTry, target);
  return BasePrices{base.gold * try_rate, base.silver * try_rate};
}

// Returns a reference, either into the document that inputs keeps alive or to a static empty one,
// so the result must not outlive inputs. With the empty document target_prices finds no gold price
// and raises.
const nlohmann::ordered_json& held_rates(const ZakatInputs& inputs) {
  static const nlohmann::ordered_json none = nlohmann::ordered_json::object();
  return inputs.rates ? *inputs.rates : none;
}

}  // namespace

// Keys are written as _get_purity_factor leaves a karat text: lower case, without "ayar" and
// without the letter k. A key that breaks this form would never match.
const QHash<QString, double>& ZakatCalculator::MILYEM_MAP() {
  static const QHash<QString, double> map{
      {QStringLiteral("24"), 0.995},   {QStringLiteral("has"), 0.995}, {QStringLiteral("999"), 0.999},
      {QStringLiteral("995"), 0.995},  {QStringLiteral("22"), 0.916},  {QStringLiteral("916"), 0.916},
      {QStringLiteral("21"), 0.875},   {QStringLiteral("18"), 0.75},   {QStringLiteral("750"), 0.75},
      {QStringLiteral("14"), 0.585},   {QStringLiteral("585"), 0.585}, {QStringLiteral("8"), 0.333},
      {QStringLiteral("gumus"), 1.0},  {QStringLiteral("925"), 0.925}, {QStringLiteral("1000"), 1.0},
  };
  return map;
}

ZakatCalculator::ZakatCalculator(const ZakatManagers& managers, std::function<WindowState()> window_state,
                                 QObject* parent)
    : QObject(parent),
      cm(managers.cm),
      stock_mgr(managers.stock_mgr),
      ziynet_mgr(managers.ziynet_mgr),
      scrap_mgr(managers.scrap_mgr),
      prod_def_mgr(managers.prod_def_mgr),
      ziynet_def_mgr(managers.ziynet_def_mgr),
      scrap_def_mgr(managers.scrap_def_mgr),
      window_state_(std::move(window_state)) {}

BasePrices ZakatCalculator::_get_base_prices(const nlohmann::ordered_json& rates) {
  return BasePrices{metal_price(rates, "gram-altin"), metal_price(rates, "gumus")};
}

double ZakatCalculator::_get_purity_factor(const QVariant& karat_str, const QString& category) {
  // "22 Ayar" and "22K" both end as "22". The second trim is needed because removing "ayar" leaves
  // the space before it.
  QString karat = karat_str.toString().toLower().trimmed();
  karat.remove(QStringLiteral("ayar"));
  karat.remove(QLatin1Char('k'));
  karat = karat.trimmed();

  // Silver is settled before the table is read, so a silver item with an empty or unknown karat
  // counts as pure instead of falling to the gold default of 0.916.
  if (is_silver_category(category)) {
    if (karat == QLatin1String("925") || karat == QLatin1String("900") || karat == QLatin1String("800"))
      return karat.toDouble() / 1000.0;
    return 1.0;
  }
  if (const auto found = MILYEM_MAP().constFind(karat); found != MILYEM_MAP().constEnd()) return *found;
  bool ok = false;
  const double number = QLocale::c().toDouble(karat, &ok);
  if (!ok || !std::isfinite(number)) return kFallbackPurity;
  // Numbers above 1 are read as thousandths and others as a share already: "875" gives 0.875, and
  // "0.585" stays 0.585.
  return number > 1.0 ? number / 1000.0 : number;
}

// The first match wins, so the order decides for names that contain several of these words: one
// with both "tam" and "ata" weighs 7.0, not 7.2. A name without a match gives 0.0, and its row
// then adds no grams.
double ZakatCalculator::coin_weight_by_name(const QString& item_type) {
  const QString name = item_type.toLower();
  if (name.contains(QStringLiteral("çeyrek"))) return 1.75;
  if (name.contains(QStringLiteral("yarım"))) return 3.5;
  if (name.contains(QStringLiteral("tam"))) return 7.0;
  if (name.contains(QStringLiteral("ata"))) return 7.2;
  return 0.0;
}

QString ZakatCalculator::unit_weight_text(double weight, bool from_name_fallback) {
  if (from_name_fallback && weight == 0.0) return QStringLiteral("0");
  // The shortest form writes 7.0 as "7", so ".0" is appended. Text with a point or an exponent
  // stays as it is, and the test for n keeps "nan" and "inf" unchanged.
  QString text = QString::number(weight, 'g', QLocale::FloatingPointShortest);
  if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && !text.contains(QLatin1Char('n')))
    text += QStringLiteral(".0");
  return text;
}

QString ZakatCalculator::hawl_status_of(const std::optional<QString>& nisap_start_date_str) {
  if (!nisap_start_date_str || nisap_start_date_str->isEmpty()) return QStringLiteral("-");
  static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})$"));
  const QRegularExpressionMatch match = pattern.match(*nisap_start_date_str);
  if (!match.hasMatch()) return QStringLiteral("Tarih Hatalı");
  // The pattern checks only the shape. Day 31 of month 2 passes it, and QDate then rejects it
  // below.
  const QDate start(match.captured(3).toInt(), match.captured(2).toInt(), match.captured(1).toInt());
  const QDateTime current = core::now();
  if (!start.isValid() || !current.isValid()) return QStringLiteral("Tarih Hatalı");
  // Whole days from the start's midnight to now: the time of day never reaches a full day.
  const qint64 days = start.daysTo(current.date());
  // After 100 days 254 remain, and day 354 itself already counts as complete. A start 10 days
  // ahead gives -10 days, shown as 364 remaining.
  if (days >= kZakatYearDays) return QStringLiteral("Yıl Doldu (Farz)");
  return QString::number(kZakatYearDays - days) + QStringLiteral(" gün kaldı");
}

ZakatInputs ZakatCalculator::take_inputs() {
  const WindowState window = window_state_();
  // Returns at once: a fresh document asks nothing, a stale one is renewed on the worker.
  cm->fetch_in_background();
  // The ledger maps are copied by value, so a later change to the window's maps does not reach
  // this calculation. The ledgers behind the pointers are still shared. The rates are held by
  // shared pointer, which keeps this document alive for as long as the inputs exist.
  return ZakatInputs{window.display_currency,
                     window.cash_account_manager,
                     window.card_account_manager,
                     window.cash_managers ? *window.cash_managers : TransactionManagers(),
                     window.card_managers ? *window.card_managers : TransactionManagers(),
                     window.debt_manager,
                     cm->rates_cache()};
}

ZakatReport ZakatCalculator::calculate_report(const std::optional<QString>& nisap_start_date_str) {
  return calculate_report(take_inputs(), nisap_start_date_str);
}

// Stock comes first, then accounts, then debts, each adding to the totals and to the detail rows
// together. Payables are written as negative row values, so apart from floating-point rounding the
// rows add up to net_asset_value. A new kind of asset has to update both sides to keep that.
ZakatReport ZakatCalculator::calculate_report(const ZakatInputs& inputs,
                                              const std::optional<QString>& nisap_start_date_str) const {
  const QString target = inputs.display_currency;
  const nlohmann::ordered_json& rates = held_rates(inputs);
  const BasePrices price = target_prices(rates, target);

  ZakatReport report;
  report.currency = target;
  bool silver_held = false;

  // Pure grams into the metal's total and one detail row valued at the metal's gram price.
  const auto add_metal = [&](const QString& group, const QString& name, const QString& karat_text, double gross,
                             double purity, bool silver) {
    // 10 g at 0.916 gives 9.16 pure grams. The silver flag alone selects total and price, and the
    // group is only a label: silver scrap is listed under "Hurda" but counts as silver.
    const double pure = gross * purity;
    (silver ? report.total_silver_pure_gr : report.total_gold_pure_gr) += pure;
    silver_held = silver_held || silver;
    report.details.push_back(
        ZakatDetailRow{group, name, karat_text, gross, pure, pure * (silver ? price.silver : price.gold)});
  };

  for_each_defined_stock_row(*stock_mgr, *prod_def_mgr, [&](DefinedStockRow&& row) {
    const QString category = row.defined ? row.category : kGold;
    const QString karat = row.defined ? row.karat : QStringLiteral("22");
    const bool silver = is_silver_category(category);
    // The gram quantity is preferred, and the plain quantity is taken as grams when none is
    // recorded.
    const double gross = row.quantity_gr > 0 ? row.quantity_gr : row.quantity;
    const double purity = _get_purity_factor(karat, category);
    // The karat is shown with its thousandths, "22 (916)". Rounding rather than truncating keeps a
    // product that lands just below a whole number from showing one too few.
    const QString karat_text =
        karat + QStringLiteral(" (") + QString::number(static_cast<qint64>(std::nearbyint(purity * 1000))) +
        QLatin1Char(')');
    add_metal(silver ? kSilverCategory : kGold, row.item_type, karat_text, gross, purity, silver);
  });

  for_each_defined_stock_row(*ziynet_mgr, *ziynet_def_mgr, [&](DefinedStockRow&& row) {
    double unit_weight = row.defined ? row.unit_weight : 0.0;
    // A definition with no positive weight is treated like a missing one, and the name decides.
    // The flag is kept so that a name without a match prints "0" rather than "0.0".
    const bool by_name = unit_weight <= 0;
    if (by_name) unit_weight = coin_weight_by_name(row.item_type);
    const QString karat = row.defined ? row.karat : QStringLiteral("22");
    const double purity = _get_purity_factor(karat, kGold);
    const QString name = row.item_type + QStringLiteral(" (") +
                         QString::number(static_cast<qint64>(std::trunc(row.quantity))) + QStringLiteral(" Adet)");
    const QString karat_text = karat + QStringLiteral(" (x") + unit_weight_text(unit_weight, by_name) +
                               QStringLiteral("g)");
    // Three coins of 1.75 g at 0.916 count as 5.25 g gross and 4.809 g pure. The label shows the
    // count cut to a whole number, but the weight uses the full quantity.
    add_metal(QStringLiteral("Ziynet"), name, karat_text, row.quantity * unit_weight, purity, false);
  });

  for_each_defined_stock_row(*scrap_mgr, *scrap_def_mgr, [&](DefinedStockRow&& row) {
    const QString category = row.defined ? row.category : kGold;
    // The placeholder karat is no number, so undefined scrap takes the fallback purity.
    const QString karat = row.defined ? row.karat : QStringLiteral("Hurda");
    add_metal(QStringLiteral("Hurda"), row.item_type, karat, row.quantity, _get_purity_factor(karat, category),
              is_silver_category(category));
  });
  // Whether silver is held is known only after all three stock passes. Rows valued at a silver
  // price of 0 until then are discarded with the report when this raises.
  if (silver_held && price.silver <= 0.0) throw RatesUnavailableError();

  const auto add_accounts = [&](const auto& accounts) {
    for (const auto& account : accounts) {
      // The cash ledgers are searched first and the card ledgers next. An account with a ledger in
      // neither map adds nothing and raises nothing.
      cash::FinancialTransactionManager* ledger = inputs.cash_managers.value(account.id, nullptr);
      if (!ledger) ledger = inputs.card_managers.value(account.id, nullptr);
      if (!ledger) continue;
      const QMap<QString, double> balances = ledger->calculate_balance();
      for (auto it = balances.constBegin(); it != balances.constEnd(); ++it) {
        // Written as a negation so that NaN is skipped as well. Negative balances are dropped too
        // and do not reduce the total. The rate is looked up only afterwards, so a leftover trace
        // of an unpriced currency cannot stop the report.
        if (!(it.value() > kSmallestBalance)) continue;
        const double value = it.value() * known_rate(rates, it.key(), target);
        report.total_cash += value;
        report.details.push_back(ZakatDetailRow{QStringLiteral("Nakit"), account.name, it.key(), it.value(), 0.0, value});
      }
    }
  };
  add_accounts(inputs.cash_account_manager->get_all());
  add_accounts(inputs.card_account_manager->get_all());

  const auto add_debts = [&](const QString& record_type, const QString& group, bool payable) {
    for (const core::db::DebtRecord& debt : inputs.debt_manager->get_debts_by_type(record_type)) {
      // Only unpaid debts of type "Cash" are counted. Of those, the part not yet paid is valued:
      // 1000 with 400 paid leaves 600, which a receivable adds to total_cash and a payable to
      // total_debts.
      if (debt.is_paid || debt.debt_type != QLatin1String("Cash")) continue;
      const double remainder = debt.total_amount_base - debt.paid_amount_base;
      // A blank currency is read as TRY.
      const QString currency = debt.currency.trimmed().isEmpty() ? kTry : debt.currency.trimmed();
      const double value = remainder * known_rate(rates, currency, target);
      (payable ? report.total_debts : report.total_cash) += value;
      report.details.push_back(
          ZakatDetailRow{group, debt.person_full_name, QStringLiteral("-"), 0.0, 0.0, payable ? -value : value});
    }
  };
  add_debts(QStringLiteral("Receivable"), QStringLiteral("Alacak"), false);
  add_debts(QStringLiteral("Payable"), QStringLiteral("Borç"), true);

  const double gold_value = report.total_gold_pure_gr * price.gold;
  const double silver_value = report.total_silver_pure_gr * price.silver;
  report.net_asset_value = gold_value + silver_value + report.total_cash - report.total_debts;
  // Reaching the nisab exactly is enough. At 2000 per gram the limit is 170000. Below it
  // is_reached and zakat_due keep their defaults of false and 0. The gold price is above 0 here,
  // since target_prices would have raised otherwise.
  if (report.net_asset_value >= NISAP_GOLD_GRAMS * price.gold) {
    report.is_reached = true;
    report.zakat_due = report.net_asset_value / kZakatDivisor;
  }
  report.hawl_status = hawl_status_of(nisap_start_date_str);
  return report;
}

GuestZakatResult ZakatCalculator::calculate_guest_zakat(double gold_gr, double silver_gr, double cash_amount,
                                                        const QString& cash_currency, double debts_amount,
                                                        const QString& debts_currency,
                                                        const std::optional<QVariantList>& items) {
  const ZakatInputs inputs = take_inputs();
  const QString target = inputs.display_currency;
  const nlohmann::ordered_json& rates = held_rates(inputs);
  const BasePrices price = target_prices(rates, target);
  const auto needs_silver_price = [&] {
    if (price.silver <= 0.0) throw RatesUnavailableError();
  };

  GuestZakatResult result;
  result.currency = target;
  // A non-empty list replaces the single gold, silver and cash values even when each of its
  // entries is skipped. The debt is applied after both branches.
  if (items && !items->isEmpty()) {
    for (const QVariant& entry : *items) {
      const QVariantMap item = entry.toMap();
      const double amount = amount_of(item.value(QStringLiteral("amount")));
      if (amount <= 0) continue;
      QString kind = text_of(item.value(QStringLiteral("type")));
      // A missing type means cash, and so does a kind that matches neither metal below. Its detail
      // is then read as a currency code.
      if (kind.isEmpty()) kind = QStringLiteral("cash");
      kind = kind.trimmed().toLower();
      const QString detail = text_of(item.value(QStringLiteral("detail"))).trimmed();
      if (kind == QLatin1String("gold") || kind == QLatin1String("altin") || kind == QStringLiteral("altın")) {
        // Without a detail gold counts as "24", so 100 g become 99.5 g pure. The single gold_gr
        // value further down is multiplied by the price directly, with no purity applied.
        result.val_gold += amount * _get_purity_factor(detail.isEmpty() ? QStringLiteral("24") : detail, kGold) *
                           price.gold;
      } else if (kind == QLatin1String("silver") || kind == QLatin1String("gumus") || kind == QStringLiteral("gümüş")) {
        needs_silver_price();
        result.val_silver += amount *
                             _get_purity_factor(detail.isEmpty() ? QStringLiteral("1000") : detail, kSilverCategory) *
                             price.silver;
      } else {
        // The currency is the entry's own detail, then cash_currency, then the display currency.
        QString currency = detail.isEmpty() ? cash_currency : detail;
        if (currency.isEmpty()) currency = target;
        result.val_cash += amount * known_rate(rates, currency, target);
      }
    }
  } else {
    result.val_gold = gold_gr * price.gold;
    // The silver price is demanded only for a positive weight, so a guest without silver gets a
    // result even when the feed has no silver price.
    if (silver_gr > 0) needs_silver_price();
    result.val_silver = silver_gr * price.silver;
    if (cash_amount != 0.0) result.val_cash = cash_amount * known_rate(rates, cash_currency, target);
  }
  // An amount of 0 skips the lookup, so an unknown currency on an unused field does not raise.
  if (debts_amount != 0.0) result.val_debt = debts_amount * known_rate(rates, debts_currency, target);

  result.net_assets = result.val_gold + result.val_silver + result.val_cash - result.val_debt;
  result.nisap_val = NISAP_GOLD_GRAMS * price.gold;
  result.is_reached = result.net_assets >= result.nisap_val;
  result.zakat_due = result.is_reached ? result.net_assets / kZakatDivisor : 0.0;
  return result;
}

}  // namespace zakat
