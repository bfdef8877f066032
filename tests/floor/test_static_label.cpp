#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include "restaurant/floor/StaticLabel.h"

// The cards' shaped labels against plain labels of the same text and sheet: the same sizes
// for the layouts and the same pixels, for texts on one line and wrapped, with an emoji,
// and for the texts they leave to the label (a padded badge, rich text).
class StaticLabelTest : public QObject {
    Q_OBJECT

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
        QCOMPARE(shaped->grab().toImage(), plain->grab().toImage());
    }
};

QTEST_MAIN(StaticLabelTest)
#include "test_static_label.moc"
