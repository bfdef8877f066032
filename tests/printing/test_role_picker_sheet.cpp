/*
 * Drives the printer sheet in a real Navigator window and checks both what it shows and what is
 * stored afterwards. Each test starts a resolve for one role with two printers saved, waits until
 * the sheet is visible and reads its labels and tiles by object name. It then clicks a tile or
 * pops the sheet, waits for the answer and looks at the role key. The tests share the window, the
 * screen and the two printers, which init builds anew each time.
 */
#include <QLabel>
#include <QTest>

#include "components/MaterialIcon.h"
#include "core/preferences/PrefStore.h"
#include "printerscreens/RolePrinterPickerSheet.h"
#include "printing/RolePrinterResolver.h"
#include "printing/SavedPrintersStore.h"
#include "support/PrintingTestSupport.h"
#include "ui/Navigator.h"
#include "ui/NavigatorKey.h"

namespace {

using MaybePrinter = std::optional<SavedPrinter>;

// Holds copies of the texts and icon names, so a view can still be compared after its sheet has
// gone.
struct TileView {
    QString name;
    QString subtitle;
    QString typeIcon;
    QString trailing;
};

}  // namespace

class TestRolePickerSheet : public QObject {
    Q_OBJECT

private slots:
    void init() {
        m_prefs = std::make_unique<PrintingPrefs>();
        RolePrinterPickerSheet::install();
        m_nav = std::make_unique<Navigator>();
        m_nav->setKey(navigatorKey);
        m_nav->resize(1000, 700);
        // The builder records the label in m_screen while its parent owns it, so the pointer is
        // good only as long as the page lives.
        m_nav->pushPage("/",
                        [this](QWidget *parent) { return m_screen = new QLabel("bill", parent); });
        m_nav->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_nav.get()));
        m_network =
            upsertPrinter("Front desk", "wifi", {.ip = "192.168.1.50", .mac = {}, .sysName = {}});
        m_usb = upsertPrinter("Till", "usb", {.ip = {}, .mac = {}, .sysName = "POS 80 Series"});
    }
    void cleanup() {
        // The window goes first, so the widgets are destroyed while the preferences still exist.
        m_nav.reset();
        // The resolver keeps its picker in static state, which would otherwise carry over into the
        // next test.
        RolePrinterResolver::setPicker({});
        m_prefs.reset();
    }

    void choosingTheSecondPrinterAssignsIt() {
        Awaited<MaybePrinter> answer;
        // The role has no printer yet and two are saved, so the resolver has to ask even with
        // forceAsk false.
        RolePrinterResolver::resolveRolePrinter(m_screen, "invoice", "Invoice", false,
                                                answer.completion());
        QWidget *sheet = openSheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->findChild<QLabel *>("title")->text(),
                 QStringLiteral("Select Invoice Printer"));
        QCOMPARE(sheet->findChild<QLabel *>("note")->text(),
                 QStringLiteral("Will always print from this printer."));
        const auto tiles = tileViews(sheet);
        QCOMPARE(tiles.size(), 2);
        QCOMPARE(tiles[0].subtitle, QStringLiteral("192.168.1.50"));
        QCOMPARE(tiles[0].typeIcon, QStringLiteral("wifi"));
        QCOMPARE(tiles[1].name, QStringLiteral("Till"));
        QCOMPARE(tiles[1].subtitle, QStringLiteral("POS 80 Series"));
        QCOMPARE(tiles[1].typeIcon, QStringLiteral("usb"));
        QCOMPARE(tiles[0].trailing, QStringLiteral("chevron_right"));  // none marked
        QCOMPARE(tiles[1].trailing, QStringLiteral("chevron_right"));

        QTest::mouseClick(sheet->findChildren<QWidget *>("printerTile")[1], Qt::LeftButton);
        QVERIFY(answer.wait());
        QCOMPARE(answer.value(), MaybePrinter(m_usb));
        QCOMPARE(PrefStore::getString(SavedPrintersStore::roleKey("invoice")),
                 std::optional<QString>(m_usb.id));
    }

    void forceAskMarksTheAssignedPrinterAndDismissKeepsIt() {
        // With forceAsk false this assignment would be answered at once and no sheet would open.
        PrefStore::setString(SavedPrintersStore::roleKey("kot"), m_network.id);
        Awaited<MaybePrinter> answer;
        RolePrinterResolver::resolveRolePrinter(m_screen, "kot", "KOT", true, answer.completion());
        QWidget *sheet = openSheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->findChild<QLabel *>("title")->text(), QStringLiteral("Select KOT Printer"));
        const auto tiles = tileViews(sheet);
        QCOMPARE(tiles[0].trailing, QStringLiteral("check_circle"));
        QCOMPARE(tiles[1].trailing, QStringLiteral("chevron_right"));
        // Popping the sheet counts as a dismissal: the answer is empty and the stored assignment
        // stays.
        QVERIFY(m_nav->maybePop());
        QVERIFY(answer.wait());
        QVERIFY(!answer.value());
        QCOMPARE(PrefStore::getString(SavedPrintersStore::roleKey("kot")),
                 std::optional<QString>(m_network.id));
    }

private:
    // Polls with the event loop running until a sheet is visible; hidden ones are skipped. Returns
    // null on timeout, so callers check the result before using it.
    QWidget *openSheet() {
        QWidget *sheet = nullptr;
        (void)QTest::qWaitFor([&] {
            for (QWidget *w : m_nav->findChildren<QWidget *>("rolePrinterPicker")) {
                if (w->isVisible()) {
                    sheet = w;
                }
            }
            return sheet != nullptr;
        });
        return sheet;
    }

    // Tiles come in child order, which the tests expect to match saving order: index 0 is the
    // network printer, index 1 the USB one.
    static QList<TileView> tileViews(QWidget *sheet) {
        QList<TileView> views;
        for (QWidget *tile : sheet->findChildren<QWidget *>("printerTile")) {
            views.append({tile->findChild<QLabel *>("printerName")->text(),
                          tile->findChild<QLabel *>("printerSubtitle")->text(),
                          tile->findChild<MaterialIcon *>("typeIcon")->name(),
                          tile->findChild<MaterialIcon *>("trailingIcon")->name()});
        }
        return views;
    }

    std::unique_ptr<PrintingPrefs> m_prefs;
    std::unique_ptr<Navigator> m_nav;
    QWidget *m_screen = nullptr;
    SavedPrinter m_network;
    SavedPrinter m_usb;
};

QTEST_MAIN(TestRolePickerSheet)
#include "test_role_picker_sheet.moc"
