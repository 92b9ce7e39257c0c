#pragma once

// The page canvas: drawn labels and receipts as PDF pages of a given size in millimetres, positions
// measured from the page's bottom-left corner. Texts use the sans font of the one font lookup
// (DejaVu Sans and DejaVu Sans Bold, embedded). The document is built in memory and written to its
// file in one piece by `save`, so a failure on the way leaves an existing file untouched.
// (Reports and A4 documents use the cell writer instead.)

#include <QBuffer>
#include <QFont>
#include <QList>
#include <QPair>
#include <QRectF>
#include <QString>

#include <memory>
#include <optional>

class QPainter;
class QPdfWriter;

// The PDF page canvas is part of this build.
inline constexpr bool HAS_PDF_CANVAS = true;

namespace labels {

class PdfCanvas {
 public:
  PdfCanvas(double page_width_mm, double page_height_mm);
  ~PdfCanvas();
  PdfCanvas(const PdfCanvas&) = delete;
  PdfCanvas& operator=(const PdfCanvas&) = delete;

  double page_width() const { return page_width_; }
  double page_height() const { return page_height_; }

  // The regular or bold sans face at `size_pt` points for the texts drawn from now on.
  void set_font(bool bold, double size_pt);
  // Text with its baseline at `y`: starting at `x`, ending at `x`, or centred on `x`.
  void draw_string(double x, double y, const QString& text);
  void draw_right_string(double x, double y, const QString& text);
  void draw_centred_string(double x, double y, const QString& text);
  double string_width(const QString& text) const;

  // Stroke colour as a grey level (0 black, 1 white) and line width in points, for lines and
  // rectangle outlines from now on; save_state/restore_state keep and bring back both.
  void set_stroke_grey(double level);
  void set_line_width(double points);
  void save_state();
  void restore_state();
  void line(double x1, double y1, double x2, double y2);
  // The outline of a rectangle whose bottom-left corner is (x, y).
  void rect(double x, double y, double w, double h);
  // Black filled rectangles without outline (barcode bars), each given by its bottom-left corner
  // and size.
  void fill_rects(const QList<QRectF>& rects);

  // Ends the page and starts the next.
  void show_page();
  // A document-level JavaScript action run when a viewer opens the file; written into the
  // document catalogue as its `/OpenAction` when the file is saved.
  void set_open_action_javascript(const QString& script);

  // Finishes the last page and writes the file. Raises core::RidodaError when the document cannot
  // be finished or the file not written; nothing can be drawn afterwards.
  void save(const QString& path);

 private:
  double device(double mm) const;
  double device_y(double mm) const { return device(page_height_ - mm); }
  void require_open() const;
  void apply_pen();

  double page_width_;
  double page_height_;
  QBuffer buffer_;
  std::unique_ptr<QPdfWriter> writer_;
  std::unique_ptr<QPainter> painter_;
  QFont font_;
  // The Qt family of the regular and of the bold face, looked up once per document ("" for none).
  std::optional<QString> families_[2];
  double grey_ = 0.0;
  double line_width_pt_ = 1.0;
  QList<QPair<double, double>> saved_states_;
  QString open_action_script_;
  bool closed_ = false;
};

}  // namespace labels
