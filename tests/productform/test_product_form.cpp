/*
 * Drives the product form, its web picture sheet and the picture downloader against a running test
 * server, comparing what the form shows with what the server recorded for one token. The one-time
 * setup brings up translations, the token, the realtime connection and a selected business. Before
 * each test function or data row, the server's records are reset and a new Navigator is shown, on
 * which openForm() pushes the form. Tests then type, click or call the form directly and wait with
 * a time limit, because answers arrive through the event loop. Form state is also read from
 * addBusinesProvider in the global container.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <nlohmann/json.hpp>

#include "catalogue/productform/ItemCodeRequests.h"
#include "catalogue/productform/ProductFormText.h"
#include "catalogue/productform/ServiceAdd.h"
#include "catalogue/productform/WebImageSearchBottomSheet.h"
#include "catalogue/productform/WebPictureDownload.h"
#include "components/FieldEditor.h"
#include "components/FormTextField.h"
#include "components/Semibold.h"
#include "components/TextEditingController.h"
#include "core/base/AppPaths.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/gateway/Urls.h"
#include "core/i18n/TranslationService.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "core/realtime/SocketIoClient.h"
#include "core/realtime/SocketManager.h"
#include "core/text/ShopClock.h"
#include "core/theme/AppFonts.h"
#include "shared/ScreenLooks.h"
#include "shared/ServerCall.h"
#include "shared/WidgetWaits.h"
#include "state/AddBusinesProvider.h"
#include "ui/Navigator.h"
#include "ui/ScreenNotices.h"

using nlohmann::ordered_json;

namespace {

// Ties the two sides together: the form's requests go out under this token, and seenByServer(),
// resetServer() and setModes() name it to reach the same records.
const QString kToken = QStringLiteral("product-form-test");

// Paths are appended without a leading slash, as in origin() + "api/test/...", so the variable's
// value has to end with one. An unset variable gives an empty string, and the first server call
// then has no host.
QString origin() {
    return qEnvironmentVariable("TANDIRO_TEST_SERVER");
}

// Returns a snapshot, so growth is seen only by calling again. Inside QTRY_COMPARE the call is
// repeated on each poll. Tests read "checks" and "searches" as lists in order of arrival, with the
// newest at back(), and "generates" as a count.
ordered_json seenByServer() {
    return callTestServer(origin(), "GET",
                          QStringLiteral("api/test/product-form/seen?token=") + kToken);
}

// What the server holds for this token from an earlier run of the same test.
void resetServer() {
    callTestServer(origin(), "POST", QStringLiteral("api/test/product-form/reset"),
                   {{"token", kToken.toStdString()}});
}

// The name is put into the query as it stands, so the caller percent-encodes it: "atta 5kg.png"
// has to be passed as "atta%205kg.png".
int uploadHits(const char *name) {
    return callTestServer(origin(), "GET",
                          QStringLiteral("api/test/product-form/upload-hits?name=") +
                              QLatin1String(name))["hits"]
        .get<int>();
}

// Both modes go out with every call, so a test that changes one has to restate the other:
// setModes("drop", "ok") silences the check and leaves code generation answering. init() sets both
// back to "ok".
void setModes(const char *check, const char *generate) {
    callTestServer(origin(), "POST", QStringLiteral("api/test/product-form/mode"),
                   {{"token", kToken.toStdString()}, {"check", check}, {"generate", generate}});
}

// Serves as the address to fetch and also as the expected value when a test checks where a picture
// came from, so both sides are spelled the same way.
QString pictureUrl(const QString &name) {
    return origin() + QStringLiteral("api/test/product-form/pictures/") + name;
}

// A stored product as the stock list sends it.
StockListDatum storedRow(const ordered_json &patch = ordered_json::object()) {
    // The values are deliberately of mixed kinds: prices are texts, some with decimals, while mrp
    // and the barcode are numbers. The barcode needs the LL suffix because 8901234567890 does not
    // fit in 32 bits. Several tests lean on exact values here, such as the three picture names and
    // the stock id 101.
    ordered_json row{{"stock_id", 101},
                     {"product_id", 5101},
                     {"product_name", "Basmati Rice 5kg"},
                     {"product_type", 1},
                     {"tracking_type", "none"},
                     {"is_inventory_manage", 1},
                     {"iskot_allow", 2},
                     {"qty_on_hand", "12.00"},
                     {"barcode", 8901234567890LL},
                     {"unit_type", "PCS"},
                     {"images", {"rice-front.png", "rice-back.png"}},
                     {"thumbnail", "rice-thumb.png"},
                     {"CustomsalePrice", "120.00"},
                     {"CustomsalepurchasePrice", "99.5"},
                     {"sale_discount", "0"},
                     {"mrp", 135},
                     {"wholesale_price", "110"},
                     {"min_wholesale_qty", 10},
                     {"gst_percent", 5},
                     {"low_stock_alert", 3},
                     {"last_updated", "2024-04-28T09:00:00.000Z"},
                     {"hsn", "1006"}};
    // A merge patch replaces members one by one and swaps arrays whole. A null in the patch
    // removes the member instead of storing null, so {"tracking_type": null} yields a row with no
    // tracking_type at all.
    row.merge_patch(patch);
    auto read = StockListDatum::fromJson(row);
    // An unreadable row does not stop the test here. It goes on with a default row and fails later
    // on the form's values, so the logged warning is where the cause is found.
    if (!read) {
        qWarning() << "row not read:" << read.error().text();
        return {};
    }
    return std::move(read).value();
}

// The picture is written to the working directory for a person to look at; nothing compares it.
// QVERIFY returns only from this helper, so after a failure the calling test is marked failed but
// still runs on.
void savePicture(QWidget *widget, const QString &name) {
    QVERIFY(widgetwaits::drawn(widget));
    const QString path = QDir::current().absoluteFilePath(name);
    widget->grab().save(path);
    qInfo().noquote() << "picture" << path;
}

}  // namespace

// The product form against the test server: what it shows for a new and a stored
// product, the item code check over the realtime connection, and the pictures it fetches
// from the web (and the ones it refuses).
class ProductFormTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Replaced by init() and dropped by cleanup(), so pages do not carry over between tests. A
    // ServiceAdd pointer from openForm() is not to be used after its page is popped.
    std::unique_ptr<Navigator> m_navigator;

    // Returns null when the form was not built, did not load within 5 seconds or was not laid out,
    // so every caller verifies the pointer before using it. Without a row the form opens for a new
    // product, with one it opens for editing.
    ServiceAdd *openForm(std::optional<StockListDatum> row = std::nullopt) {
        ServiceAdd *form = nullptr;
        // The builder writes the new form into the local variable by reference, so it has to run
        // before pushPage() returns. The row is captured by copy.
        m_navigator->pushPage(QStringLiteral("ServiceAdd"), [&form, row](QWidget *parent) {
            form = new ServiceAdd(row, std::nullopt, parent);
            return form;
        });
        // The null test comes first because the waiting lambda dereferences the form.
        if (form == nullptr || !QTest::qWaitFor([form] { return form->isLoaded(); }, 5000)) {
            return nullptr;
        }
        // The units and tax slabs come in after the form is shown.
        [[maybe_unused]] const bool units = QTest::qWaitFor(
            [] { return !appContainer().read(addBusinesProvider)->businessUnits().isEmpty(); },
            5000);
        // Running out of time on the units is not treated as a failure; a test that needs them
        // fails at its own check. Layout is settled last, so that sizes and positions can be read
        // from the returned form.
        return widgetwaits::laidOut(form) ? form : nullptr;
    }

    // The name is the field's object name, such as "itemCodeField". The form's controller() takes
    // a different key for the same field, "itemCode". A missing field gives null.
    FieldEditor *editorOf(ServiceAdd *form, const char *name) {
        auto *field = form->findChild<FormTextField *>(QLatin1String(name));
        return field != nullptr ? field->editor() : nullptr;
    }

    // Takes the first Semibold found under the save bar. If the bar or its title is missing the
    // result is empty, so the comparison in the test fails with both texts printed instead of
    // crashing on a null pointer.
    static QString saveBarTitle(ServiceAdd *form) {
        QWidget *bar = form->findChild<QWidget *>(QStringLiteral("saveProduct"));
        auto *title = bar != nullptr ? bar->findChild<Semibold *>() : nullptr;
        return title != nullptr ? title->text() : QString();
    }

private Q_SLOTS:
    // Runs once, before the first init(). The order matters for the connection: the token is
    // stored and copied to socketAuthToken before the socket is first asked for, so that it is
    // there when the connection is made.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        AppPaths::setAssetsDirectory(qEnvironmentVariable("TANDIRO_ASSETS"));
        // Preferences live in the temporary directory, which is removed together with the test
        // object, so a run neither reads nor changes preferences kept elsewhere.
        PrefStore::init(m_dir.filePath("preferences.json"));
        bool translated = false;
        // The callback sets a local by reference, so the function waits for it here. Going on
        // before it has fired would also let forms open without their texts.
        TranslationService::instance().initialize(QStringLiteral("en"), nullptr,
                                                  [&translated] { translated = true; });
        QVERIFY(QTest::qWaitFor([&translated] { return translated; }, 5000));
        PrefUtils::setToken(kToken);
        setNoticeDurations({50, 50, 50});
        socketAuthToken = kToken;
        SocketIoClient *socket = SocketManager::instance().socket();
        QVERIFY(QTest::qWaitFor([socket] { return socket->connected(); }, 5000));
        MybusinessDatum business;
        business.id = 48;
        business.business_id = 48;
        appContainer().read(addBusinesProvider)->setSelectedBusiness(business);
    }

    // Runs before every test function and again before every data row. It also takes back what
    // single tests change for themselves: the server modes, and the check limit that one test
    // lowers to 300 ms.
    void init() {
        resetServer();
        setModes("ok", "ok");
        ItemCodeRequests::setCheckTimeoutMs(8000);
        m_navigator = std::make_unique<Navigator>();
        m_navigator->resize(720, 1400);
        // A plain page lies beneath the form, so popping the form, as the item code test does,
        // still leaves the navigator with a page.
        m_navigator->pushPage(QStringLiteral("home"),
                              [](QWidget *parent) { return new QWidget(parent); });
        m_navigator->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_navigator.get()));
    }
    // Runs after a failed check as well, so a form left open by an early return is gone before the
    // next test resets the server.
    void cleanup() { m_navigator.reset(); }

    // The rows pin down how the three formatters differ. A price is blank for zero or for text
    // that is no number, and otherwise is whole or has two decimals: "99.5" gives "99.50". A
    // quantity drops trailing zeros, "2.50" to "2.5", and falls back to "0". A code stays text, so
    // " 0042 " keeps its leading zeros, while the word null in mixed case counts as no code.
    void storedValuesAsFieldTexts_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("price zero") << "price"
                                    << "0"
                                    << "";
        QTest::newRow("price whole") << "price"
                                     << "120.00"
                                     << "120";
        QTest::newRow("price half") << "price"
                                    << "99.5"
                                    << "99.50";
        QTest::newRow("price not a number") << "price"
                                            << "abc"
                                            << "";
        QTest::newRow("qty whole") << "qty"
                                   << "12.00"
                                   << "12";
        QTest::newRow("qty fraction") << "qty"
                                      << "2.50"
                                      << "2.5";
        QTest::newRow("qty not a number") << "qty"
                                          << "x"
                                          << "0";
        QTest::newRow("code null") << "code"
                                   << " Null "
                                   << "";
        QTest::newRow("code blanks") << "code"
                                     << "   "
                                     << "";
        QTest::newRow("code trimmed") << "code"
                                      << " 0042 "
                                      << "0042";
    }
    void storedValuesAsFieldTexts() {
        QFETCH(QString, kind);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        // Any kind other than "price" and "qty" lands in the barcode branch, so a mistyped kind in
        // a new row would be run through the wrong function without notice.
        const QString got = kind == "price" ? productform::formatPriceText(input)
                            : kind == "qty" ? productform::formatQty(input)
                                            : productform::cleanBarcodeText(input);
        QCOMPARE(got, expected);
    }

    // Whichever form the field holds, the server gets yyyy-MM-dd.
    void asOfDateSentInOneForm_data() {
        // The samples use 5 March because its day and month could be swapped: reading "05/03/2024"
        // month first would give 2024-05-03 and fail the row.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("sent");
        QTest::newRow("screen form dd/MM/yyyy") << "05/03/2024"
                                                << "2024-03-05";
        QTest::newRow("dashed dd-MM-yyyy") << "05-03-2024"
                                           << "2024-03-05";
        QTest::newRow("picked dd MMM yyyy") << "05 Mar 2024"
                                            << "2024-03-05";
        QTest::newRow("after a reset yyyy-MM-dd") << "2024-03-05"
                                                  << "2024-03-05";
        QTest::newRow("blank") << "  "
                               << "";
        QTest::newRow("not a date") << "soon"
                                    << "";
        // The text has the right shape but names no real day. It has to give an empty string and
        // not roll over into March.
        QTest::newRow("no such day") << "31-02-2024"
                                     << "";
    }
    void asOfDateSentInOneForm() {
        QFETCH(QString, field);
        QFETCH(QString, sent);
        QCOMPARE(productform::asOfDateForServer(field), sent);
    }

    // A stored name has to be a single file name that is appended to uploads/product/. Names with
    // a slash, a backslash or two dots in a row are refused, even when the dots are harmless as in
    // "a..b.png", and so are blank names and the word NULL.
    void storedPictureNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");  // below the origin; empty: refused
        QTest::newRow("plain") << "thumb.png"
                               << "uploads/product/thumb.png";
        // Left unencoded, the # would start a fragment and the ? a query, and the server would be
        // asked for "a b" only.
        QTest::newRow("encoded") << "a b#c?.png"
                                 << "uploads/product/a%20b%23c%3F.png";
        QTest::newRow("slash") << "uploads/products/7781/thumb.jpg"
                               << "";
        QTest::newRow("backslash") << "..\\secret"
                                   << "";
        QTest::newRow("dots") << ".."
                              << "";
        QTest::newRow("dots inside") << "a..b.png"
                                     << "";
        QTest::newRow("null") << "NULL"
                              << "";
        QTest::newRow("blank") << " "
                               << "";
    }
    void storedPictureNames() {
        QFETCH(QString, name);
        QFETCH(QString, path);
        const auto url = WebPictureDownload::storedPictureUrl(name);
        // An empty path in the table stands for refusal. The other rows are compared fully
        // encoded, because QUrl's default text form would show %20 as a space.
        if (path.isEmpty()) {
            QVERIFY(!url);
        } else {
            QVERIFY(url);
            QCOMPARE(url->toString(QUrl::FullyEncoded), Urls::baseurl() + path);
        }
    }

    // Only http and https, a capped body that decodes as a picture, into a private folder.
    void webPictureFetch_data() {
        // Each refusal has its own cause: a scheme other than http or https, an address without a
        // host, a body that does not decode, a body over the size limit, and a file the server
        // does not have. The two .jpg rows show that the ending of the address does not decide the
        // outcome.
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("ok");
        QTest::newRow("picture") << pictureUrl("good.png") << true;
        QTest::newRow("file address") << "file:///etc/hostname" << false;
        QTest::newRow("qrc address") << "qrc:/assets/app_icon.png" << false;
        QTest::newRow("no host") << "http:///x.png" << false;
        QTest::newRow("not a picture") << pictureUrl("not-a-picture.jpg") << false;
        QTest::newRow("over the cap") << pictureUrl("huge.jpg") << false;
        QTest::newRow("missing") << pictureUrl("missing.png") << false;
    }
    void webPictureFetch() {
        QFETCH(QString, address);
        QFETCH(bool, ok);
        // Stays empty until the callback fires, which keeps "no answer yet" apart from "answered
        // with a failure". The callback writes to it by reference; context is declared after it
        // and is therefore destroyed first.
        std::optional<WebPictureFile> result;
        QObject context;
        WebPictureDownload::instance().download(
            address, QStringLiteral("auto_web_1.jpg"), &context,
            [&result](const WebPictureFile &file) { result = file; });
        QVERIFY(QTest::qWaitFor([&result] { return result.has_value(); }, 10000));
        QCOMPARE(result->ok, ok);
        if (!ok) {
            QVERIFY(result->path.isEmpty());
            return;
        }
        const QFileInfo file(result->path);
        QCOMPARE(file.absolutePath(), WebPictureDownload::instance().folder());
        // The folder has to give its owner full access, including the execute bit needed to enter
        // it, and neither the folder nor the file may give group or others any bit. The folder is
        // checked as well as the file because it decides who can list or reach what is inside.
        const QFileDevice::Permissions others = QFile::ReadGroup | QFile::WriteGroup |
                                                QFile::ExeGroup | QFile::ReadOther |
                                                QFile::WriteOther | QFile::ExeOther;
        const auto folder = QFileInfo(file.absolutePath()).permissions();
        QVERIFY(folder.testFlags(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(!(folder & others));
        QVERIFY(!(file.permissions() & others));
        QVERIFY(!QImage(result->path).isNull());
    }

    void newProductOpens() {
        ServiceAdd *form = openForm();
        QVERIFY(form);
        QVERIFY(!form->isEdit());
        QCOMPARE(form->itemKind(), 0);
        QVERIFY(form->hasLowStockAlert());
        QCOMPARE(form->controller("lowStock")->text(), QStringLiteral("5"));
        // Today in the screens' one date form.
        QCOMPARE(form->controller("date")->text(), ShopClock::today().toString("dd/MM/yyyy"));
        // The same day has two spellings: the field shows dd/MM/yyyy, while the draft that goes to
        // the save holds yyyy-MM-dd.
        QCOMPARE(form->draft().asOfDate, ShopClock::today().toString("yyyy-MM-dd"));
        AddBusinesProvider *state = appContainer().read(addBusinesProvider);
        // Polled because the first packaging level is made from the units, which can arrive after
        // the form is shown.
        QTRY_COMPARE(state->packagingVariants().size(), qsizetype(1));
        // No unit is named piece: the unit with id 1 is the base.
        QCOMPARE(state->packagingVariants().first().unitLabel, QStringLiteral("Pieces"));
        QVERIFY(state->packagingVariants().first().isBase);
        // Stock tracking and KOT exclude each other, so switching tracking on has to switch KOT
        // off. switchesAndTrackingRules() covers the opposite direction.
        form->setStockTracked(true);
        QVERIFY(!form->isKotApplicable());
        // The picture tiles stand whole inside their strip.
        auto *strip = form->findChild<QWidget *>(QStringLiteral("productImages"));
        auto *add = form->findChild<QWidget *>(QStringLiteral("addImage"));
        QVERIFY(strip != nullptr && add != nullptr);
        QCOMPARE(add->height(), 96);
        // geometry() is given in the coordinates of the tile's parent, so this comparison with the
        // strip's own rect relies on the tile being a direct child of the strip.
        QVERIFY(strip->rect().contains(add->geometry()));
        QCOMPARE(saveBarTitle(form), QStringLiteral("Create product"));
        savePicture(m_navigator.get(), QStringLiteral("product_form_new.png"));
        // Nothing was asked of the item-code events by opening.
        QCOMPARE(seenByServer()["generates"].get<int>(), 0);
    }

    // Follows storedRow() into the fields. "120.00" is shown as "120", "99.5" as "99.50", and a
    // discount of "0" as blank. The numeric barcode turns into text, and the date comes from
    // last_updated, whose time of day is dropped.
    void storedProductShowsEveryValue() {
        ServiceAdd *form = openForm(storedRow());
        QVERIFY(form);
        QVERIFY(form->isEdit());
        // The save bar under "Edit product" saves this product, it creates none.
        QCOMPARE(saveBarTitle(form), QStringLiteral("Update product"));
        const auto text = [form](const char *name) {
            return form->controller(QLatin1String(name))->text();
        };
        QCOMPARE(text("name"), QStringLiteral("Basmati Rice 5kg"));
        QCOMPARE(text("salePrice"), QStringLiteral("120"));
        QCOMPARE(text("purchasePrice"), QStringLiteral("99.50"));
        QCOMPARE(text("discount"), QString());
        QCOMPARE(text("mrp"), QStringLiteral("135"));
        QCOMPARE(text("wholesalePrice"), QStringLiteral("110"));
        QCOMPARE(text("wholesaleQty"), QStringLiteral("10"));
        QCOMPARE(text("openingStock"), QStringLiteral("12"));
        QCOMPARE(text("itemCode"), QStringLiteral("8901234567890"));
        QCOMPARE(text("hsn"), QStringLiteral("1006"));
        QCOMPARE(text("lowStock"), QStringLiteral("3"));
        QCOMPARE(text("date"), QStringLiteral("28/04/2024"));
        QCOMPARE(form->draft().asOfDate, QStringLiteral("2024-04-28"));
        // The code PCS finds the unit coded pcs.
        QCOMPARE(text("unit"), QStringLiteral("Pieces"));
        // The fallback to an empty UniListDatum turns a missing unit into a failed comparison
        // instead of an exception.
        QCOMPARE(form->selectedUnit().value_or(UniListDatum()).id, std::optional<qint64>(1));
        QCOMPARE(form->gstPercent(), QStringLiteral("5.0"));
        QTRY_COMPARE(form->gstSlabLabel(), QStringLiteral("GST 5%"));
        QVERIFY(form->isStockTracked());
        QVERIFY(!form->isKotApplicable());
        QCOMPARE(form->trackingType(), 0);
        // The thumbnail is listed after the two images as a picture of its own, so this product
        // takes up three picture places. webSheetPicturesWithinTheLimit() counts on that number.
        QCOMPARE(form->existingImages(),
                 QStringList({"rice-front.png", "rice-back.png", "rice-thumb.png"}));
        AddBusinesProvider *state = appContainer().read(addBusinesProvider);
        // The base packaging level takes over the row's stock and sale price in field form, "12"
        // and "120", so it agrees with the fields above.
        QCOMPARE(state->packagingVariants().size(), qsizetype(1));
        QCOMPARE(state->packagingVariants().first().stockQty, QStringLiteral("12"));
        QCOMPARE(state->packagingVariants().first().salePrice, QStringLiteral("120"));
        // The stored pictures come from the server's product folder; the thumbnail is tagged.
        QTRY_VERIFY(callTestServer(origin(), "GET",
                                   "api/test/product-form/upload-hits?name=rice-thumb.png")["hits"]
                        .get<int>() > 0);
        savePicture(m_navigator.get(), QStringLiteral("product_form_existing.png"));
        auto *pricingTitle = form->findChild<QWidget *>(QStringLiteral("pricingSectionTitle"));
        QVERIFY(pricingTitle);
        QTest::mouseClick(pricingTitle, Qt::LeftButton);
        savePicture(m_navigator.get(), QStringLiteral("product_form_existing_pricing.png"));

        // A deleted stored picture frees its place and goes to the save as a removal.
        form->_deleteExistingImage(1);
        // Index 1 counts within existingImages(), where 0 is the front, 1 the back and 2 the
        // thumbnail. The kept names stay in their order, and the deleted one appears only in the
        // removed list.
        QCOMPARE(form->draft().keptImages, QStringList({"rice-front.png", "rice-thumb.png"}));
        QCOMPARE(form->draft().removedImages, QStringList({"rice-back.png"}));
    }

    // The form's kind is not simply the stored type less one: type 1 is kind 0 and type 2 is kind
    // 1, but type 3 stays kind 3. The productType column checks that the draft turns each kind
    // back into the type it was read from.
    void storedKindsAndTracking_data() {
        QTest::addColumn<QString>("patch");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("productType");  // what the save sends
        QTest::addColumn<int>("tracking");
        QTest::addColumn<bool>("tracked");
        QTest::newRow("product") << R"({"product_type": 1})" << 0 << 1 << 0 << true;
        // The patched row still carries is_inventory_manage 1 and even sets iskot_allow to 1, yet
        // a service has to open with stock tracking off.
        QTest::newRow("service switches off")
            << R"({"product_type": 2, "iskot_allow": 1})" << 1 << 2 << 0 << false;
        QTest::newRow("kind 3 kept") << R"({"product_type": 3})" << 3 << 3 << 0 << true;
        QTest::newRow("batch") << R"({"tracking_type": "BATCH"})" << 0 << 1 << 1 << true;
        QTest::newRow("serial")
            << R"({"tracking_type": "imei_serial", "imei": [{"id": 7, "imei_number": "A1"}]})" << 0
            << 1 << 2 << true;
        QTest::newRow("no tracking type") << R"({"tracking_type": null})" << 0 << 1 << 0 << true;
    }
    void storedKindsAndTracking() {
        QFETCH(QString, patch);
        QFETCH(int, kind);
        QFETCH(int, productType);
        QFETCH(int, tracking);
        QFETCH(bool, tracked);
        ServiceAdd *form = openForm(storedRow(ordered_json::parse(patch.toStdString())));
        QVERIFY(form);
        QCOMPARE(form->itemKind(), kind);
        QCOMPARE(form->draft().productType, productType);
        QCOMPARE(form->trackingType(), tracking);
        QCOMPARE(form->isStockTracked(), tracked);
        // Only the serial row brings serials. Their ids have to survive the reading as well as
        // their numbers, so that a stored serial can be told from a newly entered one.
        if (tracking == 2) {
            const auto &serials = appContainer().read(addBusinesProvider)->imeiSerials();
            QCOMPARE(serials.size(), qsizetype(1));
            QCOMPARE(serials.first().number, QStringLiteral("A1"));
            QCOMPARE(serials.first().id, std::optional<qint64>(7));
        }
    }

    // The switches and choosers keep entered batch and serial data: a change that would lose
    // it is refused, a lone blank batch row is dropped without a word.
    void switchesAndTrackingRules() {
        int batchPages = 0;
        // Stands in for opening the batch page, so the test can count the openings without leaving
        // the form.
        ServiceAdd::hooks().openBatchPage = [&batchPages](ServiceAdd *) { ++batchPages; };
        ServiceAdd *form = openForm();
        QVERIFY(form);
        AddBusinesProvider *state = appContainer().read(addBusinesProvider);
        form->setStockTracked(true);
        // Gives the base level a quantity, so the test can see that switching KOT on ends stock
        // tracking and also clears the stock entered under it.
        state->editPackagingVariant(0, [](PackagingVariant &level) { level.stockQty = "7"; });
        form->setKotApplicable(true);
        QVERIFY(!form->isStockTracked());
        QCOMPARE(state->packagingVariants().first().stockQty, QString());
        form->setStockTracked(true);
        QVERIFY(!form->isKotApplicable());

        form->chooseTrackingType(1);
        QCOMPARE(form->trackingType(), 1);
        QCOMPARE(batchPages, 1);
        form->chooseTrackingType(1);  // the same kind again only reopens its page
        QCOMPARE(batchPages, 2);
        form->chooseItemKind(1);  // a batch item cannot become a service
        QCOMPARE(form->itemKind(), 0);

        // "LOT-7" counts as entered data, so the change to type 0 is refused and the batch stays.
        // The same entry with only spaces as its number counts as blank, so the change goes
        // through and the list is emptied.
        state->setBatches({BatchEntry(std::nullopt, "batch_1", {}, "LOT-7")});
        form->chooseTrackingType(0);
        QCOMPARE(form->trackingType(), 1);
        QCOMPARE(state->batches().size(), qsizetype(1));
        state->setBatches({BatchEntry(std::nullopt, "batch_1", {}, "  ")});
        form->chooseTrackingType(0);
        QCOMPARE(form->trackingType(), 0);
        QVERIFY(state->batches().isEmpty());

        // A service has both switches off. Returning to a product brings KOT back on but leaves
        // stock untracked, so the earlier tracking choice is not restored.
        form->chooseItemKind(1);
        QCOMPARE(form->itemKind(), 1);
        QVERIFY(!form->isStockTracked());
        QVERIFY(!form->isKotApplicable());
        form->chooseItemKind(0);
        QVERIFY(form->isKotApplicable());
        QVERIFY(!form->isStockTracked());
        // The hook refers to batchPages, a local of this function. Left in place, it would write
        // to a dead variable when a later test opened the batch page.
        ServiceAdd::hooks() = {};
    }

    // Typing goes to sku:check after the pause; the mark shows the server's answer, and an
    // edited row's own code counts as free.
    void itemCodeCheckedWithTheServer() {
        ServiceAdd *form = openForm();
        QVERIFY(form);
        form->setStockTracked(true);
        FieldEditor *editor = editorOf(form, "itemCodeField");
        QVERIFY(editor);
        // The checks are counted from here, so the comparison below concerns only what the typing
        // causes.
        const int before = int(seenByServer()["checks"].size());
        editor->setFocus();
        QTest::keyClicks(editor, QStringLiteral("55"));
        // Typing again on a later turn, inside the pause, starts the pause anew.
        widgetwaits::runQueued();
        QTest::keyClicks(editor, QStringLiteral("5"));
        QVERIFY(!form->skuAvailable().has_value());
        QTRY_VERIFY_WITH_TIMEOUT(form->skuAvailable().has_value(), 5000);
        QCOMPARE(*form->skuAvailable(), false);
        const ordered_json checks = seenByServer()["checks"];
        // The two bursts of typing lead to one check, and it carries the full "555". A check for
        // "55" would mean that the pause was not started anew.
        QCOMPARE(int(checks.size()), before + 1);
        QCOMPARE(checks.back(), (ordered_json{{"sku", "555"}}));

        QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClicks(editor, QStringLiteral("4"));
        // Waits for the value true and not for just any value, because the "taken" answer for 555
        // may still stand right after the keys are typed. The field now holds 554.
        QTRY_VERIFY_WITH_TIMEOUT(form->skuAvailable() == std::optional<bool>(true), 5000);

        m_navigator->pop();
        ServiceAdd *edited = openForm(storedRow());
        QVERIFY(edited);
        // The stored product's check also carries its stock id, sent as the text "101", which lets
        // the server leave that row out. The check for a new product above sent the code alone.
        edited->_checkSkuAvailability(QStringLiteral("8901234567890"));
        QTRY_VERIFY_WITH_TIMEOUT(edited->skuAvailable().has_value(), 5000);
        QVERIFY(*edited->skuAvailable());
        QCOMPARE(seenByServer()["checks"].back(),
                 (ordered_json{{"sku", "8901234567890"}, {"stock_id", "101"}}));
    }

    // A check whose acknowledgement never comes ends at the limit and says so, so the save
    // is not held by "checking" for good.
    void droppedAcknowledgementEndsInTheTimeOut() {
        setModes("drop", "ok");
        ItemCodeRequests::setCheckTimeoutMs(300);
        ServiceAdd *form = openForm();
        QVERIFY(form);
        form->_checkSkuAvailability(QStringLiteral("777"));
        // The flag has to be up as soon as the call returns, in the form and in the draft, since a
        // save could be pressed before the event loop runs again.
        QVERIFY(form->skuChecking());
        QVERIFY(form->draft().skuChecking);
        QTRY_VERIFY_WITH_TIMEOUT(!form->skuChecking(), 3000);
        QCOMPARE(form->skuMessage(), ItemCodeRequests::kCheckTimedOutMessage);
        // A check without an answer leaves availability unset, so the code is shown neither as
        // free nor as taken.
        QVERIFY(!form->skuAvailable().has_value());
        QVERIFY(!form->draft().skuChecking);
    }

    void generatedCodes_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("filled");
        QTest::newRow("fresh code, then checked") << "ok" << true;
        QTest::newRow("null with blanks empties the field") << "null" << false;
    }
    void generatedCodes() {
        QFETCH(QString, mode);
        QFETCH(bool, filled);
        // The temporary byte array lives until the end of this full statement, so the pointer is
        // valid for the whole call.
        setModes("ok", mode.toLatin1().constData());
        ServiceAdd *form = openForm();
        QVERIFY(form);
        // The field starts with a code, so that the "null" row shows it being emptied and the "ok"
        // row shows it being replaced.
        form->controller("itemCode")->setText(QStringLiteral("555"));
        form->_regenerateSku();
        QVERIFY(form->skuChecking());
        // The flag stays up from the request for a code through the check that follows it, so once
        // it drops, the new code and its availability can be read together.
        QTRY_VERIFY_WITH_TIMEOUT(!form->skuChecking(), 5000);
        const QString code = form->controller("itemCode")->text();
        if (filled) {
            QVERIFY(code.startsWith(QStringLiteral("40")));
            QCOMPARE(form->skuAvailable(), std::optional<bool>(true));
            QCOMPARE(seenByServer()["checks"].back()["sku"].get<std::string>(), code.toStdString());
        } else {
            QVERIFY(code.isEmpty());
            QVERIFY(!form->skuAvailable().has_value());
        }
    }

    // Leaving the name field puts the server's first usable picture in as the thumbnail,
    // once per name.
    void leavingTheNameFieldFetchesAPicture() {
        ServiceAdd *form = openForm();
        QVERIFY(form);
        const int searchesBefore = int(seenByServer()["searches"].size());
        FieldEditor *name = editorOf(form, "nameField");
        QVERIFY(name);
        // The field needs the focus first, because it is the loss of focus at clearFocus() that
        // starts the search.
        name->setFocus();
        QTest::keyClicks(name, QStringLiteral("Tata salt"));
        QVERIFY(form->autoWebImageFile() == std::nullopt);
        name->clearFocus();  // leaving the field
        QTRY_VERIFY_WITH_TIMEOUT(form->autoWebImageFile().has_value(), 5000);
        QVERIFY(!form->autoWebImageBusy());
        const QString file = *form->autoWebImageFile();
        QCOMPARE(form->pickedImages(), QStringList{file});
        QCOMPARE(form->thumbnailIndex(), 0);
        // The chosen picture is held in two places, the form's list with its index and the
        // provider's thumbnail, and both have to name the same file.
        QCOMPARE(appContainer().read(addBusinesProvider)->productThumbnail(),
                 std::optional<QString>(file));
        QCOMPARE(QFileInfo(file).absolutePath(), WebPictureDownload::instance().folder());
        QVERIFY(QFileInfo(file).fileName().startsWith(QStringLiteral("auto_web_")));
        // The first hit had only a thumbnail address.
        QVERIFY(form->webImageSources().value(file).endsWith(QStringLiteral("/tata-salt-1.png")));
        savePicture(m_navigator.get(), QStringLiteral("product_form_web_image.png"));

        form->onNameEditingComplete();
        QTRY_COMPARE(int(seenByServer()["searches"].size()), searchesBefore + 1);

        // A new name replaces the automatic picture instead of adding one.
        form->controller("name")->setText(QStringLiteral("Tata salt lite"));
        form->onNameEditingComplete();
        // The first picture may stay in place until its successor has arrived, so the wait is for
        // a file that differs from the old one. A check for has_value() alone could pass at once.
        QTRY_VERIFY_WITH_TIMEOUT(
            form->autoWebImageFile().has_value() && *form->autoWebImageFile() != file, 5000);
        QCOMPARE(form->pickedImages().size(), qsizetype(1));
        QCOMPARE(form->thumbnailIndex(), 0);
    }

    // A name changed while its search runs drops the answer; the new name is searched on
    // the next leave.
    void nameChangedDuringTheSearch() {
        ServiceAdd *form = openForm();
        QVERIFY(form);
        form->controller("name")->setText(QStringLiteral("slow soap"));
        form->onNameEditingComplete();
        // Shows that the search is already running when the name changes, which is the overlap
        // this test is about.
        QVERIFY(form->autoWebImageBusy());
        form->controller("name")->setText(QStringLiteral("Lux soap"));
        // The busy flag has to drop even though the answer is thrown away; otherwise the second
        // search could not be told from the first.
        QTRY_VERIFY_WITH_TIMEOUT(!form->autoWebImageBusy(), 5000);
        QVERIFY(form->pickedImages().isEmpty());
        form->onNameEditingComplete();
        QTRY_VERIFY_WITH_TIMEOUT(form->autoWebImageFile().has_value(), 5000);
        // The source address shows that the picture belongs to the new name and not to the late
        // answer for the old one.
        QVERIFY(form->webImageSources()
                    .value(*form->autoWebImageFile())
                    .contains(QStringLiteral("/lux-soap-")));
    }

    // Hits with a file: or qrc: address, or a body that is no picture, add nothing.
    void refusedWebHitsAddNothing() {
        ServiceAdd *form = openForm();
        QVERIFY(form);
        form->controller("name")->setText(QStringLiteral("file test"));
        form->onNameEditingComplete();
        QVERIFY(form->autoWebImageBusy());
        QTRY_VERIFY_WITH_TIMEOUT(!form->autoWebImageBusy(), 5000);
        QVERIFY(!form->autoWebImageFile().has_value());
        QVERIFY(form->pickedImages().isEmpty());
        // The index -1 means that no thumbnail is chosen, in keeping with the empty picture list.
        QCOMPARE(form->thumbnailIndex(), -1);
    }

    // A suggestion's stored picture comes from the product folder by its encoded name; a
    // name that would leave that folder is not fetched.
    void suggestionPicture_data() {
        QTest::addColumn<QString>("thumbnail");
        QTest::addColumn<bool>("added");
        QTest::newRow("plain name") << "atta 5kg.png" << true;
        QTest::newRow("a path") << "uploads/products/7781/thumb.jpg" << false;
        QTest::newRow("NULL") << "NULL" << false;
    }
    void suggestionPicture() {
        QFETCH(QString, thumbnail);
        QFETCH(bool, added);
        ServiceAdd *form = openForm();
        QVERIFY(form);
        // The hits are counted per name over the server's life, not per run.
        const int hitsBefore = uploadHits("atta%205kg.png");
        ProductAutocompDatum suggestion;
        suggestion.product_id = 7781;
        suggestion.name = QStringLiteral("Aashirvaad Atta");
        suggestion.hsn = QStringLiteral("1101");
        suggestion.selling_price = QStringLiteral("280");
        suggestion.thumbnail = thumbnail;
        form->chooseSuggestion(suggestion);
        // The suggestion's numeric id is held as text in the form, where an empty text means that
        // no suggestion is chosen.
        QCOMPARE(form->selectedProductId(), QStringLiteral("7781"));
        QCOMPARE(form->controller("salePrice")->text(), QStringLiteral("280"));
        if (added) {
            QTRY_VERIFY_WITH_TIMEOUT(form->autocompleteImageFile().has_value(), 5000);
            QCOMPARE(form->thumbnailIndex(), 0);
            QCOMPARE(uploadHits("atta%205kg.png"), hitsBefore + 1);
            // Typing another name drops the suggestion and its picture, not its prices.
            form->onNameChanged(QStringLiteral("Aashirvaad Atta 10kg"));
            QVERIFY(form->selectedProductId().isEmpty());
            QVERIFY(form->pickedImages().isEmpty());
            QCOMPARE(form->controller("salePrice")->text(), QStringLiteral("280"));
        } else {
            QTest::qWait(300);  // no picture is to come: a bounded look
            QVERIFY(form->pickedImages().isEmpty());
        }
        // A chosen suggestion never searches the web by itself.
        form->controller("name")->setText(QStringLiteral("Aashirvaad Atta"));
        form->chooseSuggestion(suggestion);
        form->onNameEditingComplete();
        // A search raises the busy flag within the call itself, as nameChangedDuringTheSearch()
        // shows, so one look right after the call is enough and no wait is needed.
        QVERIFY(!form->autoWebImageBusy());
    }

    // The web sheet's choice is held to the places left, and so are the downloads: three
    // chosen with two places left bring two pictures, the first the thumbnail.
    void webSheetPicturesWithinTheLimit() {
        ServiceAdd *form = openForm(storedRow());  // three stored pictures: two places left
        QVERIFY(form);
        QList<SearchImageDatum> hits;
        for (int n = 1; n <= 3; ++n) {
            SearchImageDatum hit;
            hit.image_url = pictureUrl(QStringLiteral("sheet-%1.png").arg(n));
            hits.append(hit);
        }
        // This hit has a thumbnail address but no image address. The sheet must not fall back to
        // the thumbnail when the hit is toggled.
        SearchImageDatum empty;
        empty.image_url = QString();
        empty.thumbnail = pictureUrl(QStringLiteral("never.png"));

        WebImageSearchBottomSheet::Params params;
        // The figures match the opened form: three pictures are present and two places are left,
        // which makes five in all.
        params.maxSelectable = 2;
        params.alreadyPresent = 3;
        params.alreadyAdded = {pictureUrl(QStringLiteral("sheet-3.png"))};
        QList<SearchImageDatum> answered;
        params.onAdd = [&answered](const QList<SearchImageDatum> &chosen) { answered = chosen; };
        WebImageSearchBottomSheet sheet(params);
        sheet._toggleSelection(empty);    // an empty image_url cannot be chosen
        sheet._toggleSelection(hits[2]);  // already added
        sheet._toggleSelection(hits[1]);
        sheet._toggleSelection(hits[0]);
        // The selection keeps the order of choosing, so sheet-2 comes before sheet-1. The refused
        // hits take up none of the two places.
        QCOMPARE(sheet.selectedAddresses(),
                 QStringList({pictureUrl("sheet-2.png"), pictureUrl("sheet-1.png")}));
        sheet.addSelected();
        QCOMPARE(answered.size(), qsizetype(2));

        // All three hits are handed over directly, past the sheet's own limit, so this checks that
        // the form holds to the two places left by itself. The pictures follow the order of the
        // list, which makes sheet-1 the first and the thumbnail.
        form->_downloadAndAddSelectedImages(hits);
        QTRY_COMPARE_WITH_TIMEOUT(form->pickedImages().size(), qsizetype(2), 5000);
        QCOMPARE(form->thumbnailIndex(), 0);
        QVERIFY(QFileInfo(form->pickedImages().first())
                    .fileName()
                    .startsWith(QStringLiteral("web_img_")));
        QCOMPARE(form->webImageSources().value(form->pickedImages().first()),
                 pictureUrl("sheet-1.png"));
    }

    // In the dark palette the values typed in the packaging card read as light as the
    // rest, though the card has a style sheet of its own.
    void darkPackagingValuesAreLight() {
        const bool wasDark = appIsDark;
        // The palette flag is global and is set before the form is opened, so the form and its
        // packaging card are built with the dark colours.
        appIsDark = true;
        ServiceAdd *form = openForm(storedRow());
        QVERIFY(form);
        // Gathers every field that fails, so one run names them all. A missing or empty field is
        // reported too, since without text there is no text colour to measure.
        QStringList dim;
        QTRY_VERIFY(form->findChild<QWidget *>(QStringLiteral("levelStock")) != nullptr);
        QVERIFY(widgetwaits::laidOut(form));
        for (const char *name : {"purchasePriceField", "levelStock", "levelPrice"}) {
            auto *field = form->findChild<FormTextField *>(QLatin1String(name));
            if (field == nullptr || field->editor()->toPlainText().isEmpty()) {
                dim << QStringLiteral("%1: missing or empty").arg(QLatin1String(name));
                continue;
            }
            // Only the editor is grabbed, which keeps labels and other light parts of the form out
            // of the measure. Lightness runs from 0 to 255; dark text on a dark ground leaves even
            // the lightest pixel below 200.
            const QImage drawn = field->editor()->grab().toImage();
            int lightest = 0;
            for (int y = 0; y < drawn.height(); ++y) {
                for (int x = 0; x < drawn.width(); ++x) {
                    lightest = qMax(lightest, QColor(drawn.pixel(x, y)).lightness());
                }
            }
            if (lightest < 200) {
                dim << QStringLiteral("%1: lightest %2").arg(QLatin1String(name)).arg(lightest);
            }
        }
        // The page is popped and the palette put back before the verdict, because a failing
        // QVERIFY2 returns at once and later tests would then run in the dark palette.
        m_navigator->pop();
        appIsDark = wasDark;
        QVERIFY2(dim.isEmpty(), qPrintable(dim.join(QStringLiteral("; "))));
    }

    // A stored product's form in both palettes at a phone and a desktop width, in the
    // shipped faces.
    void looks() {
        // The default face is set for the whole application and is not put back. Test functions
        // run in the order they are declared, so keeping this one last spares the others the
        // change.
        AppFonts::loadFaces(qEnvironmentVariable("TANDIRO_BIN") +
                            QStringLiteral("/data/assets/fonts"));
        AppFonts::setDefaultFace(QStringLiteral("Manrope"));
        // The renderer gets one function to open the form and one to close it, so a fresh form can
        // be built for each look. The QVERIFY inside the first returns only from that lambda; the
        // verdict on the pictures is the returned list, where empty means no faults.
        const QStringList faults = screenlooks::render(
            QStringLiteral("product-form"), *m_navigator,
            [this] { QVERIFY(openForm(storedRow()) != nullptr); }, [this] { m_navigator->pop(); });
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

// The test class is declared in this source and carries Q_OBJECT, so the generated moc code has to
// be included after it for the slots to be found and run.
QTEST_MAIN(ProductFormTest)
#include "test_product_form.moc"
