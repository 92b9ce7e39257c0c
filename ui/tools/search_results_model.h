#pragma once

// The search page's hit list: a table model that holds every hit of one search and hands them to
// its view in pages, and the delegate that draws each row's go button. A search can find 100,000
// rows; the view only lays out what it has fetched and paints what is visible.

#include <QAbstractTableModel>
#include <QIcon>
#include <QPersistentModelIndex>
#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QVariantMap>

#include <functional>
#include <vector>

class QTableView;

namespace utils {

class SearchResultsModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  struct Hit {
    QString type_text;
    QString name;
    QString details;
    QVariantMap record;
  };

  static constexpr int COLUMN_COUNT = 4;
  static constexpr int GO_COLUMN = 3;
  // Rows handed to the view per fetch.
  static constexpr int FETCH_STEP = 1000;

  using QAbstractTableModel::QAbstractTableModel;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  // Columns 0-2: the hit's texts (display and tool tip); column 3: the go button's text and icon.
  // Qt::UserRole of any column: the row's navigation record.
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

  void set_headers(const QStringList& headers);
  // The go buttons' text and icon.
  void set_go_button(const QString& text, const QIcon& icon);

  // Replaces every row at once.
  void set_hits(std::vector<Hit> hits);
  void clear();
  // One more row at the end.
  void append(Hit hit);

  // All rows of the search, fetched by the view or not.
  int hit_count() const { return static_cast<int>(hits_.size()); }
  const Hit& hit(int row) const { return hits_.at(static_cast<std::size_t>(row)); }

 private:
  std::vector<Hit> hits_;
  int shown_ = 0;
  QStringList headers_;
  QString go_text_;
  QIcon go_icon_;
};

// Draws column 3 as a push button; a click, or Space on that cell, hands the row's navigation
// record to `on_go`.
class SearchGoButtonDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  SearchGoButtonDelegate(std::function<void(const QVariantMap&)> on_go, QObject* parent);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

  // The button's rectangle inside its cell.
  static QRect button_rect(const QRect& cell);

 private:
  std::function<void(const QVariantMap&)> on_go_;
  QPersistentModelIndex pressed_;
};

// The model of a search results view, nullptr when it has none of this kind.
SearchResultsModel* search_results_model(QTableView* view);

}  // namespace utils
