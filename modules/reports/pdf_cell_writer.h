#pragma once

// The cell writer: an A4 document in millimetres (portrait unless turned before its first page)
// built of one-line and multi-line cells, with per-page header and footer hooks and an automatic
// page break. It draws with QPainter on a QPdfWriter into memory and writes the file in one piece
// at `output`, so a failure on the way leaves an existing file untouched. Positions are measured
// from the top-left corner of the page.
//
// Fonts are selected by family and style ("" regular, "B" bold). A TrueType file registered under
// a family is embedded; the standard family "Arial" is always there and is drawn with a sans font
// Qt embeds, but like the PDF standard font it takes Latin-1 text only: any other character makes
// the drawing or measuring call raise.

#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>

class QPainter;
class QPdfWriter;

namespace reports {

// Registers the TrueType file with Qt (once per content) and gives the Qt family to draw it with.
// Raises core::RidodaError when the file cannot be read or is no font.
QString register_font_file(const QString& path);
// Writes `bytes` to `path` in one piece (a temporary file renamed over it), so a failure leaves an
// existing file untouched. Raises core::RidodaError naming the path.
void write_whole_file(const QString& path, const QByteArray& bytes);

class PdfCellWriter {
 public:
  PdfCellWriter();
  virtual ~PdfCellWriter();
  PdfCellWriter(const PdfCellWriter&) = delete;
  PdfCellWriter& operator=(const PdfCellWriter&) = delete;

  // Called right after a page is started, and when a page is left (before the next one starts and
  // when the document is written). The font selected before the header comes back after it.
  virtual void header() {}
  virtual void footer() {}

  // Registers the TrueType file as `family`/`style`; a pair already registered is left as it is.
  // Raises core::RidodaError when the file cannot be read or is no font.
  void add_font(const QString& family, const QString& style, const QString& path);
  // Registers "DejaVu" (regular and bold, both from the one file of core::resolve_font_path) and
  // says whether it is usable. Without a file it logs `missing_warning`; a file that cannot be read
  // is logged as `failure_prefix` + path + "): " + the reason. Never raises.
  bool add_dejavu_font(const QString& missing_warning, const QString& failure_prefix);
  // Raises core::RidodaError for a family that is neither registered nor standard. A size left
  // out keeps the current one.
  void set_font(const QString& family, const QString& style = QString(), std::optional<double> size_pt = std::nullopt);
  // The break is triggered where a cell's bottom passes the page height less `margin`.
  void set_auto_page_break(bool on, double margin = 0);
  // Turns every page to landscape (297 x 210 mm); only before the first page is started, raises
  // core::RidodaError after.
  void set_landscape();
  // Leaves the current page (footer), opens the next at the top-left margins and calls header.
  void add_page();

  // One line of text, never wrapped. `w` 0 reaches the right margin; `border` 1 frames the cell;
  // `ln` 0 moves right of the cell, 1 to the left margin of the next line, 2 below the cell;
  // `align` "L", "C" or "R".
  void cell(double w, double h = 0, const QString& text = QString(), int border = 0, int ln = 0,
            const QString& align = QStringLiteral("L"));
  // Breaks `text` into lines that fit `w` less the inner margins (at the last space that fits, or
  // inside a word longer than the line; "\n" starts a new line, one at the very end is dropped).
  // Unless `measure_only`, draws them one below the other and leaves the position at the left
  // margin under the last one. Gives the lines either way. `align` "J" spreads every wrapped line
  // but the last over the width.
  QStringList multi_cell(double w, double h, const QString& text, int border = 0,
                         const QString& align = QStringLiteral("L"), bool measure_only = false);
  double get_string_width(const QString& text);
  // The widest run of `text` that `multi_cell` keeps on one line (no blank or line break inside).
  double get_widest_word_width(const QString& text);
  // The family and style of the current font.
  QString selected_family() const { return font_.family; }
  QString selected_style() const { return font_.style; }
  void rect(double x, double y, double w, double h);
  void line(double x1, double y1, double x2, double y2);
  // Colour of borders, rectangles and lines from now on (0-255 each); text stays black.
  void set_draw_color(int r, int g, int b);

  double get_x() const { return x_; }
  double get_y() const { return y_; }
  void set_x(double x);
  // A negative y counts from the bottom edge; x goes to the left margin.
  void set_y(double y);
  void set_xy(double x, double y);
  // To the left margin, `h` lower (the last cell's height when left out).
  void ln(std::optional<double> h = std::nullopt);

  int page_no() const { return page_; }
  double page_width() const { return page_width_; }
  double page_height() const { return page_height_; }
  double page_break_trigger() const { return page_height_ - bottom_margin_; }
  double left_margin() const { return kMargin; }
  double right_margin() const { return kMargin; }
  double cell_margin() const { return kMargin / 10.0; }

  // Draws the last footer and writes the document to `path` (replacing a file there). Raises
  // core::RidodaError when the file cannot be written; nothing more can be drawn afterwards.
  void output(const QString& path);

 private:
  struct FontChoice {
    QString family;
    QString style;
    double size_pt = 12;
  };

  void begin_document();
  void apply_font(const FontChoice& choice);
  void draw_cell(double w, double h, const QString& text, const QString& borders, int ln, const QString& align);
  void draw_text(double x, double baseline, const QString& text);
  void draw_justified(double w, double h, const QString& text);
  void require_page() const;
  void check_encodable(const QString& text) const;
  double char_width(char32_t code_point);
  double font_size_mm() const { return font_.size_pt * 25.4 / 72.0; }
  double device(double mm) const;

  static constexpr double kMargin = 10.0;

  double page_width_ = 210.0;
  double page_height_ = 297.0;

  QBuffer buffer_;
  std::unique_ptr<QPdfWriter> writer_;
  std::unique_ptr<QPainter> painter_;
  bool closed_ = false;
  QColor draw_color_ = Qt::black;

  int page_ = 0;
  double x_ = kMargin;
  double y_ = kMargin;
  double last_h_ = 0;
  bool auto_page_break_ = true;
  double bottom_margin_ = 20.0;
  bool in_header_ = false;
  bool in_footer_ = false;

  // "family|style" -> Qt family of the registered file.
  QHash<QString, QString> registered_;
  std::optional<FontChoice> selected_;
  FontChoice font_;
  QFont qfont_;
  bool standard_font_ = false;
  // Advance widths in mm of the current font, by code point.
  QHash<char32_t, double>* widths_ = nullptr;
  std::map<QString, QHash<char32_t, double>> width_cache_;
};

}  // namespace reports
