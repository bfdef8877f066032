#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include "components/StaticLabel.h"
#include "restaurant/floor/KitchenTicketLines.h"

// The cards' shaped labels against plain labels of the same text and sheet: the same sizes
// for the layouts and the same pixels, for texts on one line and wrapped, with an emoji,
// and for the texts they leave to the label (a padded badge, rich text).
class StaticLabelTest : public QObject {
    Q_OBJECT

    // The runs of rows that carry ink, top to bottom: one a line of text.
    static QList<QPair<int, int>> inkBands(const QImage &picture) {
        QList<QPair<int, int>> bands;
        const QRgb ground = picture.pixel(0, 0);
        bool inBand = false;
        for (int y = 0; y < picture.height(); ++y) {
            bool ink = false;
            for (int x = 0; x < picture.width() && !ink; ++x) {
                ink = qGray(picture.pixel(x, y)) + 60 < qGray(ground);
            }
            if (ink && !inBand) {
                bands.append({y, y});
            } else if (ink) {
                bands.last().second = y;
            }
            inBand = ink;
        }
        return bands;
    }

private Q_SLOTS:
    void likeALabel_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<int>("width");
        const QString small = QStringLiteral("color:#858597;font-size:12px;");
        QTest::newRow("seats with a chair")
            << QStringLiteral("🪑 5/6 seated") << small << false << 140;
        QTest::newRow("name, bold") << QStringLiteral("Guest 1")
                                    << QStringLiteral(
                                           "color:#334155;font-size:12px;"
                                           "font-weight:600;")
                                    << false << 90;
        QTest::newRow("wrapped over two lines")
            << QStringLiteral("No guest yet — tap \"Add Guest\" to start") << small << true << 130;
        QTest::newRow("wrapped, one line")
            << QStringLiteral("T3 + T7") << QStringLiteral("font-size:15px;font-weight:700;")
            << true << 120;
        // A kitchen note typed over several lines keeps them, wrapped or not.
        const QString note = QStringLiteral("extra spicy\nno onion\nकम चीनी");
        QTest::newRow("note on three lines") << note << small << false << 140;
        QTest::newRow("note on three lines, wrapped") << note << small << true << 140;
        QTest::newRow("padded badge") << QStringLiteral("OCCUPIED")
                                      << QStringLiteral(
                                             "color:#EC3B10;background:#FDE7E2;border-radius:6px;"
                                             "padding:2px 6px;font-size:10px;")
                                      << false << 80;
        QTest::newRow("rich text") << QStringLiteral("<b>T1</b> and T2") << small << false << 120;
        QTest::newRow("empty") << QString() << small << true << 60;
    }

    void likeALabel() {
        QFETCH(QString, text);
        QFETCH(QString, sheet);
        QFETCH(bool, wrap);
        QFETCH(int, width);
        // Under a parent with a sheet of its own, as on the cards.
        QWidget card;
        card.setStyleSheet(QStringLiteral("QWidget#Card{background:white;}"));
        card.setObjectName(QStringLiteral("Card"));
        auto *plain = new QLabel(text, &card);
        auto *shaped = new StaticLabel(text, &card);
        for (QLabel *label : {plain, static_cast<QLabel *>(shaped)}) {
            label->setStyleSheet(sheet);
            label->setWordWrap(wrap);
            label->ensurePolished();
        }
        QCOMPARE(shaped->sizeHint(), plain->sizeHint());
        QCOMPARE(shaped->minimumSizeHint(), plain->minimumSizeHint());
        QCOMPARE(shaped->heightForWidth(width), plain->heightForWidth(width));
        // Asked again (from the kept shapes) the answer stays.
        QCOMPARE(shaped->heightForWidth(width), plain->heightForWidth(width));
        // Taller than its text by an odd count, as in a guest's row: the text centres on a
        // half pixel.
        const int height = (wrap ? plain->heightForWidth(width) : plain->sizeHint().height()) + 3;
        plain->setGeometry(0, 0, width, height);
        shaped->setGeometry(0, height + 4, width, height);
        card.resize(width, 2 * height + 8);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        const QImage shapedPicture = shaped->grab().toImage();
        const QImage plainPicture = plain->grab().toImage();
        if (text.contains(QLatin1Char('\n'))) {
            // Lines laid out apart may land a pixel apart from the label's: the same lines,
            // each where the label puts it.
            const QList<QPair<int, int>> shapedLines = inkBands(shapedPicture);
            const QList<QPair<int, int>> plainLines = inkBands(plainPicture);
            QCOMPARE(shapedLines.size(), plainLines.size());
            for (qsizetype i = 0; i < plainLines.size(); ++i) {
                QVERIFY(qAbs(shapedLines[i].first - plainLines[i].first) <= 1);
                QVERIFY(qAbs(shapedLines[i].second - plainLines[i].second) <= 1);
            }
            return;
        }
        QCOMPARE(shapedPicture, plainPicture);
    }

    // A card's line with a line feed is drawn over the height it is given, not glued.
    void ticketLinesKeepLineBreaks() {
        KitchenTicketLines::Look look;
        look.ink = Qt::black;
        look.rule = Qt::white;
        KitchenTicketLines lines({QStringLiteral("2 x Dal\nno salt")}, look);
        lines.setAttribute(Qt::WA_OpaquePaintEvent, false);
        const int width = 200;
        lines.resize(width, lines.heightForWidth(width));
        QImage image(lines.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        lines.render(&image);
        int first = -1;
        int last = -1;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qGray(image.pixel(x, y)) < 128) {
                    first = first < 0 ? y : first;
                    last = y;
                    break;
                }
            }
        }
        QVERIFY(first >= 0);
        QFont face = lines.font();
        face.setPixelSize(look.pixelSize);
        QVERIFY2(last - first > QFontMetrics(face).height(),
                 qPrintable(QStringLiteral("ink from %1 to %2").arg(first).arg(last)));
    }
};

QTEST_MAIN(StaticLabelTest)
#include "test_static_label.moc"
