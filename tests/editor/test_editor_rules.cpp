/*
 * Checks how the picture editor scales, paints, clamps and crops, by comparing results and single
 * pixels with values worked out by hand. Tests that need a picture on disk write a one-colour PNG,
 * pass its path to the flatten or crop function and read the returned file back. The rule tests
 * call their functions directly, without files. Where a slot has a twin ending in _data, Qt Test
 * runs the twin first and then the slot once per row, with QFETCH reading that row's columns. The
 * temporary directory is the only state the tests share.
 */
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include "media/editor/EditorFlatten.h"
#include "media/editor/EditorRules.h"
#include "media/editor/StrokesPainter.h"

class EditorRulesTest : public QObject {
    Q_OBJECT

private:
    // Holds the source pictures and is deleted with its content when the test object goes. Files
    // returned by the flatten and crop functions are removed by the tests that receive them.
    QTemporaryDir m_dir;

    // Declared outside the slots section, so Qt Test does not run it as a test.
    QString picture(const QSize &size, const QColor &fill = Qt::white) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(fill);
        // The name comes from the size alone: two pictures of one size share a path, and the later
        // one replaces the earlier even if its colour differs.
        const QString path =
            m_dir.filePath(QStringLiteral("%1x%2.png").arg(size.width()).arg(size.height()));
        image.save(path, "PNG");
        return path;
    }

private Q_SLOTS:
    void flattenedSize_data() {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("4000 × 3000") << QSize(4000, 3000) << QSize(1600, 1200);
        QTest::newRow("1200 × 800 stays") << QSize(1200, 800) << QSize(1200, 800);
        QTest::newRow("1600 wide stays") << QSize(1600, 10) << QSize(1600, 10);
        // 10 × 1600 / 32000 is 0.5, yet the height must come out as 1, because an image without
        // rows is a null image.
        QTest::newRow("a thin strip keeps a row") << QSize(32000, 10) << QSize(1600, 1);
    }
    void flattenedSize() {
        QFETCH(QSize, source);
        QFETCH(QSize, expected);
        QCOMPARE(EditorFlatten::flattenedSize(source), expected);
    }

    void flattenWritesAScaledPng() {
        const Stroke line{Qt::red, 7, {{10, 10}, {90, 10}}};
        const std::optional<QString> out =
            EditorFlatten::_flattenEntry(picture({4000, 3000}), QSizeF(400, 300), {line}, {});
        // A failing QVERIFY returns from the slot, so an empty optional is never dereferenced
        // below.
        QVERIFY(out);
        QImageReader reader(*out);
        QCOMPARE(reader.format(), QByteArray("png"));
        const QImage flat = reader.read();
        QCOMPARE(flat.size(), QSize(1600, 1200));
        // The canvas is 400 wide: everything drawn ×4. The line at y 10 sits at y 40.
        QCOMPARE(flat.pixelColor(200, 40), QColor(Qt::red));
        // Half of 28 is 14, which puts the lower edge at y 54. The samples at 52 and 56 keep two
        // pixels away from it, clear of any blended edge.
        QCOMPARE(flat.pixelColor(200, 40 + 12), QColor(Qt::red));  // 7 × 4 = 28 thick
        QCOMPARE(flat.pixelColor(200, 40 + 16), QColor(Qt::white));
        QCOMPARE(flat.pixelColor(380, 40), QColor(Qt::white));  // past the end cap at 360 + 14
        QFile::remove(*out);
    }

    void flattenGivesNothing_data() {
        QTest::addColumn<bool>("laidOut");
        QTest::addColumn<bool>("edited");
        QTest::newRow("not laid out") << false << true;
        QTest::newRow("no edits") << true << false;
    }
    void flattenGivesNothing() {
        QFETCH(bool, laidOut);
        QFETCH(bool, edited);
        // Each row breaks one condition and meets the other: a stroke without a canvas size, then
        // a canvas size without strokes or texts. Either alone must be enough to give no file.
        const QList<Stroke> strokes =
            edited ? QList<Stroke>{{Qt::red, 3, {{1, 1}}}} : QList<Stroke>{};
        const std::optional<QSizeF> canvas =
            laidOut ? std::optional<QSizeF>(QSizeF(300, 200)) : std::nullopt;
        QVERIFY(!EditorFlatten::_flattenEntry(picture({1200, 800}), canvas, strokes, {}));
    }

    void aBoxedTextIsBurntIn() {
        TextItem text;
        text.text = QStringLiteral("Sale");
        text.color = QColor(0xFFEB3B);
        text.hasBackground = true;
        text.position = {40, 40};
        const std::optional<QString> out = EditorFlatten::_flattenEntry(
            picture({600, 400}, Qt::blue), QSizeF(600, 400), {}, {text});
        QVERIFY(out);
        // Picture and canvas are both 600 × 400, so canvas points are picture pixels. The sample
        // at x 33 lies 7 left of the text's position and stays blue unless the box reaches out
        // that far.
        const QImage flat(*out);
        // The box's inner space, left of the text, is the yellow.
        QCOMPARE(flat.pixelColor(33, 45), QColor(0xFFEB3B));
        QFile::remove(*out);
    }

    void contrast_data() {
        QTest::addColumn<QColor>("box");
        QTest::addColumn<QColor>("ink");
        QTest::newRow("yellow") << QColor(0xFFEB3B) << QColor(Qt::black);
        QTest::newRow("blue") << QColor(0x2196F3) << QColor(Qt::white);
        QTest::newRow("white") << QColor(Qt::white) << QColor(Qt::black);
        // The closest case: its weighted brightness, 0.299 × 255 + 0.587 × 82 + 0.114 × 82, is
        // about 134 of 255, but white is expected. A plain cut at half brightness would fail this
        // row.
        QTest::newRow("red accent") << QColor(0xFF5252) << QColor(Qt::white);
    }
    void contrast() {
        QFETCH(QColor, box);
        QFETCH(QColor, ink);
        QCOMPARE(EditorRules::_contrastOf(box), ink);
        TextItem item;
        item.color = box;
        item.hasBackground = true;
        QCOMPARE(EditorRules::textColor(item), ink);
        // Without a box the item's colour is the ink itself; with one, that colour fills the box
        // and the ink is derived from it.
        item.hasBackground = false;
        QCOMPARE(EditorRules::textColor(item), box);
    }

    void textPosition_data() {
        QTest::addColumn<QPointF>("asked");
        QTest::addColumn<QSizeF>("canvas");
        QTest::addColumn<QPointF>("kept");
        QTest::newRow("inside") << QPointF(50, 60) << QSizeF(300, 200) << QPointF(50, 60);
        // The position is held 24 short of the right and bottom edges: 300 − 24 = 276 and 200 − 24
        // = 176.
        QTest::newRow("past the bottom right")
            << QPointF(400, 500) << QSizeF(300, 200) << QPointF(276, 176);
        QTest::newRow("above and left") << QPointF(-5, -9) << QSizeF(300, 200) << QPointF(0, 0);
        // Here 20 − 24 = −4 would put the upper limit below the lower one, and 0 has to win.
        QTest::newRow("a canvas under 24") << QPointF(10, 10) << QSizeF(20, 20) << QPointF(0, 0);
    }
    void textPosition() {
        QFETCH(QPointF, asked);
        QFETCH(QSizeF, canvas);
        QFETCH(QPointF, kept);
        QCOMPARE(EditorRules::clampTextPosition(asked, canvas), kept);
    }

    void textScale_data() {
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<qreal>("gesture");
        QTest::addColumn<qreal>("expected");
        QTest::newRow("still") << 1.0 << 1.0 << 1.0;
        // A gesture of 3.0 takes the scale from 1.0 to 1.1 only, so the gesture must not be
        // multiplied in directly.
        QTest::newRow("spread") << 1.0 << 3.0 << 1.1;
        QTest::newRow("floor") << 0.41 << 0.0 << 0.4;
        QTest::newRow("ceiling") << 5.9 << 20.0 << 6.0;
    }
    void textScale() {
        QFETCH(qreal, scale);
        QFETCH(qreal, gesture);
        QFETCH(qreal, expected);
        // QCOMPARE compares floating-point values with a tolerance, so rounding in the last digits
        // does not fail a row.
        QCOMPARE(EditorRules::pinchTextScale(scale, gesture), expected);
    }

    void aTapLeavesADotOfTheStrokeWidth() {
        QList<Stroke> strokes;
        // No extendStroke follows, so the stroke has a single point and the painter must still
        // draw it, as a disc 14 across.
        EditorRules::beginStroke(strokes, {50, 50}, Qt::black, 14);
        QImage canvas(100, 100, QImage::Format_RGB32);
        canvas.fill(Qt::white);
        QPainter p(&canvas);
        StrokesPainter::paint(p, strokes);
        p.end();
        QCOMPARE(canvas.pixelColor(50, 50), QColor(Qt::black));
        QCOMPARE(canvas.pixelColor(50 + 5, 50), QColor(Qt::black));
        QCOMPARE(canvas.pixelColor(50 + 8, 50), QColor(Qt::white));  // radius 7
        QCOMPARE(canvas.pixelColor(50, 50 - 8), QColor(Qt::white));
    }

    void aDragThatLeavesThePictureStaysOnItsEdge() {
        QList<Stroke> strokes;
        EditorRules::extendStroke(strokes, {10, 10}, {300, 200});  // no stroke yet: nothing
        QVERIFY(strokes.isEmpty());
        EditorRules::beginStroke(strokes, {-4, 150}, Qt::red, 7);  // the start is kept as it is
        // Later points are clamped to the 300 × 200 canvas on each axis, edges included: x 350
        // becomes 300, y 260 becomes 200, and (−20, −30) becomes (0, 0).
        EditorRules::extendStroke(strokes, {350, 150}, {300, 200});
        EditorRules::extendStroke(strokes, {120, 260}, {300, 200});
        EditorRules::extendStroke(strokes, {-20, -30}, {300, 200});
        QCOMPARE(strokes.last().points,
                 (QList<QPointF>{{-4, 150}, {300, 150}, {120, 200}, {0, 0}}));
    }

    void cropWritesACopy() {
        const QString source = picture({400, 300});
        // The rectangle runs from x 100 to 600, but the picture ends at 400, so 300 columns
        // remain. Its 100 rows fit from y 50.
        const std::optional<QString> out =
            EditorFlatten::cropToCopy(source, QRect(100, 50, 500, 100));
        QVERIFY(out);
        QVERIFY(*out != source);
        QCOMPARE(QImage(*out).size(), QSize(300, 100));  // kept inside the picture
        QCOMPARE(QImage(source).size(), QSize(400, 300));
        // This rectangle shares no pixel with the picture, so there is nothing to write and no
        // path comes back.
        QVERIFY(!EditorFlatten::cropToCopy(source, QRect(500, 500, 10, 10)));
        QFile::remove(*out);
    }

    void stylesCycle() {
        QStringList labels;
        TextFontStyle style = TextFontStyle::normal;
        // Five steps over four styles: the fifth label repeats the first only if the last style
        // leads back to normal.
        for (int i = 0; i < 5; ++i) {
            labels << labelOf(style);
            style = nextStyle(style);
        }
        QCOMPARE(labels, (QStringList{"Aa", "AA", "Sr", "Mo", "Aa"}));
        QCOMPARE(EditorPalette::colors().size(), size_t(10));
        QCOMPARE(EditorPalette::colors().at(4), QColor(0xFFEB3B));
    }
};

QTEST_MAIN(EditorRulesTest)
#include "test_editor_rules.moc"
