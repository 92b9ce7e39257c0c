#pragma once

// The model behind the standard reports' table. A report can list 100,000 rows, so it hands the
// model its row count and a function that makes one cell; the view asks only for the cells it
// paints, and a reader (the export) for the cells it reads.

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace reports {

// How a cell is drawn: as text, as a link (flat dark text, underlined under the mouse) or as a
// push button; links and buttons are drawn and clicked through ActionCellDelegate.
enum class CellLook { Text, Link, Button };

// One cell as a report fills it. A null text shows nothing and leaves the cell to a widget placed
// in it (the export then reads a button's caption). A link's or a button's text is its caption.
struct ReportCell {
  ReportCell() = default;
  ReportCell(QString text_in, std::optional<QColor> foreground_in = std::nullopt,  // NOLINT: a text is a cell
             std::optional<QFont> font_in = std::nullopt)
      : text(std::move(text_in)), foreground(std::move(foreground_in)), font(std::move(font_in)) {}

  QString text;
  std::optional<QColor> foreground;
  std::optional<QFont> font;
  // A null tooltip gives none.
  QString tooltip;
  CellLook look = CellLook::Text;
  // What a click on a link or button runs, with the values of the row as it was filled.
  std::function<void()> on_click;
};

class ReportTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  using CellSource = std::function<ReportCell(int row, int column)>;
  // The cell's CellLook, as an int.
  static constexpr int LookRole = Qt::UserRole + 1;

  explicit ReportTableModel(QObject* parent = nullptr);

  // No rows, and these column titles.
  void set_headers(const QStringList& headers);
  // `rows` rows at once, under the current titles; `source` makes a cell when it is asked for.
  void set_rows(int rows, CellSource source);
  ReportCell cell(int row, int column) const;
  // Runs the click action of the cell at `index`; false when it has none.
  bool click(const QModelIndex& index) const;
  const QStringList& headers() const { return headers_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  QStringList headers_;
  int rows_ = 0;
  CellSource source_;
};

}  // namespace reports
