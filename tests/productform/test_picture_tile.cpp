#include <QPainter>
#include <QPainterPath>
#include <QTest>

#include "catalogue/productform/ProductPictureTile.h"
#include "components/DashedBorder.h"

// The form's add tile and picture cells draw the kit's dashed outline: the same pixels as
// the kit's border on the same box, a dash on each corner.
class PictureTileTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void dashedTileDrawsTheKitsOutline() {
        ProductPictureTile tile(false, true);
        QImage shown(tile.size(), QImage::Format_ARGB32_Premultiplied);
        shown.fill(Qt::transparent);
        tile.render(&shown, QPoint(), QRegion(), QWidget::DrawChildren);

        QImage expected(tile.size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        {
            QPainter p(&expected);
            p.setRenderHint(QPainter::Antialiasing);
            const QRectF box = QRectF(tile.rect()).adjusted(1, 1, -1, -1);
            QPainterPath clip;
            clip.addRoundedRect(box, 8, 8);
            p.fillPath(clip, QColor(0xF2, 0xF2, 0xF5));
            DashedBorder(DashedBorder::Side{QColor(0x9E, 0x9E, 0xA8), 1})
                .paint(p, box, CornerRadii::all(8));
        }
        shown.save(QStringLiteral("product-add-tile.png"));
        QCOMPARE(shown, expected);
    }
};

QTEST_MAIN(PictureTileTest)
#include "test_picture_tile.moc"
