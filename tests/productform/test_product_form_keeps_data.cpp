/*
 * Drives ServiceAdd forms through real mouse and key events and judges them by their own state and
 * by the requests a test server recorded under one token. initTestCase() prepares the process once
 * (preferences, translations, socket, business, module catalogue), while init() and cleanup() give
 * each test its own Navigator and put the server's answers back. A test opens a form with
 * openForm(), edits it with typeInto() and switchOn(), saves it, and reads the sent fields back by
 * route. The provider behind keepState() outlives the forms, so units and batches loaded for one
 * form are still there when the next one opens. Request counts are therefore taken before an
 * action and compared after it, never assumed to start at zero.
 */
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <nlohmann/json.hpp>

#include "catalogue/pickers/CataloguePagesScreens.h"
#include "catalogue/pickers/UnitList.h"
#include "catalogue/productform/ItemCodeRequests.h"
#include "catalogue/productform/ProductFormScreens.h"
#include "catalogue/productform/ServiceAdd.h"
#include "catalogue/productform/WebImageSearchBottomSheet.h"
#include "components/ChoiceList.h"
#include "components/CustomToggleSwitch.h"
#include "components/FieldEditor.h"
#include "components/FormTextField.h"
#include "components/Tappable.h"
#include "components/TextEditingController.h"
#include "core/base/AppPaths.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/i18n/TranslationService.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "core/realtime/SocketIoClient.h"
#include "core/realtime/SocketManager.h"
#include "core/theme/LiveTheme.h"
#include "dashboard/TextContrast.h"
#include "shared/CatalogueTestSupport.h"
#include "shared/ServerCall.h"
#include "shared/WidgetWaits.h"
#include "state/AddBusinesProvider.h"
#include "state/PermissionProvider.h"
#include "ui/AllDropdownTrigger.h"
#include "ui/AppRoutes.h"
#include "ui/NavRoute.h"
#include "ui/Navigator.h"
#include "ui/NoticeHost.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/ScreenNotices.h"

using nlohmann::ordered_json;

namespace {

// The helpers pass this token with their server calls, and the server's modes, scripted answers,
// held checks and recorded requests are looked up by it, so it has to match the token given to
// PrefUtils and the socket in initTestCase().
const QString kKeepToken = QStringLiteral("product-form-keeps-test");

QString keepOrigin() {
    // An unset variable gives an empty origin, so the server has to be running and named in the
    // environment before the test starts.
    return qEnvironmentVariable("TANDIRO_TEST_SERVER");
}

AddBusinesProvider *keepState() {
    // This is the same provider object the form works with, which lets a test look at the loaded
    // units and batches without going through widgets.
    return appContainer().read(addBusinesProvider);
}

// The mode stays in force on the server until it is set again. With "hold" an item code check gets
// no answer until releaseCheck() names its code; init() goes back to "ok" before each test.
void checkMode(const char *check) {
    callTestServer(keepOrigin(), "POST", QStringLiteral("api/test/product-form/mode"),
                   {{"token", kKeepToken.toStdString()}, {"check", check}, {"generate", "ok"}});
}

// Lets the held check of one code be answered. The request carries no verdict: whether the code is
// free or taken is the server's to say, and the tests rely on it finding 4711 free and 555 taken.
void releaseCheck(const QString &sku) {
    callTestServer(keepOrigin(), "POST", QStringLiteral("api/test/product-form/release"),
                   {{"token", kKeepToken.toStdString()}, {"sku", sku.toStdString()}});
}

// The codes the server was asked about, in order.
QStringList checkedCodes() {
    // The list covers the whole record for the token, so a test notes its size first and then
    // looks only at mid(asked), the codes asked about since.
    const ordered_json seen = callTestServer(
        keepOrigin(), "GET", QStringLiteral("api/test/product-form/seen?token=") + kKeepToken);
    QStringList codes;
    for (const ordered_json &check : seen.value("checks", ordered_json::array())) {
        codes << QString::fromStdString(check.value("sku", std::string()));
    }
    return codes;
}

// A stored product as the stock list sends it.
StockListDatum keptRow(const ordered_json &patch = ordered_json::object()) {
    // A complete untracked row, so that a test names only what differs. The flags use 1 for on and
    // 2 for off: this row is stock-managed and has no kitchen ticket. The barcode is written as a
    // long long because 8901234567890 does not fit in 32 bits.
    ordered_json row{
        {"stock_id", 101},    {"product_id", 5101},          {"product_name", "Basmati Rice 5kg"},
        {"product_type", 1},  {"tracking_type", "none"},     {"is_inventory_manage", 1},
        {"iskot_allow", 2},   {"qty_on_hand", "12.00"},      {"barcode", 8901234567890LL},
        {"unit_type", "PCS"}, {"CustomsalePrice", "120.00"}, {"CustomsalepurchasePrice", "99.5"},
        {"gst_percent", 5},   {"low_stock_alert", 3},        {"hsn", "1006"}};
    // A merge patch replaces members of the same name, adds new ones such as "food_type", and
    // would remove a member whose patch value is null. Arrays are replaced whole, not joined.
    row.merge_patch(patch);
    auto read = StockListDatum::fromJson(row);
    if (!read) {
        qWarning() << "row not read:" << read.error().text();
        // An unreadable row gives a default datum after the warning, so the test goes on and its
        // comparisons of sent values show the failure.
        return {};
    }
    return std::move(read).value();
}

// The text fields of the last request of route, by name.
QHash<QString, QString> sentFields(const QString &route) {
    const ordered_json requests = cataloguetest::seen(kKeepToken, route);
    QHash<QString, QString> fields;
    // No request yet, or one without form parts, gives an empty hash. Lookups in it then answer
    // empty strings instead of reading past the end of the record.
    if (requests.empty() || !requests.back()["parts"].is_array()) {
        return fields;
    }
    for (const ordered_json &part : requests.back()["parts"]) {
        // Parts with a file name are uploads and are left out. Names stay flat as sent, for
        // example "batches[0][batch_id]", and a name sent twice keeps its last value.
        if (part["filename"].is_null() && part["value"].is_string()) {
            fields.insert(QString::fromStdString(part["name"].get<std::string>()),
                          QString::fromStdString(part["value"].get<std::string>()));
        }
    }
    return fields;
}

// Several pages can hold widgets of the same name at once, so the first visible one is taken. A
// widget on a page that is covered counts as not found, and the answer is then null.
template <class W>
W *shownNamed(QWidget *root, const QString &name) {
    for (W *widget : root->findChildren<W *>(name)) {
        if (widget->isVisible()) {
            return widget;
        }
    }
    return nullptr;
}

// The index counts visible fields only, because seen grows only after isVisible() has held. With
// one hidden and two shown fields of the same name, index 1 gives the third in the list.
FieldEditor *editorNamed(QWidget *root, const char *name, int index = 0) {
    int seen = 0;
    for (FormTextField *field : root->findChildren<FormTextField *>(QLatin1String(name))) {
        if (field->isVisible() && seen++ == index) {
            return field->editor();
        }
    }
    return nullptr;
}

// The position is in the widget's own coordinates, so the widget must already be laid out; before
// that its rectangle may not be the one the user would see.
void clickCentre(QWidget *widget) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

void keepPicture(QWidget *widget, const QString &name) {
    // Waits for movement to end first, otherwise the picture could catch a page or dialog half way
    // through its entrance.
    QVERIFY(widgetwaits::settled(widget));
    // The file goes to the working directory, and its full path is logged so that it can be found
    // after a run.
    const QString path = QDir::current().absoluteFilePath(name);
    widget->grab().save(path);
    qInfo().noquote() << "picture" << path;
}

}  // namespace

// What the product form must never lose or hold for good, driven as a user does: by
// clicks and keys on the form opened by its route, against the test server.
class ProductFormKeepsDataTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Owns the window and, through it, the pages with their forms. Pointers to a form are good
    // only until its page is popped or cleanup() resets this.
    std::unique_ptr<Navigator> m_navigator;

    // Null means there is no route or that the top page holds something else. Tests use this as
    // the sign that a form is covered or closed: the plain "home" page and the chooser pages both
    // fail the cast.
    ServiceAdd *topForm() {
        NavRoute *route = m_navigator->topRoute();
        return route != nullptr ? qobject_cast<ServiceAdd *>(route->content()) : nullptr;
    }

    // The form as AppRoutes opens it, once its units and tax slabs are in.
    ServiceAdd *openForm(std::optional<StockListDatum> row = std::nullopt) {
        // Counted before the form opens, so that the form's own unit request can be told from
        // earlier ones.
        const std::size_t unitLoads = cataloguetest::seen(kKeepToken, "unit_list").size();
        // A row is copied into a shared pointer and carried as the route's argument, which opens
        // it for editing. Without a row the argument is an invalid QVariant and the form starts as
        // a new product.
        AppRoutes::gotoServiceAdd(
            m_navigator.get(),
            row ? QVariant::fromValue(std::make_shared<StockListDatum>(*row)) : QVariant());
        ServiceAdd *form = nullptr;
        if (!QTest::qWaitFor([&] { return (form = topForm()) != nullptr && form->isLoaded(); },
                             5000)) {
            return nullptr;
        }
        // Units left in the provider by an earlier test satisfy this at once. When there are none,
        // a new unit_list request is enough, since its answer may rightly hold no mapped unit. The
        // result is not checked, for the same reason.
        [[maybe_unused]] const bool units = QTest::qWaitFor(
            [&] {
                return !keepState()->businessUnits().isEmpty() ||
                       cataloguetest::seen(kKeepToken, "unit_list").size() > unitLoads;
            },
            5000);
        // Their answer comes a little after the ask.
        (void)QTest::qWaitFor([] { return !keepState()->businessUnits().isEmpty(); }, 3000);
        // Clicks are aimed at widget centres, so the form is handed out only once it has its
        // layout; callers check for null.
        return widgetwaits::laidOut(form) ? form : nullptr;
    }

    // Adds to what the field holds and does not replace it: the End key puts the cursor behind the
    // present text. Typing "55" and later "5" therefore leaves "555". The keys arrive one at a
    // time, so the form sees each step of the text.
    void typeInto(ServiceAdd *form, const char *field, const QString &text, int index = 0) {
        QTRY_VERIFY2(editorNamed(form, field, index) != nullptr, field);
        FieldEditor *editor = editorNamed(form, field, index);
        clickCentre(editor);
        QTest::keyClick(editor, Qt::Key_End);
        QTest::keyClicks(editor, text);
    }

    // Takes the row's name and finds its switch by suffix, "stockTracking" giving
    // "stockTrackingSwitch". It clicks without looking at the present state, so the switch has to
    // be off beforehand.
    void switchOn(ServiceAdd *form, const char *row) {
        auto *toggle = shownNamed<CustomToggleSwitch>(form, QLatin1String(row) + "Switch");
        QVERIFY2(toggle != nullptr, row);
        clickCentre(toggle);
    }

    // Clicks the arrow inside the visible save bar. It does not wait or say whether anything was
    // sent, since some tests expect the form to refuse; callers watch the request count or the
    // snack bar.
    void save(ServiceAdd *form) {
        QWidget *bar = shownNamed<QWidget>(form, QStringLiteral("saveProduct"));
        QVERIFY(bar);
        QWidget *arrow = bar->findChild<QWidget *>(QStringLiteral("InvoiceButtonThemeArrow"));
        QVERIFY(arrow);
        clickCentre(arrow);
    }

    // Reads the side panel's navigation, which is separate from m_navigator: a chooser opened
    // there does not change topForm(). No current panel counts as not holding the name.
    static bool listPanelsHold(const char *name) {
        const auto current = appContainer().read(panelNavProvider)->current();
        return current && current->name == QLatin1String(name);
    }

    QString snackBar() {
        // Notices belong to a window, so the text is read from the host of the navigator's window,
        // where the form lives.
        return NoticeHost::forWindow(m_navigator->window())->currentSnackBarText();
    }

    // Saves the edited form and answers the fields the server got.
    QHash<QString, QString> saveEdited(ServiceAdd *form) {
        // Stored products are saved by "stock_meta" and new ones by "add_stock", so this helper
        // suits only forms opened with a row. Waiting for the count to grow keeps an earlier
        // test's save from being read as this one.
        const std::size_t before = cataloguetest::seen(kKeepToken, "stock_meta").size();
        save(form);
        if (!QTest::qWaitFor(
                [&] { return cataloguetest::seen(kKeepToken, "stock_meta").size() > before; },
                5000)) {
            qWarning() << "no save sent; snack bar:" << snackBar()
                       << "a save under way:" << form->saveInProgress();
            // An empty hash makes the caller's comparisons fail, with the snack bar text in the
            // log to tell why the form held back.
            return {};
        }
        return sentFields(QStringLiteral("stock_meta"));
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        AppPaths::setAssetsDirectory(qEnvironmentVariable("TANDIRO_ASSETS"));
        // Preferences live in the temporary directory, so a run neither reads nor changes the
        // user's own. m_dir is a member because the directory is deleted with the object.
        PrefStore::init(m_dir.filePath("preferences.json"));
        bool translated = false;
        TranslationService::instance().initialize(QStringLiteral("en"), nullptr,
                                                  [&translated] { translated = true; });
        // The tests compare English snack bar and label texts, so the translations must be in
        // before the first form is built.
        QVERIFY(QTest::qWaitFor([&translated] { return translated; }, 5000));
        PrefUtils::setToken(kKeepToken);
        // Both copies of the token are set before the socket is taken and waited for.
        socketAuthToken = kKeepToken;
        setNoticeDurations({3000, 3000, 3000});
        SocketIoClient *socket = SocketManager::instance().socket();
        QVERIFY(QTest::qWaitFor([socket] { return socket->connected(); }, 5000));
        // Clears what an earlier run left under the same token before the first count is taken.
        cataloguetest::reset(kKeepToken);
        MybusinessDatum business;
        business.id = 48;
        business.business_id = 48;
        keepState()->setSelectedBusiness(business);
        ProductFormScreens::registerProductFormScreens();
        // The module catalogue, so the kitchen-ticket switch is offered.
        bool catalogue = false;
        appContainer()
            .read(permissionProvider)
            ->getModuleswithSubmodules(nullptr, [&catalogue](bool) { catalogue = true; });
        QVERIFY(QTest::qWaitFor([&catalogue] { return catalogue; }, 5000));
    }

    void init() {
        // A test that set "hold" leaves it on the server; without this the next test's item code
        // checks would stay open.
        checkMode("ok");
        // Set through a static call, so the value is not tied to one form. The test of a covered
        // form waits 10000 ms for its check to end, longer than this.
        ItemCodeRequests::setCheckTimeoutMs(8000);
        m_navigator = std::make_unique<Navigator>();
        // At this width the tracking chooser unfolds inside the form, which the kitchen ticket
        // test relies on. A test that needs the chooser as a page narrows the window before it
        // opens the form.
        m_navigator->resize(720, 1400);
        // A page below the form gives maybePop() somewhere to return to and makes topForm() null
        // once the form is gone.
        m_navigator->pushPage(QStringLiteral("home"),
                              [](QWidget *parent) { return new QWidget(parent); });
        m_navigator->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_navigator.get()));
    }
    void cleanup() {
        ServiceAdd::hooks() = {};
        // The pages are destroyed before the server's state is reset, so no form of this test is
        // left to use up answers meant for the next.
        m_navigator.reset();
        // A failed test's unused answers and held checks would reach the next test.
        commontest::resetCountedFor("catalogue", kKeepToken);
        callTestServer(keepOrigin(), "POST", QStringLiteral("api/test/product-form/reset"),
                       {{"token", kKeepToken.toStdString()}});
    }

    // Typing in a stored product's name changes the name only: its HSN, prices and stock
    // reach the server as they were stored.
    void renamingKeepsHsnAndPrices() {
        ServiceAdd *form = openForm(keptRow());
        QVERIFY(form);
        typeInto(form, "nameField", QStringLiteral(" Premium"));
        QCOMPARE(form->controller("name")->text(), QStringLiteral("Basmati Rice 5kg Premium"));
        const QHash<QString, QString> sent = saveEdited(form);
        QCOMPARE(sent.value("product_name"), QStringLiteral("Basmati Rice 5kg Premium"));
        QCOMPARE(sent.value("hsn"), QStringLiteral("1006"));
        QCOMPARE(sent.value("purchase_price"), QStringLiteral("99.5"));
        // The stored "120.00" passes through a number on its way and comes back as "120.0", while
        // the quantity "12.00" comes back as "12". The values are unchanged; only their written
        // form differs.
        QCOMPARE(sent.value("sale_price"), QStringLiteral("120.0"));
        QCOMPARE(sent.value("qty_on_hand"), QStringLiteral("12"));
    }

    // A check whose answer comes while a selection page covers the form still ends, so
    // the save is not held by "checking" for good.
    void checkAnsweredWhileCoveredEnds() {
        checkMode("hold");
        m_navigator->resize(420, 1400);  // narrow: a chooser opens a page over the form
        ServiceAdd *form = openForm();
        QVERIFY(form);
        typeInto(form, "nameField", QStringLiteral("Green Tea"));
        switchOn(form, "stockTracking");
        const qsizetype asked = checkedCodes().size();
        typeInto(form, "itemCodeField", QStringLiteral("4711"));
        // Looks for the code anywhere among the new checks, because the keys come singly and a
        // shorter start such as "47" may have been asked about too.
        QTRY_VERIFY_WITH_TIMEOUT(checkedCodes().mid(asked).contains(QStringLiteral("4711")), 5000);
        QVERIFY(form->skuChecking());

        auto *tracking = shownNamed<AllDropdownTrigger>(form, QStringLiteral("inventoryTracking"));
        QVERIFY(tracking);
        clickCentre(tracking);
        // The covering page's content is no ServiceAdd, so null shows that the chooser opened as a
        // page. The form itself lives on below it, which is why the form pointer is still used.
        QTRY_VERIFY(topForm() == nullptr);
        QVERIFY(!form->isVisible());
        releaseCheck(QStringLiteral("4711"));
        // The answer ends the check while the form is covered.
        QTRY_VERIFY_WITH_TIMEOUT(!form->skuChecking(), 10000);
        QVERIFY(m_navigator->maybePop());
        QTRY_VERIFY(topForm() == form && form->isVisible());
        // Tells that the check ended with the server's answer, free, and not merely that it
        // stopped.
        QCOMPARE(form->skuAvailable(), std::optional<bool>(true));

        typeInto(form, "levelStock", QStringLiteral("4"));
        typeInto(form, "levelPrice", QStringLiteral("30"));
        const std::size_t before = cataloguetest::seen(kKeepToken, "add_stock").size();
        save(form);
        // The exact count also catches a second save from one click.
        QTRY_COMPARE_WITH_TIMEOUT(cataloguetest::seen(kKeepToken, "add_stock").size(), before + 1,
                                  5000);
        QCOMPARE(sentFields(QStringLiteral("add_stock")).value("barcode"), QStringLiteral("4711"));
    }

    // An answer for an older code says nothing about the newer one: the save waits for the
    // newer code's own answer.
    void olderAnswerDoesNotDecideTheNewerCode() {
        checkMode("hold");
        ServiceAdd *form = openForm();
        QVERIFY(form);
        typeInto(form, "nameField", QStringLiteral("Black Tea"));
        switchOn(form, "stockTracking");
        const qsizetype asked = checkedCodes().size();
        typeInto(form, "itemCodeField", QStringLiteral("55"));
        QTRY_VERIFY_WITH_TIMEOUT(checkedCodes().mid(asked).contains(QStringLiteral("55")), 5000);
        typeInto(form, "itemCodeField", QStringLiteral("5"));
        QTRY_VERIFY_WITH_TIMEOUT(checkedCodes().mid(asked).contains(QStringLiteral("555")), 5000);
        releaseCheck(QStringLiteral("55"));  // free, but for the old code
        QTest::qWait(400);  // the old code's answer is to change nothing: a bounded look
        // Both checks matter: the form must still be waiting, and it must not have taken the
        // verdict "free" given for 55 as one for 555.
        QVERIFY(form->skuChecking());
        QVERIFY(!form->skuAvailable().has_value());
        // Stock and price are filled in before saving, so that the item code is what holds the
        // save back.
        typeInto(form, "levelStock", QStringLiteral("4"));
        typeInto(form, "levelPrice", QStringLiteral("30"));
        const std::size_t before = cataloguetest::seen(kKeepToken, "add_stock").size();
        save(form);
        QTRY_COMPARE(snackBar(), QStringLiteral("Please wait, checking item code..."));

        releaseCheck(QStringLiteral("555"));  // taken
        QTRY_VERIFY_WITH_TIMEOUT(!form->skuChecking(), 3000);
        QCOMPARE(form->skuAvailable(), std::optional<bool>(false));
        save(form);
        QTRY_COMPARE(snackBar(), QStringLiteral("This item code is already in use. Please "
                                                "choose a different one."));
        // Neither attempt may reach the server: the first was stopped by the open check, the
        // second by the taken code.
        QCOMPARE(cataloguetest::seen(kKeepToken, "add_stock").size(), before);
    }

    // A stored code with letters and signs can be edited and goes back as typed; a
    // character the server does not store is refused.
    void alphanumericCodeEdited() {
        ServiceAdd *form = openForm(keptRow({{"barcode", "AB-12/x"}}));
        QVERIFY(form);
        QCOMPARE(form->controller("itemCode")->text(), QStringLiteral("AB-12/x"));
        const qsizetype asked = checkedCodes().size();
        typeInto(form, "itemCodeField", QStringLiteral("_9#Z"));
        // Of the four typed characters "_9#Z" the "#" is dropped and the others are kept, so
        // "AB-12/x" becomes "AB-12/x_9Z".
        QCOMPARE(form->controller("itemCode")->text(), QStringLiteral("AB-12/x_9Z"));
        QTRY_VERIFY_WITH_TIMEOUT(checkedCodes().mid(asked).contains(QStringLiteral("AB-12/x_9Z")),
                                 5000);
        // A save during a check is turned away, so the check has to end before saveEdited()
        // clicks.
        QTRY_VERIFY_WITH_TIMEOUT(!form->skuChecking(), 5000);
        QCOMPARE(saveEdited(form).value("barcode"), QStringLiteral("AB-12/x_9Z"));
    }

    // Two batch products edited in turn, the second stored without units: the second
    // form holds and sends only its own batch.
    void eachFormStartsFromItsOwnBatches() {
        // The braces nest as array, object and pair, so "units" is an array of one object and
        // "batches" an array of two.
        const ordered_json first{
            {"stock_id", 610},
            {"product_id", 9610},
            {"product_name", "Paracetamol"},
            {"tracking_type", "batch"},
            {"units",
             {{{"unit_id", 1}, {"unit_name", "Pieces"}, {"is_base", 1}, {"conversion_qty", 1}}}},
            {"batches",
             {{{"batch_id", 41}, {"batch_number", "B-12"}, {"qty_remaining", 40}},
              {{"batch_id", 42}, {"batch_number", "B-13"}, {"qty_remaining", 5}}}}};
        ServiceAdd *form = openForm(keptRow(first));
        QVERIFY(form);
        // Shows that the first product's two batches really are in the shared provider; without
        // that the second half would prove nothing.
        QCOMPARE(keepState()->batches().size(), qsizetype(2));
        QVERIFY(m_navigator->maybePop());
        QTRY_VERIFY(topForm() == nullptr);

        const ordered_json second{{"stock_id", 611},
                                  {"product_id", 9611},
                                  {"product_name", "Cough Syrup"},
                                  {"tracking_type", "batch"},
                                  {"batches",
                                   {{{"batch_id", 77},
                                     {"batch_number", "CS-1"},
                                     {"qty_remaining", 9},
                                     {"sale_price", 80}}}}};
        form = openForm(keptRow(second));
        QVERIFY(form);
        keepPicture(m_navigator.get(), QStringLiteral("product_form_own_batches.png"));
        const QHash<QString, QString> sent = saveEdited(form);
        QCOMPARE(sent.value("stock_id"), QStringLiteral("611"));
        QCOMPARE(sent.value("batches[0][batch_id]"), QStringLiteral("77"));
        QCOMPARE(sent.value("batches[0][batch_number]"), QStringLiteral("CS-1"));
        // A batch left over from the first product would appear as a second entry.
        QVERIFY(!sent.contains("batches[1][batch_id]"));
        // The quantity follows the one batch, which has 9 left, and not the 12.00 that keptRow()
        // gives the row.
        QCOMPARE(sent.value("qty_on_hand"), QStringLiteral("9"));
    }

    // Kitchen tickets on turn stock tracking off and batch tracking with it, as the stock
    // switch does: the save sends no batches under "not tracked".
    void kitchenTicketsEndBatchTracking() {
        ServiceAdd *form = openForm();
        QVERIFY(form);
        switchOn(form, "stockTracking");
        auto *tracking = shownNamed<AllDropdownTrigger>(form, QStringLiteral("inventoryTracking"));
        QVERIFY(tracking);
        clickCentre(tracking);
        // Inline rows appear only where the chooser unfolds in the form, as it does at the 720
        // width from init().
        QTRY_VERIFY(tracking->inlineRows() != nullptr);
        ChoiceListView *rows = tracking->inlineRows();
        // Row rectangles are in viewport coordinates, and the viewport is what receives the mouse.
        // Row 1 is the second row, batch tracking, as the next check confirms.
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->rowRect(1).center());
        QTRY_COMPARE(form->trackingType(), 1);
        QTRY_VERIFY(topForm() == nullptr);  // the batch page
        QVERIFY(m_navigator->maybePop());   // left without a batch
        QTRY_VERIFY(topForm() == form);
        QTRY_VERIFY(shownNamed<QWidget>(form, QStringLiteral("kotApplicableSwitch")) != nullptr);
        switchOn(form, "kotApplicable");
        // These three are checked before saving, so a failure tells whether the form's state or
        // the sent fields went wrong.
        QVERIFY(form->isKotApplicable());
        QVERIFY(!form->isStockTracked());
        QCOMPARE(form->trackingType(), 0);

        typeInto(form, "nameField", QStringLiteral("Paneer Tikka"));
        typeInto(form, "levelPrice", QStringLiteral("180"));
        const std::size_t before = cataloguetest::seen(kKeepToken, "add_stock").size();
        save(form);
        QTRY_COMPARE_WITH_TIMEOUT(cataloguetest::seen(kKeepToken, "add_stock").size(), before + 1,
                                  5000);
        const QHash<QString, QString> sent = sentFields(QStringLiteral("add_stock"));
        QCOMPARE(sent.value("tracking_type"), QStringLiteral("none"));
        QCOMPARE(sent.value("is_inventory_manage"), QStringLiteral("2"));
        QCOMPARE(sent.value("iskot_allow"), QStringLiteral("1"));
        // Looks at every sent name, since a single entry under any index would contradict the
        // tracking type "none".
        for (const QString &name : sent.keys()) {
            QVERIFY2(!name.startsWith(QLatin1String("batches")), qPrintable(name));
        }
    }

    // The automatic picture and the web sheet search apart: the sheet's answer is not taken
    // for the automatic search that failed meanwhile.
    void webSheetSearchIsNotTheAutomaticOne() {
        ServiceAdd *form = openForm();
        QVERIFY(form);
        // The time in milliseconds makes the name differ from one run to the next.
        const QString name =
            QStringLiteral("Flaky Tea %1").arg(QDateTime::currentMSecsSinceEpoch());
        typeInto(form, "nameField", name);
        auto *add = shownNamed<QWidget>(form, QStringLiteral("addImage"));
        QVERIFY(add);
        clickCentre(add);  // the name field loses the focus: the automatic search starts
        QTRY_VERIFY(form->autoWebImageBusy());
        QWidget *web = nullptr;
        // The macro evaluates its expression again on each try, so the search is repeated until
        // the widget exists; the null test comes first to guard the call to isVisible().
        QTRY_VERIFY((web = m_navigator->findChild<QWidget *>(QStringLiteral("sourceWeb"))) &&
                    web->isVisible());
        QVERIFY(widgetwaits::settled(web));  // past the sheet's entrance
        clickCentre(web);
        WebImageSearchBottomSheet *sheet = nullptr;
        QTRY_VERIFY((sheet = m_navigator->findChild<WebImageSearchBottomSheet *>()) != nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(!sheet->results().isEmpty(), 5000);
        // The automatic search fails after the sheet's answered.
        QTRY_VERIFY_WITH_TIMEOUT(!form->autoWebImageBusy(), 5000);
        QTest::qWait(300);  // no picture is to come: a bounded look
        QVERIFY(!form->autoWebImageFile().has_value());
        QVERIFY(form->pickedImages().isEmpty());
        // The automatic search's failure must not empty the sheet either, so the separation is
        // checked in both directions.
        QVERIFY(!sheet->results().isEmpty());
    }

    // A product whose business maps no product unit: the unit tap asks to map units, "Yes"
    // opens the unit chooser, and what it saves comes back as the units to choose from.
    void unmappedUnitsOpenTheUnitChooser() {
        ordered_json units = ordered_json::array();
        // Two product units with a null mapping_id: known to the catalogue, but not taken up by
        // the business, so businessUnits() stays empty.
        for (const auto &[id, unitName, code] :
             {std::tuple{1, "Pieces", "PCS"}, std::tuple{14, "Box", "BOX"}}) {
            units.push_back({{"id", id},
                             {"mapping_id", nullptr},
                             {"unit_name", unitName},
                             {"unit_code", code},
                             {"is_for_service", 0},
                             {"is_for_product", 1},
                             {"is_active", 1}});
        }
        cataloguetest::Script unmapped;  // for this load and the form's own
        unmapped.body = {{"success", true}, {"data", units}};
        unmapped.times = 2;
        QVERIFY(cataloguetest::script(kKeepToken, QStringLiteral("unit_list"), unmapped));
        bool loaded = false;
        // Loads the units into the provider ahead of the form, because mapped units from an
        // earlier test would otherwise still be there and the dialog would not appear.
        keepState()->getunit_list(nullptr, [&loaded](bool) { loaded = true; });
        QTRY_VERIFY(loaded);
        QVERIFY(keepState()->businessUnits().isEmpty());
        registerCataloguePagesScreens();
        ServiceAdd *form = openForm();
        QVERIFY(form);
        // With no units to choose from, "baseUnit" is a plain Tappable. At the end of the test the
        // same name is looked up as an AllDropdownTrigger, which shows that the form has changed
        // its control.
        auto *unit = shownNamed<Tappable>(form, QStringLiteral("baseUnit"));
        QVERIFY(unit);
        clickCentre(unit);
        QWidget *dialog = nullptr;
        QTRY_VERIFY((dialog = m_navigator->findChild<QWidget *>(QStringLiteral("unitMapDialog"))));
        bool titled = false;
        for (const QLabel *label : dialog->findChildren<QLabel *>()) {
            titled = titled || label->text() == QStringLiteral("Units Not Mapped");
        }
        QVERIFY(titled);
        keepPicture(m_navigator.get(), QStringLiteral("product_form_units_not_mapped.png"));
        // Switched to the dark theme while open, the dialog's texts still read on its ground.
        {
            const QString primary = appPrimaryColor;
            LiveTheme::apply(true, QString::fromLatin1(LiveTheme::kDarkPrimary));
            QVERIFY(widgetwaits::settled(dialog));
            const QImage picture = dialog->grab().toImage();
            // The light theme and its primary colour return before the ratios are checked, because
            // a failing QVERIFY2 leaves the test at once and would pass the dark theme on to later
            // tests.
            LiveTheme::apply(false, primary);
            for (const QLabel *label : dialog->findChildren<QLabel *>()) {
                // The label's area is mapped into the dialog's coordinates, since the picture was
                // taken of the whole dialog.
                const QRect area(label->mapTo(dialog, QPoint()), label->size());
                const double ratio = textcontrast::read(picture.copy(area)).ratio;
                QVERIFY2(ratio >= 3.0,
                         qPrintable(label->text() + QStringLiteral(": ") + QString::number(ratio)));
            }
        }
        clickCentre(dialog->findChild<QPushButton *>(QStringLiteral("unitMapNo")));
        // Waits until the first dialog is gone, so that the search after the second tap cannot
        // find it again. "No" must also leave the panel without a unit chooser.
        QTRY_VERIFY(!m_navigator->findChild<QWidget *>(QStringLiteral("unitMapDialog")));
        QVERIFY(!listPanelsHold("UnitList"));

        clickCentre(shownNamed<Tappable>(form, QStringLiteral("baseUnit")));
        QTRY_VERIFY((dialog = m_navigator->findChild<QWidget *>(QStringLiteral("unitMapDialog"))));
        QVERIFY(widgetwaits::settled(dialog));  // past its entrance
        clickCentre(dialog->findChild<QPushButton *>(QStringLiteral("unitMapYes")));
        QTRY_VERIFY(listPanelsHold("UnitList"));
        auto *chooser = qobject_cast<UnitList *>(
            appContainer().read(panelNavProvider)->current()->screen.data());
        QVERIFY(chooser);
        // The test gives the chooser a size and shows it itself, so that its boxes can be clicked.
        chooser->resize(400, 700);
        chooser->show();
        QTRY_VERIFY(chooser->unitBox(1) != nullptr);
        QTest::mouseClick(chooser->unitBox(1), Qt::LeftButton);
        // From here Pieces counts as mapped while Box stays null. The answer is scripted before
        // Done is clicked, because the reload that follows the save has to find it waiting.
        units[0]["mapping_id"] = 901;
        QVERIFY(cataloguetest::scriptBody(kKeepToken, QStringLiteral("unit_list"),
                                          {{"success", true}, {"data", units}}));
        const std::size_t loads = cataloguetest::seen(kKeepToken, "unit_list").size();
        QTest::mouseClick(chooser->doneButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!listPanelsHold("UnitList"), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(cataloguetest::seen(kKeepToken, "unit_list").size() > loads, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(
            shownNamed<AllDropdownTrigger>(form, QStringLiteral("baseUnit")) != nullptr, 5000);
        QVERIFY(!keepState()->businessUnits().isEmpty());
    }

    // A stored kind-3 row has no controls for its flags: they go back as stored.
    void kindThreeKeepsItsFlags() {
        // Both flags are on, a pair the form's switches would not leave, since turning kitchen
        // tickets on turns stock tracking off. Getting 1 and 1 back shows that this rule was not
        // applied to the stored row.
        ServiceAdd *form = openForm(keptRow({{"product_type", 3},
                                             {"is_inventory_manage", 1},
                                             {"iskot_allow", 1},
                                             {"food_type", 2}}));
        QVERIFY(form);
        const QHash<QString, QString> sent = saveEdited(form);
        QCOMPARE(sent.value("is_inventory_manage"), QStringLiteral("1"));
        QCOMPARE(sent.value("iskot_allow"), QStringLiteral("1"));
        QCOMPARE(sent.value("food_type"), QStringLiteral("2"));
    }
};

// QTEST_MAIN supplies the application object that widgets need before they can be created. The
// .moc include must stay below the class, as Q_OBJECT is used in a source file and not in a
// header.
QTEST_MAIN(ProductFormKeepsDataTest)
#include "test_product_form_keeps_data.moc"
