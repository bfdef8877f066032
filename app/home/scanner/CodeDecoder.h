#pragma once

#include <QImage>
#include <QStringList>

#include "home/scanner/DetectedCode.h"

// Finds the codes in a picture with zxing-cpp. Pure and thread-safe: the camera's frames
// reach it on the decoding thread, never on the UI thread. `formats` are zxing's format
// names ("QRCode", "EAN-13", ...); empty means every format it knows.
namespace CodeDecoder {

BarcodeCapture decode(const QImage &picture, const QStringList &formats = {});

}  // namespace CodeDecoder
