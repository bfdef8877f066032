/*
 * Draws label designs into images and judges the result by its pixels: size, strokes, bar heights,
 * module widths, placement of text and barcodes, and the warnings handed back. Small builders make
 * a design, draw() renders it with fixed data, and the dark-pixel helpers measure the image; for
 * some barcodes ZXing decodes the picture again. Positions are in millimetres and dpm is dots per
 * millimetre, so x = 2 at 8 dots is column 16. The fonts must be loaded before the first drawing,
 * which initTestCase does from the folder named by TANDIRO_BIN.
 */
#include <QDir>
#include <QFontDatabase>
#include <QtTest>

#include <cmath>
#include <limits>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <ZXing/ReadBarcode.h>

#include "core/theme/AppFonts.h"
#include "labels/LabelRenderer.h"

// Lets a LabelDesign be a column of test data, as refused_data needs. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(LabelDesign)

namespace {

bool darkAt(const QImage &image, int x, int y) {
    const QRgb p = image.pixel(x, y);
    // The weights add up to 1000, so the limit means a grey of 140 out of 255: 139 is dark, 140 is
    // not. Soft edges of letters therefore count only where they are dark enough. The point must
    // lie inside the image.
    return 299 * qRed(p) + 587 * qGreen(p) + 114 * qBlue(p) < 140000;
}

int darkCount(const QImage &image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += darkAt(image, x, y) ? 1 : 0;
        }
    }
    return count;
}

// The first and last dark column of a row, or (-1, -1).
std::pair<int, int> darkSpan(const QImage &image, int y) {
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x) {
        if (darkAt(image, x, y)) {
            // A first of -1 means no dark pixel so far, so just the first hit sets it, while last
            // moves with each hit.
            first = first < 0 ? x : first;
            last = x;
        }
    }
    return {first, last};
}

// The dark columns of all rows together.
std::pair<int, int> inkColumns(const QImage &image) {
    // Starting from the opposite ends makes the first dark row replace both values. A blank image
    // returns (width, -1), with first greater than last.
    int first = image.width();
    int last = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto [a, b] = darkSpan(image, y);
        // Blank rows are skipped; their -1 would otherwise win the minimum.
        if (a >= 0) {
            first = std::min(first, a);
            last = std::max(last, b);
        }
    }
    return {first, last};
}

LabelDesign designOf(QList<LabelEl> elements, double width = 50, double height = 25) {
    LabelDesign design;
    design.width = width;
    design.height = height;
    design.elements = std::move(elements);
    return design;
}

// The arguments run x, y, w, h, whereas the element takes y on its own ahead of the named members.
LabelEl barcode(const QString &value, double x, double y, double w, double h, int bars,
                const QString &fmt = QStringLiteral("CODE128"), bool showText = true) {
    return LabelEl(
        QStringLiteral("barcode"), y,
        {.x = x, .w = w, .h = h, .text = value, .fmt = fmt, .bars = bars, .showText = showText});
}

QImage draw(const LabelDesign &design, int dpm, QStringList *warnings = nullptr) {
    QStringList own;
    // The renderer needs a list to write its warnings to; a caller that passes none gets a local
    // one that is dropped afterwards. The data is fixed, so {code} is always 8901234567890 and
    // {name} is Pen.
    return LabelRenderer::render(design, {{"code", "8901234567890"}, {"name", "Pen"}}, dpm,
                                 warnings ? *warnings : own);
}

int naturalModules(const QString &value, ZXing::BarcodeFormat format) {
    // Asking for a 1 by 1 picture without margin makes the writer return its narrowest form, one
    // column per module, so the width is the number of modules.
    return ZXing::MultiFormatWriter(format).setMargin(0).encode(value.toStdString(), 1, 1).width();
}

// Two overloads take whichever string type ZXing's text() returns. One of them stays uncalled,
// hence the attribute.
[[maybe_unused]] QString readText(const std::string &text) {
    return QString::fromStdString(text);
}
[[maybe_unused]] QString readText(const std::wstring &text) {
    return QString::fromStdWString(text);
}

QString readBack(const QImage &image) {
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    // The view does not copy the pixels, so grey must outlive the decoding. The row length is
    // passed because QImage pads its rows to multiples of four bytes.
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(),
                                ZXing::ImageFormat::Lum, int(grey.bytesPerLine()));
    ZXing::DecodeHints hints;
    // Just these two formats are looked for. When nothing is decoded the result is an empty
    // string, which matches none of the expected values.
    hints.setFormats(ZXing::BarcodeFormat::Code128 | ZXing::BarcodeFormat::EAN13);
    hints.setTryHarder(true);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    return result.isValid() ? readText(result.text()) : QString();
}

}  // namespace

class LabelRendererTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before the other slots and skips them if it fails, so a missing font
    // folder shows up here and not as odd pixel differences later.
    void initTestCase() {
        const QString fonts =
            qEnvironmentVariable("TANDIRO_BIN") + QStringLiteral("/data/assets/fonts");
        QVERIFY2(AppFonts::loadFaces(fonts) > 0, qPrintable(fonts));
        QVERIFY(QFontDatabase::hasFamily(QStringLiteral("Noto Sans")));
        QVERIFY(QFontDatabase::hasFamily(QStringLiteral("Noto Sans Devanagari")));
    }

    void imageSize_data() {
        QTest::addColumn<int>("dpm");
        QTest::addColumn<QSize>("size");
        // The label is 50 by 25 mm: times 8 gives 400 by 200, times 12 gives 600 by 300.
        QTest::newRow("203 dpi") << 8 << QSize(400, 200);
        QTest::newRow("300 dpi") << 12 << QSize(600, 300);
    }
    void imageSize() {
        QFETCH(int, dpm);
        // Template 16 is the blank one, so the image must have the right size and no dark pixel at
        // all.
        const QImage image = draw(kTemplates()[16].design(), dpm);
        QTEST(image.size(), "size");
        QCOMPARE(darkCount(image), 0);
        LabelDesign odd = designOf({}, 50.5, 30.06);
        // 50.5 × 8 is 404 exactly, and 30.06 × 8 = 240.48 becomes 240, not 241.
        QCOMPARE(draw(odd, 8).size(), QSize(404, 240));
    }

    // The outline's outer edge lies on the box: 2 pixels at 8 dots (0.3 × 8 = 2.4), 4 at 12.
    void rectBorder_data() {
        QTest::addColumn<int>("dpm");
        QTest::addColumn<int>("stroke");
        QTest::newRow("8") << 8 << 2;
        QTest::newRow("12") << 12 << 4;
    }
    void rectBorder() {
        QFETCH(int, dpm);
        QFETCH(int, stroke);
        const QImage image =
            draw(designOf({LabelEl(QStringLiteral("rect"), 1, {.x = 1, .w = 20, .h = 10})}), dpm);
        const int left = dpm;
        // The box runs from 1 to 21 mm across, so this is the first column outside it: at 8 dots
        // the ink ends at 167 and 168 must be light.
        const int right = 21 * dpm;
        const int middle = 6 * dpm;
        QVERIFY(!darkAt(image, left - 1, middle));
        for (int i = 0; i < stroke; ++i) {
            QVERIFY(darkAt(image, left + i, middle));
            QVERIFY(darkAt(image, right - 1 - i, middle));
            // left serves as the top row too, because x and y are both 1 mm. The column at 10 mm
            // is clear of the side strokes.
            QVERIFY(darkAt(image, 10 * dpm, left + i));
        }
        QVERIFY(!darkAt(image, left + stroke, middle));
        QVERIFY(!darkAt(image, right - 1 - stroke, middle));
        QVERIFY(!darkAt(image, right, middle));
        QVERIFY(!darkAt(image, 10 * dpm, left + stroke));
    }

    // Bars are h × k less the readable line's zone (4 + 21 at 8 dots), 8 pixels at least.
    void barHeight_data() {
        QTest::addColumn<double>("h");
        QTest::addColumn<bool>("showText");
        QTest::addColumn<int>("pixels");
        // 5 mm is 40 pixels, less 25 for the readable line leaves 15. For 2 mm it would be 16 - 25
        // = -9, so the minimum of 8 applies. Without text the full 40 remain.
        QTest::newRow("5 mm with text") << 5.0 << true << 15;
        QTest::newRow("2 mm with text") << 2.0 << true << 8;
        QTest::newRow("5 mm bare") << 5.0 << false << 40;
    }
    void barHeight() {
        QFETCH(double, h);
        QFETCH(bool, showText);
        const QImage image = draw(
            designOf({barcode("12345", 2, 2, 46, h, 2, QStringLiteral("CODE128"), showText)}), 8);
        // Row 16 is the top of the barcode (2 mm × 8). A code starts with a bar, so its first dark
        // column can be followed downwards; it lies beyond 16 because the code is centred in a
        // wider box.
        const int column = darkSpan(image, 16).first;
        QVERIFY(column > 16);
        int rows = 0;
        while (darkAt(image, column, 16 + rows)) {
            ++rows;
        }
        QTEST(rows, "pixels");
        QVERIFY(!darkAt(image, column, 15));
        // The readable line starts two pixels under the bars.
        if (showText) {
            // Both rows directly under the bars must be blank over the full width; with 15 rows of
            // bars these are rows 31 and 32.
            QCOMPARE(darkSpan(image, 16 + rows).first, -1);
            QCOMPARE(darkSpan(image, 16 + rows + 1).first, -1);
        }
    }

    void barsZeroDrawsOnePixelModules() {
        const QImage zero = draw(designOf({barcode("12345", 2, 2, 46, 8, 0)}), 8);
        const QImage one = draw(designOf({barcode("12345", 2, 2, 46, 8, 1)}), 8);
        QCOMPARE(zero, one);
        const auto [first, last] = darkSpan(zero, 20);
        // Row 20 crosses the bars, not the text. A span of as many pixels as there are modules
        // means each module is one pixel wide.
        QCOMPARE(last - first + 1, naturalModules("12345", ZXing::BarcodeFormat::Code128));
        // Larger than any run in a 400 pixel wide image, so the first finished run replaces it.
        int narrowest = 1000;
        int run = 0;
        // Goes one column past the last bar, because a run is counted only when a light pixel ends
        // it.
        for (int x = first; x <= last + 1; ++x) {
            if (darkAt(zero, x, 20)) {
                ++run;
            } else if (run > 0) {
                narrowest = std::min(narrowest, run);
                run = 0;
            }
        }
        QCOMPARE(narrowest, 1);
    }

    // Too wide: warned, squeezed into the box from its left edge. Fitting: centred on a
    // whole pixel, each module `bars` pixels.
    void barcodePlacement() {
        QStringList warnings;
        const QString value = QStringLiteral("ABCDEFGHIJ0123456789");
        // The box is 160 pixels wide, from 40 to 200. The ten letters alone take 11 modules each
        // in Code 128, which at 3 pixels makes 330.
        const QImage wide = draw(designOf({barcode(value, 5, 2, 20, 10, 3)}), 8, &warnings);
        QCOMPARE(warnings,
                 QStringList{QStringLiteral("Barcode \"ABCDEFGHIJ0123456789\" is too wide. Reduce "
                                            "bar width or increase width, otherwise it will not "
                                            "scan.")});
        const auto [wideFirst, wideLast] = darkSpan(wide, 20);
        QCOMPARE(wideFirst, 40);
        QVERIFY2(wideLast < 200, qPrintable(QString::number(wideLast)));

        warnings.clear();
        const QImage fits = draw(designOf({barcode("12345", 2, 2, 46, 10, 2)}), 8, &warnings);
        QVERIFY(warnings.isEmpty());
        const int total = 2 * naturalModules("12345", ZXing::BarcodeFormat::Code128);
        // The box starts at 16 and is 46 × 8 = 368 pixels wide, and half of what the bars leave
        // free goes to the left. A total of 180, for example, would start at 16 + 94 = 110.
        const int x0 = int(std::round(16 + (368 - total) / 2.0));
        const auto [first, last] = darkSpan(fits, 20);
        QCOMPARE(first, x0);
        QCOMPARE(last, x0 + total - 1);
    }

    void invalidBarcode() {
        QStringList warnings;
        const LabelEl bad = barcode("ABC", 3, 4, 40, 10, 2, QStringLiteral("EAN13"));
        const QImage image = draw(designOf({bad}), 8, &warnings);
        QCOMPARE(warnings,
                 QStringList{QStringLiteral("Barcode \"ABC\" is not valid for type (EAN13).")});
        // In its place the text, regular, 2.5 × k pixels, at the element's corner.
        const LabelEl text(QStringLiteral("text"), 4,
                           {.x = 3,
                            .w = 0,
                            .text = QStringLiteral("INVALID EAN13: ABC"),
                            .size = 2.5 / 0.3528,
                            .bold = false});
        // The whole pictures must match, so no bar may be left behind the message. The count after
        // it rules out two blank images being equal.
        QCOMPARE(image, draw(designOf({text}), 8));
        QVERIFY(darkCount(image) > 50);

        // Letters in UPC, an odd length in ITF, a bad check digit, nothing at all.
        for (const auto &[value, fmt] : QList<std::pair<QString, QString>>{
                 {"12AB", "UPC"}, {"123", "ITF14"}, {"8901234567891", "EAN13"}, {"", "CODE128"}}) {
            // Emptied each time so that the single warning belongs to this value. In the third
            // pair the digits before the last, weighted 1 and 3 in turn, add up to 130, so the
            // check digit must be 0 and the final 1 is rejected.
            warnings.clear();
            draw(designOf({barcode(value, 3, 4, 40, 10, 2, fmt)}), 8, &warnings);
            QCOMPARE(warnings.size(), 1);
            QVERIFY2(warnings[0].contains(QStringLiteral("is not valid for type (") + fmt),
                     qPrintable(warnings[0]));
        }
    }

    void warningsInElementOrder() {
        QStringList warnings;
        // Mixes invalid and too wide codes, so warnings grouped by kind would come out in the
        // wrong order. EAN-13 has 95 modules, 285 pixels at 3 each, against a box of 80.
        draw(designOf({barcode("ABC", 3, 4, 40, 10, 2, QStringLiteral("EAN8")),
                       barcode("ABCDEFGHIJ0123456789", 5, 12, 10, 10, 3),
                       barcode("{code}", 5, 12, 10, 10, 3, QStringLiteral("EAN13"))}),
             8, &warnings);
        QCOMPARE(warnings.size(), 3);
        QVERIFY(warnings[0].contains("(EAN8)"));
        QVERIFY(warnings[1].contains("too wide"));
        // The message quotes the filled-in value, so {code} is replaced before the width is
        // checked.
        QVERIFY(warnings[2].startsWith("Barcode \"8901234567890\" is too wide"));
    }

    void barcodesReadBack_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("fmt");
        QTest::addColumn<int>("dpm");
        QTest::newRow("code 128 at 8") << "TND0001234"
                                       << "CODE128" << 8;
        QTest::newRow("code 128 at 12") << "TND0001234"
                                        << "CODE128" << 12;
        QTest::newRow("EAN-13 at 8") << "8901234567890"
                                     << "EAN13" << 8;
        QTest::newRow("EAN-13 at 12") << "8901234567890"
                                      << "EAN13" << 12;
    }
    void barcodesReadBack() {
        QFETCH(QString, value);
        QFETCH(QString, fmt);
        QFETCH(int, dpm);
        QStringList warnings;
        // The wide box leaves the blank margins a scanner needs: at 8 dots an EAN-13 takes 190 of
        // 480 pixels, which leaves 145 on each side.
        const QImage image =
            draw(designOf({barcode(value, 5, 3, 60, 20, 2, fmt)}, 70, 30), dpm, &warnings);
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
        QCOMPARE(readBack(image), value);
    }

    void textPlacement() {
        // Wider than its box: shrunk to it.
        const LabelEl longName(
            QStringLiteral("text"), 2,
            {.x = 5, .w = 20, .text = QStringLiteral("A long product name here"), .size = 14});
        const auto [first, last] = inkColumns(draw(designOf({longName}), 8));
        // The box covers columns 40 to 200. A few pixels of play allow for the space a letter has
        // beside it, while the lower limit on last shows that the text was shrunk no more than
        // needed.
        QVERIFY2(first >= 40 && first < 44, qPrintable(QString::number(first)));
        QVERIFY2(last <= 200 && last > 190, qPrintable(QString::number(last)));

        // w 0 never shrinks: centred on x, right-aligned ending at x.
        const LabelEl centred(
            QStringLiteral("text"), 2,
            {.x = 25, .w = 0, .text = QStringLiteral("HHHH"), .align = QStringLiteral("center")});
        const auto [cFirst, cLast] = inkColumns(draw(designOf({centred}), 8));
        // x is 25 mm, column 200, and the middle of the ink may be at most 2 pixels away from it.
        QVERIFY2(std::abs((cFirst + cLast) / 2.0 - 200) <= 2, qPrintable(QString::number(cFirst)));
        LabelEl right = centred;
        right.align = QStringLiteral("right");
        const auto [rFirst, rLast] = inkColumns(draw(designOf({right}), 8));
        // The same x is now the right end, so the ink stops just short of column 200.
        QVERIFY2(rLast < 200 && rLast >= 195, qPrintable(QString::number(rLast)));
    }

    void devanagariIsDrawn() {
        const LabelEl name(QStringLiteral("text"), 2,
                           {.x = 2, .w = 46, .text = QStringLiteral("{name}"), .size = 12});
        QStringList warnings;
        // Calls the renderer directly, because draw() always fills {name} with Pen.
        const QImage hindi =
            LabelRenderer::render(designOf({name}), {{"name", "चाय पत्ती"}}, 8, warnings);
        const QImage other =
            LabelRenderer::render(designOf({name}), {{"name", "चीनी"}}, 8, warnings);
        QVERIFY(warnings.isEmpty());
        QVERIFY(darkCount(hindi) > 300);
        // A renderer that drew the same thing for both words would pass the count above but fail
        // here.
        QVERIFY(hindi != other);
        hindi.save(QDir::current().absoluteFilePath("label_devanagari.png"));
    }

    // Designs that cannot be drawn give no picture and say why.
    void refused_data() {
        QTest::addColumn<LabelDesign>("design");
        QTest::addColumn<int>("dpm");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        // Just past the limit: 300 is still accepted, as the end of refused() shows.
        QTest::newRow("width over 300") << designOf({}, 301, 25) << 8;
        // Comparisons with NaN are false, so a test such as height > 300 alone would let this
        // through.
        QTest::newRow("height not a number") << designOf({}, 50, nan) << 8;
        QTest::newRow("no width") << designOf({}, 0, 25) << 8;
        QTest::newRow("negative height") << designOf({}, 50, -3) << 8;
        // The numbers inside the elements are checked as well, not just the size of the label.
        QTest::newRow("x infinite")
            << designOf({LabelEl(QStringLiteral("line"), 2, {.x = inf})}) << 8;
        QTest::newRow("size not a number")
            << designOf({LabelEl(QStringLiteral("text"), 2, {.size = nan})}) << 8;
        QTest::newRow("no resolution") << designOf({}) << 0;
        // 50 by 25 mm at this resolution would be 50000 by 25000 pixels.
        QTest::newRow("resolution too fine") << designOf({}) << 1000;
    }
    void refused() {
        QFETCH(LabelDesign, design);
        QFETCH(int, dpm);
        QStringList warnings;
        // A refusal is a null image plus exactly one warning, so callers have to test for isNull()
        // before using the picture.
        QVERIFY(LabelRenderer::render(design, {}, dpm, warnings).isNull());
        QCOMPARE(warnings.size(), 1);
        QVERIFY(warnings[0].startsWith("The label cannot be drawn"));
        // The largest label there is still draws.
        warnings.clear();
        QCOMPARE(LabelRenderer::render(designOf({}, 300, 300), {}, 12, warnings).size(),
                 QSize(3600, 3600));
        QVERIFY(warnings.isEmpty());
    }

    void encoders() {
        QCOMPARE(LabelRenderer::_bc("CODE39"), ZXing::BarcodeFormat::Code39);
        QCOMPARE(LabelRenderer::_bc("EAN13"), ZXing::BarcodeFormat::EAN13);
        QCOMPARE(LabelRenderer::_bc("EAN8"), ZXing::BarcodeFormat::EAN8);
        QCOMPARE(LabelRenderer::_bc("UPC"), ZXing::BarcodeFormat::UPCA);
        QCOMPARE(LabelRenderer::_bc("ITF14"), ZXing::BarcodeFormat::ITF);
        QCOMPARE(LabelRenderer::_bc("CODE128"), ZXing::BarcodeFormat::Code128);
        // Names are matched by exact case, and one that is not recognised falls back to Code 128
        // without an error.
        QCOMPARE(LabelRenderer::_bc("code39"), ZXing::BarcodeFormat::Code128);
    }

    // Pictures of a few templates to look at, kept in the test's working folder.
    void templatePictures() {
        const LabelData data{{"code", "8901234567890"},
                             {"name", "Steel water bottle 1L"},
                             {"price", "₹ 199.00"},
                             {"extra", "Tandiro store"},
                             {"date", "05-03-2026"}};
        // These templates must show the code as bars that can be read back, since each picture is
        // decoded below. A change to the template order means new indexes here.
        for (const int index : {0, 4, 5, 10, 13, 14}) {
            for (const int dpm : {8, 12}) {
                QStringList warnings;
                const LabelDesign design = kTemplates()[index].design();
                const QImage image = LabelRenderer::render(design, data, dpm, warnings);
                QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
                // The width follows the same rounding of millimetres times dots as in imageSize.
                QCOMPARE(image.width(), int(std::round(design.width * dpm)));
                QVERIFY(darkCount(image) > 1000);
                QCOMPARE(readBack(image), QStringLiteral("8901234567890"));
                // Gives names such as label_template0_8dpm.png, and a picture that cannot be
                // written fails the test.
                QVERIFY(image.save(QDir::current().absoluteFilePath(
                    QStringLiteral("label_template%1_%2dpm.png").arg(index).arg(dpm))));
            }
        }
    }
};

// Fonts and text drawing need a GUI application object, so the guiless main would not do here.
QTEST_MAIN(LabelRendererTest)
#include "test_label_renderer.moc"
