#pragma once

#include <QList>
#include <QMetaType>
#include <QPointF>
#include <QSize>
#include <QString>

#include <optional>

// One code found in a picture: its text (absent when the code carried none that reads as
// text), where its corners lie in the picture, and its format's name ("QRCode", "EAN-13").
struct DetectedCode {
    std::optional<QString> rawValue;
    QList<QPointF> corners;
    QString format;
};

// What one camera frame or picture gave: every code found, and the picture's size.
struct BarcodeCapture {
    QList<DetectedCode> barcodes;
    QSize size;
};

Q_DECLARE_METATYPE(BarcodeCapture)
