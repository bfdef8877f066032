/*
 * Turns a label design, or a finished picture of one, into the byte stream for a printer. The
 * native route fills each element's text from the data, converts millimetres to dots and writes
 * TSPL commands for it, falling back to a small bitmap for text the printer fonts cannot carry.
 * The picture routes pack the pixels with _bits and wrap them in TSPL or ESC/POS. Both TSPL label
 * routes open with tsplHeader and end with PRINT, with the drawing between them. Nothing is kept
 * from one call to the next.
 */
#include "labels/LabelCommands.h"

#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "labels/LabelRenderer.h"

namespace {

// One typographic point in millimetres, 25.4 / 72 rounded. A size of 10 at 8 dots per millimetre
// is 10 * 0.3528 * 8, about 28.2 dots high.
constexpr double kCommandPointMm = 0.3528;

// The printer's built-in fonts and their character cells in dots.
struct TsplFont {
    const char *name;
    int width;
    int height;
};
// The order settles ties in tsplFontFor, which keeps the first of two equal heights: font 1
// doubled and font 3 are both 24 dots high, and font 1 wins.
constexpr TsplFont kTsplFonts[] = {
    {"1", 8, 12}, {"2", 12, 20}, {"3", 16, 24}, {"4", 24, 32}, {"5", 32, 48}};

// Millimetres times dots per millimetre to whole dots, halves away from zero. Values no
// printer could take are held to a range that converts safely.
long long tsplDots(double value) {
    // clamp would let NaN through, and llround has no defined result for it.
    if (std::isnan(value)) {
        return 0;
    }
    return std::llround(std::clamp(value, -1e12, 1e12));
}

long long tsplClamp(double value, long long low, long long high) {
    return std::clamp(tsplDots(value), low, high);
}

// Latin-1 cannot hold every character, so label content goes through tsplCleaned before it gets
// here.
QByteArray tsplLine(const QString &line) {
    return line.toLatin1() + "\r\n";
}

// CLS clears the printer's image buffer, so it follows the setup commands and must come before
// anything is drawn.
QByteArray tsplHeader(const LabelDesign &design, const LabelSettings &settings) {
    return LabelCommands::_cat({
        tsplLine(QStringLiteral("SIZE %1 mm,%2 mm")
                     .arg(LabelCommands::_n(design.width), LabelCommands::_n(design.height))),
        tsplLine(QStringLiteral("GAP %1 mm,0").arg(LabelCommands::_n(settings.gap))),
        tsplLine(settings.rotate180 ? QStringLiteral("DIRECTION 1")
                                    : QStringLiteral("DIRECTION 0")),
        tsplLine(QStringLiteral("DENSITY %1").arg(settings.darkness)),
        tsplLine(QStringLiteral("REFERENCE %1,%2").arg(settings.rx).arg(settings.ry)),
        tsplLine(QStringLiteral("CLS")),
    });
}

// The content as the printer fonts carry it: "₹" as "Rs", double quotes as single ones,
// everything outside 32 to 126 dropped. `lost` tells whether a printable character went.
QString tsplCleaned(const QString &text, bool *lost = nullptr) {
    QString out;
    out.reserve(text.size());
    bool dropped = false;
    // Whole code points, so that a character outside the basic plane is judged once and not as two
    // surrogates.
    for (const char32_t c : text.toUcs4()) {
        if (c == U'\u20B9') {
            out += QStringLiteral("Rs");
        } else if (c == U'"') {
            // TEXT and BARCODE put their content between double quotes, and one inside would end
            // it early.
            out += QLatin1Char('\'');
        } else if (c >= 32 && c <= 126) {
            out += QChar(char16_t(c));
        } else if (QChar::isPrint(c)) {
            // Control characters such as tabs and line breaks are not printable to Qt: they vanish
            // without setting the flag, and so do not force a bitmap.
            dropped = true;
        }
    }
    if (lost) {
        *lost = dropped;
    }
    return out;
}

// The defaults, the smallest font at its natural size, stand when no candidate fits.
struct TsplFontChoice {
    const char *font = "1";
    int multiplier = 1;
    int cellWidth = 8;
};

// Picks the tallest font and multiplier whose text fits the element's width and is at most 15
// percent above the wanted height. Ten characters of size 10 in 40 mm at 8 dots per millimetre
// have 320 dots of width and a ceiling of about 32.5 dots: font 4 is 240 wide and 32 high, and
// wins. In 20 mm it is too wide, and font 1 doubled, 160 by 24, is taken.
TsplFontChoice tsplFontFor(qsizetype length, double size, double w, int dpm) {
    const double wanted = size * kCommandPointMm * dpm;
    const double limit = w * dpm;
    TsplFontChoice choice;
    int best = 0;
    for (const TsplFont &font : kTsplFonts) {
        for (int m = 1; m <= 10; ++m) {
            if (double(length) * font.width * m > limit) {
                // Width grows with the multiplier, so the larger ones cannot fit either.
                break;
            }
            if (m * font.height > 1.15 * wanted) {
                continue;
            }
            if (m * font.height > best) {
                best = m * font.height;
                choice = {font.name, m, font.width};
            }
        }
    }
    return choice;
}

// A text the printer fonts cannot carry, drawn by the renderer at its place and cropped to
// its ink. Empty when nothing is drawn.
QByteArray tsplTextBitmap(const LabelDesign &design, const LabelEl &el, const LabelData &data,
                          int dpm) {
    // The label keeps its full size and holds just this element, so a pixel's position in the
    // picture is its dot position on the label and left and top can go straight into BITMAP.
    LabelDesign alone;
    alone.width = design.width;
    alone.height = design.height;
    alone.elements = {el};
    QStringList ignored;
    const QImage image =
        LabelRenderer::render(alone, data, dpm, ignored).convertToFormat(QImage::Format_RGB32);
    if (image.isNull()) {
        return {};
    }
    int left = image.width();
    int right = -1;
    int top = image.height();
    int bottom = -1;
    for (int row = 0; row < image.height(); ++row) {
        const auto *pixels = reinterpret_cast<const QRgb *>(image.constScanLine(row));
        for (int column = 0; column < image.width(); ++column) {
            const QRgb p = pixels[column];
            // The same threshold as in _bits, so the crop box encloses exactly the pixels that
            // will print. With no such pixel, right stays at -1.
            if (299 * qRed(p) + 587 * qGreen(p) + 114 * qBlue(p) < 140000) {
                left = std::min(left, column);
                right = std::max(right, column);
                top = std::min(top, row);
                bottom = std::max(bottom, row);
            }
        }
    }
    if (right < 0) {
        return {};
    }
    const LabelBits bits =
        LabelCommands::_bits(image.copy(left, top, right - left + 1, bottom - top + 1), false);
    return LabelCommands::_cat({QStringLiteral("BITMAP %1,%2,%3,%4,0,")
                                    .arg(left)
                                    .arg(top)
                                    .arg(bits.bytesPerRow)
                                    .arg(bits.rows)
                                    .toLatin1(),
                                bits.data, QByteArray("\r\n")});
}

QByteArray tsplTextElement(const LabelDesign &design, const LabelEl &el, const LabelData &data,
                           int dpm, long long x, long long y) {
    const QString filled = labelVars(el.text, data);
    bool lost = false;
    const QString content = tsplCleaned(filled, &lost);
    if (lost) {
        return tsplTextBitmap(design, el, data, dpm);
    }
    if (content.trimmed().isEmpty()) {
        return {};
    }
    const qsizetype length = content.size();
    const TsplFontChoice font = tsplFontFor(length, el.size, el.w, dpm);
    // Room left beside the text: 320 dots less 240 of text gives 80, so centred text moves 40 and
    // right-aligned text 80. It is negative when even the fallback font is too wide, and the clamp
    // below then keeps the start on the label.
    const double slack = el.w * dpm - double(length) * font.cellWidth * font.multiplier;
    double left = double(x);
    if (el.align == QLatin1String("center")) {
        left += slack / 2;
    } else if (el.align == QLatin1String("right")) {
        left += slack;
    }
    const long long edge = tsplClamp(left, 0, 9999);
    // The content goes in with the last arg call; put in earlier, a "%1" within the text itself
    // would be taken for a placeholder by the calls after it.
    const auto line = [&](long long at) {
        return tsplLine(QStringLiteral("TEXT %1,%2,\"%3\",0,%4,%4,\"%5\"")
                            .arg(at)
                            .arg(y)
                            .arg(QLatin1String(font.font))
                            .arg(font.multiplier)
                            .arg(content));
    };
    // Bold is the same text printed twice, one dot apart.
    return el.bold ? line(edge) + line(edge + 1) : line(edge);
}

QByteArray tsplBarcodeElement(const LabelEl &el, const LabelData &data, int dpm, long long x,
                              long long y) {
    const QString value = tsplCleaned(labelVars(el.text, data));
    if (value.isEmpty()) {
        return {};
    }
    // With showText on, 28 dots come off the bars: 10 mm at 8 dots per millimetre leaves 80 - 28 =
    // 52.
    const long long height = tsplClamp(el.showText ? el.h * dpm - 28 : el.h * dpm, 20, 2000);
    // The exact width of the bars, as the preview encodes them; a value the encoder
    // refuses is sized as Code 128 of that many characters would be.
    const double modules =
        LabelRenderer::barcodeModules(el.fmt, value).value_or(11 * int(value.size()) + 35);
    const double room = el.w * dpm;
    // The widest bars up to the design's own that fit the element.
    long long narrow = std::clamp(el.bars, 1, 6);
    // A code of 145 modules in 320 dots of room goes from 3 dots a module (435) to 2 (290), and is
    // then centred with 15 dots on each side. At 1 the loop stops even if the code is still too
    // wide; it then starts at the element's left edge.
    while (narrow > 1 && modules * double(narrow) > room) {
        --narrow;
    }
    const double width = modules * double(narrow);
    const double offset = width <= room ? (room - width) / 2 : 0;
    const long long left = tsplClamp(double(x) + offset, 0, 9999);
    // The value is filled in last for the same reason as the content of TEXT.
    return tsplLine(QStringLiteral("BARCODE %1,%2,\"%3\",%4,%5,0,%6,%7,\"%8\"")
                        .arg(left)
                        .arg(y)
                        .arg(LabelCommands::_tsplBarcodeType(el.fmt))
                        .arg(height)
                        .arg(el.showText ? 1 : 0)
                        .arg(narrow)
                        .arg(2 * narrow)
                        .arg(value));
}

}  // namespace

QByteArray LabelCommands::tsplNative(const LabelDesign &design, const LabelData &data,
                                     const LabelSettings &settings) {
    const int dpm = settings.dpm;
    QList<QByteArray> parts{tsplHeader(design, settings)};
    for (const LabelEl &el : design.elements) {
        const long long x = tsplDots(el.x * dpm);
        const long long y = tsplDots(el.y * dpm);
        if (el.type == QLatin1String("text")) {
            parts.append(tsplTextElement(design, el, data, dpm, x, y));
        } else if (el.type == QLatin1String("barcode")) {
            parts.append(tsplBarcodeElement(el, data, dpm, x, y));
        } else if (el.type == QLatin1String("line")) {
            // A thin line whose height rounds to 0 dots, such as 0.05 mm at 8 dots per millimetre,
            // is still drawn 1 dot high.
            parts.append(tsplLine(QStringLiteral("BAR %1,%2,%3,%4")
                                      .arg(x)
                                      .arg(y)
                                      .arg(tsplDots(el.w * dpm))
                                      .arg(std::max(1LL, tsplDots(el.h * dpm)))));
        }
    }
    parts.append(tsplLine(QStringLiteral("PRINT 1,1")));
    return _cat(parts);
}

QByteArray LabelCommands::tspl(const QImage &image, const LabelDesign &design,
                               const LabelSettings &settings, int copies) {
    if (image.isNull()) {
        return {};
    }
    // TSPL prints 0 bits as black, so the normal picture has dark pixels as 0, and invert swaps
    // them.
    const LabelBits bits = _bits(image, settings.invert);
    return _cat(
        {tsplHeader(design, settings),
         QStringLiteral("BITMAP 0,0,%1,%2,0,").arg(bits.bytesPerRow).arg(bits.rows).toLatin1(),
         bits.data, QByteArray("\r\n"), tsplLine(QStringLiteral("PRINT %1,1").arg(copies))});
}

QByteArray LabelCommands::escpos(const QImage &image, const LabelSettings &settings, int copies) {
    if (image.isNull() || copies <= 0) {
        return {};
    }
    // The opposite of tspl: an ESC/POS raster prints its 1 bits, hence the negation.
    const LabelBits bits = _bits(image, !settings.invert);
    // The last four bytes give the row length in bytes and the number of rows, low byte first: a
    // picture 400 pixels wide and 300 high has 50 bytes a row, sent as 50, 0, and 300 rows, sent
    // as 44, 1.
    const char head[] = {27,
                         64,
                         29,
                         118,
                         48,
                         0,
                         char(bits.bytesPerRow % 256),
                         char(bits.bytesPerRow / 256),
                         char(bits.rows % 256),
                         char(bits.rows / 256)};
    const QByteArray label = _cat({QByteArray(head, sizeof head), bits.data, QByteArray("\n\n\n")});
    // The stream carries no copy count, so the whole label is repeated, head and line feeds
    // included.
    return label.repeated(copies);
}

QByteArray LabelCommands::calibrate(const LabelDesign &design, const LabelSettings &settings) {
    const double gap = settings.gap == 0 ? 2 : settings.gap;
    return _cat(
        {tsplLine(QStringLiteral("SIZE %1 mm,%2 mm").arg(_n(design.width), _n(design.height))),
         tsplLine(QStringLiteral("GAP %1 mm,0").arg(_n(gap))),
         tsplLine(QStringLiteral("GAPDETECT"))});
}

LabelBits LabelCommands::_bits(const QImage &source, bool blackIsOne) {
    LabelBits bits;
    if (source.isNull()) {
        return bits;
    }
    // Straight (not premultiplied) colour, four bytes a pixel.
    const QImage image =
        source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32
            ? source
            : source.convertToFormat(QImage::Format_ARGB32);
    const int width = image.width();
    bits.bytesPerRow = (width + 7) / 8;
    bits.rows = image.height();
    bits.data = QByteArray(qsizetype(bits.bytesPerRow) * bits.rows, blackIsOne ? '\0' : '\xff');
    auto *out = reinterpret_cast<quint8 *>(bits.data.data());
    for (int row = 0; row < bits.rows; ++row) {
        const auto *pixels = reinterpret_cast<const quint32 *>(image.constScanLine(row));
        quint8 *line = out + qsizetype(row) * bits.bytesPerRow;
        for (int byte = 0; byte < bits.bytesPerRow; ++byte) {
            // For a width of 10 a row takes 2 bytes; the second starts at pixel 8 and reads 2
            // pixels, which keeps the loop from running past the row.
            const int first = byte * 8;
            const int count = std::min(8, width - first);
            quint8 dark = 0;
            for (int bit = 0; bit < count; ++bit) {
                const quint32 p = pixels[first + bit];
                if ((p & 0xffffffu) == 0xffffffu) {
                    continue;  // white, as most of a label is
                }
                // 0.299 R + 0.587 G + 0.114 B below 140, in whole numbers so that the edge
                // is exact.
                const quint32 lightness =
                    299 * ((p >> 16) & 0xff) + 587 * ((p >> 8) & 0xff) + 114 * (p & 0xff);
                // A grey of 139 sums to 139000 and is dark, one of 140 reaches 140000 and is not.
                // The mask starts at 0x80, which puts the leftmost pixel in the highest bit.
                if (lightness < 140000) {
                    dark = quint8(dark | (0x80u >> bit));
                }
            }
            // The pad bits keep the background.
            line[byte] = blackIsOne ? dark : quint8(~dark);
        }
    }
    return bits;
}

// Joins by size and not up to a terminator, so zero bytes inside bitmap data are kept.
QByteArray LabelCommands::_cat(const QList<QByteArray> &parts) {
    qsizetype size = 0;
    for (const QByteArray &part : parts) {
        size += part.size();
    }
    QByteArray out;
    out.reserve(size);
    for (const QByteArray &part : parts) {
        out += part;
    }
    return out;
}

QString LabelCommands::_n(double x) {
    // Large enough for the longest whole double, 309 digits and a sign. to_chars ignores the
    // locale, so 2.5 keeps its point wherever the program runs.
    char text[400];
    std::to_chars_result written;
    if (std::isfinite(x) && x == std::round(x)) {
        // Whole: all its digits, no point ("-0" is 0).
        written =
            std::to_chars(text, text + sizeof text, x == 0 ? 0.0 : x, std::chars_format::fixed, 0);
    } else {
        written = std::to_chars(text, text + sizeof text, x);
    }
    return QString::fromLatin1(text, written.ptr - text);
}

// A format not named here is printed as Code 128, which matches the fallback width in
// tsplBarcodeElement. ITF-14 is a form of Interleaved 2 of 5, hence I2OF5.
QString LabelCommands::_tsplBarcodeType(const QString &fmt) {
    if (fmt == QLatin1String("CODE39")) {
        return QStringLiteral("39");
    }
    if (fmt == QLatin1String("EAN13")) {
        return QStringLiteral("EAN13");
    }
    if (fmt == QLatin1String("EAN8")) {
        return QStringLiteral("EAN8");
    }
    if (fmt == QLatin1String("UPC")) {
        return QStringLiteral("UPCA");
    }
    if (fmt == QLatin1String("ITF14")) {
        return QStringLiteral("I2OF5");
    }
    return QStringLiteral("128");
}
