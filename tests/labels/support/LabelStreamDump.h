#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

// Reading label printer streams back in tests.
namespace labelstream {

// One piece of a stream: a TSPL line (without its CR LF), an ESC/POS command, or the
// pixel bytes of a BITMAP or raster picture.
struct Piece {
    enum Kind { Line, Command, Pixels } kind = Line;
    QByteArray bytes;
    int bytesPerRow = 0;  // for pixels
    int rows = 0;
};

QList<Piece> pieces(const QByteArray &stream);
// The TSPL lines of a stream, pictures left out.
QStringList tsplLines(const QByteArray &stream);
// One line per piece: "SIZE 50 mm,25 mm", "GS v 0 w=50 h=200", "PIXELS 50x200 dark=1234".
QString dump(const QByteArray &stream);
// The pictures of a stream as images, dark pixels black whatever the bit sense.
QList<QImage> pictures(const QByteArray &stream, bool blackIsOne);

// What a printer would print of a native TSPL label: the picture of SIZE at dpm dots a
// millimetre, white, with each BARCODE drawn as the printer draws it (its type's bars at
// `narrow` dots a module, `height` rows) and each BAR filled; texts are left out (see
// tsplTexts). For each barcode its first and last dark column and its narrow width.
struct TsplBarcode {
    int left = 0;
    int right = 0;
    int narrow = 0;
};
struct TsplPicture {
    QImage image;
    QList<TsplBarcode> barcodes;
};
TsplPicture renderTspl(const QByteArray &stream, int dpm);
// The contents of the TEXT lines, once each (a bold text is sent twice, a dot apart).
QStringList tsplTexts(const QByteArray &stream);
// The text of the first barcode zxing-cpp reads in the picture, empty when none.
QString decodeBarcode(const QImage &image);

// Empty when the streams agree: every line and command byte for byte, and every picture
// of the same size with at most `tolerance` of its bits different (the font renderer may
// move a grey edge pixel). Otherwise what differs, with both dumps.
QString compare(const QByteArray &expected, const QByteArray &actual, double tolerance = 0.002);

// Compares with the golden file tests/fixtures/labels/<name>, writing it first when
// TANDIRO_UPDATE_GOLDEN is set; the actual bytes are kept in the working folder when they
// differ. Empty when they agree.
QString checkGolden(const QString &name, const QByteArray &actual);

}  // namespace labelstream
