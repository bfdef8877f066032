#pragma once

#include <QImage>
#include <QStringList>

#include <optional>

#include <ZXing/BarcodeFormat.h>

#include "labels/LabelDesign.h"

// Draws one label, a design filled with one label's data, at the printer's resolution:
// black on white, shapes without anti-aliasing. The picture is the label preview and the
// source of the bitmap streams.
class LabelRenderer {
public:
    // The largest label side drawn, in millimetres, and the resolutions drawn at.
    static constexpr double kMaxSideMm = 300;
    static constexpr int kMaxDpm = 24;

    // An image of round(W × dpm) by round(H × dpm) pixels. Problems of the design are
    // appended to `warnings` in element order. A design that cannot be drawn (a size or a
    // position that is no number, a side above 300 mm, a resolution outside 1 to 24 dots per
    // millimetre) gives a null image and a warning. Synchronous, so images come back in the
    // order they were asked for.
    static QImage render(const LabelDesign &design, const LabelData &data, int dpm,
                         QStringList &warnings);

    // The barcode encoder of a format name: Code 128 for any name it does not know.
    static ZXing::BarcodeFormat _bc(const QString &fmt);
    // How many modules wide the bars of a value are in that format, without quiet zones;
    // none when the value cannot be encoded.
    static std::optional<int> barcodeModules(const QString &fmt, const QString &value);

    // Why a design cannot be drawn, or none when it can.
    static std::optional<QString> refusal(const LabelDesign &design, int dpm);
};
