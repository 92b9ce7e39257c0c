#pragma once

// The reads of the search page: the records of one kind whose chosen fields hold a typed term, read
// a batch at a time in id order until enough are found, rather than every record of the profile.

#include "core/records/base_manager.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace utils {

// One kind of record the search reads.
struct SearchSource {
  // Compared as a name search folds them (core::name_search_key); the term occurs anywhere in the text.
  QStringList lower_cased_columns;
  // Compared as stored (phone numbers, barcodes); an empty value never matches.
  QStringList stored_columns;
  QString name_column;
  QString detail_column;
  // Further narrowing with its %s values (the stock type of definitions); empty for none.
  QString condition;
  core::Params condition_params;
};

// Persons by their name (folded) or their phone number (as stored), the number as the detail.
SearchSource person_search_source();
// Records by either of two texts, both folded: the first names the hit, the second is its detail.
SearchSource two_text_search_source(const QString& name_column, const QString& detail_column);

struct SearchHitRow {
  QString id;
  QString name;
  QString detail;
};

struct SearchHitRows {
  std::vector<SearchHitRow> rows;
  // Records past `limit` also hold the term.
  bool more = false;
};

// The live records of the manager's table and profile scope (every profile in the boss view) that
// hold the folded `term`, at most `limit`, in id order. The server narrows the rows by a LIKE
// on a part of the term its collation cannot miss; the rule above then decides.
SearchHitRows search_records(core::db::BaseManagerBase& manager, const SearchSource& source, const QString& term,
                             int limit);

}  // namespace utils
