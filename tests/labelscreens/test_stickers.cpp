/*
 * Drives the sticker screens end to end under Qt Test: ticked stock rows go through the selection
 * screen, the saving of missing barcodes and the preview, and end as bytes at a printer. Server
 * answers are scripted from fixtures or inline JSON, and the printer is a loopback TCP server or a
 * fake Bluetooth link that records what it is sent. The tests share the app container's state, the
 * saved printers and the process-wide printer port, so init() and cleanup() reset these around
 * each test. Within a test, answers are scripted before the click that uses them.
 */
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>

#include "LabelScreensTestSupport.h"
#include "billing/CodeScanRules.h"
#include "catalogue/itemlist/widgets/InvoiceProductList.h"
#include "catalogue/itemlist/widgets/ItemListScreens.h"
#include "components/CustomToggleSwitch.h"
#include "components/InvoiceButtonTheme.h"
#include "core/base/Notices.h"
#include "core/container/AppGlobals.h"
#include "core/i18n/TranslationService.h"
#include "labels/LabelCommands.h"
#include "labels/LabelRenderer.h"
#include "labels/LabelTarget.h"
#include "labels/StickerValues.h"
#include "labels/screens/GenerateBarcode.h"
#include "labels/screens/LabelImagePreview.h"
#include "labels/screens/PreviewBarcodeScreen.h"
#include "labels/support/LabelStreamDump.h"
#include "printerscreens/PrinterSettingsScreen.h"
#include "printerscreens/RolePrinterPickerSheet.h"
#include "printing/BluetoothPrinterLink.h"
#include "printing/NetworkPrinter.h"
#include "printing/SavedPrintersStore.h"
#include "shared/CatalogueTestSupport.h"
#include "shared/MachineZone.h"
#include "ui/NoticeHost.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/ScreenRegistry.h"

using namespace labelscreentest;

namespace {

// The scripting, resetting and reading of recorded requests below all use this one token, so the
// answers a test sets and the requests it checks belong to the same session.
const QString kToken = QStringLiteral("stickers-test");
constexpr qint64 kBusiness = 8512;  // business_id
const QString kPage = QStringLiteral("stickers/stock_page.json");
const QString kWithDefault = QStringLiteral("stickers/label_settings_default.json");
const QString kNoDefault = QStringLiteral("stickers/label_settings_no_default.json");
const QString kEscpos = QStringLiteral("stickers/label_settings_escpos.json");
// These are stock ids as found in kPage, not product ids: the notebook's re-read asks for
// product_id 5102 and variant_id 6102. The pen already has a stored barcode, while the notebook,
// the eraser and the glue have none, which decides what the selection screen has to save.
constexpr qint64 kPen = 9101, kNotebook = 9102, kEraser = 9103, kGlue = 9104;

AddBusinesProvider *state() {
    return appContainer().read(addBusinesProvider);
}
PanelNavigationProvider *panels() {
    return appContainer().read(panelNavProvider);
}

// A label printer on the loopback: each connection's bytes; after `accept` connections it
// stops listening, so the next label is refused.
class LoopbackPrinter {
public:
    // Port 0 lets the system pick a free port, so a label printer already listening on this
    // machine cannot clash. If listening fails, the check records a failure and leaves the
    // constructor before the port is redirected.
    explicit LoopbackPrinter(int accept = 1000) : m_accept(accept) {
        QVERIFY(m_server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *peer = m_server.nextPendingConnection()) {
                // The handler keeps an index instead of a reference, because a later connection
                // appends to the list and may move its elements.
                const qsizetype index = received.size();
                received.append(QByteArray());
                QObject::connect(peer, &QTcpSocket::readyRead,
                                 [this, peer, index] { received[index] += peer->readAll(); });
                if (received.size() >= m_accept) {
                    // Closing only ends listening. Sockets already handed out stay open, so the
                    // last accepted label can still arrive in full.
                    m_server.close();
                }
            }
        });
        // A saved printer holds an address but no port, so the port is redirected for the whole
        // process. cleanup() puts the default back.
        NetworkPrinter::setPort(m_server.serverPort());
    }
    // One entry per connection, in order of arrival. An entry is added empty and grows as data
    // comes in, so the list's size counts connections and not finished labels; a test that
    // compares whole labels first waits for an entry to reach its full length.
    QList<QByteArray> received;

private:
    // Declared after `received` so that it is destroyed first: the peer sockets are children of
    // the server, and their handlers write into that list.
    QTcpServer m_server;
    int m_accept;
};

// Every operation completes inside its own call, without a turn of the event loop. Connects and
// writes are logged in order in one list, so a test can check both how many there were and that
// the connect came first; disconnects are not logged.
class FakeLink final : public BluetoothPrinterLink {
public:
    bool connected = false;
    QStringList calls;
    QList<QByteArray> written;
    void isOn(Completion<bool> done) override { done(true); }
    void pairedDevices(Completion<QList<BluetoothDevice>> done) override { done({}); }
    bool isConnected() const override { return connected; }
    void disconnect(Completion<> done) override {
        connected = false;
        done();
    }
    void connect(const QString &address, Completion<bool> done) override {
        calls << QStringLiteral("connect ") + address;
        // From here on isConnected() answers true, which lets a caller skip a second connect for
        // the next label.
        connected = true;
        done(true);
    }
    void writeBytes(const QByteArray &bytes, Completion<bool> done) override {
        calls << QStringLiteral("write");
        written << bytes;
        done(true);
    }
};

// The wide home: the More menu beside the panel stack's top page.
class WideHome final : public QWidget {
public:
    // The stretch factors 2 and 3 give the menu two fifths of the width and the panel pages three
    // fifths. The page layout is created before the connection, since follow() uses it.
    explicit WideHome(QWidget *master, QWidget *parent = nullptr) : QWidget(parent) {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(master, 2);
        auto *detail = new QWidget(this);
        m_pages = new QStackedLayout(detail);
        row->addWidget(detail, 3);
        QObject::connect(panels(), &PanelNavigationProvider::changed, this, [this] { follow(); });
    }

private:
    // Adds a panel page the first time it is on top and afterwards only raises it, so going back
    // to an earlier page keeps the same widget. With no page, or a page whose screen is gone, the
    // layout is left as it is.
    void follow() {
        const std::optional<PanelPage> top = panels()->current();
        QWidget *screen = top ? top->screen.data() : nullptr;
        if (screen != nullptr && m_pages->indexOf(screen) < 0) {
            m_pages->addWidget(screen);
        }
        if (screen != nullptr) {
            m_pages->setCurrentWidget(screen);
        }
    }
    QStackedLayout *m_pages;
};

// Reads and parses the fixture on every call, so a caller may change the rows it gets without
// touching another test's. A file that cannot be opened gives an empty array, and rowOf() then
// finds nothing.
ordered_json pageRows() {
    QFile file(qEnvironmentVariable("TANDIRO_FIXTURES") + QStringLiteral("/") + kPage);
    if (!file.open(QIODevice::ReadOnly)) {
        return ordered_json::array();
    }
    // The first "data" is the reply's payload and the second its list of rows. The list is copied
    // into the return value before the parsed temporary is destroyed.
    return ordered_json::parse(file.readAll().toStdString())["data"]["data"];
}

// Gives the row in the server's JSON form, while stateRow() gives the one the app holds. A row
// without a stock_id counts as 0 and so matches none of the ids above; an unknown id gives a JSON
// null.
ordered_json rowOf(qint64 id) {
    for (const ordered_json &row : pageRows()) {
        if (row.value("stock_id", 0LL) == id) {
            return row;
        }
    }
    return nullptr;
}

// A one-row stock page, as the server answers a read of one product.
ordered_json onePage(ordered_json row) {
    // array() is spelled out for the single row because plain braces let the JSON library choose
    // between an object and an array by the shape of the contents.
    return {{"status", true},
            {"message", "Stock list"},
            {"data",
             {{"data", ordered_json::array({std::move(row)})},
              {"pagination", {{"total", 1}, {"page", 1}, {"limit", 1000}, {"total_pages", 1}}}}}};
}

// The server's answer to a save: the whole row as it now stands.
ordered_json savedReply(ordered_json row, const QString &code) {
    // Only the barcode is set; every other field stays as the caller passed it. A test that
    // changed a row therefore has to pass the changed row, or the app would be told the old
    // values.
    row["barcode"] = code.toStdString();
    return {{"status", true}, {"message", "Product saved"}, {"data", {{"stock", std::move(row)}}}};
}
// For a product the test has not altered: the row comes straight from the fixture.
ordered_json savedReply(qint64 id, const QString &code) {
    return savedReply(rowOf(id), code);
}

// Each part is cut at its first equals sign, so a value may contain more of them. The map sorts by
// name and keeps the last of any repeated name, so the order of sending has to be checked on
// partsOf() instead.
QMap<QString, QString> fieldsOf(const ordered_json &request) {
    QMap<QString, QString> fields;
    for (const QString &line : businesstest::partsOf(request)) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        fields.insert(line.left(eq), line.mid(eq + 1));
    }
    return fields;
}

// Returns the app's own shared row and not a copy: a tick set through it is what the selection
// screen sees. An id that is not in the loaded stock gives null, and most callers dereference the
// result at once, so they must ask for loaded products.
StockRow stateRow(qint64 id) {
    for (const StockRow &row : state()->stockList()) {
        if (row->stock_id == id) {
            return row;
        }
    }
    return nullptr;
}

// The text of a shown label, empty while none shows (a rebuilt card shows a turn later).
QString textOf(QWidget *root, const char *name) {
    auto *label = shown<QLabel>(root, QLatin1String(name));
    return label ? label->text() : QString();
}

// Null once the product's card has been removed, as well as for a product that was never ticked.
QLineEdit *countField(GenerateBarcode *screen, qint64 id) {
    BarcodeCard *card = screen->cardFor(id);
    return card ? card->countField() : nullptr;
}

}  // namespace

class StickersTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Made anew by init() and destroyed by cleanup(). The pages a test pushes live inside it, so
    // no page pointer may be kept from one test to the next.
    std::unique_ptr<Window> m_window;

    // Works in two steps, because the printer's id is only known once it has been stored: the
    // first callback hands over the stored printer, and its id is then assigned to the "label"
    // role. A failed check here returns from this helper only; the test carries on but is still
    // marked as failed.
    void saveLabelPrinter(const QString &name, const QString &type,
                          const SavedPrintersStore::Addresses &at) {
        commontest::Done saved;
        SavedPrinter kept;
        SavedPrintersStore::upsert(name, type, at, [&](const SavedPrinter &printer) {
            kept = printer;
            ++saved.calls;
        });
        QVERIFY(saved.wait());
        commontest::Done assigned;
        SavedPrintersStore::setRolePrinterId(QStringLiteral("label"), kept.id,
                                             [&assigned] { ++assigned.calls; });
        QVERIFY(assigned.wait());
    }

    // False when the answer could not be scripted, when no reply was handled within five seconds,
    // or when the list came back empty. The tests index the stock without checking, so an empty
    // list has to stop them here.
    bool loadStock() {
        if (!cataloguetest::script(kToken, "stock_list", {.body = nullptr, .fixture = kPage})) {
            return false;
        }
        bool loaded = false;
        state()->getStock_list(false, "1", "8512", nullptr, [&loaded](bool) { loaded = true; });
        return QTest::qWaitFor([&loaded] { return loaded; }, 5000) &&
               !state()->stockList().isEmpty();
    }

    // True means the reply was handled, not that a default setting exists: the fixture without a
    // default succeeds too. A test calls this again after init() to replace the settings loaded
    // there.
    bool loadSettings(const QString &fixture) {
        businesstest::reset(kToken);  // a kept answer would stay ahead of this one
        if (!businesstest::script(kToken, "label_printers", {.fixture = fixture, .times = 0})) {
            return false;
        }
        bool loaded = false;
        labels()->getList(kBusiness, false, nullptr, [&loaded](bool) { loaded = true; });
        return QTest::qWaitFor([&loaded] { return loaded; }, 5000);
    }

    // The selection screen for the given ticked rows, opened as the item list opens it.
    GenerateBarcode *openSelection(const QList<qint64> &ticked) {
        // The screen is given only the business. The products reach it through these flags on the
        // shared stock rows, so they must be set before the screen is made.
        for (const qint64 id : ticked) {
            stateRow(id)->isSelected = true;
        }
        m_window->nav()->pushPage("selection", [](QWidget *parent) {
            QWidget *screen = ScreenRegistry::make(
                ScreenKey::GenerateBarcode{state()->selectedBusiness()}, "stickers test");
            // The registry call takes no parent, so the new screen is attached to the navigator's
            // parent here, before it is handed over.
            screen->setParent(parent);
            return screen;
        });
        auto *screen = m_window->waitFor<GenerateBarcode>();
        // The codes are filled in around the time the page appears, one for each distinct ticked
        // product. A timeout of this wait is not reported, so a test that depends on the codes
        // checks them itself.
        if (screen != nullptr) {
            (void)QTest::qWaitFor([&] { return state()->stickerCodes().size() == ticked.size(); },
                                  2000);
        }
        return screen;
    }

    // Opens the preview directly, without the selection screen and its saves. The order of `ids`
    // becomes the order of the tabs and of printing, and a product missing from `counts` gets one
    // sticker: three products with only the eraser set to 0 give 1, 0 and 1.
    PreviewBarcodeScreen *openPreview(const QList<qint64> &ids, const QHash<qint64, int> &counts) {
        QList<StockRow> items;
        for (const qint64 id : ids) {
            items << stateRow(id);
        }
        std::optional<MybusinessDatum> business = state()->selectedBusiness();
        // Everything is captured by value, so the factory does not depend on this function's
        // locals whenever the navigator runs it.
        m_window->nav()->pushPage("preview", [business, counts, items](QWidget *parent) {
            return new PreviewBarcodeScreen(business, counts, {}, items, parent);
        });
        auto *preview = m_window->waitFor<PreviewBarcodeScreen>();
        // Its bar shows once the page is laid out, a turn or more after it is pushed.
        if (preview && !QTest::qWaitFor([preview] { return shown(preview, "printBar"); }, 15000)) {
            qWarning("the sticker preview never showed its print bar");
        }
        return preview;
    }

    // The action is tapped once a tap reaches it: one on a page still coming in, on the row
    // a busy screen hides or under a closing loading box reaches nothing.
    void clickAction(GenerateBarcode *screen) {
        // The named widget is the whole row; the button that reacts is its trailing part, so the
        // tap is aimed there.
        auto *row = screen->findChild<InvoiceButtonTheme *>("stickerAction");
        QVERIFY(row && row->trailing());
        QVERIFY(widgetwaits::tappable(row->trailing()));
        click(row->trailing());
    }

    void print(PreviewBarcodeScreen *preview) {
        // The spy has to exist before the click, or a run that ends inside the click would be
        // missed. The signal says that the run is over, not that it worked, so callers read the
        // snack bar for the outcome. Tests in which a picker or dialog opens first click the bar
        // themselves.
        QSignalSpy finished(preview, &PreviewBarcodeScreen::printFinished);
        click(waitShown(preview, "printBar"));
        // A run without a target ends inside the click.
        QVERIFY(!finished.isEmpty() || finished.wait(10000));
    }

    // The sticker bytes the run must send for a product of the preview.
    QByteArray expectedNative(PreviewBarcodeScreen *preview, qint64 id) {
        // Builds the sticker with the same functions the app uses, so comparing against it shows
        // that the right product's label was sent, whole and in its place. That the commands
        // themselves are right is checked separately against literal text in
        // printsEveryStickerInOrder(). A default setting must be loaded, since it is dereferenced
        // unchecked.
        const Setting setting = *labels()->defaultSetting();
        LabelData data = preview->_labelData(*stateRow(id));
        LabelDesign design = stickers::buildDesign(setting, nullptr);
        // Changes the design in place to carry the values that the preview's switches control.
        // Without this step a design lacking the business name or price would give fewer commands
        // than the preview sends.
        preview->_addSwitchedValues(design);
        return LabelCommands::tsplNative(design, data, stickers::runSettings(setting, 2));
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // Preferences go to a file in a temporary directory, so the printers saved by these tests
        // never mix with real settings, and the file disappears with the test object.
        startApp(m_dir.filePath("preferences.json"));
        RolePrinterPickerSheet::install();
        ItemListScreens::registerItemListScreens();
        // The tables are read from the source assets; pictures and faces from the build's.
        AppPaths::setAssetsDirectory(qEnvironmentVariable("TANDIRO_ASSETS"));
        bool translated = false;
        TranslationService::instance().initialize(QStringLiteral("en"), nullptr,
                                                  [&translated] { translated = true; });
        // The tables must be loaded before the assets directory changes on the next line, or they
        // would be looked for in the build's directory.
        QVERIFY(QTest::qWaitFor([&translated] { return translated; }, 5000));
        AppPaths::setAssetsDirectory(qEnvironmentVariable("TANDIRO_BIN") + QStringLiteral("/data"));
    }
    // Qt Test runs only slots that return void and take no arguments, so this helper is not run as
    // a test although it stands among them.
    QString lastSnack() const {
        return NoticeHost::forWindow(m_window->nav())->currentSnackBarText();
    }
    void init() {
        prepare(kToken, kBusiness);
        MybusinessDatum business = *state()->selectedBusiness();
        // A fixed name in mixed case, so that previewValues() can see it turned into capitals on
        // the label.
        business.bussiness_name = QStringLiteral("Sharma Stores");
        state()->setSelectedBusiness(business);
        // Clears the recorded requests as well, so the counts of saves a test checks start at
        // zero. The stock load further down is recorded after this, which is why tests look at the
        // latest stock reads from the end of the list.
        cataloguetest::reset(kToken);
        // Saved printers outlive a window because they are stored in the preferences. Left in
        // place, one from an earlier test would keep the "no label printer" dialog from opening.
        PrefStore::remove(SavedPrintersStore::listKey());
        PrefStore::remove(SavedPrintersStore::roleKey(QStringLiteral("label")));
        state()->resetBarcodeSelection();
        m_window = std::make_unique<Window>();
        QVERIFY(loadStock());
        QVERIFY(loadSettings(kWithDefault));
    }
    // Qt Test calls this after a failed test too, so the printer port and the ticked products are
    // restored either way. The panel stack is emptied while the window holding its screens still
    // exists.
    void cleanup() {
        panels()->reset();
        m_window.reset();
        NetworkPrinter::setPort(NetworkPrinter::kDefaultPort);
        state()->resetBarcodeSelection();
    }

    // As a user: More → "Generate barcode", two products ticked (one with only an SKU, one
    // with no code at all), counts 2 and 1, "View barcode", "Print All Barcodes (3)". The
    // saved stock's date is the shop's today on a machine whose calendar is a day off.
    void fromTheMoreMenuToThreeStickers() {
        const shoptest::MachineOffTheShopsDay offDay;
        // If both calendars showed the same day, the as_of_date check further down could not tell
        // the shop's date from the machine's.
        QVERIFY(offDay.differs());
        LoopbackPrinter printer;
        saveLabelPrinter(
            "Shelf printer", "wifi",
            {.ip = QString("127.0.0.1"), .mac = std::nullopt, .sysName = std::nullopt});
        // Each save reads its product's row again first.
        ordered_json notebook = rowOf(kNotebook);
        // These values differ from the listed ones on purpose. A save built from the stale list
        // would send the listed price of 99.50, while one built from the fresh read sends 95.0 and
        // a quantity of 9.0.
        notebook["qty_on_hand"] = "9.000";  // sold elsewhere since the list loaded
        notebook["CustomsalePrice"] = "95.00";
        notebook["sale_price"] = "95.00";
        // Answers to the same request are used up in the order they are queued, so the notebook's
        // row comes first, as it is ticked and saved first.
        QVERIFY(cataloguetest::scriptBody(kToken, "stock_list", onePage(notebook)));
        QVERIFY(cataloguetest::scriptBody(kToken, "stock_list", onePage(rowOf(kEraser))));

        m_window->nav()->pushPage(
            "home", [](QWidget *parent) { return new WideHome(new PosMoreScreen(), parent); });
        auto *more = m_window->waitFor<PosMoreScreen>();
        QVERIFY(more);
        auto *search = more->findChild<QWidget *>(QStringLiteral("MoreSearch"));
        FieldEditor *editor = search ? search->findChild<FieldEditor *>() : nullptr;
        QVERIFY(editor);
        editor->setFocus();
        QTest::keyClicks(editor, QStringLiteral("Generate"));
        QWidget *entry = nullptr;
        // The condition also stores the row it finds, so `entry` is the widget that was visible
        // when the wait ended and not one from before the search filtered the menu.
        QVERIFY(QTest::qWaitFor(
            [&] { return (entry = shown(more, QStringLiteral("MoreRow:Generate barcode"))); },
            3000));
        click(entry);
        auto *list = m_window->waitFor<InvoiceProductList>();
        QVERIFY(list);
        QCOMPARE(list->stockMode(), itemlist::StockType::GenerateBarcode);
        QTRY_VERIFY(list->body() == InvoiceProductList::Body::Items);
        // Maps a stock id to its position in the list as shown, which need not be the order of the
        // fixture. Gives -1 for a product that is not listed.
        const auto rowIndex = [list](qint64 id) {
            for (int i = 0; i < list->shownItems().size(); ++i) {
                if (list->shownItems().at(i)->stock_id == id) {
                    return i;
                }
            }
            return -1;
        };
        for (const qint64 id : {kNotebook, kEraser}) {
            // The checkbox is addressed as a rectangle inside the view, so the click goes to the
            // viewport at the rectangle's centre. The rectangle is asked for anew for each
            // product, after the queued work of the previous click has run.
            const QRect box = list->partRect(rowIndex(id), itemlist::CardHit::Checkbox);
            QVERIFY(!box.isNull());
            QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {}, box.center());
            widgetwaits::runQueued();
        }
        QTRY_VERIFY(list->continueBarShown());
        m_window->shoot(QStringLiteral("sticker_item_list"));
        click(list->findChild<QPushButton *>("continueBar"));

        auto *selection = m_window->waitFor<GenerateBarcode>();
        QVERIFY(selection);
        QCOMPARE(panels()->current()->name, QStringLiteral("GenerateBarcode"));
        QTRY_COMPARE(state()->stickerCodes().size(), 2);
        // The notebook has no barcode, so its SKU becomes the code on the sticker.
        QCOMPARE(state()->stickerCodes().value(kNotebook), QStringLiteral("7"));
        const QString made = state()->stickerCodes().value(kEraser);
        // A made code is the stock id followed by sixteen digits, twenty characters in all. The
        // test does not know the digits beforehand, so it checks the form here and compares later
        // steps with the value kept in `made`.
        QVERIFY2(QRegularExpression("^9103\\d{16}$").match(made).hasMatch(), qPrintable(made));
        // Two notebook stickers and the eraser's default one give the total of 3, while the
        // product count stays at 2.
        retype(countField(selection, kNotebook), "2");
        QTest::keyClick(countField(selection, kNotebook), Qt::Key_Return);
        QCOMPARE(selection->findChild<QLabel *>("totalStickers")->text(),
                 QStringLiteral("3 Stickers"));
        QCOMPARE(selection->findChild<QLabel *>("totalProducts")->text(),
                 QStringLiteral("2 Items"));
        m_window->shoot(QStringLiteral("sticker_selection"));

        // The save replies can only be scripted now, because the eraser's has to carry the code
        // that the screen has just made.
        QVERIFY(cataloguetest::scriptBody(kToken, "stock_meta", savedReply(notebook, "7")));
        QVERIFY(cataloguetest::scriptBody(kToken, "stock_meta", savedReply(kEraser, made)));
        clickAction(selection);
        auto *preview = m_window->waitFor<PreviewBarcodeScreen>();
        QVERIFY(preview);
        QCOMPARE(panels()->current()->name, QStringLiteral("PreviewBarcodeScreen"));
        // Coming back shows nothing ticked.
        QVERIFY(state()->stickerCodes().isEmpty());
        // The flag is optional, and an unset one counts as ticked here, so the check passes only
        // if the app has explicitly set it to false.
        QVERIFY(!stateRow(kNotebook)->isSelected.value_or(true));

        // Each save was the product's row as read just before it, with the printed code.
        const ordered_json saves = cataloguetest::seen(kToken, "stock_meta");
        QCOMPARE(saves.size(), 2u);
        const QMap<QString, QString> first = fieldsOf(saves[0]);
        // Names and values in the order they must be sent. Decimal strings are expected in their
        // shortest form with at least one decimal, so the read row's "9.000" becomes "9.0" and
        // "95.00" becomes "95.0", while whole-number fields such as min_wholesale_qty have no
        // decimal point.
        const QList<std::pair<QString, QString>> expected{
            {"shop_id", "8512"},
            {"stock_id", "9102"},
            {"product_name", "Notebook A5"},
            {"product_type", "1"},
            {"tracking_type", "none"},
            {"barcode", "7"},
            {"hsn", "4820"},
            {"unit_type", "Nos"},
            {"purchase_price", "7.25"},
            {"qty_on_hand", "9.0"},
            {"sale_price", "95.0"},
            {"sub_category_id", "21"},
            {"category_id", "4"},
            {"sale_discount", "1.5"},
            {"mrp", "12.0"},
            {"wholesale_price", "9.0"},
            {"min_wholesale_qty", "6"},
            {"gst_percent", "18.0"},
            {"purchase_price_type", "2"},
            {"sale_price_type", "1"},
            {"cess_percent", "0.0"},
            {"low_stock_alert", "3"},
            {"as_of_date", ShopClock::today().toString(QStringLiteral("yyyy-MM-dd"))},
        };
        // The list above has 23 entries, so one more distinct field in the request fails here. The
        // loop that follows checks the position and value of each expected one.
        QCOMPARE(first.size(), 23);
        // The names are taken from the raw parts because the map from fieldsOf() has sorted them
        // and lost the order of sending.
        QStringList order;
        for (const QString &line : businesstest::partsOf(saves[0])) {
            order << line.section(QLatin1Char('='), 0, 0);
        }
        for (int i = 0; i < expected.size(); ++i) {
            QCOMPARE(order.at(i), expected[i].first);
            QCOMPARE(first.value(expected[i].first), expected[i].second);
        }
        QCOMPARE(fieldsOf(saves[1]).value("barcode"), made);
        const ordered_json reads = cataloguetest::seen(kToken, "stock_list");
        // The last two stock reads are the ones made before the two saves, so the second from the
        // end is the notebook's. It must ask by product and variant id, not by stock id 9102.
        QVERIFY(cataloguetest::queryOf(reads[reads.size() - 2]).contains("product_id=5102"));
        QVERIFY(cataloguetest::queryOf(reads[reads.size() - 2]).contains("variant_id=6102"));
        QVERIFY(cataloguetest::queryOf(reads[reads.size() - 2]).contains("pos_type=1"));

        QTRY_COMPARE(textOf(preview, "printerName"), QStringLiteral("Shelf printer"));
        QTRY_VERIFY(shown<LabelImagePreview>(preview) &&
                    !shown<LabelImagePreview>(preview)->image().isNull());
        QTRY_COMPARE(textOf(preview, "printTitle"), QStringLiteral("Print All Barcodes (3)"));
        // The preview shows the price as just read and saved, 95, and no longer the listed 99.50.
        QCOMPARE(preview->_labelData(*stateRow(kNotebook)).value("price"), QStringLiteral("₹ 95"));
        m_window->shoot(QStringLiteral("sticker_preview"));
        print(preview);
        QTRY_COMPARE(lastSnack(), QStringLiteral("3 label(s) sent to Shelf printer"));
        QTRY_COMPARE(printer.received.size(), 3);

        // What prints is what was saved, and the sale editor's scan finds it.
        QCOMPARE(preview->_getBarcode(*stateRow(kNotebook)), QStringLiteral("7"));
        QCOMPARE(preview->_getBarcode(*stateRow(kEraser)), made);
        // With counts 2 and 1, entries 0 and 1 are the notebook and entry 2 is the eraser. Each
        // code is searched for with its quotes, so a 7 within some other number does not match.
        QVERIFY(printer.received[0].contains("\"7\""));
        QVERIFY(printer.received[2].contains(("\"" + made + "\"").toLatin1()));
        // The pen was never part of this print. It stands for a product with a stored barcode,
        // whose scan must find it just like the two codes saved here.
        for (const qint64 id : {kNotebook, kEraser, kPen}) {
            const QString printed = preview->_getBarcode(*stateRow(id));
            const codescan::ScanMatch match =
                codescan::saleScanMatch(state()->stockList(), printed);
            QVERIFY2(match.row && match.row->stock_id == id, qPrintable(printed));
        }
    }

    // Only products without a barcode are saved; a refused save (or a product that cannot be
    // read again) keeps the screen, and the next try sends only what is still missing.
    void savesWhatLacksABarcodeAndRetriesTheRest() {
        // The pen has a stored barcode and must cause no request, which leaves the notebook and
        // the glue for the first round.
        GenerateBarcode *selection = openSelection({kPen, kNotebook, kGlue});
        QVERIFY(selection);
        QCOMPARE(state()->stickerCodes().value(kPen), QStringLiteral("8901234567890"));
        const QString glue = state()->stickerCodes().value(kGlue);
        QVERIFY(cataloguetest::scriptBody(kToken, "stock_list", onePage(rowOf(kNotebook))));
        QVERIFY(cataloguetest::scriptBody(kToken, "stock_meta", savedReply(kNotebook, "7")));
        // In the first round the notebook is read and saved, but the glue's read is refused. Its
        // save is therefore never sent, and only one save is counted below.
        QVERIFY(cataloguetest::scriptBody(kToken, "stock_list",
                                          {{"status", false}, {"message", "Busy"}}));
        QSignalSpy generated(selection, &GenerateBarcode::generated);
        clickAction(selection);
        // The round may end inside the tap's own event turns: the spy's count tells.
        QTRY_COMPARE_WITH_TIMEOUT(generated.size(), 1, 20000);
        QCOMPARE(generated.last().at(0).toBool(), false);
        QTRY_COMPARE(lastSnack(), QStringLiteral("Some barcodes failed to update"));
        QCOMPARE(cataloguetest::seen(kToken, "stock_meta").size(), 1u);
        // The save's reply has updated the shared stock row, and the next round uses this to pass
        // over the notebook.
        QCOMPARE(stickers::storedBarcode(*stateRow(kNotebook)), QStringLiteral("7"));
        QVERIFY(!shown<PreviewBarcodeScreen>(m_window->nav()));

        QVERIFY(cataloguetest::scriptBody(kToken, "stock_list", onePage(rowOf(kGlue))));
        // In the second round the glue's read works and its save is refused, so the number of
        // saves rises to 2 while the round still fails.
        QVERIFY(cataloguetest::scriptBody(kToken, "stock_meta",
                                          {{"status", false}, {"message", "Not allowed"}}));
        clickAction(selection);
        QTRY_COMPARE_WITH_TIMEOUT(generated.size(), 2, 20000);
        QCOMPARE(cataloguetest::seen(kToken, "stock_meta").size(), 2u);

        // In the third round both requests succeed, and only then does the preview open.
        QVERIFY(cataloguetest::scriptBody(kToken, "stock_list", onePage(rowOf(kGlue))));
        QVERIFY(cataloguetest::scriptBody(kToken, "stock_meta", savedReply(kGlue, glue)));
        clickAction(selection);
        QTRY_COMPARE_WITH_TIMEOUT(generated.size(), 3, 20000);
        QCOMPARE(generated.last().at(0).toBool(), true);
        const ordered_json saves = cataloguetest::seen(kToken, "stock_meta");
        QCOMPARE(saves.size(), 3u);
        QCOMPARE(fieldsOf(saves[0]).value("stock_id"), QStringLiteral("9102"));
        // Both later saves are for the glue and carry the code made when the screen opened: a
        // retry keeps a made code instead of making another, which would no longer match the one
        // shown.
        for (int i = 1; i < 3; ++i) {
            QCOMPARE(fieldsOf(saves[i]).value("stock_id"), QStringLiteral("9104"));
            QCOMPARE(fieldsOf(saves[i]).value("barcode"), glue);
        }
        QTRY_COMPARE(panels()->current()->name, QStringLiteral("PreviewBarcodeScreen"));
    }

    // A product just saved by the product form, as the server answers its creation (no
    // purchase price, MRP or tax yet): its sticker saves its made code and the preview
    // opens, with no "Some barcodes failed to update".
    void aProductJustCreatedGetsItsSticker() {
        const ordered_json units = ordered_json::array({{{"mrp", 0},
                                                         {"is_base", 1},
                                                         {"unit_id", 1},
                                                         {"base_qty", 1},
                                                         {"unit_name", "Piece"},
                                                         {"allow_sale", 1},
                                                         {"allow_purchase", 1},
                                                         {"conversion_qty", 1},
                                                         {"parent_unit_id", nullptr},
                                                         {"sale_price", 50},
                                                         {"purchase_price", 0},
                                                         {"is_default_sale", 1},
                                                         {"unit_short_name", "pcs"},
                                                         {"is_default_purchase", 1},
                                                         {"unit_order", 1}}});
        // Barcode and SKU are both null, so a code has to be made. The row also mixes numbers,
        // numeric strings and nulls: the sale price is 50 in the unit but "50.00" here,
        // category_id is the string "0", and wholesale_price and min_wholesale_qty are null.
        const ordered_json created = {{"stock_id", 9301},
                                      {"shop_id", 8512},
                                      {"variant_id", 9301},
                                      {"menu_label_id", nullptr},
                                      {"pos_type", "retail"},
                                      {"brand_id", 0},
                                      {"category_id", "0"},
                                      {"sub_category_id", nullptr},
                                      {"stock_product_id", 9301},
                                      {"description", nullptr},
                                      {"tracking_type", "none"},
                                      {"food_type", nullptr},
                                      {"product_type", 1},
                                      {"imei", ordered_json::array()},
                                      {"qty_on_hand", "0.000"},
                                      {"barcode", nullptr},
                                      {"unit_type", "Piece"},
                                      {"images", ordered_json::array()},
                                      {"purchase_price_type", 2},
                                      {"sale_price_type", 1},
                                      {"sale_discount", "0"},
                                      {"wholesale_price", nullptr},
                                      {"units", units},
                                      {"min_wholesale_qty", nullptr},
                                      {"cess_percent", 0},
                                      {"low_stock_alert", 0},
                                      {"is_low_stock", 0},
                                      {"variant_name", nullptr},
                                      {"sku", nullptr},
                                      {"hsn", "39269099"},
                                      {"product_id", 9301},
                                      {"label", ordered_json::array()},
                                      {"batches", ordered_json::array()},
                                      {"thumbnail", nullptr},
                                      {"is_inventory_manage", 1},
                                      {"iskot_allow", nullptr},
                                      {"product_name", "Desk Tray"},
                                      {"sale_price", "50.00"},
                                      {"CustomsalePrice", "50.00"},
                                      {"gstAmount", "0.00"},
                                      {"last_updated", "2026-12-17T01:24:52.726Z"}};
        QVERIFY(cataloguetest::scriptBody(
            kToken, "add_stock",
            {{"status", true},
             {"message", "Product saved"},
             {"data", {{"product_name", "Desk Tray"}, {"stock", created}}}}));
        commontest::Done added;
        StockRow addedRow;
        state()->StockAdd(m_window->nav(), false,
                          {{"product_name", "Desk Tray"}, {"sale_price", "50"}}, std::nullopt,
                          std::nullopt, [&](const business::StockAddResult &result) {
                              addedRow = result.row;
                              ++added.calls;
                          });
        QVERIFY(added.wait());
        // The new row must be returned and must also be in the app's stock list: openSelection()
        // ticks it through stateRow(), which would give null otherwise.
        QVERIFY(addedRow && stateRow(9301));

        GenerateBarcode *selection = openSelection({9301});
        QVERIFY(selection);
        const QString code = state()->stickerCodes().value(9301);
        QVERIFY(!code.isEmpty());
        // The save reads the product again first, and that read answers with the same sparse row,
        // so the nulls reach the building of the save request.
        QVERIFY(cataloguetest::scriptBody(kToken, "stock_list", onePage(created)));
        QVERIFY(cataloguetest::scriptBody(kToken, "stock_meta", savedReply(created, code)));
        QSignalSpy generated(selection, &GenerateBarcode::generated);
        clickAction(selection);
        QTRY_COMPARE_WITH_TIMEOUT(generated.size(), 1, 20000);
        QCOMPARE(generated.last().at(0).toBool(), true);
        QCOMPARE(fieldsOf(cataloguetest::seen(kToken, "stock_meta")[0]).value("barcode"), code);
        QTRY_COMPARE(panels()->current()->name, QStringLiteral("PreviewBarcodeScreen"));
    }

    // The count field by keys and the stepper by clicks.
    void countsTypedAndStepped() {
        GenerateBarcode *selection = openSelection({kNotebook, kEraser});
        QVERIFY(selection);
        QLineEdit *field = countField(selection, kNotebook);
        QVERIFY(field);
        QCOMPARE(field->text(), QStringLiteral("1"));
        auto *totals = selection->findChild<QLabel *>("totalStickers");
        QCOMPARE(totals->text(), QStringLiteral("2 Stickers"));

        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        // The default of -1 tells a stored 0 from a missing entry. An emptied field counts as 0
        // while it is being edited, which brings the total from 2 down to 1; Return then puts the
        // count back to 1.
        QCOMPARE(state()->stickerCounts().value(kNotebook, -1), 0);
        QCOMPARE(totals->text(), QStringLiteral("1 Stickers"));
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(state()->stickerCounts().value(kNotebook), 1);
        QCOMPARE(field->text(), QStringLiteral("1"));

        BarcodeCard *card = selection->cardFor(kNotebook);
        // Both steppers draw their fill and a glyph that stands out from it.
        for (const char *name : {"minus", "plus"}) {
            const QImage face = card->findChild<QWidget *>(name)->grab().toImage();
            // Sampled near the left edge at half height, clear of the glyph in the middle, so this
            // is the button's own fill: the primary colour for plus, white for minus.
            const QColor fill = face.pixelColor(4, face.height() / 2);
            QCOMPARE(fill,
                     qstrcmp(name, "plus") == 0 ? QColor(appPrimaryColor) : QColor(Qt::white));
            int glyph = 0;
            for (int y = 0; y < face.height(); ++y) {
                for (int x = 0; x < face.width(); ++x) {
                    const QColor pixel = face.pixelColor(x, y);
                    // Lightness runs from 0 to 255, and only pixels more than 100 away from the
                    // fill count. A faint glyph or its soft edges would not be enough.
                    glyph += std::abs(pixel.lightness() - fill.lightness()) > 100 ? 1 : 0;
                }
            }
            QVERIFY2(glyph >= 6, name);  // the minus is a short bar
        }
        // The count is already 1, and the stepper does not go below that.
        click(card->findChild<QWidget *>("minus"));
        QCOMPARE(state()->stickerCounts().value(kNotebook), 1);
        click(selection->cardFor(kEraser)->findChild<QWidget *>("plus"));
        QCOMPARE(state()->stickerCounts().value(kEraser), 2);
        QCOMPARE(countField(selection, kEraser)->text(), QStringLiteral("2"));

        // The field holds at most four digits, so the 5 is dropped. With the eraser's 2 from the
        // plus button, the total becomes 1234 + 2 = 1236.
        retype(field, "12345");
        QCOMPARE(field->text(), QStringLiteral("1234"));
        QCOMPARE(state()->stickerCounts().value(kNotebook), 1234);
        QCOMPARE(totals->text(), QStringLiteral("1236 Stickers"));
        m_window->shoot(QStringLiteral("sticker_counts"));

        click(selection->cardFor(kEraser)->findChild<QWidget *>("removeSticker"));
        // The card goes away a turn after the click, so its absence is waited for.
        QTRY_VERIFY(!selection->cardFor(kEraser));
        QCOMPARE(selection->findChild<QLabel *>("totalProducts")->text(),
                 QStringLiteral("1 Items"));
        click(selection->cardFor(kNotebook)->findChild<QWidget *>("removeSticker"));
        QTRY_VERIFY(shown(selection, "stickerEmpty"));
        m_window->shoot(QStringLiteral("sticker_selection_empty"));
    }

    // Tabs, switches, the gap and the made code of the preview.
    void previewValues() {
        // Only the eraser has a count. The other two fall back to 1, which makes the title's total
        // 1 + 0 + 1 = 2, and a product with 0 stickers still keeps its tab.
        PreviewBarcodeScreen *preview = openPreview({kNotebook, kEraser, kGlue}, {{kEraser, 0}});
        QVERIFY(preview);
        // Reads the tabs anew on each call, so the retrying comparison below sees tabs rebuilt in
        // the meantime.
        const auto tabs = [preview] {
            QStringList texts;
            for (QPushButton *tab : allShown<QPushButton>(preview, "productTab")) {
                texts << tab->text();
            }
            return texts;
        };
        QTRY_COMPARE(tabs(), QStringList({"Notebook A5 (1)", "Eraser (0)", "Glue Stick (1)"}));
        QTRY_COMPARE(textOf(preview, "printTitle"), QStringLiteral("Print All Barcodes (2)"));
        QTRY_COMPARE(textOf(preview, "printerName"), QStringLiteral("Not set - will ask on print"));
        QTRY_COMPARE(textOf(preview, "settingLine"), QStringLiteral("Counter 50x25 - 50x25"));

        // The business name off for the first product only.
        QCOMPARE(preview->_labelData(*stateRow(kNotebook)).value("extra"),
                 QStringLiteral("SHARMA STORES"));
        click(waitShown(preview, "showBusinessName"));
        QTRY_VERIFY(!preview->_getShowBusinessName(kNotebook));
        QCOMPARE(preview->_labelData(*stateRow(kNotebook)).value("extra"), QString());
        QCOMPARE(preview->_labelData(*stateRow(kEraser)).value("extra"),
                 QStringLiteral("SHARMA STORES"));
        // The switch acts on the product of the current tab, still the notebook, so the glue keeps
        // its price of 25.
        click(waitShown(preview, "showMrpPrice"));
        QTRY_COMPARE(preview->_labelData(*stateRow(kNotebook)).value("price"), QString());
        QCOMPARE(preview->_labelData(*stateRow(kGlue)).value("price"), QStringLiteral("₹ 25"));

        QTRY_COMPARE(textOf(preview, "gapValue"), QStringLiteral("2.0"));
        // A step is 0.1, so fifteen clicks take the gap from 2.0 to 0.5. The other five show that
        // it stops there, and one click on plus then gives 0.6.
        for (int i = 0; i < 20; ++i) {
            click(waitShown(preview, "gapMinus"));
        }
        QTRY_COMPARE(textOf(preview, "gapValue"), QStringLiteral("0.5"));
        click(waitShown(preview, "gapPlus"));
        QTRY_COMPARE(textOf(preview, "gapValue"), QStringLiteral("0.6"));

        // A product whose code cleans to nothing keeps one made code for the screen.
        StockListDatum dashes = *stateRow(kGlue);
        // `dashes` is a copy, so the app's own row is unchanged. The new id makes sure that a code
        // already kept for the glue cannot be the answer.
        dashes.stock_id = 9199;
        dashes.sku = QStringLiteral("--");
        const QString made = preview->_getBarcode(dashes);
        // Here the made code is four zeros and eight digits, unlike the selection screen's, which
        // starts with the stock id.
        QVERIFY2(QRegularExpression("^0000\\d{8}$").match(made).hasMatch(), qPrintable(made));
        QTest::qWait(5);  // time passes: the code made is kept, not made anew
        QCOMPARE(preview->_getBarcode(dashes), made);

        click(allShown<QPushButton>(preview, "productTab").at(2));
        QTRY_COMPARE(textOf(preview, "previewName"), QStringLiteral("Glue Stick"));
        QTRY_VERIFY(shown<LabelImagePreview>(preview) &&
                    !shown<LabelImagePreview>(preview)->image().isNull());
        m_window->shoot(QStringLiteral("sticker_preview_glue"));
    }

    // Counts 2, 0 and 1: three labels, first, first, third, each the native sticker upside
    // down; the printer card names the printer.
    void printsEveryStickerInOrder() {
        LoopbackPrinter printer;
        saveLabelPrinter(
            "Counter TSC", "wifi",
            {.ip = QString("127.0.0.1"), .mac = std::nullopt, .sysName = std::nullopt});
        PreviewBarcodeScreen *preview =
            openPreview({kNotebook, kEraser, kGlue}, {{kNotebook, 2}, {kEraser, 0}, {kGlue, 1}});
        QVERIFY(preview);
        QTRY_COMPARE(textOf(preview, "printerAddress"), QStringLiteral("127.0.0.1"));
        print(preview);
        QTRY_COMPARE(lastSnack(), QStringLiteral("3 label(s) sent to Counter TSC"));
        QTRY_COMPARE(printer.received.size(), 3);
        const QByteArray notebook = expectedNative(preview, kNotebook);
        const QByteArray glue = expectedNative(preview, kGlue);
        // An entry is created when its connection opens and filled later, so the last label's full
        // length is waited for before whole labels are compared.
        QTRY_COMPARE(printer.received[2].size(), glue.size());
        QCOMPARE(printer.received[0], notebook);
        QCOMPARE(printer.received[1], notebook);
        QCOMPARE(printer.received[2], glue);
        // Written out by hand instead of built by the app's functions, so a change in the commands
        // for size, gap, direction or density fails here even if expectedNative() changes along
        // with it.
        const QByteArray golden =
            "SIZE 50 mm,25 mm\r\nGAP 2 mm,0\r\nDIRECTION 1\r\nDENSITY 10\r\nREFERENCE "
            "0,0\r\nCLS\r\n";
        QVERIFY2(notebook.startsWith(golden), notebook.constData());
        QVERIFY(notebook.contains("BARCODE "));
        QVERIFY(notebook.contains(",\"7\"\r\n"));
        QVERIFY(notebook.contains("\"Notebook A5\""));
        QVERIFY(notebook.contains("\"Rs 100\""));  // 99.50 rounds up
        // Each job prints a single copy. The notebook's count of 2 is therefore sent as two jobs
        // over two connections, which entries 0 and 1 have shown.
        QVERIFY(notebook.endsWith("PRINT 1,1\r\n"));
        QVERIFY(!notebook.contains("BOX"));  // boxes never print on stickers
        QVERIFY(!preview->isPrinting);
    }

    // A saved design with only the name and the code: the switches still put the business
    // name and the price on the printed sticker, read back from its commands, and the
    // sticker's barcode reads back from the label as printed.
    void switchesShowOnThePrintedLabel_data() {
        // All four combinations of the two switches. Each row runs the test of the same name once,
        // with init() and cleanup() around it, so a switch turned off in one row does not carry
        // over.
        QTest::addColumn<bool>("name");
        QTest::addColumn<bool>("price");
        QTest::newRow("both on") << true << true;
        QTest::newRow("business name off") << false << true;
        QTest::newRow("price off") << true << false;
        QTest::newRow("both off") << false << false;
    }
    void switchesShowOnThePrintedLabel() {
        QFETCH(bool, name);
        QFETCH(bool, price);
        LoopbackPrinter printer;
        saveLabelPrinter(
            "Counter TSC", "wifi",
            {.ip = QString("127.0.0.1"), .mac = std::nullopt, .sysName = std::nullopt});
        QVERIFY(loadSettings(QStringLiteral("stickers/label_settings_name_code.json")));
        PreviewBarcodeScreen *preview = openPreview({kNotebook}, {{kNotebook, 1}});
        QVERIFY(preview);
        // Both switches start on, so a click is needed only to turn one off. The wait makes sure
        // that the change has been taken in before printing.
        if (!name) {
            click(waitShown(preview, "showBusinessName"));
            QTRY_VERIFY(!preview->_getShowBusinessName(kNotebook));
        }
        if (!price) {
            click(waitShown(preview, "showMrpPrice"));
            QTRY_VERIFY(!preview->_getShowMrpPrice(kNotebook));
        }
        print(preview);
        QTRY_COMPARE(printer.received.size(), 1);
        // The bytes may come in pieces. The closing print command shows that the whole label has
        // arrived and can be parsed.
        QTRY_VERIFY(printer.received[0].endsWith("PRINT 1,1\r\n"));
        const QStringList texts = labelstream::tsplTexts(printer.received[0]);
        QVERIFY2(texts.contains(QStringLiteral("Notebook A5")), qPrintable(texts.join('|')));
        // Compares presence with the switch itself, so a value that still prints although its
        // switch is off fails just like one that is missing.
        QCOMPARE(texts.contains(QStringLiteral("SHARMA STORES")), name);
        QCOMPARE(texts.contains(QStringLiteral("Rs 100")), price);
        // The commands are drawn into a picture and the code is read from that, so a business name
        // or price placed across the bars could be noticed even where the command text looks
        // right.
        const labelstream::TsplPicture printed = labelstream::renderTspl(printer.received[0], 8);
        QCOMPARE(labelstream::decodeBarcode(printed.image), QStringLiteral("7"));
    }

    void aRefusedLabelStopsTheRun() {
        // The printer takes one connection and then stops listening, so the first notebook sticker
        // gets through and the second is refused.
        LoopbackPrinter printer(1);
        saveLabelPrinter(
            "Counter TSC", "wifi",
            {.ip = QString("127.0.0.1"), .mac = std::nullopt, .sysName = std::nullopt});
        PreviewBarcodeScreen *preview =
            openPreview({kNotebook, kGlue}, {{kNotebook, 2}, {kGlue, 3}});
        QVERIFY(preview);
        print(preview);
        QTRY_COMPARE(lastSnack(),
                     QStringLiteral("Label print failed. Check the printer connection."));
        // Of the five labels due, 2 + 3, only the first was delivered.
        QCOMPARE(printer.received.size(), 1);
        QTRY_COMPARE(textOf(preview, "printCaption"), QStringLiteral("Continue for Print"));
    }

    void aUsbPrinterWithoutAddressCannotPrint() {
        // Only a system name is saved, with neither a network nor a Bluetooth address. The run
        // still has to signal its end, since print() waits for that before the message is checked.
        saveLabelPrinter(
            "Desk USB", "usb",
            {.ip = std::nullopt, .mac = std::nullopt, .sysName = QString("TSC_TE244")});
        PreviewBarcodeScreen *preview = openPreview({kNotebook}, {});
        QVERIFY(preview);
        print(preview);
        QTRY_COMPARE(lastSnack(), QStringLiteral("Could not prepare the printer connection."));
    }

    // An "escpos" setting: each sticker drawn and sent as ESC/POS raster, not as commands.
    void anEscposSettingSendsRaster() {
        LoopbackPrinter printer;
        saveLabelPrinter(
            "Receipt", "wifi",
            {.ip = QString("127.0.0.1"), .mac = std::nullopt, .sysName = std::nullopt});
        QVERIFY(loadSettings(kEscpos));
        PreviewBarcodeScreen *preview = openPreview({kNotebook}, {{kNotebook, 2}});
        QVERIFY(preview);
        print(preview);
        QTRY_COMPARE(lastSnack(), QStringLiteral("2 label(s) sent to Receipt"));
        QTRY_COMPARE(printer.received.size(), 2);
        const Setting setting = *labels()->defaultSetting();
        const LabelSettings settings = stickers::runSettings(setting, 2);
        QStringList warnings;
        LabelDesign design = stickers::buildDesign(setting, nullptr);
        preview->_addSwitchedValues(design);
        // The expected picture is drawn from the same design, label data and resolution as the
        // app's, after the switched values have been added, so the bytes can be compared exactly.
        const QImage image = LabelRenderer::render(
            design, preview->_labelData(*stateRow(kNotebook)), settings.dpm, warnings);
        const QByteArray raster = LabelCommands::escpos(image, settings, 1);
        QTRY_COMPARE(printer.received[1].size(), raster.size());
        // The length is passed explicitly, so exactly these five bytes are compared with the start
        // of the job.
        QVERIFY(printer.received[0].startsWith(QByteArray("\x1b\x40\x1d\x76\x30", 5)));
        QCOMPARE(printer.received[0], raster);
        QVERIFY(!printer.received[0].contains("SIZE"));
    }

    // No default setting: the picker opens; the chosen one becomes the default on the card.
    void withoutADefaultThePickerOpens() {
        LoopbackPrinter printer;
        saveLabelPrinter(
            "Counter TSC", "wifi",
            {.ip = QString("127.0.0.1"), .mac = std::nullopt, .sysName = std::nullopt});
        QVERIFY(loadSettings(kNoDefault));
        PreviewBarcodeScreen *preview = openPreview({kGlue}, {});
        QVERIFY(preview);
        QTRY_VERIFY(shown<QLabel>(preview, "noDesign"));
        // The helper print() is not used here: the run cannot finish until a setting has been
        // picked, so the click and the wait for the end are kept apart. The spy still has to exist
        // before the click.
        QSignalSpy finished(preview, &PreviewBarcodeScreen::printFinished);
        click(waitShown(preview, "printBar"));
        auto *picker = m_window->waitFor<LabelSettingPickerSheet>();
        QVERIFY(picker);
        m_window->shoot(QStringLiteral("sticker_setting_picker"));
        // The second row is the setting with id 42. Choosing it also lets the waiting run go on,
        // so one sticker is printed without another tap on the bar.
        click(allShown(picker, "pickerRow").at(1));
        QVERIFY(!finished.isEmpty() || finished.wait(8000));
        QCOMPARE(labels()->defaultSetting()->id, std::optional<qint64>(42));
        QTRY_COMPARE(textOf(preview, "settingLine"), QStringLiteral("Shelf 60x40 - 60x40"));
        QTRY_COMPARE(lastSnack(), QStringLiteral("1 label(s) sent to Counter TSC"));
        // Its saved gap is 0, so the size's profile gives 3 mm.
        QTRY_COMPARE(printer.received.size(), 1);
        QVERIFY(printer.received[0].contains("GAP 3 mm,0"));
    }

    void noSettingsAtAll() {
        saveLabelPrinter(
            "Counter TSC", "wifi",
            {.ip = QString("127.0.0.1"), .mac = std::nullopt, .sysName = std::nullopt});
        QVERIFY(loadSettings(QStringLiteral("label_printers/label_printers_empty.json")));
        PreviewBarcodeScreen *preview = openPreview({kGlue}, {});
        QVERIFY(preview);
        // With an empty list there is nothing to pick from, so the tap leads to a message.
        click(waitShown(preview, "printBar"));
        QTRY_COMPARE(lastSnack(),
                     QStringLiteral("No label settings found. Create one in Label Designer."));
    }

    // A Bluetooth label printer on the fake link: connect once, then one write a label.
    void printsOverBluetooth() {
        auto link = std::make_unique<FakeLink>();
        // Ownership passes to BluetoothPrinterLink on the next line. This plain pointer is for
        // reading the log and is valid only until the instance is replaced at the end of the test.
        FakeLink *fake = link.get();
        BluetoothPrinterLink::setInstanceForTests(std::move(link));
        saveLabelPrinter(
            "Pocket BT", "bluetooth",
            {.ip = std::nullopt, .mac = QString("00:11:22:33:44:55"), .sysName = std::nullopt});
        PreviewBarcodeScreen *preview = openPreview({kNotebook, kGlue}, {});
        QVERIFY(preview);
        QTRY_COMPARE(textOf(preview, "printerAddress"), QStringLiteral("00:11:22:33:44:55"));
        print(preview);
        QTRY_COMPARE(lastSnack(), QStringLiteral("2 label(s) sent to Pocket BT"));
        // Neither product has a count, so each gets one sticker. Two writes after a single connect
        // show that the open link is used again for the second label.
        QCOMPARE(fake->calls, QStringList({"connect 00:11:22:33:44:55", "write", "write"}));
        QCOMPARE(fake->written[0], expectedNative(preview, kNotebook));
        // The instance is shared by the whole process. Clearing it ends the fake's life and keeps
        // later tests from printing into it, so `fake` must not be used after this line.
        BluetoothPrinterLink::setInstanceForTests(nullptr);
    }

    // No label printer: the dialog leads to the printer settings; coming back reads the
    // printer again, and printing waits for the next tap.
    void withoutAPrinterTheSettingsOpen() {
        PreviewBarcodeScreen *preview = openPreview({kGlue}, {});
        QVERIFY(preview);
        click(waitShown(preview, "printBar"));
        QWidget *dialog = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] { return (dialog = shown(m_window->nav(), "NoLabelPrinterDialog")); }, 3000));
        QCOMPARE(dialog->findChild<QLabel *>("title")->text(),
                 QStringLiteral("Label printer not set"));
        m_window->shoot(QStringLiteral("sticker_no_printer"));
        click(dialog->findChild<QPushButton *>("settings"));
        QTRY_VERIFY(panels()->current() && panels()->current()->name == "printer_settings");
        QVERIFY(qobject_cast<PrinterSettingsScreen *>(panels()->current()->screen.data()));
        // Stands for the user adding a printer while the settings page is open. The preview, lower
        // in the stack, does not know of it yet.
        saveLabelPrinter(
            "Counter TSC", "wifi",
            {.ip = QString("127.0.0.1"), .mac = std::nullopt, .sysName = std::nullopt});
        // The spy is set up before the page is popped, because the preview reads the printer again
        // as soon as it is back on top.
        QSignalSpy loaded(preview, &PreviewBarcodeScreen::printerLoaded);
        panels()->pop();
        QVERIFY(loaded.wait(3000));
        QTRY_COMPARE(textOf(preview, "printerName"), QStringLiteral("Counter TSC"));
        // The earlier tap on the print bar is not remembered: with a printer now set, nothing has
        // been sent.
        QVERIFY(!lastSnack().contains("label(s) sent"));
    }

    // "Change" always asks, and the choice becomes the label printer.
    void changeAsksForTheLabelPrinter() {
        saveLabelPrinter(
            "Counter TSC", "wifi",
            {.ip = QString("127.0.0.1"), .mac = std::nullopt, .sysName = std::nullopt});
        PreviewBarcodeScreen *preview = openPreview({kGlue}, {});
        QVERIFY(preview);
        QTRY_COMPARE(textOf(preview, "printerName"), QStringLiteral("Counter TSC"));
        // A label printer is already set here, and the picker must open all the same.
        click(waitShown<QPushButton>(preview, "changePrinter"));
        auto *picker = m_window->waitFor<RolePrinterPickerSheet>();
        QVERIFY(picker);
        QCOMPARE(picker->findChild<QLabel *>("title")->text(),
                 QStringLiteral("Select Label Printer"));
        // init() has emptied the saved list, so the first tile is the printer saved above.
        click(picker->findChildren<QWidget *>("printerTile").first());
        QTRY_COMPARE(textOf(preview, "printerName"), QStringLiteral("Counter TSC"));
    }
};

// Provides main() with an application object and runs the test class. The include after it is
// needed because a Q_OBJECT class defined in a .cpp file must have its generated meta-object code
// compiled in that same file.
QTEST_MAIN(StickersTest)
#include "test_stickers.moc"
