#include "modules/labels/pdf_canvas.h"

#include "core/config.h"
#include "core/errors.h"
#include "core/logging.h"
#include "modules/labels/pdf_catalogue.h"
#include "modules/reports/pdf_cell_writer.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace labels {
namespace {

constexpr int kResolution = 720;  // device units per inch: ten per point

// The Qt family of the DejaVu face, registered on first use; empty when no font file is there.
QString dejavu_family(bool bold) {
  const std::optional<QString> path = core::resolve_font_path(bold);
  if (!path) {
    qCWarning(lc_config).noquote() << "DejaVuSans.ttf bulunamadı; etiketler sistemin sans yazı tipiyle çiziliyor.";
    return QString();
  }
  try {
    return reports::register_font_file(*path);
  } catch (const std::exception& e) {
    qCWarning(lc_config).noquote() << QStringLiteral("Yazı tipi yüklenemedi (") + *path + QStringLiteral("): ") +
                                          QString::fromUtf8(e.what());
    return QString();
  }
}

}  // namespace

PdfCanvas::PdfCanvas(double page_width_mm, double page_height_mm)
    : page_width_(page_width_mm), page_height_(page_height_mm) {
  buffer_.open(QIODevice::WriteOnly);
  writer_ = std::make_unique<QPdfWriter>(&buffer_);
  writer_->setResolution(kResolution);
  writer_->setPageLayout(QPageLayout(QPageSize(QSizeF(page_width_mm, page_height_mm), QPageSize::Millimeter),
                                     QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
  painter_ = std::make_unique<QPainter>();
  if (!painter_->begin(writer_.get())) throw core::RidodaError(QStringLiteral("PDF belgesi başlatılamadı."));
  set_font(false, 12);
  apply_pen();
}

PdfCanvas::~PdfCanvas() {
  if (painter_ && painter_->isActive()) painter_->end();
}

double PdfCanvas::device(double mm) const { return mm * kResolution / 25.4; }

void PdfCanvas::require_open() const {
  if (closed_) throw core::RidodaError(QStringLiteral("PDF belgesi zaten kaydedildi."));
}

void PdfCanvas::set_font(bool bold, double size_pt) {
  require_open();
  std::optional<QString>& known = families_[bold ? 1 : 0];
  if (!known) known = dejavu_family(bold);
  const QString& family = *known;
  font_ = family.isEmpty() ? QFont(QStringLiteral("Sans Serif")) : QFont(family);
  font_.setStyleHint(QFont::SansSerif);
  // Both faces share one family name; the weight picks the face.
  font_.setWeight(bold ? QFont::Bold : QFont::Normal);
  font_.setPointSizeF(size_pt);
  font_.setKerning(false);  // drawn widths then match the measured ones used for centring
  painter_->setFont(font_);
}

double PdfCanvas::string_width(const QString& text) const {
  const QFontMetricsF metrics(font_, writer_.get());
  return metrics.horizontalAdvance(text) * 25.4 / kResolution;
}

void PdfCanvas::draw_string(double x, double y, const QString& text) {
  require_open();
  const QPen line_pen = painter_->pen();
  painter_->setPen(QPen(Qt::black));
  painter_->drawText(QPointF(device(x), device_y(y)), text);
  painter_->setPen(line_pen);
}

void PdfCanvas::draw_right_string(double x, double y, const QString& text) { draw_string(x - string_width(text), y, text); }

void PdfCanvas::draw_centred_string(double x, double y, const QString& text) {
  draw_string(x - string_width(text) / 2.0, y, text);
}

void PdfCanvas::apply_pen() {
  QPen pen(QColor::fromRgbF(float(grey_), float(grey_), float(grey_)));
  pen.setWidthF(line_width_pt_ * kResolution / 72.0);
  painter_->setPen(pen);
  painter_->setBrush(Qt::NoBrush);
}

void PdfCanvas::set_stroke_grey(double level) {
  require_open();
  grey_ = std::clamp(level, 0.0, 1.0);
  apply_pen();
}

void PdfCanvas::set_line_width(double points) {
  require_open();
  line_width_pt_ = std::max(0.0, points);
  apply_pen();
}

void PdfCanvas::save_state() { saved_states_.append({grey_, line_width_pt_}); }

void PdfCanvas::restore_state() {
  if (saved_states_.isEmpty()) return;
  const auto [grey, width] = saved_states_.takeLast();
  grey_ = grey;
  line_width_pt_ = width;
  apply_pen();
}

void PdfCanvas::line(double x1, double y1, double x2, double y2) {
  require_open();
  painter_->drawLine(QPointF(device(x1), device_y(y1)), QPointF(device(x2), device_y(y2)));
}

void PdfCanvas::rect(double x, double y, double w, double h) {
  require_open();
  painter_->drawRect(QRectF(device(x), device_y(y + h), device(w), device(h)));
}

void PdfCanvas::fill_rects(const QList<QRectF>& rects) {
  require_open();
  QList<QRectF> on_page;
  on_page.reserve(rects.size());
  for (const QRectF& r : rects)
    on_page.append(QRectF(device(r.x()), device_y(r.y() + r.height()), device(r.width()), device(r.height())));
  const QPen pen = painter_->pen();
  painter_->setPen(Qt::NoPen);
  painter_->setBrush(Qt::black);
  painter_->drawRects(on_page);
  painter_->setBrush(Qt::NoBrush);
  painter_->setPen(pen);
}

void PdfCanvas::show_page() {
  require_open();
  if (!writer_->newPage()) throw core::RidodaError(QStringLiteral("PDF sayfası eklenemedi."));
}

void PdfCanvas::set_open_action_javascript(const QString& script) {
  require_open();
  open_action_script_ = script;
}

void PdfCanvas::save(const QString& path) {
  require_open();
  closed_ = true;
  if (!painter_->end()) throw core::RidodaError(QStringLiteral("PDF belgesi tamamlanamadı."));
  buffer_.close();
  QByteArray bytes = buffer_.data();
  if (!open_action_script_.isEmpty())
    bytes = add_catalogue_entry(bytes, QByteArrayLiteral("OpenAction"),
                                QByteArrayLiteral("<< /S /JavaScript /JS ") + pdf_literal_string(open_action_script_) +
                                    QByteArrayLiteral(" >>"));
  reports::write_whole_file(path, bytes);
}

}  // namespace labels
