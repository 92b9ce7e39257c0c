#pragma once

#include <QImage>
#include <QString>

namespace devices {

// The text as a QR Code: error correction level M, the smallest version that holds it, `module_px`
// pixels per module, a quiet zone of `quiet_modules` on every side, black modules on white, in
// Format_RGBA8888. The text's UTF-8 bytes are encoded as they are. Raises DeviceApiError when
// the encoder refuses the text (too long for any version).
QImage encode_qr_code(const QString& text, int module_px = 6, int quiet_modules = 2);

}  // namespace devices
