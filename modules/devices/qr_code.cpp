/*
 * Has zint encode the text as a vector symbol and paints its rectangles into an image whose size
 * is a whole number of pixels per module.
 */
#include "modules/devices/qr_code.h"

#include "modules/devices/devices_api.h"

#include <QPainter>

#include <memory>

#include <zint.h>

namespace devices {
namespace {

struct SymbolDeleter {
  void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};

constexpr int kLevelM = 2;

}  // namespace

QImage encode_qr_code(const QString& text, int module_px, int quiet_modules) {
  const std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
  symbol->symbology = BARCODE_QRCODE;
  symbol->input_mode = DATA_MODE;
  symbol->option_1 = kLevelM;
  // Zero leaves the choice of version to zint.
  symbol->option_2 = 0;
  const QByteArray data = text.toUtf8();
  const int status = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()),
                                     static_cast<int>(data.size()));
  // The order matters: the vector is asked for after a successful encoding, and the width is read
  // last. Results below ZINT_ERROR are warnings and pass.
  if (status >= ZINT_ERROR || ZBarcode_Buffer_Vector(symbol.get(), 0) >= ZINT_ERROR || symbol->width <= 0) {
    qCWarning(lc_devices).noquote() << "QR encoder refused the pairing token: " + QString::fromUtf8(symbol->errtxt);
    throw DeviceApiError(QStringLiteral("QR kodu oluşturulamadı."));
  }
  // The vector output is in units of the drawn width; turn its rectangles back into modules.
  const int modules = symbol->width;
  const double units_per_module = double(symbol->vector->width) / double(modules);
  // A symbol of 21 modules with 2 quiet ones a side at 6 pixels gives (21 + 4) * 6 = 150 pixels.
  const int side = (modules + 2 * quiet_modules) * module_px;
  QImage image(side, side, QImage::Format_RGBA8888);
  image.fill(Qt::white);
  QPainter painter(&image);
  for (const zint_vector_rect* r = symbol->vector->rectangles; r; r = r->next) {
    // Rounds to whole modules before scaling: at 2 units per module, 14 units are 7 modules, or 42
    // pixels.
    const auto px = [&](double units) { return qRound(units / units_per_module) * module_px; };
    painter.fillRect(px(r->x) + quiet_modules * module_px, px(r->y) + quiet_modules * module_px, px(r->width),
                     px(r->height), Qt::black);
  }
  painter.end();
  return image;
}

}  // namespace devices
