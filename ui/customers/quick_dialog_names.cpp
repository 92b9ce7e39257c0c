// Who the quick entry is for: the typed customer (and, in a transfer, the target) must name a
// stored person, and the entry carries that person's stored name from then on.

#include "modules/crm/person_manager.h"
#include "modules/crm/person_names.h"
#include "modules/prompts.h"
#include "ui/customers/excel_style_transaction_dialog.h"

#include <QComboBox>

namespace cash {

QString ExcelStyleTransactionDialog::_clean_person_name(const QVariant& value) { return crm::clean_person_name(value); }

QString ExcelStyleTransactionDialog::_person_lookup_key(const QVariant& value) {
  return crm::person_lookup_key(value);
}

void ExcelStyleTransactionDialog::_warn_invalid_person() {
  prompts::warning(this, QStringLiteral("Uyarı"), QStringLiteral("Lütfen geçerli bir müşteri seçiniz."));
}

std::optional<QString> ExcelStyleTransactionDialog::_resolve_person_name(const QVariant& value) {
  const QString clean = _clean_person_name(value);
  // A name of edge punctuation only names nobody; the person manager is not asked.
  if (_person_lookup_key(clean).isEmpty()) return std::nullopt;
  if (!managers.person) return std::nullopt;
  return managers.person->resolve_person_name(clean);
}

bool ExcelStyleTransactionDialog::_validate_person_context() {
  const std::optional<QString> resolved = _resolve_person_name(person_name);
  if (!resolved || resolved->isEmpty()) {
    _warn_invalid_person();
    return false;
  }
  person_name = *resolved;
  if (mode.contains(QLatin1String("Virman")) && target_person_combo) {
    const std::optional<QString> target = _resolve_person_name(target_person_combo->currentText());
    if (!target || target->isEmpty()) {
      _warn_invalid_person();
      return false;
    }
    target_person_combo->setCurrentText(*target);
  }
  return true;
}

}  // namespace cash
