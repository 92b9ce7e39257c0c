#include "modules/labels/code128.h"

#include "core/errors.h"
#include "core/logging.h"
#include "modules/labels/pdf_canvas.h"

#include <QList>
#include <QRectF>
#include <zint.h>

#include <algorithm>
#include <memory>

namespace labels {
namespace {

constexpr double kMinQuietZoneMm = 6.35;
constexpr int kQuietZoneModules = 10;

struct BarcodeSymbolDeleter {
  void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};

}  // namespace

Code128::Code128(const QString& value, double module_width_mm, double bar_height_mm)
    : module_width_(module_width_mm), bar_height_(bar_height_mm) {
  const std::unique_ptr<zint_symbol, BarcodeSymbolDeleter> symbol(ZBarcode_Create());
  if (!symbol) throw core::RidodaError(QStringLiteral("Barkod oluşturulamadı: bellek yetersiz."));
  symbol->symbology = BARCODE_CODE128;
  symbol->input_mode = UNICODE_MODE;  // UTF-8 in, Latin-1 in the symbol
  symbol->show_hrt = 0;
  const QByteArray data = value.toUtf8();
  const int status = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()),
                                     int(data.size()));
  const bool drawn = status < ZINT_ERROR && ZBarcode_Buffer_Vector(symbol.get(), 0) < ZINT_ERROR;
  if (!drawn || !symbol->vector || symbol->width <= 0) {
    qCWarning(lc_config).noquote() << QStringLiteral("Code 128 kodlanamadı (") + value + QStringLiteral("): ") +
                                          QString::fromLatin1(symbol->errtxt);
    throw core::RidodaError(QStringLiteral("\"") + value +
                            QStringLiteral("\" Code 128 barkodu olarak yazılamıyor (boş, çok uzun ya da "
                                           "desteklenmeyen karakter içeriyor)."));
  }
  modules_ = symbol->width;
  // Vector coordinates are in units of the symbol's drawn width; scale them back to modules.
  const double units_per_module = double(symbol->vector->width) / double(modules_);
  for (const zint_vector_rect* r = symbol->vector->rectangles; r; r = r->next)
    bars_.push_back({r->x / units_per_module, r->width / units_per_module});
}

double Code128::quiet_zone() const { return std::max(kMinQuietZoneMm, kQuietZoneModules * module_width_); }

void Code128::draw_on(PdfCanvas& canvas, double x, double y) const {
  const double left = x + quiet_zone();
  QList<QRectF> rects;
  rects.reserve(qsizetype(bars_.size()));
  for (const Bar& bar : bars_) rects.append(QRectF(left + bar.start * module_width_, y, bar.width * module_width_, bar_height_));
  canvas.fill_rects(rects);
}

}  // namespace labels
