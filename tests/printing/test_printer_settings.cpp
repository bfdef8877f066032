#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include "core/base/AppPaths.h"
#include "core/i18n/TranslationService.h"
#include "core/preferences/PrefStore.h"
#include "printerscreens/PrinterDeviceSheets.h"
#include "printerscreens/PrinterSettingsScreen.h"
#include "printerscreens/RolePrinterPickerSheet.h"
#include "printing/NetworkPrinter.h"
#include "printing/PrinterDiscovery.h"
#include "printing/SavedPrintersStore.h"
#include "shared/ManualTimers.h"
#include "shared/WidgetWaits.h"
#include "support/PrintingTestSupport.h"
#include "ui/Navigator.h"
#include "ui/NavigatorKey.h"
#include "ui/NoticeHost.h"

namespace {

// A network printer on one loopback address: takes connections and drops them.
class SettingsLanPrinter {
public:
    // The handler is connected before listening starts, so no early connection is missed. Dropping
    // the peer at once is enough here: the scans and checks only need a connection to be accepted.
    bool listen(const QString &address, quint16 port = 0) {
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *peer = m_server.nextPendingConnection()) {
                peer->close();
                // Without this the closed sockets would stay as children of the server until it is
                // destroyed.
                peer->deleteLater();
            }
        });
        return m_server.listen(QHostAddress(address), port);
    }
    quint16 port() const { return m_server.serverPort(); }

private:
    QTcpServer m_server;
};

// Lies in the working directory of the run. mkpath() also succeeds when the folder exists, so
// calling this for each picture is fine.
QString pictureFolder() {
    const QString dir = QDir::current().absoluteFilePath(QStringLiteral("printer-settings-shots"));
    QDir().mkpath(dir);
    return dir;
}

// A failed QVERIFY in here marks the case as failed but returns only from this helper; the case
// itself goes on.
void savePicture(QWidget *widget, const QString &name) {
    // Rows rebuilt on this turn are laid out on the next.
    QVERIFY(widgetwaits::drawn(widget));
    const QString path = QDir(pictureFolder()).filePath(name);
    QVERIFY(widget->grab().save(path));
    qInfo().noquote() << "picture" << path;
}

// Leaves out labels inside hidden parts of the window. Comparing the result with a one-item list
// checks text and number of labels together. The root must not be null, which matters because
// savedCard() and roleCard() return null when no card fits.
QStringList labelTexts(const QWidget *root, const QString &name) {
    QStringList texts;
    for (const QLabel *label : root->findChildren<QLabel *>(name)) {
        if (label->isVisibleTo(root->window())) {
            texts.append(label->text());
        }
    }
    return texts;
}

// Returns the first visible match, or null if there is none. Without a name every child of type W
// is a candidate, which suits sheets, as they are looked up by class.
template <class W>
W *visibleChild(const QWidget *root, const QString &name = {}) {
    for (W *child : root->findChildren<W *>(name)) {
        if (child->isVisible()) {
            return child;
        }
    }
    return nullptr;
}

// The marker keeps a missing key apart from a key that holds an empty text.
QString storedText(const QString &key) {
    return PrefStore::getString(key).value_or(QStringLiteral("<none>"));
}

}  // namespace

class PrinterSettingsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PrintingPrefs> m_prefs;
    // Holds the pages and the sheets as child widgets, so resetting it in cleanup() also destroys
    // the screen.
    std::unique_ptr<Navigator> m_nav;
    // Not owned: the screen belongs to the navigator's widgets, and openScreen() points this at a
    // new one.
    PrinterSettingsScreen *m_screen = nullptr;
    SettingsLanPrinter m_found;  // 127.0.0.9, found by the scans; its port is every printer's
    std::unique_ptr<SettingsLanPrinter> m_printer;  // 127.0.0.1, for the cases that want it
    ManualTimers m_probeTimers;                     // the scans' probe limits, never moved on

    // Holds 127.0.0.1 on the printers' port while no case listens there, so no other
    // test's listener takes it; bound without listening, it accepts nothing.
    QTcpSocket m_reserved;
    // Port 0 lets the system choose, and localPort() then tells the number. The reuse hint allows
    // binding again soon after a listener on the same port was closed.
    void reserveLocalPort(quint16 port) {
        QVERIFY(m_reserved.bind(QHostAddress(QStringLiteral("127.0.0.1")), port,
                                QAbstractSocket::ReuseAddressHint));
    }
    void startLocalPrinter() {
        // The reservation is given up first, because the listener wants the same address and port.
        // cleanup() takes it again after the listener is gone.
        m_reserved.close();
        m_printer = std::make_unique<SettingsLanPrinter>();
        QVERIFY(m_printer->listen(QStringLiteral("127.0.0.1"), m_found.port()));
    }

    // The builder passed to pushPage() sets m_screen, and the wait below reads it at once, so the
    // page has to be built by the time pushPage() returns.
    PrinterSettingsScreen *openScreen() {
        m_screen = nullptr;
        m_nav->pushPage(PrinterSettingsScreen::pageName(), [this](QWidget *parent) {
            return m_screen = new PrinterSettingsScreen(parent);
        });
        // Loaded once the type is the stored one (the screen starts on "usb").
        const QString expected = PrefStore::getString("saved_printer_type").value_or("bluetooth");
        // With "wifi" stored this runs until the load has replaced the initial "usb"; with "usb"
        // stored it ends at once. When 6 s pass it only warns, and the case's own checks report
        // what is missing.
        if (!QTest::qWaitFor([this, expected] { return m_screen->printerType() == expected; },
                             6000)) {
            qWarning("the printer settings did not load");
        }
        (void)widgetwaits::laidOut(m_screen);
        return m_screen;
    }

    QString snackBar() const {
        return NoticeHost::forWindow(m_nav->window())->currentSnackBarText();
    }

    // Searches from the navigator, not from the screen, because the sheets are not children of the
    // screen. A sheet can appear on a later turn, so it polls for up to 3 s; null means none
    // opened.
    template <class Sheet>
    Sheet *openedSheet() {
        Sheet *sheet = nullptr;
        [[maybe_unused]] const bool found = QTest::qWaitFor(
            [&] {
                sheet = visibleChild<Sheet>(m_nav.get());
                return sheet != nullptr;
            },
            3000);
        return sheet;
    }

    // Saved printers and roles both use widgets named "card"; the printerId property tells which
    // printer a card shows. Cards can be rebuilt after a change, so look them up again instead of
    // keeping the pointer.
    QWidget *savedCard(const QString &id) {
        for (QWidget *card : m_screen->findChildren<QWidget *>("card")) {
            if (card->isVisible() && card->property("printerId").toString() == id) {
                return card;
            }
        }
        return nullptr;
    }
    // The same search by the role property, such as "kot" or "counter".
    QWidget *roleCard(const QString &role) {
        for (QWidget *card : m_screen->findChildren<QWidget *>("card")) {
            if (card->isVisible() && card->property("role").toString() == role) {
                return card;
            }
        }
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase() {
        AppPaths::setAssetsDirectory(qEnvironmentVariable("TANDIRO_ASSETS"));
        bool translated = false;
        // The cases compare English texts, so loading must have finished before the first screen
        // is built.
        TranslationService::instance().initialize("en", nullptr, [&] { translated = true; });
        QVERIFY(QTest::qWaitFor([&] { return translated; }, 3000));
        reserveLocalPort(0);
        QVERIFY(m_found.listen(QStringLiteral("127.0.0.9"), m_reserved.localPort()));
        NetworkPrinter::setPort(m_found.port());
        // Every probe on loopback is answered at once, taken or refused; the 600 ms
        // limits never fire, so a slow build cannot lose the printer to a time-out.
        PrinterDiscovery::setEnvironment(
            {[] { return std::optional<QString>(QStringLiteral("127.0.0.23")); },
             {},
             &m_probeTimers});
    }

    void init() {
        m_prefs = std::make_unique<PrintingPrefs>();
        RolePrinterPickerSheet::install();
        m_nav = std::make_unique<Navigator>();
        m_nav->setKey(navigatorKey);
        m_nav->resize(1000, 900);
        // An empty page at the bottom of the stack, on which openScreen() pushes the settings.
        m_nav->pushPage("/", [](QWidget *parent) { return new QWidget(parent); });
        m_nav->show();
        // Visibility checks, mouse clicks and pictures all depend on a window that is really
        // shown.
        QVERIFY(QTest::qWaitForWindowExposed(m_nav.get()));
    }
    // Only a case that called startLocalPrinter() gave up the reservation, so only then is it
    // taken again, and only after the listener has closed. The navigator goes before the store, so
    // no screen is left that could still use the preferences.
    void cleanup() {
        if (m_printer) {
            m_printer.reset();
            reserveLocalPort(m_found.port());
        }
        m_nav.reset();
        RolePrinterResolver::setPicker({});
        m_prefs.reset();
    }

    // With nothing stored: the type read is "bluetooth", no row marked, no saved
    // printers or roles, the no-device card and the format hint.
    void nothingStored() {
        PrinterSettingsScreen *screen = openScreen();
        QCOMPARE(screen->printerType(), QStringLiteral("bluetooth"));
        // The fallback type "bluetooth" has no row among these three, so none may be marked
        // although a type is set.
        for (const char *type : {"regular", "wifi", "usb"}) {
            QWidget *row =
                visibleChild<QWidget>(screen, QStringLiteral("type_") + QLatin1String(type));
            QVERIFY(row);
            QVERIFY(!row->property("chosen").toBool());
        }
        QVERIFY(!visibleChild<QWidget>(screen, "savedPrinters"));
        QVERIFY(!visibleChild<QWidget>(screen, "printerRoles"));
        QVERIFY(visibleChild<QWidget>(screen, "noDeviceCard"));
        QCOMPARE(labelTexts(screen, "hint"), QStringList{"Select format"});
        savePicture(m_nav.get(), "printer_settings_empty.png");
    }

    // The issue's path: the Wi-Fi sheet finds the printer on 127.0.0.9; "Enter IP
    // Manually" with 127.0.0.1 (blanks around it) saves it, makes it active and fills
    // the older keys.
    void wifiSheetAndManualAddress() {
        PrefStore::setString("saved_printer_type", "wifi");
        PrinterSettingsScreen *screen = openScreen();
        QTest::mouseClick(visibleChild<QPushButton>(screen, "openWifiSheet"), Qt::LeftButton);
        auto *sheet = openedSheet<WifiDeviceSheet>();
        QVERIFY(sheet);
        QTRY_VERIFY(!screen->isWifiScanning());
        // The sheet shows the rows of a scan on a later turn.
        QTRY_COMPARE(labelTexts(sheet, "deviceName"), QStringList{"Network Printer (127.0.0.9)"});
        QCOMPARE(labelTexts(sheet, "deviceAddress"),
                 QStringList{QStringLiteral("127.0.0.9:%1").arg(m_found.port())});
        QCOMPARE(labelTexts(sheet, "status"), QStringList{"Found Printers"});
        QCOMPARE(labelTexts(sheet, "count"), QStringList{"1 device"});
        savePicture(m_nav.get(), "printer_settings_wifi_sheet.png");

        // Started after the scan has ended, otherwise the sheet would have two printers to list.
        startLocalPrinter();
        QTest::mouseClick(visibleChild<QPushButton>(sheet, "enterIpManually"), Qt::LeftButton);
        auto *manual = openedSheet<ManualIpSheet>();
        QVERIFY(manual);
        // The manual sheet replaces the Wi-Fi sheet instead of lying on top of it.
        QTRY_VERIFY(!visibleChild<WifiDeviceSheet>(m_nav.get()));
        auto *field = manual->findChild<QLineEdit *>("ipField");
        // Three parts are refused with the format message and an empty field with a message of its
        // own. Neither closes the sheet, so the same field and button are used for all three
        // tries.
        QTest::keyClicks(field, "192.168.1");
        QTest::mouseClick(visibleChild<QPushButton>(manual, "connect"), Qt::LeftButton);
        QCOMPARE(snackBar(),
                 QStringLiteral("Please enter a valid IP address (e.g., 192.168.1.100)"));
        field->clear();
        QTest::mouseClick(visibleChild<QPushButton>(manual, "connect"), Qt::LeftButton);
        QCOMPARE(snackBar(), QStringLiteral("Please enter an IP address"));
        QTest::keyClicks(field, "  127.0.0.1 ");
        savePicture(m_nav.get(), "printer_settings_manual_ip.png");
        QTest::mouseClick(visibleChild<QPushButton>(manual, "connect"), Qt::LeftButton);

        QTRY_COMPARE(screen->activePrinterId(), std::optional<QString>("wifi:127.0.0.1"));
        QTRY_COMPARE(snackBar(), QStringLiteral("WiFi Printer (127.0.0.1) connected!"));
        const QList<SavedPrinter> saved = savedPrinters();
        // One entry and no more: the refused inputs must not have saved anything.
        QCOMPARE(saved.size(), 1);
        // No name was entered, so it is made from the address; the paper size is likewise a
        // default nobody chose here.
        QCOMPARE(saved[0].name, QStringLiteral("WiFi Printer (127.0.0.1)"));
        QCOMPARE(saved[0].paperSize, QStringLiteral("3 inch"));
        QCOMPARE(storedText("active_printer_id"), QStringLiteral("wifi:127.0.0.1"));
        QCOMPARE(storedText("saved_printer_ip"), QStringLiteral("127.0.0.1"));
        QCOMPARE(storedText("saved_printer_type"), QStringLiteral("wifi"));
        QWidget *card = savedCard("wifi:127.0.0.1");
        QVERIFY(card);
        QVERIFY(card->property("active").toBool());
        QCOMPARE(labelTexts(card, "badge"), QStringList{"Active"});
        QCOMPARE(labelTexts(screen, "addBoxText"), QStringList{"Connect Another WiFi Printer"});
    }

    // The rule is four parts of digits, each at most 255: 255 passes and 256 does not, while
    // leading zeros are allowed. The sign and blank rows matter because QString::toInt() alone
    // would accept "+5" and " 1".
    void addressRule_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "192.168.1.50" << true;
        QTest::newRow("leading zeros") << "010.001.001.001" << true;
        QTest::newRow("all zeros") << "0.0.0.0" << true;
        QTest::newRow("broadcast") << "255.255.255.255" << true;
        QTest::newRow("three parts") << "192.168.1" << false;
        QTest::newRow("too big") << "192.168.1.256" << false;
        QTest::newRow("empty part") << "192.168..1" << false;
        QTest::newRow("sign") << "192.168.1.+5" << false;
        QTest::newRow("blank inside") << "192.168. 1.5" << false;
        QTest::newRow("five parts") << "1.2.3.4.5" << false;
    }
    void addressRule() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(PrinterSettingsScreen::_isValidIpAddress(text), valid);
    }

    // A scan that finds the saved, not yet connected active printer marks it connected.
    void scanReconnectsTheActivePrinter() {
        upsertPrinter("Kitchen", "wifi", {.ip = "127.0.0.9", .mac = {}, .sysName = {}});
        PrefStore::setString("saved_printer_type", "wifi");
        PrinterSettingsScreen *screen = openScreen();
        QTRY_VERIFY(screen->isConnected());  // the load's own check found it
        QCOMPARE(labelTexts(screen, "addBoxText"), QStringList{"Connect Another WiFi Printer"});
        screen->_showWifiDeviceSheet();
        auto *sheet = openedSheet<WifiDeviceSheet>();
        QVERIFY(sheet);
        QTRY_VERIFY(!screen->isWifiScanning());
        // The scan can end before the sheet has redrawn its rows, so the badge is polled before
        // its text is read.
        QTRY_VERIFY(visibleChild<QLabel>(sheet, "badge"));
        QCOMPARE(visibleChild<QLabel>(sheet, "badge")->text(), QStringLiteral("Connected"));
        QVERIFY(!snackBar().startsWith("Auto-connected"));  // already shown as connected

        // Once shown as not connected (a load while no printer was active), the scan's
        // reconnection marks it and says so.
        QTest::mouseClick(visibleChild<QPushButton>(sheet, "close"), Qt::LeftButton);
        QTRY_VERIFY(!visibleChild<WifiDeviceSheet>(m_nav.get()));
        SavedPrintersStore::setActiveId(std::nullopt);
        // Waiting for the completion keeps isConnected() from being read in the middle of the
        // load.
        AwaitedDone reloaded;
        screen->_loadSavedPrinter(reloaded.completion());
        QVERIFY(reloaded.wait());
        QVERIFY(!screen->isConnected());
        // Written straight to the store with no load after it, so the screen still shows not
        // connected when the scan meets 127.0.0.9.
        SavedPrintersStore::setActiveId(QStringLiteral("wifi:127.0.0.9"));
        AwaitedDone scanned;
        screen->_scanWifiDevices(scanned.completion());
        QVERIFY(scanned.wait());
        QVERIFY(screen->isConnected());
        QCOMPARE(snackBar(), QStringLiteral("Auto-connected to Kitchen"));
    }

    // Two saved printers; KOT and Counter get one each through the picker, the KOT
    // role is reset again.
    void assignAndResetRoles() {
        upsertPrinter("Kitchen", "wifi", {.ip = "127.0.0.9", .mac = {}, .sysName = {}});
        upsertPrinter("Front", "wifi", {.ip = "127.0.0.1", .mac = {}, .sysName = {}});
        PrefStore::setString("saved_printer_type", "wifi");
        PrinterSettingsScreen *screen = openScreen();
        QStringList roleTitles = labelTexts(screen, "roleTitle");
        QCOMPARE(roleTitles, QStringList({"KOT Printer", "Invoice Printer", "Counter Printer",
                                          "Barcode Label Printer"}));

        // Finds the role card anew on each call, because an assignment can rebuild it, then clicks
        // the tile whose name label matches. The saved names therefore have to differ. A failed
        // QVERIFY leaves only the lambda.
        const auto choose = [this](const QString &role, const QString &printerName) {
            QTest::mouseClick(visibleChild<QPushButton>(roleCard(role), "change"), Qt::LeftButton);
            QWidget *picker = openedSheet<RolePrinterPickerSheet>();
            QVERIFY(picker);
            for (QWidget *tile : picker->findChildren<QWidget *>("printerTile")) {
                if (tile->findChild<QLabel *>("printerName")->text() == printerName) {
                    QTest::mouseClick(tile, Qt::LeftButton);
                }
            }
        };
        choose("kot", "Kitchen");
        // Waiting for this text means the first assignment is done before the next picker opens.
        QTRY_COMPARE(snackBar(), QStringLiteral("KOT printer: Kitchen"));
        choose("counter", "Front");
        QTRY_COMPARE(snackBar(), QStringLiteral("Counter printer: Front"));
        // A role stores the printer's id and not its name, so the keys show the addresses of
        // Kitchen and Front.
        QCOMPARE(storedText("printer_role_kot"), QStringLiteral("wifi:127.0.0.9"));
        QCOMPARE(storedText("printer_role_counter"), QStringLiteral("wifi:127.0.0.1"));
        QTRY_COMPARE(labelTexts(roleCard("kot"), "rolePrinter"), QStringList{"Kitchen"});
        QCOMPARE(labelTexts(roleCard("counter"), "rolePrinter"), QStringList{"Front"});
        QCOMPARE(labelTexts(roleCard("invoice"), "rolePrinter"),
                 QStringList{"Not set — will ask on print"});
        // A role without a printer has nothing to reset, so the button is not shown.
        QVERIFY(!visibleChild<QPushButton>(roleCard("invoice"), "reset"));
        savePicture(m_nav.get(), "printer_settings_roles.png");

        QTest::mouseClick(visibleChild<QPushButton>(roleCard("kot"), "reset"), Qt::LeftButton);
        QTRY_COMPARE(snackBar(), QStringLiteral("KOT printer reset"));
        QTRY_COMPARE(labelTexts(roleCard("kot"), "rolePrinter"),
                     QStringList{"Not set — will ask on print"});
        QVERIFY(!visibleChild<QPushButton>(roleCard("kot"), "reset"));
        QCOMPARE(storedText("printer_role_kot"), QStringLiteral("<none>"));
    }

    // Switching to a network printer nobody answers for changes nothing; removing the
    // active printer hands the mark on and the reload tests the next one.
    void switchAndRemove() {
        const SavedPrinter dead =
            upsertPrinter("Dead", "wifi", {.ip = "127.0.0.77", .mac = {}, .sysName = {}});
        // Front, saved last, is the active printer the checks below start from; it needs the local
        // listener to show as connected.
        upsertPrinter("Front", "wifi", {.ip = "127.0.0.1", .mac = {}, .sysName = {}});
        PrefStore::setString("saved_printer_type", "wifi");
        startLocalPrinter();
        PrinterSettingsScreen *screen = openScreen();
        QTRY_VERIFY(screen->isConnected());
        AwaitedDone switched;
        screen->_switchActivePrinter(dead, switched.completion());
        QVERIFY(switched.wait());
        QCOMPARE(snackBar(), QStringLiteral("Could not reach Dead.\n\n✓ Make sure it is on and on "
                                            "the same WiFi network"));
        // The id is the one from before: the printer has to answer before the active mark moves.
        QCOMPARE(storedText("active_printer_id"), QStringLiteral("wifi:127.0.0.1"));

        QTest::mouseClick(visibleChild<QPushButton>(savedCard("wifi:127.0.0.1"), "remove"),
                          Qt::LeftButton);
        QTRY_COMPARE(screen->savedPrinters().size(), 1);
        // Two printers were saved and Front is removed, so Dead is the only one left to take over
        // the mark.
        QCOMPARE(storedText("active_printer_id"), QStringLiteral("wifi:127.0.0.77"));
        QVERIFY(!screen->isConnected());  // nothing answers there
        // Being the stored active printer is not enough for the badge; it stays away while the
        // printer does not answer.
        QCOMPARE(labelTexts(savedCard("wifi:127.0.0.77"), "badge"), QStringList{});
    }

    // A5 chosen on the regular printer block: the three settings are stored and the test
    // page comes out of the print dialog as one A5 page.
    void testPageOnA5() {
        PrefStore::setString("saved_printer_type", "regular");
        PrinterSettingsScreen *screen = openScreen();
        QTest::mouseClick(visibleChild<QPushButton>(screen, "chip_A5"), Qt::LeftButton);
        QCOMPARE(storedText("saved_page_size"), QStringLiteral("A5"));
        QCOMPARE(storedText("saved_printer_type"), QStringLiteral("regular"));
        // Never chosen in this case: the click on A5 writes the default paper size along with the
        // page size.
        QCOMPARE(storedText("saved_paper_size"), QStringLiteral("3 inch"));
        QTRY_COMPARE(labelTexts(screen, "hint"), QStringList{"Type here"});
        savePicture(m_nav.get(), "printer_settings_regular.png");

        std::optional<bool> printed;
        // The call returns the open dialog without blocking. The result comes through the callback
        // after accept(), so the printer can be redirected to a file in between.
        QPrintDialog *dialog = screen->_testRegularPrint([&](bool ok) { printed = ok; });
        QVERIFY(dialog);
        QCOMPARE(dialog->printer()->docName(), QStringLiteral("Document"));
        const QString out = QDir(pictureFolder()).filePath("test_page.pdf");
        // A PDF left by an earlier run would otherwise pass the checks below even if nothing was
        // printed.
        QFile::remove(out);
        // Not every platform's dialog has this field. Where it exists it is filled too, so the
        // dialog and the printer name the same file.
        if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("filename"))) {
            name->setText(out);
        }
        dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog->printer()->setOutputFileName(out);
        dialog->accept();
        QTRY_VERIFY(printed.has_value());
        QVERIFY(*printed);
        QPdfDocument pdf;
        QCOMPARE(pdf.load(out), QPdfDocument::Error::None);
        QCOMPARE(pdf.pageCount(), 1);
        // A5 is 148 by 210 mm, about 420 by 595 points. The comparison allows less than one point
        // of difference for rounding; an A4 page, about 595 by 842, would fail.
        const QSizeF a5 = QPageSize(QPageSize::A5).size(QPageSize::Point);
        QVERIFY(qAbs(pdf.pagePointSize(0).width() - a5.width()) < 1);
        QVERIFY(qAbs(pdf.pagePointSize(0).height() - a5.height()) < 1);
        const QString text = pdf.getAllText(0).text();
        QVERIFY2(text.contains("Test Invoice") && text.contains("Printer test successful!") &&
                     text.contains("Page size: A5"),
                 qPrintable(text));
    }

    // The sheets live on the root navigator: when the screen goes first, a sheet's buttons
    // reach nothing and the sheet closes with it.
    void sheetsOutlivingTheScreen_data() {
        // The value is both the stored printer type and the choice of sheet to open.
        QTest::addColumn<QString>("sheet");
        QTest::newRow("wifi") << "wifi";
        QTest::newRow("usb") << "usb";
        QTest::newRow("bluetooth") << "bluetooth";
    }
    void sheetsOutlivingTheScreen() {
        QFETCH(QString, sheet);
        PrefStore::setString("saved_printer_type", sheet);
        PrinterSettingsScreen *screen = openScreen();
        // A QPointer becomes null when its widget is deleted, so the sheet and its buttons can be
        // tested after the screen is gone.
        QPointer<QWidget> open;
        QStringList buttons;
        if (sheet == QLatin1String("wifi")) {
            screen->_showWifiDeviceSheet();
            open = openedSheet<WifiDeviceSheet>();
            // Lets the scan finish, so the screen is deleted with a sheet open but no scan under
            // way.
            QTRY_VERIFY(!screen->isWifiScanning());
            buttons = {"enterIpManually", "refresh"};
        } else if (sheet == QLatin1String("usb")) {
            screen->_showUsbDeviceSheet();
            open = openedSheet<UsbDeviceSheet>();
            QTRY_VERIFY(!screen->isUsbScanning());
            buttons = {"refresh"};
        } else {
            QTest::mouseClick(visibleChild<QPushButton>(screen, "openDeviceSheet"), Qt::LeftButton);
            open = openedSheet<BluetoothDeviceSheet>();
            buttons = {"filter", "refresh", "bluetoothSettings"};
        }
        QVERIFY(open);
        // Collected while the screen still exists. A name that is not found gives a null entry,
        // which the click loop skips.
        QList<QPointer<QPushButton>> found;
        for (const QString &name : buttons) {
            found << open->findChild<QPushButton *>(name);
        }
        // Deleting a child widget directly also takes it out of its parent, so the navigator will
        // not delete it a second time. m_screen is cleared because it would otherwise dangle.
        delete screen;
        m_screen = nullptr;
        // One click may close the sheet and take the remaining buttons with it, so each is checked
        // again right before its own click.
        for (const QPointer<QPushButton> &button : found) {
            if (button && button->isVisible()) {
                QTest::mouseClick(button, Qt::LeftButton);
            }
        }
        // Closing may delete the sheet or merely hide it; both count as closed.
        QTRY_VERIFY(open.isNull() || !open->isVisible());
    }

    // The USB sheet lists nothing without a spooler; the Bluetooth sheet only leads to
    // the system settings, its filter flipping label and message each time.
    void usbAndBluetoothSheets() {
        int opened = 0;
        // Counts the calls instead of opening the system settings.
        PrinterSettingsScreen::setAppSettingsOpener([&opened] { ++opened; });
        // No type is stored, so the screen falls back to "bluetooth". That is why the USB sheet is
        // opened by a direct call and the Bluetooth sheet by the screen's own button.
        PrinterSettingsScreen *screen = openScreen();
        screen->_showUsbDeviceSheet();
        auto *usb = openedSheet<UsbDeviceSheet>();
        QVERIFY(usb);
        QTRY_VERIFY(!screen->isUsbScanning());
        QTRY_COMPARE(labelTexts(usb, "emptyTitle"), QStringList{"No printers found."});
        savePicture(m_nav.get(), "printer_settings_usb_sheet.png");
        QTest::mouseClick(visibleChild<QPushButton>(usb, "close"), Qt::LeftButton);
        // The first sheet has to be gone before the button of the screen below it is clicked.
        QTRY_VERIFY(!visibleChild<UsbDeviceSheet>(m_nav.get()));

        QTest::mouseClick(visibleChild<QPushButton>(screen, "openDeviceSheet"), Qt::LeftButton);
        auto *bluetooth = openedSheet<BluetoothDeviceSheet>();
        QVERIFY(bluetooth);
        QVERIFY(snackBar().startsWith("Bluetooth scanning is only available"));
        auto *filter = visibleChild<QPushButton>(bluetooth, "filter");
        QCOMPARE(filter->text(), QStringLiteral("Show all devices"));
        QTest::mouseClick(filter, Qt::LeftButton);
        QCOMPARE(filter->text(), QStringLiteral("Printers only"));
        QCOMPARE(labelTexts(bluetooth, "deviceListText"), QStringList{"No devices found"});
        QTest::mouseClick(visibleChild<QPushButton>(bluetooth, "bluetoothSettings"),
                          Qt::LeftButton);
        // One click makes one call, and the screen also remembers that it sent the user to the
        // settings.
        QCOMPARE(opened, 1);
        QVERIFY(screen->openedBluetoothSettings());
        savePicture(m_nav.get(), "printer_settings_bluetooth_sheet.png");
        // The opener holds a reference to the local counter, so it must not stay installed after
        // this case returns.
        PrinterSettingsScreen::setAppSettingsOpener({});
    }
};

// Creates a QApplication, which the widgets need; the core application of the tests without a
// window would not do.
QTEST_MAIN(PrinterSettingsTest)
#include "test_printer_settings.moc"
