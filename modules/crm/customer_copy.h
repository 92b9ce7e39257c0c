#pragma once

// Copying the persons of the open profile into another profile: the part that needs no window.
// The window's action asks for the target and shows the texts below.

#include "core/database/db_adapters.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace crm {

class PersonManager;

inline constexpr const char* COPY_DESCRIPTION = "Mevcut müşterileri seçilen başka bir profile kopyalar.";
inline constexpr const char* COPY_NO_TARGET = "Aktarım yapılacak başka bir profil bulunamadı.";
inline constexpr const char* COPY_PICK_TITLE = "Profil Seç";
inline constexpr const char* COPY_PICK_LABEL = "Müşterilerin kopyalanacağı hedef profili seçin:";
inline constexpr const char* COPY_NOTHING_TO_COPY = "Bu profilde kopyalanacak müşteri yok.";
inline constexpr const char* COPY_ERROR_LOG_PREFIX = "Müşteri aktarım hatası: ";
inline constexpr const char* COPY_ERROR_PREFIX = "İşlem sırasında hata oluştu: ";

struct CustomerCopyResult {
  int added_count = 0;
  int skipped_count = 0;
};

// Names of the active profiles other than `current_profile_name` (both trimmed, compared
// exactly), in name order.
QStringList other_profile_names(core::BaseDBAdapter& db, const QString& current_profile_name);

// Opens `target_profile_name` and adds every person of `source` whose lower-cased full name the
// target does not hold yet, each in a transaction of its own with its change event. Names, phones,
// addresses and notes travel unchanged; ledger lines, debts and balances stay behind. Nothing
// when the source has no persons (checked after the target was opened). Throws when the target
// cannot be opened or a write fails; copies stored before the failure stay.
std::optional<CustomerCopyResult> copy_persons_to_profile(PersonManager& source,
                                                          const QString& target_profile_name);

// "İşlem Tamamlandı.\n\nHedef Profil: …\nEklenen Müşteri: …\nAtlanan (Zaten Var): …"
QString customer_copy_summary(const QString& target_profile_name, const CustomerCopyResult& result);

}  // namespace crm
