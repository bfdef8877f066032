/*
 * Draws a text as a black-on-white grey picture through ZXing, and on request packs that picture
 * into PNG bytes in memory. A failure at either step comes back as an empty optional, so callers
 * test the result instead of catching the writer's exceptions.
 */
#include "billview/figures/UpiQr.h"

#include <QBuffer>
#include <QLoggingCategory>

#include <ZXing/BarcodeFormat.h>
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <exception>

#include "engine/LogCategory.h"

TANDIRO_LOGGING_CATEGORY(lcUpiQr, "tandiro.billview.qr")

std::optional<QImage> UpiQr::qrImage(const QString &text, int side, int eccLevel) {
    if (text.isEmpty() || side <= 0) {
        return std::nullopt;
    }
    try {
        ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
        writer.setEccLevel(eccLevel).setEncoding(ZXing::CharacterSet::ISO8859_1);
        const ZXing::BitMatrix matrix = writer.encode(text.toStdWString(), side, side);
        QImage image(matrix.width(), matrix.height(), QImage::Format_Grayscale8);
        for (int y = 0; y < matrix.height(); ++y) {
            // Rows are fetched one by one because QImage pads a row to a multiple of four bytes:
            // 301 grey pixels take 304.
            uchar *line = image.scanLine(y);
            for (int x = 0; x < matrix.width(); ++x) {
                line[x] = matrix.get(x, y) ? 0 : 255;
            }
        }
        return image;
    } catch (const std::exception &error) {
        // The only failure a link can meet: too long for the largest version.
        qCDebug(lcUpiQr) << "no QR code for a text of" << text.size()
                         << "characters:" << error.what();
        return std::nullopt;
    }
}

// Uses the default side and error correction; a failed PNG write gives none as well.
std::optional<QByteArray> UpiQr::_qrPngBytes(const QString &text) {
    const std::optional<QImage> image = qrImage(text);
    if (!image) {
        return std::nullopt;
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image->save(&buffer, "PNG")) {
        return std::nullopt;
    }
    return png;
}
