/*
 * Pins down the exact bytes that EscPosBuilder emits for styles, text, rows, pictures and paper
 * handling. The cases build a stream from scratch and compare it with literal ESC/POS bytes,
 * after() cutting off the opening code table command that any new builder writes. Pictures are
 * also read back through the escpostest helpers, which turn a stream into images or a readable
 * command list. Widths rest on the two heads the cases assume, 384 dots for Mm58 and 576 for Mm80,
 * split into twelve column units.
 */
#include <QImage>
#include <QtTest>

#include "billview/receipt/EscPosBuilder.h"
#include "billview/support/EscPosDump.h"

using Align = EscPosBuilder::Align;
using Font = EscPosBuilder::Font;
using Paper = EscPosBuilder::Paper;

namespace {

// The length is given because the bytes are compared as a whole: ESC t 16 is three bytes, and
// mid() in after() relies on that size.
const QByteArray kStart("\x1bt\x10", 3);

// Drops the first three bytes without looking at them; streamStartsWithLatin1CodeTable is what
// proves they are kStart.
QByteArray after(const EscPosBuilder &builder) {
    return builder.bytes().mid(kStart.size());
}

}  // namespace

class EscPosBuilderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void streamStartsWithLatin1CodeTable() {
        const EscPosBuilder builder(Paper::Mm58);
        QCOMPARE(builder.bytes(), kStart);
    }

    // Two lines with the same style share one set of commands, and going back to the default style
    // sends all three again with 0. That makes 9 style bytes, 4 for "A\nB\n", 9 style bytes and 2
    // for "C\n", 24 in all. The length must be passed since the zero bytes would end a plain C
    // string, and the literals are split because "\x1ba" would be read as one longer hex escape.
    void stylesSentOnlyWhenTheyChange() {
        EscPosBuilder b(Paper::Mm80);
        b.text(QStringLiteral("A"), {Align::Center, true, Font::B});
        b.text(QStringLiteral("B"), {Align::Center, true, Font::B});
        b.text(QStringLiteral("C"), {});
        QCOMPARE(after(b), QByteArray("\x1b"
                                      "a\x01\x1b"
                                      "E\x01\x1bM\x01"
                                      "A\nB\n"
                                      "\x1b"
                                      "a\x00\x1b"
                                      "E\x00\x1bM\x00"
                                      "C\n",
                                      24));
    }

    // ESC, GS, NUL and DEL vanish while the printable characters after them stay, so "\x1b@"
    // leaves "@". Curly quotes become the plain apostrophe and é goes out as the single byte E9.
    // isLatin1 agrees with this: the curly quotes do not make it false, though they lie outside
    // Latin-1, but Devanagari letters do.
    void textLosesControlCharacters() {
        EscPosBuilder b(Paper::Mm80);
        const QString hostile = QStringLiteral("x\x1b@y\x1dV1") + QChar(0) + QChar(0x7F) +
                                QChar(0x2018) + QStringLiteral("z") + QChar(0x2019) + QChar(0xE9);
        b.text(hostile, {});
        QCOMPARE(after(b), QByteArray("x@yV1'z'\xe9\n"));
        QVERIFY(EscPosBuilder::isLatin1(hostile));
        QVERIFY(!EscPosBuilder::isLatin1(QStringLiteral("चाय")));
    }

    // A typed note of several lines prints each as its own line, whatever break it has,
    // instead of gluing "extra spicy" and "no onion".
    void textOfSeveralLines() {
        EscPosBuilder b(Paper::Mm80);
        // CR LF counts as one break, so no empty line appears between "no onion" and "less oil"; a
        // lone CR and the Unicode line separator break as well.
        b.text(QStringLiteral("extra spicy\nno onion\r\nless oil\rno salt") + QChar(0x2028) +
                   QStringLiteral("hot"),
               {});
        QCOMPARE(after(b), QByteArray("extra spicy\nno onion\nless oil\nno salt\nhot\n"));
    }

    // Columns at absolute dots (k * 576 / 12 - 1), right-aligned ones padded to their
    // capacity, and a long text going on in its own column.
    void rowPlacesAndWrapsColumns() {
        EscPosBuilder b(Paper::Mm80);
        b.row({{QStringLiteral("Notebook with a very long name here"), 5, Align::Left},
               {QStringLiteral("2 Pcs"), 2, Align::Left},
               {QStringLiteral("25.00"), 3, Align::Right},
               {QStringLiteral("100.00"), 2, Align::Right}},
              Font::A);
        // The widths 5, 2, 3, 2 start columns at units 0, 5, 7 and 10. Unit 5 gives 5 * 48 - 1 =
        // 239, sent low byte first as EF 00; unit 7 gives 335 (4F 01) and unit 10 gives 479 (DF
        // 01), while the first column stays at 0. The name is cut after 19 characters, and the
        // second line positions just the column that still has text.
        const QByteArray expected = QByteArray("\x1b$\x00\x00", 4) + "Notebook with a ver" +
                                    QByteArray("\x1b$\xef\x00", 4) + "2 Pcs" +
                                    QByteArray("\x1b$\x4f\x01", 4) + "      25.00" +
                                    QByteArray("\x1b$\xdf\x01", 4) + " 100.00\n" +
                                    QByteArray("\x1b$\x00\x00", 4) + "y long name here\n";
        QCOMPARE(after(b), expected);
    }

    void columnCapacities_data() {
        QTest::addColumn<bool>("wide");
        QTest::addColumn<QList<int>>("widths");
        QTest::addColumn<QList<int>>("capacities");
        // The expected numbers are the whole characters that fit in the column, less one. In font
        // A, 12 dots wide, 5 units of 48 dots hold 20 characters, so 19. In font B, 9 dots wide, 4
        // units of 32 dots are 128 dots, which hold 14, so 13.
        QTest::newRow("80 mm items") << true << QList<int>{5, 2, 3, 2} << QList<int>{19, 7, 11, 7};
        QTest::newRow("80 mm totals")
            << true << QList<int>{7, 5, 6, 12} << QList<int>{27, 19, 23, 47};
        QTest::newRow("58 mm items") << false << QList<int>{4, 2, 3, 3} << QList<int>{13, 6, 9, 9};
        QTest::newRow("58 mm rows")
            << false << QList<int>{5, 7, 6, 12} << QList<int>{16, 23, 20, 41};
    }
    void columnCapacities() {
        QFETCH(bool, wide);
        QFETCH(QList<int>, widths);
        QFETCH(QList<int>, capacities);
        const EscPosBuilder b(wide ? Paper::Mm80 : Paper::Mm58);
        for (int i = 0; i < widths.size(); ++i) {
            QCOMPARE(b.columnCapacity(widths[i], wide ? Font::A : Font::B), capacities[i]);
        }
    }

    void pictures() {
        // Grey 127 prints, 128 does not.
        QImage picture(10, 25, QImage::Format_Grayscale8);
        picture.fill(128);
        picture.scanLine(0)[0] = 127;
        picture.scanLine(24)[9] = 0;
        EscPosBuilder b(Paper::Mm58);
        b.rasterImage(picture);
        const QByteArray raster = after(b);
        // Centring takes 3 bytes and the raster header 8: two bytes per line, as 10 dots round up
        // to 16, and 0x19 = 25 lines. The dots therefore begin at byte 11.
        QCOMPARE(raster.left(11), QByteArray("\x1b"
                                             "a\x01\x1dv0\x00\x02\x00\x19\x00",
                                             11));
        QCOMPARE(raster.size(), 11 + 2 * 25);
        // The leftmost dot is the highest bit, so x = 0 sets 0x80 in the first byte. In the last
        // line x = 9 is bit 1 of the second byte, 0x40.
        QCOMPARE(quint8(raster[11]), quint8(0x80));
        QCOMPARE(quint8(raster.back()), quint8(0x40));
        QCOMPARE(escpostest::rasterImages(b.bytes()).at(0).pixelColor(9, 24), QColor(Qt::black));

        EscPosBuilder c(Paper::Mm58);
        c.columnImage(picture);
        const QString dump = escpostest::dump(c.bytes());
        QCOMPARE(dump, QStringLiteral("ESC t 16\nESC a 1\nESC 3 0\nESC * 33 n=10\nLF\n"
                                      "ESC * 33 n=10\nLF\nESC 2"));
        // The first stripe: dot at the top of column 0 only.
        QCOMPARE(c.bytes().mid(14, 3), QByteArray("\x80\x00\x00", 3));
    }

    // A picture wider than the head is drawn down to its width, in proportion; one that
    // fits keeps its size.
    void rasterPicturesFitTheHead_data() {
        QTest::addColumn<bool>("wide");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("sentWidth");
        QTest::addColumn<int>("sentHeight");
        // The height shrinks by the same factor as the width: 50 * 384 / 400 = 48.
        QTest::newRow("58 mm, 400 wide") << false << 400 << 384 << 48;
        QTest::newRow("58 mm, 384 wide") << false << 384 << 384 << 50;
        QTest::newRow("80 mm, 1152 wide") << true << 1152 << 576 << 25;
        QTest::newRow("80 mm, 560 wide") << true << 560 << 560 << 50;
    }
    void rasterPicturesFitTheHead() {
        QFETCH(bool, wide);
        QFETCH(int, width);
        QFETCH(int, sentWidth);
        QFETCH(int, sentHeight);
        QImage picture(width, 50, QImage::Format_Grayscale8);
        picture.fill(0);
        EscPosBuilder b(wide ? Paper::Mm80 : Paper::Mm58);
        b.rasterImage(picture);
        const QList<QImage> sent = escpostest::rasterImages(b.bytes());
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.at(0).width(), sentWidth);
        QCOMPARE(sent.at(0).height(), sentHeight);
        // A black dot in the last column shows that the picture was scaled into its width and not
        // padded with white.
        QCOMPARE(sent.at(0).pixelColor(sentWidth - 1, 0), QColor(Qt::black));
    }

    void feedRuleAndCut() {
        EscPosBuilder b(Paper::Mm58);
        b.feed(1);
        b.rule();
        b.cut();
        // The rule is 384 / 12 = 32 dashes, a full line of font A. Five line feeds come before the
        // cut command GS V 1.
        QCOMPARE(after(b), QByteArray("\x1b"
                                      "d\x01",
                                      3) +
                               QByteArray(32, '-') + "\n" + QByteArray(5, '\n') + "\x1dV1");
    }
};

QTEST_GUILESS_MAIN(EscPosBuilderTest)
#include "test_escpos_builder.moc"
