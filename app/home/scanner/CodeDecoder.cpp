/*
 * Converts a picture to greyscale, runs zxing-cpp over it and copies each valid result into the
 * program's own structures. It keeps no state between calls, so every call depends only on its
 * picture and format names. Corners are in the pixels of the picture passed in, whose size is
 * returned beside them.
 */
#include "home/scanner/CodeDecoder.h"

#include <ZXing/ReadBarcode.h>

namespace CodeDecoder {

namespace {

// Unknown names are skipped: "QRCode" with "bogus" reads QR codes only, while "bogus" alone leaves
// the set empty and so reads every format.
ZXing::BarcodeFormats formatsNamed(const QStringList &names) {
    if (names.isEmpty()) {
        return ZXing::BarcodeFormat::Any;
    }
    ZXing::BarcodeFormats wanted;
    for (const QString &name : names) {
        const ZXing::BarcodeFormat format = ZXing::BarcodeFormatFromString(name.toStdString());
        if (format != ZXing::BarcodeFormat::None) {
            wanted |= format;
        }
    }
    return wanted.empty() ? ZXing::BarcodeFormats(ZXing::BarcodeFormat::Any) : wanted;
}

// The reader answers in UTF-8 or UTF-16 depending on how it was configured.
[[maybe_unused]] QString decodedText(const std::string &text) {
    return QString::fromStdString(text);
}
// The type that result.text() returns picks the overload at compile time, which leaves the other
// one unused.
[[maybe_unused]] QString decodedText(const std::wstring &text) {
    return QString::fromStdWString(text);
}

}  // namespace

BarcodeCapture decode(const QImage &picture, const QStringList &formats) {
    BarcodeCapture capture;
    capture.size = picture.size();
    if (picture.isNull()) {
        return capture;
    }
    // One byte of lightness a pixel is what the reader works on.
    const QImage grey = picture.format() == QImage::Format_Grayscale8
                            ? picture
                            : picture.convertToFormat(QImage::Format_Grayscale8);
    // The view only points at the pixels, so grey must outlive the read. The row stride is passed
    // because QImage pads rows to four bytes: a 101-pixel row takes 104.
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(),
                                ZXing::ImageFormat::Lum, int(grey.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(formatsNamed(formats));
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    for (const ZXing::Result &result : ZXing::ReadBarcodes(view, hints)) {
        if (!result.isValid()) {
            continue;
        }
        DetectedCode code;
        const QString text = decodedText(result.text());
        if (!text.isEmpty()) {
            code.rawValue = text;
        }
        const ZXing::Position &where = result.position();
        for (int i = 0; i < 4; ++i) {
            code.corners.append(QPointF(where[i].x, where[i].y));
        }
        code.format = QString::fromStdString(ZXing::ToString(result.format()));
        capture.barcodes.append(std::move(code));
    }
    return capture;
}

}  // namespace CodeDecoder
