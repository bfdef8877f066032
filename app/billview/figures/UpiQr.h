#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

// The QR code a customer scans to pay: byte mode, error correction M, the smallest
// version that holds the text, black modules on white on a 300 x 300 square.
class UpiQr {
public:
    static constexpr int kSide = 300;
    // The writer's error correction levels: 4 stands for M, 8 for H.
    static constexpr int kEccMedium = 4;
    static constexpr int kEccHigh = 8;

    // None when the text does not fit in a QR code.
    static std::optional<QImage> qrImage(const QString &text, int side = kSide,
                                         int eccLevel = kEccMedium);
    // The same picture as PNG bytes.
    static std::optional<QByteArray> _qrPngBytes(const QString &text);
};
