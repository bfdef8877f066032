#include <QImage>
#include <QLabel>
#include <QTest>
#include <QWidget>

#include "components/BandedLabel.h"

// A label drawn in bands against Qt's own drawing of the same label and style sheet: the
// bands must land on the same pixels, rounded borders and seen-through grounds included.

namespace {

QImage rendered(QLabel *label, const QString &sheet, const QSize &size) {
    QWidget host;
    host.setStyleSheet(QStringLiteral("QWidget#host { background: #0B141B; } ") + sheet);
    host.setObjectName(QStringLiteral("host"));
    host.setAttribute(Qt::WA_StyledBackground);
    host.resize(size + QSize(8, 8));
    label->setParent(&host);
    label->setObjectName(QStringLiteral("badge"));
    label->setText(QStringLiteral("PDF"));
    label->setAlignment(Qt::AlignCenter);
    label->setGeometry(QRect(QPoint(4, 4), size));
    host.ensurePolished();
    label->ensurePolished();
    QImage image(host.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    host.render(&image);
    return image;
}

}  // namespace

class BandedLabelTest : public QObject {
    Q_OBJECT
private slots:
    void drawsWhatQtDraws_data() {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QSize>("size");
        const QString badge = QStringLiteral(
            "QLabel#badge { color: #D32F2F; background: rgba(211, 47, 47, 0.14); "
            "border: 1px solid #D32F2F; border-radius: 8px; }");
        QTest::newRow("badge") << badge << QSize(36, 36);
        QTest::newRow("taller than many bands") << badge << QSize(60, 150);
        QTest::newRow("plain ground")
            << QStringLiteral("QLabel#badge { background: #DCE8F8; }") << QSize(120, 40);
        QTest::newRow("no sheet of its own") << QString() << QSize(36, 36);
    }
    void drawsWhatQtDraws() {
        QFETCH(QString, sheet);
        QFETCH(QSize, size);
        const QImage qt = rendered(new QLabel(), sheet, size);
        const QImage banded = rendered(new BandedLabel(), sheet, size);
        QCOMPARE(banded, qt);
    }

    void aRestyledLabelStaysBanded() {
        // A sheet set again polishes the label again; Qt must not draw the ground a second time.
        QWidget host;
        auto *label = new BandedLabel(&host);
        host.setStyleSheet(QStringLiteral("QLabel { background: red; border-radius: 6px; }"));
        label->ensurePolished();
        QVERIFY(!label->testAttribute(Qt::WA_StyledBackground));
        host.setStyleSheet(QStringLiteral("QLabel { background: blue; border-radius: 6px; }"));
        label->ensurePolished();
        QVERIFY(!label->testAttribute(Qt::WA_StyledBackground));
    }
};

QTEST_MAIN(BandedLabelTest)
#include "test_banded_label.moc"
