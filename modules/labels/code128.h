#pragma once

// Code 128 symbols from libzint (code sets and check character are the symbology's own), kept as
// bar positions and drawn as vector bars on the page canvas. A symbol's width includes both quiet
// zones, each max(6.35 mm, 10 modules); it draws no human-readable line.

#include <QString>

#include <vector>

namespace labels {

class PdfCanvas;

class Code128 {
 public:
  // Raises core::RidodaError (a Turkish message; libzint's own text goes to the log) when the value
  // cannot be encoded: empty, too long, or characters outside Latin-1.
  Code128(const QString& value, double module_width_mm, double bar_height_mm);

  double width() const { return quiet_zone() * 2 + bars_width(); }
  double bars_width() const { return modules_ * module_width_; }
  double quiet_zone() const;
  double module_width() const { return module_width_; }
  int modules() const { return modules_; }

  // Draws the symbol with its bottom-left corner (quiet zone included) at (x, y).
  void draw_on(PdfCanvas& canvas, double x, double y) const;

 private:
  struct Bar {
    double start = 0;  // in modules from the first bar's left edge
    double width = 0;  // in modules
  };

  double module_width_;
  double bar_height_;
  int modules_ = 0;
  std::vector<Bar> bars_;
};

}  // namespace labels
