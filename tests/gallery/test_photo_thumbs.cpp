/*
 * Writes a checkerboard PNG into a temporary directory, has PhotoThumbs::render shrink it to JPEG
 * bytes, then decodes those and samples their colours on a grid.
 */
#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include "media/gallery/library/PhotoThumbs.h"

// A thumbnail shows a picture's colours: a 1-bit palette picture of alternating red and
// blue pixels shrinks to their blend, not to a hatch of single pixels.
class PhotoThumbsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void oneBitPictureShrinksToItsColours() {
        QImage picture(240, 180, QImage::Format_Mono);
        picture.setColorTable({qRgb(220, 30, 30), qRgb(30, 30, 220)});
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                // On a 1-bit image setPixel takes an index into the colour table: 0 is the red
                // entry, 1 the blue one.
                picture.setPixel(x, y, (x + y) % 2);
            }
        }
        const QString path = m_dir.filePath(QStringLiteral("checker.png"));
        QVERIFY(picture.save(path, "PNG"));
        const std::optional<QByteArray> bytes =
            PhotoThumbs::render(path, AssetType::image, QSize(60, 60), 95);
        QVERIFY(bytes);
        const QImage thumb = QImage::fromData(*bytes, "JPEG");
        QCOMPARE(thumb.size(), QSize(60, 60));
        for (int y = 5; y < 55; y += 7) {
            for (int x = 5; x < 55; x += 7) {
                const QColor c = thumb.pixelColor(x, y);
                // A full blend of the two colours is about (125, 30, 125), so red and blue nearly
                // match; an unblended pixel has them 190 apart and fails the limit of 50.
                QVERIFY2(qAbs(c.red() - c.blue()) < 50 && c.red() > 80 && c.blue() > 80,
                         qPrintable(QStringLiteral("(%1,%2) is %3").arg(x).arg(y).arg(c.name())));
            }
        }
    }
};

QTEST_MAIN(PhotoThumbsTest)
#include "test_photo_thumbs.moc"
