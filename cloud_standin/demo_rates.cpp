/*
 * Builds two JSON price documents from one constant table, so both carry the same items and the
 * same figures. The first copies the table's text as it stands under Turkish field names; the
 * fallback rewrites the numbers in English style and leaves out the kind. Both are built afresh on
 * each call, with the time of that call in them.
 */
#include "cloud_standin/demo_rates.h"

#include "cloud_standin/standin_state.h"

namespace cloud_standin {
namespace {

struct DemoPrice {
  const char* code;
  const char* buy;
  const char* sell;
  const char* change;
  const char* kind;
};

// Turkish number style, as the shop's own feed writes them.
constexpr DemoPrice kDemoPrices[] = {
    {"USD", "34,1250", "34,2010", "%0,12", "Döviz"},
    {"EUR", "37,0540", "37,1830", "%-0,08", "Döviz"},
    {"GBP", "43,2210", "43,4020", "%0,05", "Döviz"},
    {"gram-altin", "2.950,12", "2.958,40", "%0,45", "Altın"},
    {"ceyrek-altin", "4.812,00", "4.890,00", "%0,40", "Altın"},
    {"yarim-altin", "9.624,00", "9.780,00", "%0,40", "Altın"},
    {"tam-altin", "19.180,00", "19.490,00", "%0,41", "Altın"},
    {"cumhuriyet-altini", "19.620,00", "19.900,00", "%0,38", "Altın"},
    {"22-ayar-bilezik", "2.690,25", "2.790,10", "%0,44", "Altın"},
    {"gumus", "34,85", "35,20", "%-0,21", "Gümüş"},
};

}  // namespace

nlohmann::ordered_json demo_rates_document() {
  // An ordered_json object keeps insertion order, so the date and the note stand ahead of the
  // prices.
  nlohmann::ordered_json doc = nlohmann::ordered_json::object();
  doc["Update_Date"] = utc_iso_time();
  doc["Not"] = "Demo verisi: gerçek piyasa fiyatı değildir.";
  for (const auto& price : kDemoPrices) {
    doc[price.code] = {{"Alış", price.buy}, {"Satış", price.sell}, {"Değişim", price.change}, {"Tür", price.kind}};
  }
  return doc;
}

nlohmann::ordered_json demo_fallback_rates_document() {
  nlohmann::ordered_json doc = nlohmann::ordered_json::object();
  doc["Update_Date"] = utc_iso_time();
  doc["Note"] = "Demo data, not market prices.";
  for (const auto& price : kDemoPrices) {
    // English number style: drop the thousands dots, the comma becomes the decimal point.
    auto english = [](std::string text) {
      std::string out;
      for (char c : text) {
        // Dots and commas are handled in one pass, so a new decimal point is never dropped as a
        // thousands dot: "2.950,12" gives "2950.12" and "%-0,08" gives "%-0.08".
        if (c == '.') continue;
        out.push_back(c == ',' ? '.' : c);
      }
      return out;
    };
    doc[price.code] = {{"Buying", english(price.buy)}, {"Selling", english(price.sell)},
                       {"Change", english(price.change)}};
  }
  return doc;
}

}  // namespace cloud_standin
