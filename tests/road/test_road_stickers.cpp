#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <memory>

#include "billdispatch/support/DispatchTestSupport.h"
#include "catalogue/itemlist/widgets/InvoiceProductList.h"
#include "components/InvoiceButtonTheme.h"
#include "labels/screens/GenerateBarcode.h"
#include "labels/screens/PreviewBarcodeScreen.h"
#include "labels/support/LabelStreamDump.h"
#include "printing/NetworkPrinter.h"
#include "printing/SavedPrintersStore.h"
#include "road/support/RoadSupport.h"

using namespace road;

// Stickers for the shelf: the More menu's "Generate barcode", an item ticked, its stickers
// printed on the shop's label printer (a listener of ours); the printed barcode reads back
// as the code the server keeps for the item.
class RoadStickersTest : public QObject {
    Q_OBJECT

    RoadApp m_app;
    std::unique_ptr<dispatchtest::LoopbackPrinter> m_printer;

    static QJsonObject rowAtServer(qint64 stockId) { return stockRows().value(stockId); }

private Q_SLOTS:
    void initTestCase() {
        m_printer = std::make_unique<dispatchtest::LoopbackPrinter>();
        QVERIFY(m_printer->listening());
        NetworkPrinter::setPort(m_printer->port());
        const QString error = m_app.start();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(m_app.signIn(QStringLiteral("9800000000")));
        // The shop's label printer, on this machine, set up as the printer settings keep it.
        bool saved = false;
        SavedPrintersStore::upsert(
            QStringLiteral("Shelf printer"), QStringLiteral("wifi"),
            {.ip = QString("127.0.0.1"), .mac = std::nullopt, .sysName = std::nullopt},
            [&saved](const SavedPrinter &printer) {
                SavedPrintersStore::setRolePrinterId(QStringLiteral("label"), printer.id,
                                                     [&saved] { saved = true; });
            });
        QVERIFY(QTest::qWaitFor([&saved] { return saved; }, 5000));
    }

    void stickersPrintTheSavedCode() {
        auto *list = qobject_cast<InvoiceProductList *>(m_app.openFromMore(
            QStringLiteral("Generate barcode"), QStringLiteral("InvoiceProductList")));
        QVERIFY(list);
        QTRY_VERIFY_WITH_TIMEOUT(list->body() == InvoiceProductList::Body::Items, 15000);
        QLineEdit *search = list->searchField();
        search->setFocus();
        QTest::keyClicks(search, QStringLiteral("Poha"));
        int row = -1;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                row = -1;
                const QList<StockRow> &items = list->shownItems();
                for (int i = 0; i < items.size() && row < 0; ++i) {
                    if (items.at(i)->product_name.value_or(QString()).startsWith(u"Poha")) {
                        row = i;
                    }
                }
                return row >= 0 && !list->partRect(row, itemlist::CardHit::Checkbox).isNull();
            }(),
            10000);
        const qint64 stockId = list->shownItems().at(row)->stock_id.value_or(0);
        QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {},
                          list->partRect(row, itemlist::CardHit::Checkbox).center());
        QTRY_VERIFY(list->continueBarShown());
        QVERIFY(m_app.shot(QStringLiteral("sticker-items")));
        QVERIFY(click(list->findChild<QPushButton *>(QStringLiteral("continueBar"))));

        auto *selection = shownOf<GenerateBarcode>(10000);
        QVERIFY(selection);
        QTRY_COMPARE_WITH_TIMEOUT(
            selection->findChild<QLabel *>(QStringLiteral("totalProducts"))->text(),
            QStringLiteral("1 Items"), 10000);
        QVERIFY(m_app.shot(QStringLiteral("sticker-selection")));
        auto *action = selection->findChild<InvoiceButtonTheme *>(QStringLiteral("stickerAction"));
        QVERIFY(action && action->trailing());
        QVERIFY(click(action->trailing()));

        auto *preview = shownOf<PreviewBarcodeScreen>(15000);
        QVERIFY(preview);
        // Saved first: the server keeps the code the sticker carries.
        QString saved;
        QTRY_VERIFY_WITH_TIMEOUT(
            !(saved = rowAtServer(stockId).value(QStringLiteral("barcode")).toString()).isEmpty(),
            10000);
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("printBar"), 100) != nullptr, 10000);
        QTest::qWait(300);
        QVERIFY(m_app.shot(QStringLiteral("sticker-preview")));
        QVERIFY(click(shown(QStringLiteral("printBar"))));
        QTRY_VERIFY_WITH_TIMEOUT(!m_printer->jobs().isEmpty(), 15000);
        QTest::qWait(500);
        const QByteArray label = m_printer->jobs().first();
        // The label as the printer would draw it, at 8 dots a millimetre, read back.
        const labelstream::TsplPicture picture = labelstream::renderTspl(label, 8);
        QVERIFY2(!picture.image.isNull(), qPrintable(labelstream::dump(label).left(400)));
        QCOMPARE(labelstream::decodeBarcode(picture.image), saved);
        QVERIFY(m_app.shot(QStringLiteral("stickers-printed")));
    }
};

QTEST_MAIN(RoadStickersTest)
#include "test_road_stickers.moc"
