#pragma once

// The stand-in's profile catalogue, shared by the profile sync endpoints (standin_profiles.cpp) and
// the change sync endpoints (standin_sync.cpp), per account inside the state document.

#include <nlohmann/json.hpp>

#include <string>

namespace cloud_standin {

// The sync data of the state's account ("profiles" catalogue, "events" log, "next_event_id"),
// created empty on first use (standin_sync.cpp).
nlohmann::ordered_json& account_sync_state(nlohmann::ordered_json& doc);

// A pushed change of table "profiles" that was stored in the log: its `after` row's catalogue
// members (name, is_active, is_deleted, updated_at) go into the catalogue row and into the
// stored snapshot's profile row, so a later catalogue read or download shows them.
void apply_profile_event(nlohmann::ordered_json& sync, const std::string& profile_id, const std::string& table,
                         const std::string& action, const nlohmann::ordered_json& payload);

}  // namespace cloud_standin
