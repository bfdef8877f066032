/*
 * Paints a filled label design into an image whose pixels are printer dots. render first asks
 * refusal whether the design can be drawn, then sets up the image and paints the elements in list
 * order, so later ones cover earlier ones. Element measures are multiplied by k, the dots per
 * millimetre. Barcodes are encoded to runs of modules and painted as whole-dot rectangles where
 * they fit; barcodeModules uses the same encoding, so its count agrees with what is drawn. Barcode
 * trouble adds a warning and the rest of the label is still drawn.
 */
#include "labels/LabelRenderer.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>
#include <exception>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include "core/theme/AppFonts.h"

namespace {

// One point in millimetres, 25.4 / 72. A 9 point text at 8 dots per mm is 9 × 0.3528 × 8, about
// 25.4 pixels high.
constexpr double kPointMm = 0.3528;
// The picture's resolution is set to 72 dpi, so that a font's point size is its size in
// pixels and fractional pixel sizes stay exact.
constexpr int kRendererDotsPerMetre = 2835;

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
double roundAway(double value) {
    return std::round(value);
}

// Passing pixels as a point size is right only on a device set to 72 dpi, as render sets its
// image. Noto Sans Devanagari is the fallback for characters the first family lacks.
QFont rendererFont(double pixels, bool bold) {
    QFont font;
    font.setFamilies(
        {AppFonts::family(QStringLiteral("Noto Sans")), QStringLiteral("Noto Sans Devanagari")});
    font.setPointSizeF(pixels);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    return font;
}

// One line of text with its top-left corner at (left, top).
void rendererDrawLine(QPainter &painter, const QFont &font, const QFontMetricsF &metrics,
                      double left, double top, const QString &text) {
    painter.setFont(font);
    painter.drawText(QPointF(left, top + metrics.ascent()), text);
}

// Text stays on one line. If it is wider than its box the font shrinks in proportion: 460 pixels
// of text in a 46 mm box at 8 dots per mm (368 pixels) is drawn at 80% of its size. Short text is
// not enlarged, and the element's height plays no part.
void drawTextElement(QPainter &painter, QPaintDevice *device, const LabelEl &el,
                     const LabelData &data, double k) {
    const QString content = labelVars(el.text, data);
    const double pixels = el.size * kPointMm * k;
    if (content.isEmpty() || !(pixels > 0)) {
        return;
    }
    QFont font = rendererFont(pixels, el.bold);
    QFontMetricsF metrics(font, device);
    double width = metrics.horizontalAdvance(content);
    const double box = el.w * k;
    if (box > 0 && width > box) {
        font.setPointSizeF(pixels * box / width);
        // Metrics belong to the font they were made from, so they are taken again after the size
        // change; the alignment and the baseline below depend on the new ones.
        metrics = QFontMetricsF(font, device);
        width = metrics.horizontalAdvance(content);
    }
    double left = el.x * k;
    if (el.align == QLatin1String("center")) {
        left += (box - width) / 2;
    } else if (el.align == QLatin1String("right")) {
        left += box - width;
    }
    rendererDrawLine(painter, font, metrics, left, el.y * k, content);
}

// The bars of a value at one pixel a module: the black runs of the encoded row, as
// (first module, modules), and the number of modules. Empty when the value cannot be
// encoded or gives no bars.
struct RendererBars {
    // A row of black, black, white, black gives the runs (0, 2) and (3, 1), with 4 modules.
    QList<std::pair<int, int>> runs;
    int modules = 0;
};

// The encoder throws for a value its format does not allow, such as letters in an EAN13. The
// exception ends here and becomes an empty result.
std::optional<RendererBars> encodeBars(ZXing::BarcodeFormat format, const QString &value) {
    try {
        // Margin 0 and a width below the natural one: exactly one pixel per module.
        const ZXing::BitMatrix matrix =
            ZXing::MultiFormatWriter(format).setMargin(0).encode(value.toStdString(), 1, 1);
        RendererBars bars;
        bars.modules = matrix.width();
        int start = -1;
        // The loop goes one column past the row, where `black` is false, so that a run touching
        // the right edge is closed too. The bound is tested before matrix.get for that reason.
        for (int column = 0; column <= matrix.width(); ++column) {
            const bool black = column < matrix.width() && matrix.get(column, 0);
            if (black && start < 0) {
                start = column;
            } else if (!black && start >= 0) {
                bars.runs.append({start, column - start});
                start = -1;
            }
        }
        if (bars.runs.isEmpty() || bars.modules <= 0) {
            return std::nullopt;
        }
        return bars;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

void drawBarcodeElement(QPainter &painter, QPaintDevice *device, const LabelEl &el,
                        const LabelData &data, double k, QStringList &warnings) {
    const QString value = labelVars(el.text, data);
    const double hr = roundAway(2.6 * k);
    const std::optional<RendererBars> bars = encodeBars(LabelRenderer::_bc(el.fmt), value);
    if (!bars) {
        warnings.append(
            QStringLiteral("Barcode \"%1\" is not valid for type (%2).").arg(value, el.fmt));
        // The message is painted where the bars would have been, so a bad value shows on the label
        // itself as well as in the warnings.
        const QFont font = rendererFont(2.5 * k, false);
        rendererDrawLine(painter, font, QFontMetricsF(font, device), el.x * k, el.y * k,
                         QStringLiteral("INVALID %1: %2").arg(el.fmt, value));
        return;
    }
    // The bars give up room for the printed value: at 8 dots per mm and 12 mm high, 96 - (4 + 21)
    // = 71 dots remain. At least 8 dots are kept, so a very low element grows past its own height.
    const double barHeight = std::max(8.0, el.h * k - (el.showText ? 4 + hr : 0));
    const double module = std::max(el.bars, 1);
    const double total = module * bars->modules;
    const double box = el.w * k;
    double s = 1;
    // 200 modules of 2 dots need 400 dots; in a box of 368 the scale is 0.92. Modules are then no
    // longer whole dots and their widths come out uneven, hence the warning.
    if (total > box) {
        warnings.append(QStringLiteral("Barcode \"%1\" is too wide. Reduce bar width or increase "
                                       "width, otherwise it will not scan.")
                            .arg(value));
        s = box / total;
    }
    // At full size the bars are centred and start on a whole dot, so each edge falls on a dot: x 2
    // mm, box 368 and total 200 give 16 + 84 = 100. Scaled bars fill the box and start at its left
    // edge.
    const double x0 = s == 1 ? roundAway(el.x * k + (box - total) / 2) : el.x * k;
    const double y0 = roundAway(el.y * k);
    for (const auto &[first, count] : bars->runs) {
        painter.fillRect(QRectF(x0 + s * first * module, y0, s * count * module, barHeight),
                         Qt::black);
    }
    if (!el.showText || value.isEmpty()) {
        return;
    }
    // The value is fitted to and centred under the bars as painted, not the element's box, so it
    // does not stick out beyond them.
    const double printed = total * s;
    QFont font = rendererFont(hr, false);
    QFontMetricsF metrics(font, device);
    double width = metrics.horizontalAdvance(value);
    if (width > printed && printed > 0) {
        font.setPointSizeF(hr * printed / width);
        metrics = QFontMetricsF(font, device);
        width = metrics.horizontalAdvance(value);
    }
    rendererDrawLine(painter, font, metrics, x0 + (printed - width) / 2, y0 + barHeight + 2, value);
}

void drawLineElement(QPainter &painter, const LabelEl &el, double k) {
    // A height under one dot is raised to one, so that a 0.1 mm line at 8 dots per mm (0.8) does
    // not vanish.
    painter.fillRect(QRectF(el.x * k, el.y * k, el.w * k, std::max(el.h * k, 1.0)), Qt::black);
}

// The outline as four bands inside the box: the stroke's outer edge lies on the box.
void drawRectElement(QPainter &painter, const LabelEl &el, double k, double stroke) {
    const QRectF box(el.x * k, el.y * k, el.w * k, el.h * k);
    painter.fillRect(QRectF(box.left(), box.top(), box.width(), stroke), Qt::black);
    painter.fillRect(QRectF(box.left(), box.bottom() - stroke, box.width(), stroke), Qt::black);
    painter.fillRect(QRectF(box.left(), box.top(), stroke, box.height()), Qt::black);
    painter.fillRect(QRectF(box.right() - stroke, box.top(), stroke, box.height()), Qt::black);
}

bool finiteAll(std::initializer_list<double> values) {
    for (double value : values) {
        if (!std::isfinite(value)) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<int> LabelRenderer::barcodeModules(const QString &fmt, const QString &value) {
    const std::optional<RendererBars> bars = encodeBars(_bc(fmt), value);
    return bars ? std::optional<int>(bars->modules) : std::nullopt;
}

// Names are compared exactly, so "ean13" in small letters is encoded as Code 128.
ZXing::BarcodeFormat LabelRenderer::_bc(const QString &fmt) {
    if (fmt == QLatin1String("CODE39")) {
        return ZXing::BarcodeFormat::Code39;
    }
    if (fmt == QLatin1String("EAN13")) {
        return ZXing::BarcodeFormat::EAN13;
    }
    if (fmt == QLatin1String("EAN8")) {
        return ZXing::BarcodeFormat::EAN8;
    }
    if (fmt == QLatin1String("UPC")) {
        return ZXing::BarcodeFormat::UPCA;
    }
    if (fmt == QLatin1String("ITF14")) {
        return ZXing::BarcodeFormat::ITF;
    }
    return ZXing::BarcodeFormat::Code128;
}

std::optional<QString> LabelRenderer::refusal(const LabelDesign &design, int dpm) {
    if (dpm < 1 || dpm > kMaxDpm) {
        return QStringLiteral("The label cannot be drawn at %1 dots per mm: 1 to %2 can be.")
            .arg(dpm)
            .arg(kMaxDpm);
    }
    // The size is tested after rounding, since that is what the image gets: 0.05 mm at 8 dots per
    // mm rounds to 0 and is refused, as is any negative side. The limits keep an image within 7200
    // pixels a side.
    const bool sized = std::isfinite(design.width) && std::isfinite(design.height) &&
                       design.width <= kMaxSideMm && design.height <= kMaxSideMm &&
                       roundAway(design.width * dpm) >= 1 && roundAway(design.height * dpm) >= 1;
    if (!sized) {
        return QStringLiteral(
            "The label cannot be drawn: its width and height must be numbers "
            "above 0 and at most 300 mm.");
    }
    for (const LabelEl &el : design.elements) {
        if (!finiteAll({el.x, el.y, el.w, el.h, el.size})) {
            return QStringLiteral(
                "The label cannot be drawn: an element's size or position is "
                "not a number.");
        }
    }
    return std::nullopt;
}

QImage LabelRenderer::render(const LabelDesign &design, const LabelData &data, int dpm,
                             QStringList &warnings) {
    if (const auto why = refusal(design, dpm)) {
        warnings.append(*why);
        return QImage();
    }
    const double k = dpm;
    // A 50 by 25 mm label at 8 dots per mm becomes 400 by 200 pixels.
    QImage image(int(roundAway(design.width * k)), int(roundAway(design.height * k)),
                 QImage::Format_RGB32);
    if (image.isNull()) {
        warnings.append(QStringLiteral("The label cannot be drawn: no memory for its picture."));
        return image;
    }
    // The resolution has to be in place before any font is measured or drawn, because both turn
    // point sizes into pixels through it.
    image.setDotsPerMeterX(kRendererDotsPerMetre);
    image.setDotsPerMeterY(kRendererDotsPerMetre);
    image.fill(Qt::white);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::black);
    // Outlines are 0.3 mm thick in whole dots: 2 at 8 dots per mm, and never less than 1.
    const double stroke = std::max(1.0, roundAway(0.3 * k));
    for (const LabelEl &el : design.elements) {
        if (el.type == QLatin1String("text")) {
            drawTextElement(painter, &image, el, data, k);
        } else if (el.type == QLatin1String("barcode")) {
            drawBarcodeElement(painter, &image, el, data, k, warnings);
        } else if (el.type == QLatin1String("line")) {
            drawLineElement(painter, el, k);
        } else if (el.type == QLatin1String("rect")) {
            drawRectElement(painter, el, k, stroke);
        }
    }
    painter.end();
    return image;
}
