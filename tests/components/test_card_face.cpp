#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTest>

#include <algorithm>
#include <functional>

#include "components/CardFace.h"

// A card face against the same rounded card drawn whole with paths: the face is made of a
// corner picture and filled sides, and must land on the same pixels, seen-through borders
// and grounds included.

Q_DECLARE_METATYPE(CardLook)

namespace {

const QColor kGround(0xF8, 0xFA, 0xFC);

QImage drawn(const QSize &size, const std::function<void(QPainter &)> &paint) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(kGround);
    QPainter painter(&image);
    paint(painter);
    painter.end();
    return image;
}

// The card drawn whole as the corner picture is: the border ring and the fill inside it.
void drawReference(QPainter &painter, const QRect &rect, const CardLook &look) {
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF outer(rect);
    QPainterPath outside;
    outside.addRoundedRect(outer, look.radius, look.radius);
    if (look.borderWidth > 0 && look.border.isValid() && look.border.alpha() > 0) {
        const qreal w = look.borderWidth;
        QPainterPath inside;
        const qreal inner = std::max<qreal>(0, look.radius - w);
        inside.addRoundedRect(outer.adjusted(w, w, -w, -w), inner, inner);
        painter.fillPath(outside.subtracted(inside), look.border);
        painter.fillPath(inside, look.fill);
    } else {
        painter.fillPath(outside, look.fill);
    }
}

// The largest difference in any channel between the two pictures.
int largestDifference(const QImage &a, const QImage &b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest =
                std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return largest;
}

}  // namespace

class CardFaceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void facesLandOnTheCardsPixels_data() {
        QTest::addColumn<CardLook>("look");
        QTest::addColumn<QRect>("rect");
        // A floor card's see-through border, a merged card's wide one, a borderless guest
        // row, a tall kitchen card (filled in several bands), and the small dots drawn
        // from a picture of their own.
        QTest::newRow("see-through border")
            << CardLook{Qt::white, QColor(0x85, 0x85, 0x97, 77), 1, 14} << QRect(3, 2, 180, 120);
        QTest::newRow("wide border")
            << CardLook{Qt::white, QColor(0x8B, 0x5C, 0xF6), 2, 12} << QRect(0, 0, 150, 90);
        QTest::newRow("no border")
            << CardLook{QColor(0xF1, 0xF5, 0xF9), QColor(), 0, 8} << QRect(5, 5, 120, 30);
        QTest::newRow("tall card")
            << CardLook{QColor(0x1D, 0x26, 0x2C), QColor(0xE2, 0xE8, 0xF0), 1, 10}
            << QRect(1, 1, 90, 300);
        QTest::newRow("round dot")
            << CardLook{QColor(0x16, 0xA3, 0x4A), QColor(), 0, 5} << QRect(4, 4, 10, 10);
        QTest::newRow("square dot")
            << CardLook{QColor(0xFF, 0x8D, 0x28), QColor(), 0, 3} << QRect(2, 3, 10, 10);
    }

    void facesLandOnTheCardsPixels() {
        QFETCH(CardLook, look);
        QFETCH(QRect, rect);
        const QSize size(rect.right() + 4, rect.bottom() + 4);
        // Twice: the second face comes from the kept pictures.
        for (int round = 0; round < 2; ++round) {
            const QImage face =
                drawn(size, [&](QPainter &painter) { paintCardFace(painter, rect, look); });
            const QImage reference =
                drawn(size, [&](QPainter &painter) { drawReference(painter, rect, look); });
            QVERIFY2(largestDifference(face, reference) <= 2,
                     qPrintable(QStringLiteral("round %1 differs by %2")
                                    .arg(round)
                                    .arg(largestDifference(face, reference))));
        }
    }

    // A card that paints its own ground (the list's ground leaves it out) lands on the same
    // pixels as its face on that ground, whatever lay under it before.
    void groundUnderTheFace_data() {
        facesLandOnTheCardsPixels_data();
        QTest::newRow("book entry")
            << CardLook{Qt::white, QColor(211, 211, 211, 120), 1, 10} << QRect(0, 0, 400, 130);
        QTest::newRow("see-through fill")
            << CardLook{QColor(0x16, 0xA3, 0x4A, 15), QColor(), 0, 6} << QRect(2, 2, 200, 30);
    }

    void groundUnderTheFace() {
        QFETCH(CardLook, look);
        QFETCH(QRect, rect);
        const QSize size(rect.right() + 4, rect.bottom() + 4);
        const QImage onGround =
            drawn(size, [&](QPainter &painter) { paintCardFace(painter, rect, look); });
        const QImage onItsOwn = drawn(size, [&](QPainter &painter) {
            painter.fillRect(rect, Qt::magenta);
            paintCardGround(painter, rect, look, kGround);
            paintCardFace(painter, rect, look);
        });
        QCOMPARE(onItsOwn, onGround);
    }
};

QTEST_MAIN(CardFaceTest)
#include "test_card_face.moc"
