#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include "labels/LabelDesign.h"

// A one-bit-per-pixel copy of a label picture: rows top to bottom, the leftmost pixel in
// the highest bit of a row's first byte, each row padded to whole bytes.
struct LabelBits {
    QByteArray data;
    int bytesPerRow = 0;
    int rows = 0;
};

// The bytes a label printer runs: native TSPL, TSPL bitmap, ESC/POS raster and TSPL gap
// detection. Pure functions; every TSPL line ends with CR LF and every text is ASCII.
class LabelCommands {
public:
    // One native TSPL label: the printer draws the texts, barcodes and lines itself. A
    // text the printer fonts cannot carry goes as a bitmap of that text at its place.
    static QByteArray tsplNative(const LabelDesign &design, const LabelData &data,
                                 const LabelSettings &settings);
    // The picture as one TSPL BITMAP, printed `copies` times. Empty for a null picture.
    static QByteArray tspl(const QImage &image, const LabelDesign &design,
                           const LabelSettings &settings, int copies);
    // `copies` ESC/POS raster labels of the picture, one after another. Empty for a null
    // picture or no copies.
    static QByteArray escpos(const QImage &image, const LabelSettings &settings, int copies);
    // TSPL gap detection for the label size and gap (2 mm when the gap is 0).
    static QByteArray calibrate(const LabelDesign &design, const LabelSettings &settings);

    // A pixel is dark below 140 of lightness (0.299 R + 0.587 G + 0.114 B), alpha ignored.
    // Dark pixels are 1 bits when blackIsOne is set, else 0 bits on a background of 1s.
    static LabelBits _bits(const QImage &image, bool blackIsOne);
    static QByteArray _cat(const QList<QByteArray> &parts);
    // "50" for a whole number, else the shortest text that reads back as the same number.
    static QString _n(double x);
    static QString _tsplBarcodeType(const QString &fmt);
};
