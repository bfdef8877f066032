/*
 * Feeds label designs to the LabelCommands stream builders and compares the bytes with expected
 * ones, both spelled out here and kept in golden files. Native streams are built straight from a
 * design and its values, while bitmap streams need renderAt() to draw the picture first. The
 * labelstream helpers then turn the bytes back into lines, pixels or a drawn label. Small designs
 * with one element isolate the rules for text and barcodes, and the internal helpers for bits,
 * numbers and joining have tests of their own. Environment variables tell where the fonts and
 * golden files are.
 */
#include <QFontDatabase>
#include <QtTest>

#include "core/theme/AppFonts.h"
#include "labels/LabelCommands.h"
#include "labels/LabelRenderer.h"
#include "labels/support/LabelStreamDump.h"

namespace {

// Template 10's values, with a fixed date so the streams stay the same from day to day.
LabelData sampleData() {
    // The rupee sign comes out of the native stream as "Rs", so this price is expected there as
    // "Rs 199.00".
    return {{"code", "TND0001234"},
            {"name", "Steel water bottle 1L"},
            {"price", "₹ 199.00"},
            {"extra", "Tandiro store"},
            {"date", "05-03-2026"}};
}

// The default size is 400 × 200 dots at 8 dots a millimetre.
LabelDesign oneElement(const LabelEl &el, double width = 50, double height = 25) {
    LabelDesign design;
    design.width = width;
    design.height = height;
    design.elements = {el};
    return design;
}

// The lines an element adds between the header and PRINT.
QStringList elementLines(const LabelEl &el, const LabelData &data = sampleData(),
                         const LabelSettings &settings = {}) {
    const QStringList lines =
        labelstream::tsplLines(LabelCommands::tsplNative(oneElement(el), data, settings));
    // Leaves out the six header lines from SIZE to CLS and the closing PRINT. An element that adds
    // nothing leaves seven lines, so the result is empty.
    return lines.mid(6, lines.size() - 7);
}

// The renderer's warnings are dropped; a refused design shows up as a null image.
QImage renderAt(const LabelDesign &design, int dpm) {
    QStringList warnings;
    return LabelRenderer::render(design, sampleData(), dpm, warnings);
}

}  // namespace

// Qt Test calls each private slot as a test, initTestCase() before the others, and a slot ending
// in _data fills the table for the slot of the same name.
class LabelCommandsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Must succeed before anything is rendered: a substitute font would change the pixels the
    // golden files hold. When a check fails here, Qt Test skips the remaining tests.
    void initTestCase() {
        const QString fonts =
            qEnvironmentVariable("TANDIRO_BIN") + QStringLiteral("/data/assets/fonts");
        QVERIFY2(AppFonts::loadFaces(fonts) > 0, qPrintable(fonts));
        QVERIFY(QFontDatabase::hasFamily(QStringLiteral("Noto Sans")));
    }

    // Template 10 in each stream against its golden bytes; the native one is also spelled
    // out here, worked out by hand from the font and barcode rules.
    void templateTenGolden() {
        const LabelDesign design = kTemplates()[10].design();
        const LabelSettings settings;
        const QByteArray native = LabelCommands::tsplNative(design, sampleData(), settings);
        // The x values centre each item on 400 dots. The name has 21 characters of 8 dots,
        // doubled, so 336 dots and x = (400 - 336) / 2 = 32. The price has 9 characters of 24
        // dots, 216 in all, so x = 92. The second TEXT of each pair is the bold strike one dot to
        // the right.
        QCOMPARE(native, QByteArray("SIZE 50 mm,25 mm\r\n"
                                    "GAP 2 mm,0\r\n"
                                    "DIRECTION 0\r\n"
                                    "DENSITY 8\r\n"
                                    "REFERENCE 0,0\r\n"
                                    "CLS\r\n"
                                    "TEXT 32,12,\"1\",0,2,2,\"Steel water bottle 1L\"\r\n"
                                    "TEXT 33,12,\"1\",0,2,2,\"Steel water bottle 1L\"\r\n"
                                    "BARCODE 77,48,\"128\",60,1,0,2,4,\"TND0001234\"\r\n"
                                    "TEXT 92,148,\"4\",0,1,1,\"Rs 199.00\"\r\n"
                                    "TEXT 93,148,\"4\",0,1,1,\"Rs 199.00\"\r\n"
                                    "PRINT 1,1\r\n"));
        const QString nativeProblem = labelstream::checkGolden("template10_native.bin", native);
        QVERIFY2(nativeProblem.isEmpty(), qPrintable(nativeProblem));

        const QImage image = renderAt(design, settings.dpm);
        QCOMPARE(image.size(), QSize(400, 200));
        // Two copies change just the PRINT line here, and the picture is sent once; escpos() below
        // repeats its whole output instead.
        const QByteArray bitmap = LabelCommands::tspl(image, design, settings, 2);
        const QStringList lines = labelstream::tsplLines(bitmap);
        QCOMPARE(lines, QStringList({"SIZE 50 mm,25 mm", "GAP 2 mm,0", "DIRECTION 0", "DENSITY 8",
                                     "REFERENCE 0,0", "CLS", "BITMAP 0,0,50,200,0,", "PRINT 2,1"}));
        // tsplLines() drops line ends, so the CR LF around PRINT has to be checked on the raw
        // bytes.
        QVERIFY(bitmap.endsWith("\r\nPRINT 2,1\r\n"));
        // 74 bytes of header lines, 20 of the BITMAP line, the pixels, their CR LF and 11 for
        // "PRINT 2,1" with its line end: 10107 in all.
        QCOMPARE(bitmap.size(), qsizetype(74 + 20 + 50 * 200 + 2 + 11));
        const QString bitmapProblem = labelstream::checkGolden("template10_bitmap.bin", bitmap);
        QVERIFY2(bitmapProblem.isEmpty(), qPrintable(bitmapProblem));

        const QByteArray escpos = LabelCommands::escpos(image, settings, 2);
        // The length is given because the literal holds zero bytes, at which a plain conversion
        // would stop. 0x32 is 50 bytes a row and 0xc8 is 200 rows.
        const QByteArray head("\x1b@\x1dv0\x00\x32\x00\xc8\x00", 10);
        QVERIFY(escpos.startsWith(head));
        QCOMPARE(escpos.size(), 2 * (10 + 50 * 200 + 3));
        // The first copy's pixels end at 10010. Three line feeds follow, then the second copy
        // starts with its own reset and picture head.
        QCOMPARE(escpos.mid(10 + 10000, 13), QByteArray("\n\n\n") + head);
        const QString escposProblem = labelstream::checkGolden("template10_escpos.bin", escpos);
        QVERIFY2(escposProblem.isEmpty(), qPrintable(escposProblem));

        // Both pictures are the rendered label, dark where it is dark.
        const QImage fromTspl = labelstream::pictures(bitmap, false).value(0);
        // Read with the opposite bit sense from the TSPL picture, so equal images mean the two
        // streams hold inverted bits. value(0) gives a null image when a stream has no picture.
        const QImage fromEscpos = labelstream::pictures(escpos, true).value(0);
        QCOMPARE(fromTspl, fromEscpos);
        QCOMPARE(fromTspl.size(), QSize(400, 200));
        // The stream picture holds pure black and white, so the render must be one of these at
        // this point too.
        QCOMPARE(fromTspl.pixel(200, 80), image.pixel(200, 80));
    }

    void header_data() {
        QTest::addColumn<double>("gap");
        QTest::addColumn<bool>("rotate");
        QTest::addColumn<int>("darkness");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("upside down")
            << 2.0 << true << 8 << QStringList{"SIZE 50 mm,25 mm", "GAP 2 mm,0",     "DIRECTION 1",
                                               "DENSITY 8",        "REFERENCE 3,-4", "CLS"};
        // A fraction stays in the GAP line, while whole numbers are written without a decimal
        // point.
        QTest::newRow("gap 2.5") << 2.5 << false << 12
                                 << QStringList{"SIZE 50 mm,25 mm", "GAP 2.5 mm,0",   "DIRECTION 0",
                                                "DENSITY 12",       "REFERENCE 3,-4", "CLS"};
        // A gap of 0 is sent as it is here, unlike in calibrate(), which replaces it by 2.
        QTest::newRow("continuous")
            << 0.0 << false << 8 << QStringList{"SIZE 50 mm,25 mm", "GAP 0 mm,0",     "DIRECTION 0",
                                                "DENSITY 8",        "REFERENCE 3,-4", "CLS"};
    }
    void header() {
        QFETCH(double, gap);
        QFETCH(bool, rotate);
        QFETCH(int, darkness);
        QFETCH(QStringList, lines);
        // Designated initialisers must follow the order in which LabelSettings declares its
        // members; those not named keep their defaults.
        const LabelSettings settings{
            .gap = gap, .darkness = darkness, .rx = 3, .ry = -4, .rotate180 = rotate};
        const LabelDesign design = kTemplates()[16].design();
        // With no values given, this template adds no native lines, so the header is followed
        // directly by PRINT.
        QCOMPARE(labelstream::tsplLines(LabelCommands::tsplNative(design, {}, settings)),
                 lines + QStringList{"PRINT 1,1"});
        QStringList bitmap =
            labelstream::tsplLines(LabelCommands::tspl(renderAt(design, 8), design, settings, 1));
        // BITMAP and PRINT come after these six lines and are left out of the comparison.
        QCOMPARE(bitmap.mid(0, 6), lines);
    }

    // Native text: the cleaning, the printer font, the placement and bold.
    void nativeText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("w");
        QTest::addColumn<double>("size");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QString>("align");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("rupee and quotes")
            << "₹ 199 \"MRP\"" << 2.0 << 46.0 << 9.0 << false << "left"
            << QStringList{"TEXT 16,16,\"1\",0,2,2,\"Rs 199 'MRP'\""};
        // Right aligned in a box ending at 48 mm, 384 dots: 21 characters of 16 dots take 336, so
        // x is 384 - 336 = 48. The second strike starts one dot further right.
        QTest::newRow("bold one dot apart")
            << "{name}" << 2.0 << 46.0 << 8.0 << true << "right"
            << QStringList{"TEXT 48,16,\"1\",0,2,2,\"Steel water bottle 1L\"",
                           "TEXT 49,16,\"1\",0,2,2,\"Steel water bottle 1L\""};
        // Blank text gives no TEXT line at all, not even the second strike of bold.
        QTest::newRow("only blanks")
            << "   " << 2.0 << 46.0 << 9.0 << true << "left" << QStringList{};
        // The tab and the 0x7f vanish without leaving a space, so A and B close up.
        QTest::newRow("controls dropped") << "A\tB\x7f" << 2.0 << 46.0 << 9.0 << false << "left"
                                          << QStringList{"TEXT 16,16,\"1\",0,2,2,\"AB\""};
        // Eight characters of 8 dots need 64, but the box has 16. Centring would give 16 + (16 -
        // 64) / 2 = -8, and the expected x is held at 0.
        QTest::newRow("narrow box falls back to font 1")
            << "ABCDEFGH" << 2.0 << 2.0 << 30.0 << false << "center"
            << QStringList{"TEXT 0,16,\"1\",0,1,1,\"ABCDEFGH\""};
        // Font 3 is 16 dots wide, so four characters at 8 times take 512 of the box's 640 dots.
        QTest::newRow("big text on a big box") << "SALE" << 0.0 << 80.0 << 60.0 << false << "left"
                                               << QStringList{"TEXT 0,16,\"3\",0,8,8,\"SALE\""};
    }
    void nativeText() {
        QFETCH(QString, text);
        QFETCH(double, x);
        QFETCH(double, w);
        QFETCH(double, size);
        QFETCH(bool, bold);
        QFETCH(QString, align);
        // The second argument is the top edge in millimetres: 2 mm is the y of 16 dots in the
        // expected lines.
        const LabelEl el(
            QStringLiteral("text"), 2,
            {.x = x, .w = w, .text = text, .size = size, .bold = bold, .align = align});
        QTEST(elementLines(el), "lines");
    }

    // A Devanagari name would lose every letter in printer fonts: it goes as a bitmap of
    // the element instead, drawn where the element is.
    void nativeDevanagariAsBitmap() {
        // The design's own text is plain ASCII; the letters that force a bitmap arrive through
        // {name}, so the choice must be made after the values are filled in.
        const LabelEl el(QStringLiteral("text"), 3,
                         {.x = 4, .w = 40, .text = QStringLiteral("{name} 10"), .size = 12});
        const LabelData data{{"name", "चाय पत्ती"}};
        const QByteArray stream = LabelCommands::tsplNative(oneElement(el), data, {});
        QVERIFY2(!stream.contains("TEXT "), stream.constData());
        const QList<labelstream::Piece> pieces = labelstream::pieces(stream);
        // Six header lines, the BITMAP line with its pixels, and PRINT. A wrong count ends the
        // test here, before pieces 6 to 8 are read.
        QCOMPARE(pieces.size(), 6 + 2 + 1);
        const QString bitmapLine = QString::fromLatin1(pieces[6].bytes);
        QVERIFY2(bitmapLine.startsWith("BITMAP "), qPrintable(bitmapLine));
        // Skips the seven characters of "BITMAP " and splits into x, y, width, rows and mode, with
        // an empty string behind the closing comma.
        const QStringList numbers = bitmapLine.mid(7).split(',');
        const int left = numbers[0].toInt();
        const int top = numbers[1].toInt();
        // The ink starts at the element's corner (32, 24 dots), a little inside it.
        QVERIFY2(left >= 32 && left < 40, qPrintable(bitmapLine));
        QVERIFY2(top >= 24 && top < 48, qPrintable(bitmapLine));
        QCOMPARE(numbers[4], QStringLiteral("0"));
        QCOMPARE(pieces[7].kind, labelstream::Piece::Pixels);
        QVERIFY(pieces[7].bytesPerRow * 8 > 60);
        // In TSPL a set bit is white, so 0xff is eight white dots. At least one other byte proves
        // that something was drawn.
        QVERIFY(pieces[7].bytes.count(char(0xff)) < pieces[7].bytes.size());
        QCOMPARE(QString::fromLatin1(pieces[8].bytes), QStringLiteral("PRINT 1,1"));

        // Plain ASCII keeps its TEXT lines.
        QCOMPARE(elementLines(el, {{"name", "Tea"}}).size(), 2);
        QVERIFY(elementLines(el, {{"name", "Tea"}})[0].startsWith("TEXT "));
    }

    // x centres the bars in the 368 dots from 16 on, and the wide bar is twice the narrow one. The
    // expected x values of the EAN, UPC and ITF rows fit 11 modules a character plus 35: "1" is 46
    // modules, at 6 dots 276, so x = 16 + (368 - 276) / 2 = 62.
    void nativeBarcode_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<double>("h");
        QTest::addColumn<int>("bars");
        QTest::addColumn<bool>("showText");
        QTest::addColumn<QString>("fmt");
        QTest::addColumn<QStringList>("lines");
        // 211 modules × 2 = 422 dots do not fit in 368: narrow 1, 211 dots, 16 + 78.5.
        QTest::newRow("20 characters in 46 mm")
            << "ABCDEFGHIJ0123456789" << 12.0 << 2 << true << "CODE128"
            << QStringList{"BARCODE 95,16,\"128\",68,1,0,1,2,\"ABCDEFGHIJ0123456789\""};
        // 5 mm is 40 dots. The row above gives up 28 of its 96 dots for the text; here that would
        // leave 12, and the expected height is 20 instead.
        QTest::newRow("5 mm high with text") << "12345" << 5.0 << 2 << true << "CODE39"
                                             << QStringList{
                                                    "BARCODE 110,16,\"39\",20,1,0,2,4,"
                                                    "\"12345\""};
        QTest::newRow("no text, bars held to 6")
            << "1" << 10.0 << 9 << false << "EAN13"
            << QStringList{"BARCODE 62,16,\"EAN13\",80,0,0,6,12,\"1\""};
        // Twelve characters come to 167 modules by that rule. At 3 dots they need 501 and don't
        // fit in 368, at 2 they need 334, so x is 16 + 17 = 33.
        QTest::newRow("narrowed step by step")
            << "590123412345" << 10.0 << 9 << false << "EAN8"
            << QStringList{"BARCODE 33,16,\"EAN8\",80,0,0,2,4,\"590123412345\""};
        // Bars of 0 are raised to 1. Five characters give 90 dots and x = 16 + 139 = 155.
        QTest::newRow("UPC and ITF14 names")
            << "01234" << 10.0 << 0 << false << "UPC"
            << QStringList{"BARCODE 155,16,\"UPCA\",80,0,0,1,2,\"01234\""};
        QTest::newRow("quote cleaned") << "A\"B" << 10.0 << 1 << false << "ITF14"
                                       << QStringList{
                                              "BARCODE 166,16,\"I2OF5\",80,0,0,1,2,"
                                              "\"A'B\""};
        // Without a value there is no BARCODE line, even with the text switched on.
        QTest::newRow("empty value") << "" << 10.0 << 2 << true << "CODE128" << QStringList{};
    }
    void nativeBarcode() {
        QFETCH(QString, value);
        QFETCH(double, h);
        QFETCH(int, bars);
        QFETCH(bool, showText);
        QFETCH(QString, fmt);
        const LabelEl el(QStringLiteral("barcode"), 2,
                         {.h = h, .text = value, .fmt = fmt, .bars = bars, .showText = showText});
        QTEST(elementLines(el), "lines");
    }

    // The native barcode as the printer prints it, read back by zxing-cpp: the widest
    // bars up to the design's 3 dots that fit the 46 mm element, centred in it. Code 128
    // of 20 digits is 145 modules, of 10 letters and 10 digits 211, of "7" 46.
    void nativeBarcodeReadsBack_data() {
        // The element is 368 dots wide at 8 dots a millimetre and 552 at 12. The 145 modules at 3
        // dots need 435, which fits only the latter; the 211 modules need 422 at 2 dots and 633 at
        // 3, so they get 1 and 2.
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("dpm");
        QTest::addColumn<int>("narrow");
        QTest::newRow("short, 203 dpi") << "7" << 8 << 3;
        QTest::newRow("short, 300 dpi") << "7" << 12 << 3;
        QTest::newRow("20 digits, 203 dpi") << "12341718000123456101" << 8 << 2;
        QTest::newRow("20 digits, 300 dpi") << "12341718000123456101" << 12 << 3;
        QTest::newRow("20 mixed, 203 dpi") << "ABCDEFGHIJ0123456789" << 8 << 1;
        QTest::newRow("20 mixed, 300 dpi") << "ABCDEFGHIJ0123456789" << 12 << 2;
    }
    void nativeBarcodeReadsBack() {
        QFETCH(QString, code);
        QFETCH(int, dpm);
        QFETCH(int, narrow);
        const LabelEl el(QStringLiteral("barcode"), 6,
                         {.x = 2, .w = 46, .h = 11, .text = QStringLiteral("{code}"), .bars = 3});
        LabelSettings settings;
        settings.dpm = dpm;
        const QByteArray stream =
            LabelCommands::tsplNative(oneElement(el), {{"code", code}}, settings);
        const labelstream::TsplPicture printed = labelstream::renderTspl(stream, dpm);
        // renderTspl() leaves out a barcode it can't encode, so this also guards the first()
        // below.
        QCOMPARE(printed.barcodes.size(), 1);
        const labelstream::TsplBarcode bars = printed.barcodes.first();
        QCOMPARE(bars.narrow, narrow);
        // The element's first and last dot column: 16 and 383 at 8 dots a millimetre.
        const int from = 2 * dpm;
        const int to = 48 * dpm - 1;
        QVERIFY2(bars.left >= from && bars.right <= to, qPrintable(stream));
        // An odd remainder can't be split evenly. 211 dots in 368 leave 157, so one side gets 79
        // and the other 78.
        QVERIFY2(std::abs((bars.left - from) - (to - bars.right)) <= 1, qPrintable(stream));
        QCOMPARE(labelstream::decodeBarcode(printed.image), code);
        // Written to the working folder for viewing; the result of saving doesn't affect the test.
        printed.image.save(QStringLiteral("native_barcode_%1_%2dpm.png").arg(code).arg(dpm));
    }

    void nativeLinesAndRects() {
        LabelDesign design;
        design.elements = {LabelEl(QStringLiteral("line"), 9, {.x = 3, .w = 64, .h = 0.4}),
                           LabelEl(QStringLiteral("line"), 4.8, {.x = 2, .w = 46, .h = 0.05}),
                           LabelEl(QStringLiteral("rect"), 0.8, {.x = 0.8, .w = 48, .h = 23}),
                           LabelEl(QStringLiteral("qr"), 1)};
        const QStringList lines = labelstream::tsplLines(LabelCommands::tsplNative(design, {}, {}));
        // Positions and sizes are rounded to dots: 4.8 mm is 38.4, so 38. A height of 0.05 mm is
        // 0.4 dots and is raised to 1. The rect and the qr add no native line.
        QCOMPARE(lines.mid(6), QStringList({"BAR 24,72,512,3", "BAR 16,38,368,1", "PRINT 1,1"}));
        // The rect is in the bitmap streams, though: its border darkens the corner.
        const QImage image = renderAt(design, 8);
        const LabelBits bits = LabelCommands::_bits(image, true);
        // Bit 0x01 of the first byte in row 7 is column 7. The rect starts at 0.8 mm, 6.4 dots, so
        // its border covers that point.
        QVERIFY(quint8(bits.data[bits.bytesPerRow * 7]) & 0x01);
    }

    // 401 pixels pack into 51 bytes a row; the last byte holds one pixel and seven pad bits
    // of the background.
    void bitPacking() {
        QImage image(401, 2, QImage::Format_ARGB32);
        image.fill(Qt::black);
        image.setPixel(1, 1, qRgba(255, 255, 255, 0));  // light: alpha plays no part
        image.setPixel(2, 1, qRgb(140, 140, 140));      // lightness 140 is not dark
        image.setPixel(3, 1, qRgb(139, 140, 140));
        const LabelBits ones = LabelCommands::_bits(image, true);
        // 401 pixels need 50 full bytes and one more, so two rows take 102 bytes.
        QCOMPARE(ones.bytesPerRow, 51);
        QCOMPARE(ones.rows, 2);
        QCOMPARE(ones.data.size(), 102);
        QCOMPARE(quint8(ones.data[0]), quint8(0xff));
        QCOMPARE(quint8(ones.data[50]), quint8(0x80));
        // Row 1 starts with dark, light, light, then five dark pixels, which is 10011111 or 0x9f.
        // The second light one is the grey of 140; the pixel of 139, 140, 140 after it already
        // counts as dark.
        QCOMPARE(quint8(ones.data[51]), quint8(0x9f));
        QCOMPARE(quint8(ones.data[101]), quint8(0x80));
        const LabelBits zeros = LabelCommands::_bits(image, false);
        // Pad bits follow the background too: 0x80 becomes 0x7f, with the seven pad bits set.
        QCOMPARE(quint8(zeros.data[50]), quint8(0x7f));
        QCOMPARE(quint8(zeros.data[51]), quint8(0x60));
        for (int i = 0; i < 102; ++i) {
            QCOMPARE(quint8(zeros.data[i]), quint8(~quint8(ones.data[i])));
        }
    }

    // Inverting prints the negative: every bit of both picture streams flips.
    void invertFlipsBothBitmapStreams() {
        const LabelDesign design = kTemplates()[10].design();
        const QImage image = renderAt(design, 8);
        LabelSettings inverted;
        inverted.invert = true;
        // Gives the first picture's bytes, or an empty array when the stream has none.
        const auto pixelsOf = [](const QByteArray &stream) {
            for (const labelstream::Piece &piece : labelstream::pieces(stream)) {
                if (piece.kind == labelstream::Piece::Pixels) {
                    return piece.bytes;
                }
            }
            return QByteArray();
        };
        // Takes its argument by value, so the caller's bytes stay as they were.
        const auto flipped = [](QByteArray bytes) {
            for (char &c : bytes) {
                c = char(~c);
            }
            return bytes;
        };
        const QByteArray plainTspl = pixelsOf(LabelCommands::tspl(image, design, {}, 1));
        // Without this size check two streams lacking a picture would compare equal as empty
        // arrays.
        QCOMPARE(plainTspl.size(), 10000);
        QCOMPARE(pixelsOf(LabelCommands::tspl(image, design, inverted, 1)), flipped(plainTspl));
        const QByteArray plainEscpos = pixelsOf(LabelCommands::escpos(image, {}, 1));
        QCOMPARE(pixelsOf(LabelCommands::escpos(image, inverted, 1)), flipped(plainEscpos));
        // Dark is a cleared bit in TSPL and a set bit in ESC/POS, so the same picture has opposite
        // bytes.
        QCOMPARE(plainEscpos, flipped(plainTspl));
    }

    void escposCopies() {
        const QImage image = renderAt(kTemplates()[12].design(), 8);
        // No copies, or a negative number, must give an empty stream, without even the reset.
        QCOMPARE(LabelCommands::escpos(image, {}, 0), QByteArray());
        QCOMPARE(LabelCommands::escpos(image, {}, -1), QByteArray());
        const QByteArray one = LabelCommands::escpos(image, {}, 1);
        QCOMPARE(LabelCommands::escpos(image, {}, 3), one + one + one);
        // 38 × 25 mm at 8 dots: 304 pixels, 38 bytes a row, 200 rows.
        QCOMPARE(one.left(10), QByteArray("\x1b@\x1dv0\x00\x26\x00\xc8\x00", 10));
        QVERIFY(one.endsWith("\n\n\n"));
    }

    void calibration_data() {
        QTest::addColumn<double>("gap");
        QTest::addColumn<QByteArray>("bytes");
        // A gap of 0 is replaced by 2 mm before the printer is told to detect the gap.
        QTest::newRow("gap 0 sends 2")
            << 0.0 << QByteArray("SIZE 50.5 mm,30 mm\r\nGAP 2 mm,0\r\nGAPDETECT\r\n");
        QTest::newRow("gap 3.5") << 3.5
                                 << QByteArray(
                                        "SIZE 50.5 mm,30 mm\r\nGAP 3.5 mm,0\r\nGAPDETECT\r\n");
    }
    void calibration() {
        QFETCH(double, gap);
        LabelDesign design;
        design.width = 50.5;
        design.height = 30;
        LabelSettings settings;
        settings.gap = gap;
        QTEST(LabelCommands::calibrate(design, settings), "bytes");
    }

    void numberText_data() {
        QTest::addColumn<double>("x");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 50.0 << "50";
        QTest::newRow("half") << 50.5 << "50.5";
        QTest::newRow("tenths") << 0.3 << "0.3";
        // The shortest digits that read back as the same double are used, so the noise of the sum
        // stays visible while a plain 0.3 prints as "0.3".
        QTest::newRow("sum with noise") << 0.1 + 0.2 << "0.30000000000000004";
        // Negative zero must lose its sign, or a "-0" would end up in a command.
        QTest::newRow("negative zero") << -0.0 << "0";
        QTest::newRow("negative") << -2.25 << "-2.25";
        // Large whole numbers are written out in full, without an exponent.
        QTest::newRow("large whole") << 1e20 << "100000000000000000000";
    }
    void numberText() {
        QFETCH(double, x);
        QTEST(LabelCommands::_n(x), "text");
    }

    void barcodeTypes() {
        // The last two have no TSPL name of their own and fall back to "128".
        const QStringList formats{"CODE128", "CODE39", "EAN13", "EAN8", "UPC", "ITF14", "QR", ""};
        QStringList types;
        for (const QString &fmt : formats) {
            types.append(LabelCommands::_tsplBarcodeType(fmt));
        }
        QCOMPARE(types, QStringList({"128", "39", "EAN13", "EAN8", "UPCA", "I2OF5", "128", "128"}));
    }

    void joinsParts() {
        // Lengths are given explicitly so that the zero byte counts as data; the empty part adds
        // nothing.
        QCOMPARE(LabelCommands::_cat({"AB", "", QByteArray("\0C", 2)}), QByteArray("AB\0C", 4));
        QCOMPARE(LabelCommands::_cat({}), QByteArray());
    }

    // A design the renderer refuses gives no bitmap stream at all.
    void refusedPictureSendsNothing() {
        LabelDesign huge;
        // 400 mm at 8 dots a millimetre would be 3200 dots wide.
        huge.width = 400;
        const QImage image = renderAt(huge, 8);
        QVERIFY(image.isNull());
        // Both builders must take the null image and return nothing, rather than a header without
        // a picture.
        QCOMPARE(LabelCommands::tspl(image, huge, {}, 1), QByteArray());
        QCOMPARE(LabelCommands::escpos(image, {}, 1), QByteArray());
    }
};

// Supplies main() with the application object that the font database needs. The generated moc file
// is included below because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(LabelCommandsTest)
#include "test_label_commands.moc"
