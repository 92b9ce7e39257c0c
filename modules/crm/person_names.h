#pragma once

// The three name rules every person comparison of the customer module goes through.

#include <QString>
#include <QVariant>

namespace crm {

// The 14 characters that end a name: blank, tab, CR, LF, . , ; : ! ? - – — _
bool is_name_separator(QChar c);

// Any value to text ("" for null, empty, false or zero), trimmed, inner white-space runs joined
// by one blank. Case and punctuation stay as typed.
QString clean_person_name(const QVariant& value);

// Cleaned, separators stripped from both ends, then fully case-folded (not language-aware).
// Two names denote the same person when their keys are equal and not empty.
QString person_lookup_key(const QVariant& value);

// Whether the stored name `candidate_name` stands at the head of the typed `raw_value`, ending
// there or at a separator ("Ali Veli - 0532" matches "Ali Veli"; "Ali Velioğlu" does not).
bool is_prefix_match(const QVariant& raw_value, const QVariant& candidate_name);

}  // namespace crm
