/*
 * Works the label designer with clicks and typing and checks the design it keeps and the bytes it
 * sends. A TCP listener on the loopback, or a callback the test holds back, plays the printer.
 * Designers opened by openDesigner get their target from m_next, while the More menu test goes
 * through the real picker. Expected jobs are built from the screen's own design, settings and rows
 * with LabelRenderer and LabelCommands, then compared with what arrived. The port, the notice
 * presenter and the panel stack are process-wide, so cleanup puts them back after each test.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <bit>

#include "LabelScreensTestSupport.h"
#include "core/base/Notices.h"
#include "labels/LabelCommands.h"
#include "labels/LabelRenderer.h"
#include "labels/LabelTarget.h"
#include "labels/screens/LabelDesignerParts.h"
#include "printerscreens/RolePrinterPickerSheet.h"
#include "printing/NetworkPrinter.h"
#include "printing/SavedPrintersStore.h"
#include "ui/NoticeHost.h"

using namespace labelscreentest;

namespace {

const QString kToken = QStringLiteral("label-printing-test");
constexpr qint64 kBusiness = 7402;

// A label printer on the loopback: what each connection sent; after `accept` connections
// it stops listening, so the next send is refused.
class LoopbackPrinter {
public:
    // Port 0 lets the system pick a free port, which is then stored in NetworkPrinter for the
    // whole process. Build the printer before calling targetTo, which reads that port.
    explicit LoopbackPrinter(int accept = 1000) : m_accept(accept) {
        QVERIFY(m_server.listen(QHostAddress::LocalHost, 0));
        m_port = m_server.serverPort();
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *peer = m_server.nextPendingConnection()) {
                // The index is fixed when the peer is accepted, so data that comes in several
                // pieces is joined under its own connection. A reference into the list would not
                // do, as a later append can move the entries.
                const qsizetype index = received.size();
                received.append(QByteArray());
                QObject::connect(peer, &QTcpSocket::readyRead,
                                 [this, peer, index] { received[index] += peer->readAll(); });
                QObject::connect(peer, &QTcpSocket::disconnected, [this] { ++closed; });
                // With accept 1 the first peer brings the size to 1 and the listener closes. The
                // peer's own socket stays open, so its bytes still come in.
                if (received.size() >= m_accept) {
                    m_server.close();
                }
            }
        });
        NetworkPrinter::setPort(m_port);
    }
    QList<QByteArray> received;
    int closed = 0;

private:
    QTcpServer m_server;
    int m_accept;
    quint16 m_port = 0;
};

// The port is read here, not at send time, and the lambda holds its own copy of the target, so the
// result can be kept by a screen after this call has returned.
MoreLabelTarget targetTo(const QString &name) {
    const LabelTarget target =
        LabelTarget::network(name, QStringLiteral("127.0.0.1"), NetworkPrinter::port());
    return {name, [target](const QByteArray &bytes, Completion<bool> sent) {
                target.send(bytes, std::move(sent));
            }};
}

// Reads the design, settings and copies as they stand at the call, so call it after the last edit
// that should be on the label.
QByteArray expectedTspl(const LabelDesignerScreen *d, const LabelData &row) {
    QStringList warnings;
    const QImage image = LabelRenderer::render(d->_design, row, d->_settings.dpm, warnings);
    return LabelCommands::tspl(image, d->_design, d->_settings, d->_settings.copies);
}

// The same TSPL job: every command line equal and the pictures within 0.2 % of their bits,
// as the engine's own stream tests hold them (glyph edges are not drawn bit for bit alike).
bool sameLabel(const QByteArray &got, const QByteArray &want) {
    // In TSPL, BITMAP is followed by x, y, width, height and mode, each ended by a comma, and then
    // by raw bytes; the picture therefore starts just after the fifth comma. Without a BITMAP the
    // start is -1, the loop is skipped and the check below answers false.
    const qsizetype start = want.indexOf("BITMAP");
    qsizetype data = start;
    for (int comma = 0; comma < 5 && data >= 0; ++comma) {
        data = want.indexOf(',', data) + 1;
    }
    // Searched from the end because the picture is binary and might hold these same bytes by
    // chance.
    const qsizetype end = want.lastIndexOf("\r\nPRINT");
    // Equal sizes are required first, which also lets the loop below index both arrays with one
    // counter.
    if (start < 0 || end < 0 || got.size() != want.size() || got.left(data) != want.left(data) ||
        got.mid(end) != want.mid(end)) {
        return false;
    }
    qsizetype differing = 0;
    for (qsizetype i = data; i < end; ++i) {
        // std::popcount takes unsigned types only, and the XOR of two chars is an int, so it is
        // cut back to one byte.
        differing += std::popcount(quint8(got[i] ^ want[i]));
    }
    // 0.2 % is one bit in 500. A picture of 10'000 bytes has 80'000 bits: 159 differing bits give
    // 79'500 and pass, 160 give 80'000 and fail. An empty picture fails too, since 0 < 0 is false.
    return differing * 500 < (end - data) * 8;
}

// The caption doubles as the object name. The index counts visible slots only, from 0, and one
// past the end gives null.
LabelFieldSlot *slotNamed(QWidget *root, const QString &caption, int index = 0) {
    QList<LabelFieldSlot *> found;
    for (LabelFieldSlot *slot : root->findChildren<LabelFieldSlot *>(caption)) {
        if (slot->isVisible()) {
            found << slot;
        }
    }
    return index < found.size() ? found[index] : nullptr;
}

// Finds the slot anew on each call, so no pointer is kept across edits that may rebuild the
// fields.
void typeInSlot(QWidget *root, const QString &caption, const QString &text, int index = 0) {
    LabelFieldSlot *slot = slotNamed(root, caption, index);
    QVERIFY2(slot, qPrintable(caption));
    retype(slot->editor(), text);
}

// The element pills on screen; new pills show on the next turn of the event loop.
QList<QPushButton *> pillButtons(LabelDesignerScreen *d) {
    return allShown<QPushButton>(d->findChild<QWidget *>("elementPills"));
}

// The tests read this order as the order of the elements in the design.
QStringList pills(LabelDesignerScreen *d) {
    QStringList texts;
    for (QPushButton *pill : pillButtons(d)) {
        texts << pill->text();
    }
    return texts;
}

}  // namespace

// Qt Test runs init and cleanup around each test and around each data row, so the members below
// start fresh every time, apart from the temporary directory.
class LabelPrintingTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<Window> m_window;
    QStringList m_snacks;
    // How often the screen has asked for a target; it tells a kept printer from one asked for
    // again.
    int m_resolves = 0;
    std::optional<MoreLabelTarget> m_next;  // what the fake resolver answers

    // Null means that no designer showed. The wait for _loaded ends after 3 s whatever its
    // outcome, so a designer is returned even if loading has not finished.
    LabelDesignerScreen *openDesigner(bool withResolver = true) {
        m_window->nav()->pushPage("base", [](QWidget *) { return new QWidget(); });
        MoreLabelTargetResolver resolver;
        if (withResolver) {
            // Answers within the same call and reads m_next at that moment, so a test can change
            // the answer after the screen is open. An empty m_next plays a user who chose no
            // printer.
            resolver = [this](bool, Completion<std::optional<MoreLabelTarget>> done) {
                ++m_resolves;
                done(m_next);
            };
        }
        m_window->nav()->pushPage("designer", [resolver](QWidget *parent) {
            return new LabelDesignerScreen(kBusiness, std::nullopt, resolver, parent);
        });
        auto *d = m_window->waitFor<LabelDesignerScreen>();
        if (d) {
            (void)QTest::qWaitFor([d] { return d->_loaded; }, 3000);
        }
        return d;
    }
    void setBulk(LabelDesignerScreen *d, const QString &text) {
        auto *bulk = d->findChild<QPlainTextEdit *>("bulk");
        bulk->setFocus();
        bulk->selectAll();
        QTest::keyClick(bulk, Qt::Key_Backspace);
        for (const QString &line : text.split('\n')) {
            // Return is pressed only when there is text to break from. "A1\nB2" becomes A1,
            // Return, B2, while "" splits into one empty line and leaves the field empty.
            if (!bulk->toPlainText().isEmpty()) {
                QTest::keyClick(bulk, Qt::Key_Return);
            }
            QTest::keyClicks(bulk, line);
        }
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        startApp(m_dir.filePath("preferences.json"));
        RolePrinterPickerSheet::install();
    }
    void init() {
        prepare(kToken, kBusiness);
        // Edits stored by an earlier test would otherwise still be there when the next designer
        // opens, and tests such as editing count on the seven elements of the starting design.
        PrefStore::remove(QString::fromLatin1(LabelDesignerScreen::kWorkingCopyKey));
        m_snacks.clear();
        setNoticePresenter([this](const Notice &notice) { m_snacks << notice.text; });
        m_resolves = 0;
        m_next.reset();
        m_window = std::make_unique<Window>();
    }
    void cleanup() {
        // The window goes first, so no page is left alive while the state below is reset.
        m_window.reset();
        // The presenter set in init captures this test object, so it is taken out again.
        setNoticePresenter({});
        // The test's LoopbackPrinter is a local and already gone here; its port would lead
        // nowhere.
        NetworkPrinter::setPort(NetworkPrinter::kDefaultPort);
        appContainer().read(panelNavProvider)->reset();
    }

    // As a user: More → "Label printer" → "+ New setting", an element dragged, a barcode
    // added, two bulk rows, a saved network printer chosen, "Print labels".
    void fromTheMoreMenuToTwoLabels() {
        LoopbackPrinter printer;
        for (const char *ip : {"127.0.0.1", "127.0.0.2"}) {
            commontest::Done saved;
            SavedPrintersStore::upsert(
                QString("Shelf ") + ip, "wifi",
                {.ip = QString(ip), .mac = std::nullopt, .sysName = std::nullopt},
                [&saved](const SavedPrinter &) { ++saved.calls; });
            QVERIFY(saved.wait());
        }
        // Set before the list page is opened, so that its request meets an account without label
        // printers.
        QVERIFY(businesstest::script(kToken, "label_printers",
                                     {.fixture = "label_printers/label_printers_empty.json"}));
        LabelPrinterListScreen *list = m_window->openFromMore();
        QVERIFY(list);
        click(list->findChild<QPushButton *>("newSetting"));
        auto *d = m_window->waitFor<LabelDesignerScreen>();
        QVERIFY(d);
        QTRY_VERIFY(d->_loaded);

        // Drag the last element (the date text at 2, 40.5 in template 0) by 10 mm right.
        LabelPreviewCanvas *canvas = d->previewCanvas();
        // Positions are worked out from labelBox and scale, so the canvas has to be scrolled into
        // place and laid out before either is read.
        d->findChild<QScrollArea *>("designerScroll")->ensureWidgetVisible(canvas);
        QVERIFY(widgetwaits::laidOut(canvas));
        const QRectF box = canvas->labelBox();
        // scale() is in millimetres per pixel, so its inverse is pixels per millimetre: a scale of
        // 0.125 makes 8 pixels of each millimetre and a drag of 80 pixels.
        const double px = 1 / canvas->scale();
        const LabelEl last = d->_design.elements.last();
        // Grabs inside the element, not at its corner: for an element at (2, 40.5) the press lands
        // at (7, 41.5) mm.
        const QPoint grab = (box.topLeft() + QPointF(last.x + 5, last.y + 1) * px).toPoint();
        QTest::mousePress(canvas, Qt::LeftButton, {}, grab);
        QCOMPARE(d->_sel, int(d->_design.elements.size()) - 1);
        // Built by hand so that the event carries the held left button and keeps the fraction of a
        // pixel.
        QMouseEvent move(QEvent::MouseMove, grab + QPointF(10 * px, 0), canvas->mapToGlobal(grab),
                         Qt::NoButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(canvas, &move);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, grab + QPoint(int(10 * px), 0));
        // Not compared for equality, because the stored position is rounded to 0.1 mm, as the
        // dragging test shows.
        QVERIFY(std::abs(d->_design.elements.last().x - (last.x + 10)) <= 0.15);
        QVERIFY(!d->_dragOffset);

        click(d->findChild<QPushButton *>("pill:+ Barcode"));
        QCOMPARE(d->_design.elements.last().type, QStringLiteral("barcode"));
        setBulk(d, "1001|Blue Pen|10\n1002|Notebook|40");
        QCOMPARE(d->_items().size(), 2);

        click(d->findChild<QPushButton *>("selectPrinter"));
        auto *picker = m_window->waitFor<RolePrinterPickerSheet>();
        QVERIFY(picker);
        QCOMPARE(picker->findChild<QLabel *>("title")->text(),
                 QStringLiteral("Select Label Printer"));
        m_window->shoot(QStringLiteral("label_role_picker"));
        click(picker->findChildren<QWidget *>("printerTile").first());
        QTRY_COMPARE(d->findChild<QLabel *>("printerName")->text(),
                     QStringLiteral("Shelf 127.0.0.1"));
        QCOMPARE(d->findChild<QPushButton *>("selectPrinter")->text(), QStringLiteral("Change"));

        // Built before the click, so the jobs are held to the design as the user left it.
        const QList<QByteArray> before{expectedTspl(d, d->_items()[0]),
                                       expectedTspl(d, d->_items()[1])};
        click(d->findChild<QPushButton *>("printLabels"));
        QTRY_COMPARE_WITH_TIMEOUT(d->_log.size(), 2, 8000);
        QCOMPARE(d->_log, QStringList({"Sent: 1001", "Sent: 1002"}));
        QCOMPARE(printer.received.size(), 2);
        const QList<LabelData> rows = d->_items();
        for (int i = 0; i < 2; ++i) {
            // "Sent" in the log does not prove that the listener has read the last piece, so the
            // full size is awaited before the bytes are compared.
            QTRY_COMPARE(printer.received[i].size(), before[i].size());
            QVERIFY(sameLabel(printer.received[i], before[i]));
        }
        // The two rows must fail the same comparison, which shows that its tolerance does not hide
        // a wrong row.
        QVERIFY(!sameLabel(printer.received[0], printer.received[1]));
        QTRY_COMPARE(d->findChild<QPushButton *>("printLabels")->text(),
                     QStringLiteral("Print labels"));
        m_window->shoot(QStringLiteral("label_designer_printed"));
    }

    // The second of three sends refused: its log line, the snack bar, no third send.
    void aRefusedSendEndsTheRun() {
        LoopbackPrinter printer(1);
        m_next = targetTo("Loop");
        LabelDesignerScreen *d = openDesigner();
        QVERIFY(d);
        setBulk(d, "A1\nB2\nC3");
        click(d->findChild<QPushButton *>("printLabels"));
        // Waits for both conditions, as the second log line may be written before the run has
        // finished and the button has its text back.
        QTRY_VERIFY_WITH_TIMEOUT(d->_log.size() == 2 && !d->_busy, 10000);
        QCOMPARE(d->_log, QStringList({"Sent: A1", "FAILED: B2"}));
        QCOMPARE(NoticeHost::forWindow(m_window->nav())->currentSnackBarText(),
                 QStringLiteral("Print failed. Check the printer connection."));
        QTest::qWait(200);  // nothing more is to be printed: a bounded look
        QCOMPARE(printer.received.size(), 1);
        QCOMPARE(d->findChild<QPushButton *>("printLabels")->text(),
                 QStringLiteral("Print labels"));
    }

    // "ESC/POS (bill)" prints raster; the test border and the calibration bytes.
    void escposBorderAndCalibrate() {
        LoopbackPrinter printer;
        m_next = targetTo("Loop");
        LabelDesignerScreen *d = openDesigner();
        QVERIFY(d);
        // With no bulk text the screen prints a single row made from its sample fields, hence the
        // one log line with the sample code further down.
        setBulk(d, "");
        auto *lang = d->findChild<QComboBox *>("printerLanguage");
        lang->setCurrentIndex(1);
        // setCurrentIndex does not emit activated, which Qt keeps for choices made by the user, so
        // the signal is sent by hand.
        Q_EMIT lang->activated(1);
        QCOMPARE(d->_settings.lang, QStringLiteral("escpos"));
        click(d->findChild<QPushButton *>("printLabels"));
        QTRY_COMPARE_WITH_TIMEOUT(printer.received.size(), 1, 8000);
        QTRY_VERIFY(!d->_busy);
        QStringList warnings;
        const QImage label =
            LabelRenderer::render(d->_design, d->_items()[0], d->_settings.dpm, warnings);
        QTRY_COMPARE(printer.received[0], LabelCommands::escpos(label, d->_settings, 1));
        QCOMPARE(d->_log, QStringList({"Sent: 123456789012"}));

        typeInSlot(d, "Copies", "3");
        QCOMPARE(d->_settings.copies, 3);
        click(d->findChild<QPushButton *>("testBorder"));
        QTRY_COMPARE_WITH_TIMEOUT(printer.received.size(), 2, 8000);
        const QImage border = LabelDesignerScreen::testBorderImage(d->_design, 8);
        // Copies is 3 by now, yet the expected job is built with 1: the test border goes out once
        // whatever the field says.
        QTRY_COMPARE(printer.received[1], LabelCommands::escpos(border, d->_settings, 1));
        QTRY_COMPARE(d->_log.last(),
                     QStringLiteral("Test border sent. All 4 corners should be inside the label."));

        click(d->findChild<QPushButton *>("calibrate"));
        QTRY_COMPARE_WITH_TIMEOUT(printer.received.size(), 3, 8000);
        QTRY_COMPARE(printer.received[2], LabelCommands::calibrate(d->_design, d->_settings));
        QTRY_COMPARE(d->_log.last(),
                     QStringLiteral("Calibrate sent. Printer will feed 2-3 labels, please wait."));
        QCOMPARE(m_resolves, 1);  // the target is kept
        d->findChild<QScrollArea *>("designerScroll")
            ->ensureWidgetVisible(d->findChild<QWidget *>("printLog"));
        m_window->shoot(QStringLiteral("label_designer_log"));
    }

    // dpm is dots per millimetre: 203 / 25.4 is about 8 and 300 / 25.4 about 12. bar is the
    // border's thickness in dots, near 0.4 mm in both rows.
    void testBorderImage_data() {
        QTest::addColumn<int>("dpm");
        QTest::addColumn<int>("bar");
        QTest::newRow("203 dpi") << 8 << 3;
        QTest::newRow("300 dpi") << 12 << 5;
    }
    void testBorderImage() {
        QFETCH(int, dpm);
        QFETCH(int, bar);
        LabelDesign design;
        design.width = 50;
        design.height = 25;
        const QImage image = LabelDesignerScreen::testBorderImage(design, dpm);
        QCOMPARE(image.size(), QSize(50 * dpm, 25 * dpm));
        const auto dark = [&image](int x, int y) { return qGray(image.pixel(x, y)) < 128; };
        // A quarter of the way along, clear of the corners and of the text in the middle. Each
        // side is checked at its last dark dot and the first light one, so a bar one dot too thick
        // or thin fails: with bar 3 and height 200, row 2 is dark and row 3 light, row 197 dark
        // and row 196 light.
        const int midX = image.width() / 4;
        QVERIFY(dark(midX, bar - 1) && !dark(midX, bar));
        QVERIFY(dark(midX, image.height() - bar) && !dark(midX, image.height() - bar - 1));
        const int midY = image.height() / 4;
        QVERIFY(dark(bar - 1, midY) && !dark(bar, midY));
        QVERIFY(dark(image.width() - bar, midY) && !dark(image.width() - bar - 1, midY));
        int inked = 0;  // the size text in the middle
        // Starts and ends inside the side bars so that their ink is not counted: x runs from 3 to
        // 396 for a width of 400 and a bar of 3.
        for (int x = bar; x < image.width() - bar; ++x) {
            inked += dark(x, image.height() / 2) ? 1 : 0;
        }
        QVERIFY(inked > 10);
    }

    // While a print runs, "Test border" and "Calibrate" send nothing.
    void toolsWaitForAPrint() {
        LoopbackPrinter printer;
        std::vector<Completion<bool>> held;
        // Keeps the callback instead of calling it, which holds the print between a send and its
        // answer for as long as the test needs.
        m_next = MoreLabelTarget{"Held", [&held](const QByteArray &, Completion<bool> sent) {
                                     held.push_back(std::move(sent));
                                 }};
        LabelDesignerScreen *d = openDesigner();
        QVERIFY(d);
        click(d->findChild<QPushButton *>("printLabels"));
        QTRY_COMPARE(held.size(), size_t(1));
        QVERIFY(d->_busy);
        QCOMPARE(d->findChild<QPushButton *>("printLabels")->text(), QStringLiteral("Printing..."));
        click(d->findChild<QPushButton *>("testBorder"));
        click(d->findChild<QPushButton *>("calibrate"));
        click(d->findChild<QPushButton *>("printLabels"));
        QTest::qWait(100);  // no second print is to start: a bounded look
        QCOMPARE(held.size(), size_t(1));
        // The second row is sent only after the first is answered, so answering by hand steps
        // through the run.
        held[0](true);
        QTRY_COMPARE(held.size(), size_t(2));
        held[1](true);
        QTRY_VERIFY(!d->_busy);
        // Two lines and no more: the clicks made during the run were dropped, not saved up for
        // later.
        QCOMPARE(d->_log, QStringList({"Sent: 1001", "Sent: 1002"}));
    }

    // "Change" cancelled keeps the printer; no printer at all prints nothing.
    void cancelledChangeKeepsTheTarget() {
        LoopbackPrinter printer;
        LabelDesignerScreen *d = openDesigner();
        QVERIFY(d);
        // m_next is still empty from init, so this press asks for a printer and gets none.
        click(d->findChild<QPushButton *>("printLabels"));
        QTest::qWait(100);  // nothing is to be printed: a bounded look
        QVERIFY(d->_log.isEmpty() && !d->_busy && printer.received.isEmpty());
        m_next = targetTo("First");
        click(d->findChild<QPushButton *>("selectPrinter"));
        QTRY_COMPARE(d->findChild<QLabel *>("printerName")->text(), QStringLiteral("First"));
        m_next.reset();
        click(d->findChild<QPushButton *>("selectPrinter"));
        // The three requests are the print press, the choice of "First" and this cancelled change.
        // Waiting for the count proves that the last one was really asked before the name is
        // checked.
        QTRY_COMPARE_WITH_TIMEOUT(m_resolves, 3, 5000);
        widgetwaits::runQueued();
        QCOMPARE(d->findChild<QLabel *>("printerName")->text(), QStringLiteral("First"));
    }

    // Gap steps and typed values, darkness rounding and clamping.
    void printSettingsFields() {
        LabelDesignerScreen *d = openDesigner(false);
        QVERIFY(d);
        // One press takes 9.8 to 10 and, below, 0.3 to 0. Typing is not held to 10: a typed 12 is
        // kept.
        typeInSlot(d, "Sticker gap mm (0=continuous)", "9.8");
        click(d->findChild<QPushButton *>("gapPlus"));
        QCOMPARE(d->_settings.gap, 10.0);
        QCOMPARE(slotNamed(d, "Sticker gap mm (0=continuous)")->editor()->text(),
                 QStringLiteral("10"));
        typeInSlot(d, "Sticker gap mm (0=continuous)", "0.3");
        click(d->findChild<QPushButton *>("gapMinus"));
        QCOMPARE(d->_settings.gap, 0.0);
        typeInSlot(d, "Sticker gap mm (0=continuous)", "12");
        QCOMPARE(d->_settings.gap, 12.0);
        // 20 is cut to 15, -3 is raised to 0 and 7.5 is rounded up to 8. The typing passes through
        // states such as a lone "-", and only the value at the end is checked.
        const QList<std::pair<QString, int>> darkness{{"20", 15}, {"-3", 0}, {"7.5", 8}};
        for (const auto &[typed, kept] : darkness) {
            typeInSlot(d, "Darkness (0-15)", typed);
            QCOMPARE(d->_settings.darkness, kept);
        }
    }

    void items_data() {
        QTest::addColumn<QString>("bulk");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("rows");  // "code|name|price|extra"
        // Lines of blanks count as no bulk text, so the one row comes from the sample fields. The
        // code is trimmed to "C9", while the name keeps its leading blanks.
        QTest::newRow("blank lines") << " \n\n  \n"
                                     << "  C9  "
                                     << "  Pen" << QStringList{"C9|  Pen|\u20B9 199|MY SHOP"};
        // Once there is a bulk row, missing pieces stay empty and are not filled from the sample
        // fields.
        QTest::newRow("two pieces") << "A1|Pen"
                                    << "x"
                                    << "y" << QStringList{"A1|Pen||"};
        // Pieces are trimmed, a fifth one is dropped, and " Z " alone still makes a row with just
        // a code.
        QTest::newRow("blanks and a fifth") << "  A | B | C | D | E \n Z "
                                            << "x"
                                            << "y" << QStringList{"A|B|C|D", "Z|||"};
    }
    void items() {
        QFETCH(QString, bulk);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QStringList, rows);
        LabelDesignerScreen *d = openDesigner(false);
        QVERIFY(d);
        // Set directly, not typed, because _items reads these members when it is called; blanks
        // and line breaks get there unchanged.
        d->_bulk = bulk;
        d->_sampleCode = code;
        d->_sampleName = name;
        QStringList got;
        for (const LabelData &row : d->_items()) {
            got << row["code"] + '|' + row["name"] + '|' + row["price"] + '|' + row["extra"];
            QCOMPARE(row["date"], labelToday());
        }
        QCOMPARE(got, rows);
    }

    // The design section's pills and the size fields, by clicks and typing.
    void editing() {
        LabelDesignerScreen *d = openDesigner(false);
        QVERIFY(d);
        QTRY_COMPARE(pills(d).size(), 7);
        QCOMPARE(pills(d).first(), QStringLiteral("1. rect"));
        QCOMPARE(pills(d).mid(1, 2), QStringList({"2. text: {extra}", "3. line"}));
        // The pill shows only the start of a longer text, here its first 10 characters.
        QCOMPARE(pills(d).last(), QStringLiteral("7. text: Date: {dat"));
        QCOMPARE(pills(d).size(), 7);
        d->findChild<QScrollArea *>("designerScroll")
            ->ensureWidgetVisible(d->findChild<QWidget *>("elementProps"));
        m_window->shoot(QStringLiteral("label_designer_new"));

        // Three elements, the last selected: "Forward" dimmed, "Back" moves it to 2.
        while (d->_design.elements.size() > 3) {
            // Delete works on the selection, so choosing the last element each time leaves the
            // first three untouched.
            d->_sel = int(d->_design.elements.size()) - 1;
            click(d->findChild<QPushButton *>("pill:Delete"));
        }
        const LabelEl third = d->_design.elements[2];
        // The pills are rebuilt later than the design; without this wait, index 2 could pick a
        // button from the old set.
        QTRY_COMPARE(pillButtons(d).size(), 3);
        click(pillButtons(d)[2]);
        QCOMPARE(d->_sel, 2);
        QVERIFY(!d->findChild<QPushButton *>("pill:Forward")->isEnabled());
        click(d->findChild<QPushButton *>("pill:Back"));
        QCOMPARE(d->_sel, 1);
        QCOMPARE(d->_design.elements[1], third);

        // "+ Text" on four elements lands at (2, 6), 46 x 4.
        click(d->findChild<QPushButton *>("pill:+ Box"));
        click(d->findChild<QPushButton *>("pill:+ Text"));
        const LabelEl added = d->_design.elements.last();
        QCOMPARE(added.type, QStringLiteral("text"));
        QCOMPARE(QList<double>({added.x, added.y, added.w, added.h}), QList<double>({2, 6, 46, 4}));

        // Deleting down to nothing.
        while (!d->_design.elements.isEmpty()) {
            click(d->findChild<QPushButton *>("pill:Delete"));
        }
        QCOMPARE(d->_sel, -1);
        QVERIFY(shown(d, "noElements"));
        QVERIFY(!d->findChild<QPushButton *>("pill:Copy")->isEnabled());

        // Sizes typed: 0 and bad values fall back and the field shows it; 55 x 35 is Custom.
        const QList<std::pair<QString, double>> widths{
            {"0", 50}, {"Infinity", 50}, {"1000", 50}, {"300", 300}, {"55", 55}};
        for (const auto &[typed, kept] : widths) {
            typeInSlot(d, "Width mm", typed);
            QCOMPARE(d->_design.width, kept);
        }
        QCOMPARE(slotNamed(d, "Width mm")->editor()->text(), QStringLiteral("55"));
        typeInSlot(d, "Width mm", "0");
        QCOMPARE(slotNamed(d, "Width mm")->editor()->text(), QStringLiteral("50"));
        typeInSlot(d, "Width mm", "55");
        typeInSlot(d, "Height mm", "35");
        QCOMPARE(d->_design.height, 35.0);
        auto *preset = d->findChild<QComboBox *>("sizePreset");
        // No preset is 55 x 35, so the index is -1, and a combo box then shows its placeholder
        // text.
        QCOMPARE(preset->currentIndex(), -1);
        QCOMPARE(preset->placeholderText(), QStringLiteral("Custom"));
        QCOMPARE(d->_settings.gap, 2.0);
        QVERIFY(!d->_preview.isNull());
    }

    // Dragging: to -3.27 mm stores -3.3; a press on empty label keeps the selection.
    void dragging() {
        LabelDesignerScreen *d = openDesigner(false);
        QVERIFY(d);
        // One box in place of the starting design, so the press at (15, 15) mm can grab nothing
        // else.
        d->_design.elements = {LabelEl(QStringLiteral("rect"), 10, {.x = 10, .w = 10, .h = 10})};
        d->_sel = 0;
        // The design was changed behind the screen's back, so it has to be told to catch up before
        // the canvas is used.
        d->_refresh();
        LabelPreviewCanvas *canvas = d->previewCanvas();
        d->findChild<QScrollArea *>("designerScroll")->ensureWidgetVisible(canvas);
        QVERIFY(widgetwaits::laidOut(canvas));
        const QRectF box = canvas->labelBox();
        const double k = canvas->scale();
        const QPointF at = box.topLeft() + QPointF(15, 15) / k;
        QTest::mousePress(canvas, Qt::LeftButton, {}, at.toPoint());
        QVERIFY(d->_dragOffset);
        // Where the box starts at -3.27 mm given the grab offset.
        const QPointF to = box.topLeft() + (QPointF(-3.27, 10) + *d->_dragOffset) / k;
        QMouseEvent move(QEvent::MouseMove, to, canvas->mapToGlobal(to), Qt::NoButton,
                         Qt::LeftButton, {});
        QCoreApplication::sendEvent(canvas, &move);
        QTest::mouseRelease(canvas, Qt::LeftButton);
        QVERIFY2(std::abs(d->_design.elements[0].x + 3.3) < 1e-9,
                 qPrintable(QString::number(d->_design.elements[0].x)));

        // Far from the box, which by now ends at about 6.7 mm across.
        const QPointF empty = box.topLeft() + QPointF(60, 40) / k;
        QTest::mousePress(canvas, Qt::LeftButton, {}, empty.toPoint());
        QCOMPARE(d->_sel, 0);
        QVERIFY(!d->_dragOffset);
        const double x = d->_design.elements[0].x;
        QMouseEvent move2(QEvent::MouseMove, empty + QPointF(30, 0), canvas->mapToGlobal(empty),
                          Qt::NoButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(canvas, &move2);
        QTest::mouseRelease(canvas, Qt::LeftButton);
        // Equal to the last bit, since a move without a grabbed element must not write the
        // position at all.
        QCOMPARE(d->_design.elements[0].x, x);
    }
};

// Creates the QApplication that widgets need before the tests run. The .moc is included below
// because the Q_OBJECT class is defined in a .cpp.
QTEST_MAIN(LabelPrintingTest)
#include "test_label_printing.moc"
