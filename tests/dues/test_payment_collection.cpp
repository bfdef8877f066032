/*
 * Drives the payment accounts page by clicks and typed keys, against the test server's account
 * store. Each test fills the store with accountStore, reaches the page by one of its three routes,
 * acts on it, and then checks both what is on screen and the requests the server recorded. Replies
 * arrive later than the click that causes them, so results are awaited with the QTRY macros and
 * not read at once. initTestCase sets up preferences, fonts and screens for the whole run. init
 * and cleanup renew what the tests share: the window, the panel stack, the notices, the scanner's
 * picker and the server's records.
 */
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <ZXing/ReadBarcode.h>

#include "billing/BillFooterSections.h"
#include "billing/BillingScreens.h"
#include "billing/SaleBillSave.h"
#include "billing/SaleBillTestSupport.h"
#include "billview/figures/UpiQr.h"
#include "billview/view/CollectPaymentSheet.h"
#include "components/CustomBackButton.h"
#include "components/Tappable.h"
#include "components/TextElement.h"
#include "core/base/AppPaths.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "core/theme/AppFonts.h"
#include "dashboard/PosMoreScreen.h"
#include "dues/screens/BankAddFunction.h"
#include "dues/screens/DuesScreens.h"
#include "dues/screens/PaymentCollection.h"
#include "dues/screens/UpiQrDialog.h"
#include "dues/screens/UpiQrScannerPage.h"
#include "home/scanner/ScannerPictures.h"
#include "shared/WidgetWaits.h"
#include "ui/AdaptiveSheet.h"
#include "ui/PanelNavigationProvider.h"

using namespace salebilltest;
using carttest::cartRow;

namespace {

// The server's records are looked up by two keys: saved sales by this token, and account calls by
// kScope, the business id as text.
const QString kToken = QStringLiteral("payment-collection-test");
constexpr qint64 kBusiness = 7365;
const QString kScope = QString::number(kBusiness);
const QString kUpsert = QStringLiteral("payment/bank/upsert");
const QString kSetDefault = QStringLiteral("payment/bank/set-default");
const QString kDot = QStringLiteral("  \u2022  ");

// Turns the test server's account store on for the business, with these accounts.
bool accountStore(const ordered_json &accounts,
                  const ordered_json &delays = ordered_json::object()) {
    // Sends the accounts and the delays for given paths in one call. An unexpected answer gives
    // false and not a test failure, so the callers wrap this in QVERIFY.
    const ordered_json answer = commontest::call(
        HttpMethod::post, QStringLiteral("test/common/accounts"),
        ordered_json{{"scope", kScope.toStdString()}, {"accounts", accounts}, {"delays", delays}});
    return answer.is_object() && answer.value("status", false);
}

// A bank record is of kind 4, and account type "1" is titled "Saving A/C". Giving it the group of
// a upiRecord puts both on one tile.
ordered_json bankRecord(qint64 id, qint64 group, const char *bank, bool isDefault) {
    return {{"id", id},
            {"payment_method_id", 4},
            {"type", "BANK"},
            {"group_id", group},
            {"name", bank},
            {"bussiness_id", kBusiness},
            {"bank_name", bank},
            {"account_holder", "Asha Traders"},
            {"account_no", "00112233445566"},
            {"ifsc", "SBIN0001234"},
            {"branch", "MG Road"},
            {"account_type", "1"},
            {"is_default", isDefault}};
}

// Has no bank fields at all, but does have a name, which must not turn up as a bank name when the
// entry is edited.
ordered_json upiRecord(qint64 id, qint64 group, const char *upi) {
    return {{"id", id},           {"payment_method_id", 2},     {"type", "UPI"},
            {"group_id", group},  {"name", "Shop UPI"},         {"bussiness_id", kBusiness},
            {"upi_id", upi},      {"provider_name", "PhonePe"}, {"account_holder", "Asha"},
            {"is_default", false}};
}

QString decodeQr(const QPixmap &pixmap) {
    // One grey byte per pixel is what the Lum format below expects.
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_Grayscale8);
    // The view only points into the image, so the image must live until the reading is done.
    // QImage pads its rows to four bytes, so the row length is passed too; assuming it equals the
    // width would skew the picture.
    const ZXing::ImageView view(image.constBits(), image.width(), image.height(),
                                ZXing::ImageFormat::Lum, int(image.bytesPerLine()));
    const ZXing::Result read =
        ZXing::ReadBarcode(view, ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode));
    // Empty text means no code could be read, so a comparison with the expected text fails
    // plainly.
    return read.isValid() ? QString::fromStdString(read.text()) : QString();
}

// QVERIFY leaves only this helper: for a null widget the failure is recorded and the calling test
// carries on with its next line.
void clickOn(QWidget *widget) {
    QVERIFY(widget);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    widgetwaits::runQueued();
}

template <class T = QWidget>
T *shownChild(QWidget *root, const QString &name = {}) {
    // A null root gives null, so a call can be nested on a tile or page that isn't there yet and
    // simply be tried again.
    if (root == nullptr) {
        return nullptr;
    }
    // Hidden children are passed over, as a widget on its way out may still be in the tree. An
    // empty name matches every child of the type.
    for (T *child : root->findChildren<T *>(name)) {
        if (child->isVisible()) {
            return child;
        }
    }
    return nullptr;
}

}  // namespace

// The payment accounts page as a user reaches it: from the sale editor's and the collect
// sheet's "Please add payment method first" and from the More menu, against the test
// server's account store.
class PaymentCollectionTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Made in init and dropped in cleanup, so nav() may only be used between the two.
    std::unique_ptr<EditorWindow> m_window;
    std::unique_ptr<commontest::ScreenRecorder> m_notices;

    Navigator *nav() const { return m_window->navigator(); }
    // Belongs to the app's container and not to the window, so it outlives each test and has to be
    // reset by hand.
    PanelNavigationProvider *panel() const { return appContainer().read(panelNavProvider); }

    // Waits up to five seconds for a visible page and then for its layout. Null means that either
    // didn't happen, so the result of the wait itself isn't needed.
    PaymentCollection *waitPage() {
        PaymentCollection *page = nullptr;
        (void)QTest::qWaitFor(
            [&] { return (page = shownChild<PaymentCollection>(nav())) != nullptr; }, 5000);
        return widgetwaits::laidOut(page) ? page : nullptr;
    }
    // Works like waitPage, for the sheet with the bank form.
    BankAddFunction *waitSheet() {
        BankAddFunction *sheet = nullptr;
        (void)QTest::qWaitFor(
            [&] { return (sheet = shownChild<BankAddFunction>(nav())) != nullptr; }, 5000);
        return widgetwaits::laidOut(sheet) ? sheet : nullptr;
    }
    // Collects the visible tiles in the order of the widget tree; the index given to tileAt counts
    // in this list.
    static QList<Tappable *> tiles(QWidget *page) {
        QList<Tappable *> shown;
        for (Tappable *tile : page->findChildren<Tappable *>(QStringLiteral("paymentTile"))) {
            if (tile->isVisible()) {
                shown << tile;
            }
        }
        return shown;
    }
    static QStringList titles(QWidget *page) {
        QStringList shown;
        for (Tappable *tile : tiles(page)) {
            shown << titleOf(tile);
        }
        return shown;
    }
    // The index-th tile shown, or null while the page is between two drawings.
    static QWidget *tileAt(QWidget *page, int index) {
        const QList<Tappable *> shown = tiles(page);
        return index < shown.size() ? shown.at(index) : nullptr;
    }
    // Gives a marker and not a crash for a null tile, so a QTRY_COMPARE can keep asking while the
    // page redraws.
    static QString titleOf(QWidget *tile) {
        if (tile == nullptr) {
            return QStringLiteral("<no tile>");
        }
        auto *title = tile->findChild<TextElement *>(QStringLiteral("paymentTileTitle"));
        return title ? title->text() : QString();
    }
    static QStringList linesOf(QWidget *tile) {
        QStringList lines;
        if (tile == nullptr) {
            // The same marker as in titleOf: an empty list would look like a tile without lines.
            return {QStringLiteral("<no tile>")};
        }
        for (auto *line : tile->findChildren<TextElement *>(QStringLiteral("paymentTileLine"))) {
            lines << line->text();
        }
        return lines;
    }
    // "<missing>" keeps an absent field apart from an empty one. Several tests expect empty
    // fields, and they would pass for a field that doesn't exist.
    static QString textOf(QWidget *root, const char *field) {
        FormTextField *found = fieldNamed(root, QString::fromLatin1(field));
        return found ? found->text() : QStringLiteral("<missing>");
    }
    // Saves a picture of the whole navigator once it is laid out. The folder macro must be a
    // string literal, because it is joined with "/" at compile time.
    void shoot(const QString &name) {
        QVERIFY(widgetwaits::laidOut(nav()));
        QDir().mkpath(QStringLiteral(TANDIRO_DUES_SHOTS));
        QVERIFY(nav()->grab().save(QStringLiteral(TANDIRO_DUES_SHOTS "/") + name + ".png"));
    }

    // The More menu's "Payment Collection", searched and clicked; the page it puts on the
    // panel stack is shown the way the home shell's detail pane would.
    PaymentCollection *openFromMoreMenu() {
        m_window->navigator()->resize(1280, 900);
        auto *more = new PosMoreScreen();
        // The builder hands back the menu made above, so the same object can be searched and typed
        // into afterwards.
        nav()->pushPage(QStringLiteral("PosMoreScreen"), [more](QWidget *) { return more; });
        // QVERIFY contains a plain return, which doesn't fit a function that returns a pointer;
        // the lambda gives it a void function to leave. A failure is recorded, but the code after
        // it still runs.
        [&] { QVERIFY(QTest::qWaitFor([more] { return more->isVisible(); }, 3000)); }();
        auto *search = more->findChild<QWidget *>(QStringLiteral("MoreSearch"));
        FieldEditor *editor = search ? search->findChild<FieldEditor *>() : nullptr;
        if (editor == nullptr) {
            return nullptr;
        }
        editor->setFocus();
        // Real key presses go to the search editor, so the menu narrows its rows as it would for a
        // user.
        QTest::keyClicks(editor, QStringLiteral("Payment"));
        QWidget *row = nullptr;
        (void)QTest::qWaitFor(
            [&] { return (row = shownChild(more, QStringLiteral("MoreRow:Payment Collection"))); },
            3000);
        if (row == nullptr) {
            return nullptr;
        }
        QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
        // The click doesn't show the page by itself here. It is done when the panel stack's
        // current entry has the expected name.
        if (!QTest::qWaitFor(
                [this] {
                    return panel()->current() &&
                           panel()->current()->name == QLatin1String("PAYMENT_COLLECTION");
                },
                widgetwaits::kTimeoutMs)) {
            return nullptr;
        }
        // Gives null when the entry holds no screen or one of another type.
        auto *page = qobject_cast<PaymentCollection *>(panel()->current()->screen.data());
        if (page == nullptr) {
            return nullptr;
        }
        // Shows the very page object that the menu put on the panel stack; building a second one
        // would leave the menu's own page untested.
        nav()->pushPage(QStringLiteral("PAYMENT_COLLECTION"), [page](QWidget *) { return page; });
        return waitPage();
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // The preferences live in the temporary folder, so a run doesn't touch those of the user.
        // The store is set up before the token is written.
        PrefStore::init(m_dir.filePath("preferences.json"));
        PrefUtils::setToken(kToken);
        // TANDIRO_BIN has to name the folder that contains data; when it isn't set, the path
        // becomes just "/data".
        AppPaths::setAssetsDirectory(qEnvironmentVariable("TANDIRO_BIN") + QStringLiteral("/data"));
        AppFonts::loadFaces(qEnvironmentVariable("TANDIRO_BIN") +
                            QStringLiteral("/data/assets/fonts"));
        // The screens are registered once for the whole run, before any test opens one.
        registerBillingScreens();
        DuesScreens::registerDuesScreens();
    }

    void init() {
        // The recorder is made before the window, so it also catches notices raised while the
        // window opens.
        m_notices = std::make_unique<commontest::ScreenRecorder>();
        resetSaleSaveSeams();
        // Answers the question for customer details at once with no details. Without this the
        // walk-in sale would stop at that question.
        saleSaveSeams().customerDetails = [](QWidget *,
                                             std::function<void(std::optional<QVariantMap>)> done) {
            done(std::nullopt);  // "Skip"
        };
        // Clears what earlier tests left on the server: the catalogue and the saved sales by
        // token, the account calls by business.
        cataloguetest::reset(kToken);
        carttest::resetSaves(kToken);
        QVERIFY(prepareBusiness(kToken, kBusiness));
        commontest::reset(kScope);
        panel()->setClock([] {
            // Each reading is a million further on than the last and the count runs on across
            // tests, so two steps on the panel stack never share a time, however quickly they
            // follow each other.
            static std::int64_t now = 0;
            return now += 1'000'000;
        });
        panel()->reset();
        m_window = std::make_unique<EditorWindow>();
    }
    void cleanup() {
        // The picker set by the scanning test is global and would otherwise stay for the tests
        // after it.
        ScannerPictures::setPicker({});
        // The window goes before the panel stack is reset, and the recorder, which was made before
        // the window, goes after it.
        m_window.reset();
        panel()->reset();
        m_notices.reset();
    }

    // A business without accounts: from the editor's prompt the owner saves a bank account
    // with a UPI ID and makes it the default; back in the editor it is chosen and a walk-in
    // sale saves.
    void fromTheSaleEditorToASavedSale() {
        // The app's account list is shared by all tests and may still hold accounts from an
        // earlier one. Loading it from the emptied store first makes the editor open without any,
        // which is what brings up its prompt.
        QVERIFY(accountStore(ordered_json::array()));
        commontest::Outcome<bool> emptied;
        saleAccounts().getpayment_method_list(nullptr, emptied.completion());
        QVERIFY(emptied.wait() && saleAccounts().paymentMethods().isEmpty());
        InvoiceCreateBill *editor = m_window->open({}, 1280);
        QVERIFY(editor);
        saleState().setBillQtyOfRow(cartRow(saleState(), 102), Decimal::fromWhole(1));
        // The prompt exists in the editor all along; what counts is whether it is visible, and
        // that changes after the row is added.
        QTRY_VERIFY(editor->findChild<QWidget *>(QStringLiteral("addPaymentMethod"))->isVisible());
        clickOn(editor->findChild<QWidget *>(QStringLiteral("addPaymentMethodButton")));

        PaymentCollection *page = waitPage();
        QVERIFY(page);
        // The page loads its accounts on its own, so the empty state is awaited before the count
        // is read.
        QTRY_VERIFY(shownChild(page, QStringLiteral("noAccounts")) != nullptr);
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("savedCount"))->text(),
                 QStringLiteral("0 Saved"));
        shoot(QStringLiteral("payment_collection_empty"));

        clickOn(page->findChild<QWidget *>(QStringLiteral("addBankAccount")));
        BankAddFunction *sheet = waitSheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->findChild<TextElement *>(QStringLiteral("bankSheetHeading"))->text(),
                 QStringLiteral("Add New Bank Account Details"));
        typeInto(fieldNamed(sheet, "bankName"), QStringLiteral("Canara Bank"));
        typeInto(fieldNamed(sheet, "accountHolder"), QStringLiteral("Asha Traders"));
        typeInto(fieldNamed(sheet, "accountNo"), QStringLiteral("123456789012"));
        // Typed in lower case here and expected in capitals in the request below.
        typeInto(fieldNamed(sheet, "ifsc"), QStringLiteral("cnrb0000456"));
        typeInto(fieldNamed(sheet, "branch"), QStringLiteral("Station Road"));
        // This choice is what sends account_type "2"; an untouched form sends "1".
        clickOn(sheet->findChild<QWidget *>(QStringLiteral("accountTypeCurrent")));
        typeInto(fieldNamed(sheet, "upiId"), QStringLiteral("shop@okaxis"));
        typeInto(fieldNamed(sheet, "upiAppName"), QStringLiteral("Google Pay"));
        shoot(QStringLiteral("payment_collection_add_sheet"));
        clickOn(sheet->findChild<QWidget *>(QStringLiteral("saveBankAccount")));

        QTRY_COMPARE_WITH_TIMEOUT(commontest::seen(kScope, kUpsert).size(), size_t(1), 5000);
        // The raw body is compared, so the order of the keys and the types count too: the business
        // id is text, while the kind is a number. The UPI ID travels inside the bank's record.
        QCOMPARE(commontest::text(commontest::seen(kScope, kUpsert)[0]["raw"]),
                 QStringLiteral("{\"bussiness_id\":\"7365\",\"payment_method_id\":4,"
                                "\"name\":\"Canara Bank\",\"bank_name\":\"Canara Bank\","
                                "\"account_holder\":\"Asha Traders\","
                                "\"account_no\":\"123456789012\",\"ifsc\":\"CNRB0000456\","
                                "\"branch\":\"Station Road\",\"account_type\":\"2\","
                                "\"upi_id\":\"shop@okaxis\",\"provider_name\":\"Google Pay\"}"));
        // A successful save closes the sheet without another click.
        QTRY_VERIFY(shownChild<BankAddFunction>(nav()) == nullptr);
        // The bank and its UPI ID make one tile and count as one saved account.
        QTRY_COMPARE(titles(page), QStringList({"Canara Bank (Current A/C)"}));
        QCOMPARE(linesOf(tileAt(page, 0)), QStringList({"Asha Traders" + kDot + "123456789012",
                                                        "IFSC: CNRB0000456" + kDot + "Station Road",
                                                        "shop@okaxis" + kDot + "Google Pay"}));
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("savedCount"))->text(),
                 QStringLiteral("1 Saved"));
        QVERIFY(m_notices->snacks().contains(QStringLiteral("Bank account saved")));
        QVERIFY(page->upiIds().contains(QStringLiteral("shop@okaxis")));

        // A tap on the tile itself asks for it to become the default.
        clickOn(tileAt(page, 0));
        QTRY_COMPARE(commontest::seen(kScope, kSetDefault).size(), size_t(1));
        // 901 is the id the store gave the new account. The same number has to come back in the
        // editor's state and in the saved sale below.
        QCOMPARE(commontest::dump(commontest::seen(kScope, kSetDefault)[0]["body"]),
                 QStringLiteral("{\"id\":901,\"bussiness_id\":\"7365\",\"payment_method_id\":4}"));
        QTRY_VERIFY(shownChild(page, QStringLiteral("defaultBadge")) != nullptr);
        shoot(QStringLiteral("payment_collection_default"));

        // The wide window shows the page with a close button; the narrow one in the next test has
        // a back arrow.
        clickOn(shownChild(nav(), QStringLiteral("sheetCloseButton")));
        QTRY_VERIFY(shownChild<PaymentCollection>(nav()) == nullptr);
        // Closing the page is enough for the editor to choose the new account and drop its prompt;
        // the test doesn't touch the editor in between.
        QTRY_COMPARE(editor->state()._paymentMethodId, 901);
        QTRY_VERIFY(!editor->findChild<QWidget *>(QStringLiteral("addPaymentMethod"))->isVisible());
        QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("saveBill")),
                          Qt::LeftButton);
        // The save passes through several steps before it reaches the server, hence the longer
        // wait.
        QTRY_VERIFY_WITH_TIMEOUT(!carttest::savesSeen(kToken).empty(), 8000);
        const ordered_json fields = carttest::savesSeen(kToken).front()["fields"];
        // payment_mode carries the account's own id as text, not its kind, which would be 4.
        QCOMPARE(commontest::text(fields["payment_mode"]), QStringLiteral("901"));
    }

    // The collect sheet after a UPI bill, with only cash saved: the page adds a UPI ID and,
    // once closed, the sheet shows that ID's code.
    void fromTheCollectSheetToItsQr() {
        // A cash account has no UPI ID, so the sheet has nothing to make a code from and shows the
        // prompt instead.
        ordered_json cash = {{"id", 11},       {"payment_method_id", 1},    {"type", "CASH"},
                             {"name", "Cash"}, {"bussiness_id", kBusiness}, {"is_default", true}};
        QVERIFY(accountStore(ordered_json::array({cash})));
        commontest::Outcome<bool> loaded;
        // Refreshes the shared account list, so the sheet starts with exactly this one account and
        // none from an earlier test.
        saleAccounts().getpayment_method_list(nullptr, loaded.completion());
        QVERIFY(loaded.wait() && saleAccounts().paymentMethods().size() == 1);
        // At this width the page comes up as a bottom sheet, unlike the panel in the wide window.
        nav()->resize(440, 800);
        CollectSheetRequest request;
        request.billId = 4306;
        request.partyName = QStringLiteral("Ravi Traders");
        request.invoiceNumber = QStringLiteral("INV-58");
        request.amount = *Decimal::parse(QStringLiteral("250.50"));
        // The id of the cash account above, given as text.
        request.paymentMode = QStringLiteral("11");
        Util::AdaptiveSheetOptions options;
        options.showCloseButton = false;
        Util::showAdaptiveSheet(
            nav(),
            [request](QWidget *parent) {
                return new CollectPaymentSheet(request, BillInvoiceServices::current(), parent);
            },
            {}, options);
        QWidget *prompt = nullptr;
        // The pointer is fetched anew on each try, so it is valid as soon as the check passes.
        QTRY_VERIFY((prompt = shownChild(nav(), QStringLiteral("addPaymentMethod"))) != nullptr);
        clickOn(prompt);

        PaymentCollection *page = waitPage();
        QVERIFY(page);
        clickOn(page->findChild<QWidget *>(QStringLiteral("addBankAccount")));
        BankAddFunction *sheet = waitSheet();
        QVERIFY(sheet);
        // Only the UPI fields are filled, which the form allows because the bank fields may stay
        // empty.
        typeInto(fieldNamed(sheet, "upiId"), QStringLiteral("asha.traders@ybl"));
        typeInto(fieldNamed(sheet, "upiAppName"), QStringLiteral("PhonePe"));
        clickOn(sheet->findChild<QWidget *>(QStringLiteral("saveBankAccount")));
        QTRY_COMPARE(commontest::seen(kScope, kUpsert).size(), size_t(1));
        // A UPI ID saved alone is a UPI account of its own: its tile, with its QR button.
        QTRY_COMPARE(titles(page), QStringList({"asha.traders@ybl"}));
        QCOMPARE(linesOf(tileAt(page, 0)), QStringList({"PhonePe", "UPI only (no bank account)"}));
        QVERIFY(shownChild(tileAt(page, 0), QStringLiteral("showUpiQr")) != nullptr);
        const ordered_json body = commontest::seen(kScope, kUpsert)[0]["body"];
        // The account type is sent even for a UPI ID alone: the untouched choice of savings goes
        // out as "1".
        QCOMPARE(commontest::text(body["account_type"]), QStringLiteral("1"));
        QCOMPARE(commontest::text(body["upi_id"]), QStringLiteral("asha.traders@ybl"));

        // A narrow window shows the page as a bottom sheet, left by its back arrow.
        clickOn(shownChild<CustomBackButton>(page));
        QLabel *qr = nullptr;
        // The collect sheet has to notice the new account by itself once the page is closed; the
        // test doesn't reload anything.
        QTRY_VERIFY_WITH_TIMEOUT(
            (qr = shownChild<QLabel>(nav(), QStringLiteral("collectQr"))) != nullptr, 5000);
        QTRY_VERIFY(!qr->pixmap().isNull());
        // The ID is escaped, and the & after it shows that pa ends there and more fields follow.
        // Those later fields aren't pinned here.
        QVERIFY2(
            decodeQr(qr->pixmap()).startsWith(QStringLiteral("upi://pay?pa=asha.traders%40ybl&")),
            qPrintable(decodeQr(qr->pixmap())));
    }

    // The More menu's row puts the page on the panel stack; it loads the saved groups.
    void fromTheMoreMenu() {
        // Four records make two tiles. 41 and 42 share group 7, 51 is alone in group 9, and 60 has
        // no group, so it is neither shown nor counted. Group 9 stands first because its record
        // comes first.
        QVERIFY(accountStore(
            ordered_json::array({upiRecord(51, 9, "asha@ybl"),
                                 bankRecord(41, 7, "State Bank", true),
                                 upiRecord(42, 7, "shop@oksbi"),
                                 {{"id", 60}, {"type", "UPI"}, {"upi_id", "x@ybl"}}})));
        PaymentCollection *page = openFromMoreMenu();
        QVERIFY(page);
        QTRY_COMPARE(titles(page), QStringList({"asha@ybl", "State Bank (Saving A/C)"}));
        QCOMPARE(linesOf(tileAt(page, 0)),
                 QStringList({"PhonePe", "Asha", "UPI only (no bank account)"}));
        QCOMPARE(titleOf(tileAt(page, 1)), QStringLiteral("State Bank (Saving A/C)"));
        QVERIFY(shownChild(tileAt(page, 1), QStringLiteral("defaultBadge")));
        QVERIFY(shownChild(tileAt(page, 0), QStringLiteral("showUpiQr")));
        // The QR button belongs to UPI-only tiles; a bank tile has none even when a UPI record is
        // linked to it.
        QVERIFY(!shownChild(tileAt(page, 1), QStringLiteral("showUpiQr")));
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("savedCount"))->text(),
                 QStringLiteral("2 Saved"));
        shoot(QStringLiteral("payment_collection_groups"));
    }

    // A tap sends the default change once: not again while busy, never for the default.
    void theDefaultAccount() {
        // The delay holds back the answer to set-default, which leaves time to see the busy mark
        // and to tap again before the answer arrives.
        QVERIFY(accountStore(ordered_json::array({bankRecord(41, 7, "State Bank", true),
                                                  bankRecord(43, 8, "Canara Bank", false)}),
                             ordered_json{{"payment/bank/set-default", 400}}));
        PaymentCollection *page = openFromMoreMenu();
        QVERIFY(page);
        QTRY_COMPARE(titles(page),
                     QStringList({"State Bank (Saving A/C)", "Canara Bank (Saving A/C)"}));
        // This account is the default already, so the tap must not send a request.
        clickOn(tileAt(page, 0));
        QTest::qWait(100);  // nothing is to be sent: a bounded look
        QVERIFY(commontest::seen(kScope, kSetDefault).empty());

        clickOn(tileAt(page, 1));
        QTRY_VERIFY(shownChild(tileAt(page, 1), QStringLiteral("paymentTileBusy")) != nullptr);
        shoot(QStringLiteral("payment_collection_busy"));
        // This second tap falls into the wait for the first answer. The count of one request below
        // shows that it was ignored.
        clickOn(tileAt(page, 1));
        QTRY_VERIFY_WITH_TIMEOUT(
            shownChild(tileAt(page, 1), QStringLiteral("defaultBadge")) != nullptr, 5000);
        // The badge moves; two accounts never show it together.
        QVERIFY(!shownChild(tileAt(page, 0), QStringLiteral("defaultBadge")));
        const ordered_json sent = commontest::seen(kScope, kSetDefault);
        QCOMPARE(sent.size(), size_t(1));
        QCOMPARE(commontest::dump(sent[0]["body"]),
                 QStringLiteral("{\"id\":43,\"bussiness_id\":\"7365\",\"payment_method_id\":4}"));
        QVERIFY(m_notices->snacks().contains(QStringLiteral("Default account updated")));
    }

    // Editing a UPI-only entry: the bank fields empty, the checks only on the button, and a
    // refused save keeps what was typed.
    void editingAUpiOnlyEntry() {
        QVERIFY(accountStore(ordered_json::array({upiRecord(51, 9, "asha@ybl")})));
        PaymentCollection *page = openFromMoreMenu();
        QVERIFY(page);
        QTRY_COMPARE(titles(page), QStringList({"asha@ybl"}));
        clickOn(shownChild(tileAt(page, 0), QStringLiteral("editAccount")));
        BankAddFunction *sheet = waitSheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->findChild<TextElement *>(QStringLiteral("bankSheetHeading"))->text(),
                 QStringLiteral("Edit Bank Account Details"));
        // The record's name is "Shop UPI", and the bank name must stay empty although a bank
        // without bank_name would borrow its name.
        QCOMPARE(QStringList({textOf(sheet, "bankName"), textOf(sheet, "accountNo"),
                              textOf(sheet, "ifsc"), textOf(sheet, "branch")}),
                 QStringList({"", "", "", ""}));
        QCOMPARE(QStringList({textOf(sheet, "accountHolder"), textOf(sheet, "upiId"),
                              textOf(sheet, "upiAppName")}),
                 QStringList({"Asha", "asha@ybl", "PhonePe"}));
        QCOMPARE(sheet->findChild<QPushButton *>(QStringLiteral("saveBankAccount"))->text(),
                 QStringLiteral("Update Bank Account"));

        typeInto(fieldNamed(sheet, "accountNo"), QStringLiteral("12345"));
        // Five digits are too few, but typing alone must not bring up the message; that waits for
        // the button.
        QVERIFY(!fieldNamed(sheet, "accountNo")->errorText());
        clickOn(sheet->findChild<QWidget *>(QStringLiteral("saveBankAccount")));
        // The check runs in the click itself, so the message is there without waiting.
        QCOMPARE(fieldNamed(sheet, "accountNo")->errorText().value_or(QString()),
                 QStringLiteral("Enter valid account number"));
        QTest::qWait(100);  // nothing is to be sent: a bounded look
        QVERIFY(commontest::seen(kScope, kUpsert).empty());

        // typeInto adds to what is there: 12345 becomes 123456, which has the least number of
        // digits allowed.
        typeInto(fieldNamed(sheet, "accountNo"), QStringLiteral("6"));
        typeInto(fieldNamed(sheet, "bankName"), QStringLiteral("Canara"));
        // Scripts the server's reply to the upsert as a refusal with status 422, so the sheet's
        // way of handling a failed save can be seen.
        QVERIFY(
            commontest::script(kScope, kUpsert, QStringLiteral("common/refused_silent.json"), 422));
        clickOn(sheet->findChild<QWidget *>(QStringLiteral("saveBankAccount")));
        QTRY_COMPARE(commontest::seen(kScope, kUpsert).size(), size_t(1));
        const ordered_json body = commontest::seen(kScope, kUpsert)[0]["body"];
        // The record's id and group go back with the save so that the server can tell an edit from
        // a new account. The kind is 4 although the record was a UPI one, since the form saves as
        // a bank account.
        QCOMPARE(commontest::dump(body["id"]), QStringLiteral("51"));
        QCOMPARE(commontest::dump(body["group_id"]), QStringLiteral("9"));
        QCOMPARE(commontest::dump(body["payment_method_id"]), QStringLiteral("4"));
        QTRY_VERIFY(m_notices->snacks().contains(QStringLiteral("Failed to add account")));
        QTest::qWait(100);  // the sheet is to stay: a bounded look
        // It has to be the same sheet object: a new one opened in its place could have lost what
        // was typed.
        QCOMPARE(shownChild<BankAddFunction>(nav()), sheet);
        QCOMPARE(QStringList({textOf(sheet, "bankName"), textOf(sheet, "accountNo"),
                              textOf(sheet, "upiId")}),
                 QStringList({"Canara", "123456", "asha@ybl"}));
        // The message from the first attempt is gone, since the longer number passed the check.
        QVERIFY(!fieldNamed(sheet, "accountNo")->errorText());
        shoot(QStringLiteral("payment_collection_edit_sheet"));
    }

    // A UPI QR read from a picture file fills the form; a QR holding no proper UPI ID is
    // refused and changes nothing.
    void scanningAQrPicture_data() {
        QTest::addColumn<QString>("qrText");
        QTest::addColumn<QStringList>("form");  // UPI ID, app name, holder after the scan
        // Empty text means that no notice is looked for in that row.
        QTest::addColumn<QString>("snack");
        QTest::newRow("upi link") << "upi://pay?pa=asha@ybl&pn=Asha+Traders"
                                  << QStringList{"asha@ybl", "Asha Traders", "Asha Traders"} << "";
        // The code itself reads perfectly well; it is the ID in it that is refused, so the three
        // fields stay as empty as they were.
        QTest::newRow("a link hidden in a bare id")
            << "x@okaxis&am=1" << QStringList{"", "", ""} << "No valid UPI ID found in QR";
    }
    void scanningAQrPicture() {
        QFETCH(QString, qrText);
        QFETCH(QStringList, form);
        QFETCH(QString, snack);
        // Both rows write to the same file, so the picture is made afresh in each run before the
        // scanner opens it.
        const QString file = m_dir.filePath(QStringLiteral("upi_qr.png"));
        const std::optional<QImage> picture = UpiQr::qrImage(qrText);
        QVERIFY(picture && picture->save(file));
        // Stands in for the file dialog and answers at once with the picture's path.
        ScannerPictures::setPicker(
            [file](QWidget *, ScannerPictures::Chosen chosen) { chosen(file); });

        QVERIFY(accountStore(ordered_json::array()));
        PaymentCollection *page = openFromMoreMenu();
        QVERIFY(page);
        clickOn(page->findChild<QWidget *>(QStringLiteral("addBankAccount")));
        BankAddFunction *sheet = waitSheet();
        QVERIFY(sheet);
        auto *scan = sheet->findChild<QWidget *>(QStringLiteral("scanUpiQr"));
        QCOMPARE(scan->toolTip(), QStringLiteral("Scan UPI QR"));
        clickOn(scan);
        UpiQrScannerPage *scanner = nullptr;
        // The scanner opens above the sheet, which stays alive below it and is expected back
        // afterwards.
        QTRY_VERIFY((scanner = shownChild<UpiQrScannerPage>(nav())) != nullptr);
        QCOMPARE(scanner->findChild<QLabel *>(QStringLiteral("upiScanTitle"))->text(),
                 QStringLiteral("Scan UPI QR"));
        QCOMPARE(scanner->findChild<QLabel *>(QStringLiteral("upiScanBanner"))->text(),
                 QStringLiteral("Point camera at UPI QR code"));
        // Only the row that is accepted takes the picture, as both rows would write to the same
        // file.
        if (snack.isEmpty()) {
            shoot(QStringLiteral("payment_collection_scanner"));
        }
        clickOn(scanner->findChild<QWidget *>(QStringLiteral("scannerGallery")));
        // The scanner closes after a picture is chosen whether or not its code was accepted, so
        // both rows wait for the same thing.
        QTRY_VERIFY_WITH_TIMEOUT(shownChild<UpiQrScannerPage>(nav()) == nullptr, 5000);
        // The same sheet is shown again, so anything typed before the scan would still be in it.
        QTRY_VERIFY(shownChild<BankAddFunction>(nav()) == sheet);
        QTRY_COMPARE(QStringList({textOf(sheet, "upiId"), textOf(sheet, "upiAppName"),
                                  textOf(sheet, "accountHolder")}),
                     form);
        if (!snack.isEmpty()) {
            QCOMPARE(m_window->snackBar(), snack);
        }
    }

    // The QR dialog's code holds the ID as one URI component: "&am=1" stays inside pa.
    void theQrDialog() {
        // The store accepts an ID that the scanner would refuse, so the dialog has to cope with
        // one.
        QVERIFY(accountStore(ordered_json::array({upiRecord(52, 10, "shop&am=1@okaxis")})));
        PaymentCollection *page = openFromMoreMenu();
        QVERIFY(page);
        QTRY_COMPARE(titles(page), QStringList({"shop&am=1@okaxis"}));
        clickOn(shownChild(tileAt(page, 0), QStringLiteral("showUpiQr")));
        UpiQrDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = shownChild<UpiQrDialog>(nav())) != nullptr);
        auto *code = dialog->findChild<QLabel *>(QStringLiteral("upiQrCode"));
        QCOMPARE(code->size(), QSize(200, 200));
        // The picture is decoded and compared whole. Without the escapes a payment app would read
        // am=1 as a field of its own, that is, as an amount.
        QCOMPARE(decodeQr(code->pixmap()), QStringLiteral("upi://pay?pa=shop%26am%3D1%40okaxis"));
        // Below the code the ID is shown as stored, without escapes.
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("upiQrId"))->text(),
                 QStringLiteral("shop&am=1@okaxis"));
        shoot(QStringLiteral("payment_collection_qr"));
        clickOn(dialog->findChild<QWidget *>(QStringLiteral("upiQrClose")));
        QTRY_VERIFY(shownChild<UpiQrDialog>(nav()) == nullptr);
    }
};

// Widgets need a QApplication, so this test uses the full main and not the guiless one.
QTEST_MAIN(PaymentCollectionTest)
#include "test_payment_collection.moc"
