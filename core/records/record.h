#pragma once

// What every record type shares, and the generic walk over a record's fields.
//
// A record type is a plain struct with public typed fields, declared in the order of its table,
// required fields first. Defaults live in the member initializers, so `Category{.name = "Altın"}`
// gets a fresh id and its own lists and maps. Required fields have no initializer: build records
// with designated initializers, and leaving one out is a compile error under -Werror
// (-Wmissing-field-initializers); `from_map` checks them at run time. Every record type also offers
// `static constexpr const char* type_name` / `table`, and `static const FieldTable<Self>& fields()`.
//
// Field kinds and their C++ types:
//   Text         QString                 (NULL from the database reads as "")
//   OptionalText std::optional<QString>  (NULL <-> std::nullopt)
//   Real         double                  (DECIMAL columns arrive as core::Decimal and convert)
//   Integer      int
//   Boolean      bool
//   TextList     QStringList
//   Json         nlohmann::ordered_json  (lists of maps and maps: member order kept as written)
//
// The generic operations, used by the record managers:
//   fields<R>()              the field table in declaration order
//   find_field<R>(name)      the field of that name, or nullptr
//   get_field(r, f)          the value as a QVariant (see value_to_variant below)
//   set_field(r, f, value)   converts and stores; throws ValidationError when it cannot
//   to_map(r) / to_pairs(r)  field name -> value (to_pairs keeps the declaration order)
//   from_map<R>(values)      builds a record from named values: a missing required field or a
//                            name that is no field throws ValidationError; `_branch_name` is
//                            accepted and set; fields not named keep their defaults
//   default_value<R>(f)      the default of a field (made fresh each call for factories)
//
// `_branch_name` is the boss view's branch label: no field, no column, never written.

#include "core/errors.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

Q_DECLARE_METATYPE(nlohmann::ordered_json)

namespace core::db {

enum class FieldKind { Text, OptionalText, Real, Integer, Boolean, TextList, Json };

const char* field_kind_name(FieldKind kind);

template <class R>
using MemberPtr = std::variant<QString R::*, std::optional<QString> R::*, double R::*, int R::*,
                               bool R::*, QStringList R::*, nlohmann::ordered_json R::*>;

template <class R>
struct FieldInfo {
  const char* name;     // field name, as callers and the generic mapping use it
  const char* column;   // column in the record's table; nullptr when the field has none
  FieldKind kind;
  bool required;        // no default: every caller supplies it
  MemberPtr<R> member;

  bool optional() const { return kind == FieldKind::OptionalText; }
  bool has_column() const { return column != nullptr; }
};

template <class R>
using FieldTable = std::vector<FieldInfo<R>>;

// Name-value pairs in a record's field order.
using OrderedValues = std::vector<std::pair<QString, QVariant>>;

// Fresh ids and creation stamps, as record defaults take them.
QString new_record_id();              // UUID v4, 36 lower-case characters
QString creation_stamp();             // local "YYYY-MM-DDTHH:MM:SS[.ffffff]", fraction only if non-zero
QString person_creation_stamp();      // local "YYYY-MM-DD HH:MM:SS"
QString today_display_date();         // local "DD.MM.YYYY"
// While one lives on a thread, the four above give an empty text there: a record built only to
// take stored values skips making an id and stamps it would throw away.
class StoredValuesScope {
 public:
  StoredValuesScope();
  ~StoredValuesScope();
  StoredValuesScope(const StoredValuesScope&) = delete;
  StoredValuesScope& operator=(const StoredValuesScope&) = delete;

 private:
  bool outer_;
};
// The ISO form for a given moment (microseconds 0..999999); the fraction is left out when zero.
QString iso_stamp(const QDateTime& local_time, int microseconds);
// A stamp read back from a row: a DATETIME as "YYYY-MM-DD HH:MM:SS", no value as "", anything
// else as its text.
QString stamp_text(const QVariant& value);
// A date as "DD.MM.YYYY", the same text as QDate::toString with that format.
QString display_date_text(const QDate& date);

// The integer meta types a row or record value comes in (bool and the char types are not).
bool is_integer_type(int meta_type_id);
// The char meta types (char, signed and unsigned), which the sync encoder and the amount
// reader also take as integers.
bool is_char_type(int meta_type_id);

inline constexpr const char* BRANCH_NAME_KEY = "_branch_name";

// Value conversions shared by every field; throw ValidationError naming `field` on failure.
QVariant value_to_variant(const QString& v);
QVariant value_to_variant(const std::optional<QString>& v);  // nullopt -> null QVariant
QVariant value_to_variant(double v);
QVariant value_to_variant(int v);
QVariant value_to_variant(bool v);
QVariant value_to_variant(const QStringList& v);
QVariant value_to_variant(const nlohmann::ordered_json& v);  // QVariant holding ordered_json

// Text: texts and numbers as text, Decimal with its scale, QDateTime "YYYY-MM-DD HH:MM:SS" and
// QDate "YYYY-MM-DD" (stamps read back from the database); lists and maps are refused.
void variant_to_value(const QVariant& in, QString& out, const char* field);
void variant_to_value(const QVariant& in, std::optional<QString>& out, const char* field);
// Accepts double, integers, core::Decimal, bool and number text ("12.5"); NULL gives 0.
void variant_to_value(const QVariant& in, double& out, const char* field);
// Accepts integers, doubles and Decimal (truncated toward zero) and number text ("7.9" -> 7).
void variant_to_value(const QVariant& in, int& out, const char* field);
// Accepts bool, numbers (non-zero is true) and the texts "1", "true", "True", "yes", "YES".
void variant_to_value(const QVariant& in, bool& out, const char* field);
// Accepts QStringList, a QVariantList of texts, an ordered_json array of strings, or JSON text.
void variant_to_value(const QVariant& in, QStringList& out, const char* field);
// Accepts ordered_json, QVariantMap/QVariantList/QStringList (converted), or text: JSON text is
// parsed, any other text is kept as a JSON string. NULL gives JSON null.
void variant_to_value(const QVariant& in, nlohmann::ordered_json& out, const char* field);

// JSON <-> QVariant for plain values (maps, lists, text, numbers, booleans, null).
nlohmann::ordered_json variant_to_json(const QVariant& value);
QVariant json_to_variant(const nlohmann::ordered_json& value);

template <class R>
const FieldTable<R>& fields() {
  return R::fields();
}

template <class R>
const FieldInfo<R>* find_field(const QString& name) {
  for (const auto& f : R::fields()) {
    if (name == QLatin1String(f.name)) return &f;
  }
  return nullptr;
}

template <class R>
bool has_field(const QString& name) {
  return find_field<R>(name) != nullptr;
}

template <class R>
QStringList field_names() {
  QStringList names;
  for (const auto& f : R::fields()) names << QString::fromLatin1(f.name);
  return names;
}

template <class R>
QVariant get_field(const R& record, const FieldInfo<R>& field) {
  return std::visit([&](auto ptr) { return value_to_variant(record.*ptr); }, field.member);
}

template <class R>
void set_field(R& record, const FieldInfo<R>& field, const QVariant& value) {
  std::visit([&](auto ptr) { variant_to_value(value, record.*ptr, field.name); }, field.member);
}

template <class R>
QVariant default_value(const FieldInfo<R>& field) {
  return get_field(R{}, field);
}

template <class R>
OrderedValues to_pairs(const R& record) {
  OrderedValues out;
  out.reserve(R::fields().size());
  for (const auto& f : R::fields()) out.emplace_back(QString::fromLatin1(f.name), get_field(record, f));
  return out;
}

template <class R>
QVariantMap to_map(const R& record) {
  QVariantMap out;
  for (const auto& f : R::fields()) out.insert(QString::fromLatin1(f.name), get_field(record, f));
  return out;
}

namespace detail {

template <class R>
R record_with_blank_fresh_defaults() {
  const StoredValuesScope blank;
  return R{};
}

// The text fields whose default is made fresh for each record (an id, a stamp, today's date).
template <class R>
const std::vector<QString>& fresh_default_fields() {
  static const std::vector<QString> names = [] {
    const R fresh{};
    const R blank = record_with_blank_fresh_defaults<R>();
    std::vector<QString> out;
    for (const auto& f : R::fields()) {
      bool differs = false;
      if (const auto* text = std::get_if<QString R::*>(&f.member)) differs = fresh.*(*text) != blank.*(*text);
      if (const auto* maybe = std::get_if<std::optional<QString> R::*>(&f.member)) differs = fresh.*(*maybe) != blank.*(*maybe);
      if (differs) out.push_back(QString::fromLatin1(f.name));
    }
    return out;
  }();
  return names;
}

}  // namespace detail

[[noreturn]] void raise_unknown_field(const char* type_name, const QString& name);
[[noreturn]] void raise_missing_field(const char* type_name, const char* field);

template <class R>
R from_map(const QVariantMap& values) {
  const std::vector<QString>& fresh = detail::fresh_default_fields<R>();
  const bool all_given = std::all_of(fresh.begin(), fresh.end(), [&values](const QString& name) { return values.contains(name); });
  // Every fresh default is replaced below: none is made.
  R record = all_given ? detail::record_with_blank_fresh_defaults<R>() : R{};
  for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
    if (it.key() == QLatin1String(BRANCH_NAME_KEY)) {
      variant_to_value(it.value(), record._branch_name, BRANCH_NAME_KEY);
      continue;
    }
    const FieldInfo<R>* f = find_field<R>(it.key());
    if (!f) raise_unknown_field(R::type_name, it.key());
    set_field(record, *f, it.value());
  }
  for (const auto& f : R::fields()) {
    if (f.required && !values.contains(QString::fromLatin1(f.name))) {
      raise_missing_field(R::type_name, f.name);
    }
  }
  return record;
}

}  // namespace core::db
