#pragma once

#include <nlohmann/json.hpp>

namespace cloud_standin {

// Made-up prices for trying the program without the network; not market data. The first document
// labels its fields in Turkish, the fallback one in English, as the two real feeds differ.
nlohmann::ordered_json demo_rates_document();
nlohmann::ordered_json demo_fallback_rates_document();

}  // namespace cloud_standin
