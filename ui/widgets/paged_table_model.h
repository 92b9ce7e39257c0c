#pragma once

// A batched table model whose rows come from the database a page at a time: the first page when
// a source is set, each next page only when the view has shown every row read so far. `Page`
// holds the page's `rows` and `next`, the key the following page starts after (unset at the end).

#include "core/logging.h"
#include "ui/widgets/batched_table_model.h"

#include <exception>
#include <functional>
#include <optional>
#include <utility>

template <class Page>
class PagedTableModel : public BatchedTableModel {
 public:
  using Key = typename decltype(Page::next)::value_type;
  // Reads the page of `limit` rows after a key (the first page without one).
  using PageReader = std::function<Page(const std::optional<Key>& after, int limit)>;

  // `continuation_failure` begins the log line of a later page that cannot be read.
  PagedTableModel(const QStringList& headers, QString continuation_failure, QObject* parent)
      : BatchedTableModel(headers, parent), continuation_failure_(std::move(continuation_failure)) {}

  // Drops every row and reads the first page through `reader`; later pages are read as the view
  // asks for more. What the first read throws is thrown here, the rows shown left as they were.
  void set_source(PageReader reader) {
    Page first = reader(std::nullopt, kBatch);
    replace(std::move(reader), std::move(first));
  }

  bool canFetchMore(const QModelIndex& parent) const override {
    return BatchedTableModel::canFetchMore(parent) || (!parent.isValid() && next_ && reader_);
  }

  void fetchMore(const QModelIndex& parent) override {
    if (!canFetchMore(parent)) return;
    if (loaded() == entry_count()) {
      try {
        take(reader_(next_, kBatch));
      } catch (const std::exception& e) {
        // The rows shown stay; the list just ends here.
        next_.reset();
        qCWarning(lc_config).noquote() << continuation_failure_ + QString::fromUtf8(e.what());
        return;
      }
    }
    BatchedTableModel::fetchMore(parent);
  }

 protected:
  // Every held row dropped for `first`, read on through `reader` (none: nothing more to read).
  void replace(PageReader reader, Page first) {
    beginResetModel();
    reader_ = std::move(reader);
    drop_rows();
    take(std::move(first));
    restart_batches();
    endResetModel();
  }
  // Holds the rows of a page after those held.
  virtual void append_rows(Page page) = 0;
  virtual void drop_rows() = 0;

 private:
  void take(Page page) {
    std::optional<Key> next = std::move(page.next);
    append_rows(std::move(page));
    next_ = std::move(next);
  }

  QString continuation_failure_;
  PageReader reader_;
  std::optional<Key> next_;
};
