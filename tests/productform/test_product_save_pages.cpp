/*
 * Drives the product form and its batch, serial and packaging pages with real widgets, and
 * compares what reaches the test server with what was typed. Answers are scripted per token first,
 * a page is pushed on the navigator, typing changes the shared AddBusinesProvider state, and the
 * captured request is read back. The pages and the tests work on that one state object, so a test
 * can also edit rows behind an open page. It outlives each test, while the navigator and its pages
 * are rebuilt. The data-driven tests call the level, price and check functions directly, without a
 * page.
 */
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <nlohmann/json.hpp>

#include "catalogue/productform/AddBatchPage.h"
#include "catalogue/productform/AddserialNO.h"
#include "catalogue/productform/PackagingEditorPage.h"
#include "catalogue/productform/PackagingSummaryCard.h"
#include "catalogue/productform/ProductFormTaxSlabs.h"
#include "catalogue/productform/ProductLevelRules.h"
#include "catalogue/productform/ProductPagesKit.h"
#include "catalogue/productform/ProductSave.h"
#include "catalogue/productform/ProductSavePayload.h"
#include "catalogue/productform/ServiceAdd.h"
#include "components/ChoiceList.h"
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
#include "core/text/ShopClock.h"
#include "shared/CatalogueTestSupport.h"
#include "shared/WidgetWaits.h"
#include "state/AddBusinesProvider.h"
#include "ui/AllDropdownTrigger.h"
#include "ui/NavRoute.h"
#include "ui/Navigator.h"
#include "ui/NoticeHost.h"
#include "ui/ScreenNotices.h"

using nlohmann::ordered_json;

namespace {

// Given to the app as its login token and to the cataloguetest calls as their key, so scripted
// answers and recorded requests are those of this suite. Both uses must keep the same value.
const QString kSaveToken = QStringLiteral("product-save-pages-test");

// The business's units: Pieces is the base a new product takes, Box the packaging.
ordered_json saveTestUnits() {
    // Builds one unit entry. The mapping id is kept apart from the unit id, 914 against 14 for
    // Box, so code that took the wrong one would show up in the compared requests.
    const auto unit = [](int id, const char *name, const char *code, bool product) {
        return ordered_json{{"id", id},
                            {"mapping_id", 900 + id},
                            {"unit_name", name},
                            {"unit_code", code},
                            {"is_for_service", product ? 0 : 1},
                            {"is_for_product", product ? 1 : 0},
                            {"is_active", 1}};
    };
    // The entries under "data" are objects, not name and value pairs, so the nested braces become
    // a JSON array here. Hours is the one entry marked for services and not for products.
    return {{"success", true},
            {"data",
             {unit(1, "Pieces", "PCS", true), unit(14, "Box", "BOX", true),
              unit(15, "Carton", "CTN", true), unit(9, "Hours", "HRS", false)}}};
}

// Reads the notifier from the application's container, the same place the pages take it from. A
// list set here is therefore what an open page shows and what the save collects.
AddBusinesProvider *saveState() {
    return appContainer().read(addBusinesProvider);
}

// Looks a unit up by id and returns the first match. With no match the caller gets an empty unit
// without an id or name, not an error, which is why initTestCase() checks unit 14 before the tests
// use it.
UniListDatum unitOf(qint64 id) {
    for (const UniListDatum &unit : saveState()->businessUnits()) {
        if (unit.id == id) {
            return unit;
        }
    }
    return {};
}

// Makes a packaging level without a form. The label doubles as the key, so levels with equal
// labels share a key, which matters to code that finds a level by key. Without a unitId the level
// has only a name and no unit, the state several tests need for levels whose unit was never
// chosen.
PackagingVariant level(const QString &label, const QString &conversion, const QString &stock,
                       const QString &price = {}, std::optional<qint64> unitId = std::nullopt) {
    PackagingVariant row;
    row.key = label;
    row.unitLabel = label;
    row.conversion = conversion;
    row.stockQty = stock;
    row.salePrice = price;
    if (unitId) {
        UniListDatum unit;
        unit.id = unitId;
        unit.unit_name = label;
        row.unit = unit;
    }
    return row;
}

// A row that cannot be read gives a warning in the log and an empty row. The test then goes on and
// fails at its first comparison, so the warning is the place to look for the cause.
StockListDatum rowFromJson(const ordered_json &json) {
    auto read = StockListDatum::fromJson(json);
    if (!read) {
        qWarning() << "row not read:" << read.error().text();
        return {};
    }
    return std::move(read).value();
}

// The parts of the last request of route, text fields only, as name and value.
QList<QPair<QString, QString>> textParts(const QString &route) {
    // The record is const, and operator[] on a const JSON value needs the key to exist, so a
    // recorded request must carry "parts" even when it is not a list. No request, or one without a
    // list of parts, gives an empty result.
    const ordered_json requests = cataloguetest::seen(kSaveToken, route);
    QList<QPair<QString, QString>> parts;
    if (requests.empty() || !requests.back()["parts"].is_array()) {
        return parts;
    }
    for (const ordered_json &part : requests.back()["parts"]) {
        // File parts carry a filename and are left out; a null filename marks a plain text field.
        // The order of the parts is kept, and newProductWithBoxOfTen() compares it.
        if (part["filename"].is_null()) {
            parts.append({QString::fromStdString(part["name"].get<std::string>()),
                          QString::fromStdString(part["value"].get<std::string>())});
        }
    }
    return parts;
}

// The shown widgets only: a rebuilt card leaves its old widgets hidden until they go.
template <class W>
QList<W *> shownChildren(QWidget *root, const char *name) {
    // Searches all descendants, and isVisible() is true only if the widget's parents are shown as
    // well. The window must therefore be on screen before these helpers are used, which init()
    // sees to.
    QList<W *> shown;
    for (W *widget : root->findChildren<W *>(QLatin1String(name))) {
        if (widget->isVisible()) {
            shown.append(widget);
        }
    }
    return shown;
}

// The index counts only shown fields of that name, so it is the position on screen's widget tree
// and not the level or row number. A field that is not there yet gives null, which lets callers
// wait for it.
FormTextField *fieldNamed(QWidget *root, const char *name, int index = 0) {
    const auto fields = shownChildren<FormTextField>(root, name);
    return index < fields.size() ? fields.at(index) : nullptr;
}

template <class W>
W *shownChild(QWidget *root, const char *name) {
    const auto widgets = shownChildren<W>(root, name);
    return widgets.isEmpty() ? nullptr : widgets.first();
}

// Waits for the field, because a card may still be rebuilding, and fetches it again afterwards.
// Nothing is cleared: the keys join whatever text the field holds, so a test that replaces text
// must select and delete it first. A failed check leaves only this helper; the failure is recorded
// but the calling test runs on.
void typeInto(QWidget *root, const char *name, const QString &text, int index = 0) {
    QTRY_VERIFY2(fieldNamed(root, name, index) != nullptr, name);
    FormTextField *field = fieldNamed(root, name, index);
    field->editor()->setFocus();
    QTest::keyClicks(field->editor(), text);
}

// Opens the dropdown and clicks the row whose label matches exactly, so the choice takes the same
// path as a user's click. As in typeInto(), a failed check returns from this helper and not from
// the test.
void pickFromTrigger(AllDropdownTrigger *trigger, const QString &label) {
    QVERIFY(trigger != nullptr);
    trigger->handleTap();
    QTRY_VERIFY(trigger->inlineRows() != nullptr);
    ChoiceListView *list = trigger->inlineRows();
    for (int row = 0; row < list->choices()->shownCount(); ++row) {
        // The list may show fewer rows than it holds, so a shown row is first mapped to its source
        // row, and the label is read from that. The click position uses the shown row again.
        if (list->choices()->label(list->choices()->sourceRow(row)) == label) {
            const QRect r = list->rowRect(row);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no choice ") + label));
}

// Waits until the widget has been painted, then stores a picture in the current directory and logs
// its path. The picture is for looking at; no test compares it.
void savePagePicture(QWidget *widget, const QString &name) {
    QVERIFY(widgetwaits::drawn(widget));
    const QString path = QDir::current().absoluteFilePath(name);
    widget->grab().save(path);
    qInfo().noquote() << "picture" << path;
}

}  // namespace

// The product save against the test server (the catalogue routes capture every multipart
// field), the packaging levels with their totals and spread, and the batch and serial
// entry pages.
class ProductSavePagesTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Made by init() and destroyed by cleanup(), so page pointers are valid only within one test.
    // A test starts with the "home" page alone, which is why a count of 1 later means that
    // everything pushed has closed.
    std::unique_ptr<Navigator> m_navigator;

    // Opens the form for a new product, or for a stored one when a row is given, and returns it
    // once it is loaded and laid out. Null means that it did not get there, so callers check the
    // result before using it. The form belongs to the navigator's page and must not be deleted by
    // the test.
    ServiceAdd *openForm(std::optional<StockListDatum> row = std::nullopt) {
        ServiceAdd *form = nullptr;
        // The builder writes the new form to the local variable by reference, so it has to run
        // before pushPage() returns. The null check that follows covers a builder that has not
        // run.
        m_navigator->pushPage(QStringLiteral("ServiceAdd"), [&form, row](QWidget *parent) {
            form = new ServiceAdd(row, std::nullopt, parent);
            return form;
        });
        if (form == nullptr || !QTest::qWaitFor([form] { return form->isLoaded(); }, 5000)) {
            return nullptr;
        }
        // A timeout here does not fail the call; the form is still returned, and a test that needs
        // a unit fails where it uses one.
        [[maybe_unused]] const bool units =
            QTest::qWaitFor([] { return !saveState()->businessUnits().isEmpty(); }, 5000);
        return widgetwaits::laidOut(form) ? form : nullptr;
    }

    // Returns the text showing at this moment, without waiting. It has to be read right after the
    // action that raises the notice, before another one replaces it or its time runs out.
    QString snackBar() {
        return NoticeHost::forWindow(m_navigator->window())->currentSnackBarText();
    }

    // Gives the top page if it is of the asked class, else null. Tests wait on it to see that a
    // page has opened, and compare the pointer to see that the same page stayed or came back.
    template <class Page>
    Page *topPage() {
        NavRoute *route = m_navigator->topRoute();
        return route != nullptr ? qobject_cast<Page *>(route->content()) : nullptr;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        AppPaths::setAssetsDirectory(qEnvironmentVariable("TANDIRO_ASSETS"));
        // The preferences live in a temporary directory that is removed with m_dir, so the run
        // leaves the user's own settings alone. The store is set up before setToken() writes the
        // token.
        PrefStore::init(m_dir.filePath("preferences.json"));
        bool translated = false;
        // Loading finishes through a callback, so the test waits for it. Many comparisons below
        // are against English message texts and would fail against untranslated keys.
        TranslationService::instance().initialize(QStringLiteral("en"), nullptr,
                                                  [&translated] { translated = true; });
        QVERIFY(QTest::qWaitFor([&translated] { return translated; }, 5000));
        PrefUtils::setToken(kSaveToken);
        socketAuthToken = kSaveToken;
        setNoticeDurations({3000, 3000, 3000});
        cataloguetest::reset(kSaveToken);
        // Kept until reset, so the per-test reset leaves it; loaded here, so no test
        // depends on another having opened a form first.
        cataloguetest::Script units;
        units.body = saveTestUnits();
        units.times = 0;
        QVERIFY(cataloguetest::script(kSaveToken, QStringLiteral("unit_list"), units));
        MybusinessDatum business;
        // This business id comes back as "shop_id" in the request that newProductWithBoxOfTen()
        // compares.
        business.id = 48;
        business.business_id = 48;
        saveState()->setSelectedBusiness(business);
        bool loaded = false;
        // The callback passes on whether the load succeeded, so a failed load ends here as a
        // timeout. The check on Box that follows makes sure the scripted list, and not another
        // one, was read.
        saveState()->getunit_list(nullptr, [&loaded](bool ok) { loaded = ok; });
        QTRY_VERIFY(loaded);
        QCOMPARE(unitOf(14).unit_name, std::optional<QString>(QStringLiteral("Box")));
    }

    // Qt Test calls this before each test function and before each row of a data-driven one, so
    // every row gets a fresh window. The wait is needed because the widget helpers count shown
    // widgets only.
    void init() {
        m_navigator = std::make_unique<Navigator>();
        m_navigator->resize(720, 1400);
        m_navigator->pushPage(QStringLiteral("home"),
                              [](QWidget *parent) { return new QWidget(parent); });
        m_navigator->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_navigator.get()));
    }
    void cleanup() {
        // Destroys the window with all its pages. The shared state is not cleared here, so a test
        // that needs empty lists sets them itself, as serialRows() does.
        m_navigator.reset();
        // What a failed test scripted and left unused would answer the next test.
        commontest::resetCountedFor("catalogue", kSaveToken);
    }

    // The stored stock spread from the biggest level down; the base level keeps the exact
    // rest, so what is loaded totals what was stored.
    void storedStockSpread_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("conversions");  // of the levels above the base
        QTest::addColumn<QStringList>("stocks");       // base first
        // Each conversion counts in the level just below, so the top level is 5 x 10 = 50 base
        // units. 125 gives 2 of those with 25 left, then 2 of the middle level with 5 left, and
        // the 5 stay on the base.
        QTest::newRow("three levels")
            << "125" << QStringList{"10", "5"} << QStringList{"5", "2", "2"};
        // 12.5 over a level of 10 gives 1 and leaves 2.5. Only the base level may hold a fraction;
        // the levels above it take whole numbers.
        QTest::newRow("fraction stays exact")
            << "12.5" << QStringList{"10"} << QStringList{"2.5", "1"};
        // With a factor of 1 the upper level takes all 7 and the base keeps 0. The same holds for
        // a stored 0 below, which must not end in a division by zero.
        QTest::newRow("empty conversion is 1") << "7" << QStringList{""} << QStringList{"0", "7"};
        QTest::newRow("zero conversion is 1") << "7" << QStringList{"0"} << QStringList{"0", "7"};
        // The division rounds down, not towards zero: -1 x 10 + 5 = -5. The rest on the base level
        // is therefore never negative, and the total still matches.
        QTest::newRow("negative stock") << "-5" << QStringList{"10"} << QStringList{"5", "-1"};
        // A stock text that is not a number is taken as zero on every level, so the total check at
        // the end of the test has nothing to compare with for this row.
        QTest::newRow("not a number") << "lots" << QStringList{"10"} << QStringList{"0", "0"};
    }
    void storedStockSpread() {
        QFETCH(QString, stored);
        QFETCH(QStringList, conversions);
        QFETCH(QStringList, stocks);
        ordered_json units = ordered_json::array();
        units.push_back({{"unit_id", 1}, {"unit_name", "Pieces"}, {"is_base", 1}});
        for (qsizetype i = 0; i < conversions.size(); ++i) {
            // The ids start at 20 and no business units are passed in, so the levels can be built
            // only from what the row itself stores.
            ordered_json unit{{"unit_id", 20 + i},
                              {"unit_name", "Level " + std::to_string(i)},
                              {"is_base", 0},
                              {"unit_order", i + 1}};
            // An empty text leaves the key out altogether, which tests a missing conversion. The
            // "0" row stores a real zero, so both cases are covered separately.
            if (!conversions.at(i).isEmpty()) {
                unit["conversion_qty"] = conversions.at(i).toLongLong();
            }
            units.push_back(unit);
        }
        const StockListDatum row =
            rowFromJson({{"stock_id", 1}, {"qty_on_hand", stored.toStdString()}, {"units", units}});
        const QList<PackagingVariant> levels =
            productlevels::levelsFromStored(row, {}, QString(), QString());
        QStringList got;
        for (const PackagingVariant &l : levels) {
            got << l.stockQty;
        }
        QCOMPARE(got, stocks);
        // The levels must add up to the stored value exactly. "lots" is left out because it does
        // not parse, and the result of parse() is dereferenced here.
        if (stored != QLatin1String("lots")) {
            QCOMPARE(productlevels::totals(levels).totalBaseUnitQty,
                     *Decimal::parse(QStringView(stored)));
        }
    }

    // The base unit comes first whatever the stored order; orders sort the rest, a missing
    // one last.
    void storedUnitsSorted() {
        // The units are stored as Crate, box, Pieces and must come out as Pieces, box, Crate: the
        // base first, then order 3, then the one without an order. Id 30 is not in the scripted
        // unit list, so Crate can get it only from this row.
        const StockListDatum row = rowFromJson(
            {{"stock_id", 1},
             {"units",
              {{{"unit_id", 30}, {"unit_name", "Crate"}, {"is_base", 0}},
               {{"unit_id", 14}, {"unit_name", "box "}, {"is_base", 0}, {"unit_order", 3}},
               {{"unit_id", 1}, {"unit_name", "Pieces"}, {"is_base", 1}, {"sale_price", 0}}}}});
        const QList<PackagingVariant> levels =
            productlevels::levelsFromStored(row, saveState()->businessUnits(), "12", "9");
        QCOMPARE(levels.size(), qsizetype(3));
        QCOMPARE(levels[0].unitLabel, QStringLiteral("Pieces"));
        QCOMPARE(levels[0].salePrice, QStringLiteral("12"));      // stored 0: the product's price
        QCOMPARE(levels[1].unit->id, std::optional<qint64>(14));  // found by name
        QCOMPARE(levels[2].unit->id, std::optional<qint64>(30));  // made from the stored id
    }

    void packagingTotalsAndNames() {
        // Conversions multiply upwards: a Box is 12 pieces and a Carton is 10 boxes, so 120
        // pieces. The stock is 5 + 2 x 12 + 1 x 120 = 149.
        QList<PackagingVariant> levels{level("Piece", "1", "5", "10"),
                                       level("Box", "12", "2", "95"),
                                       level("Carton", "10", "1", "450")};
        const auto totals = productlevels::totals(levels);
        QCOMPARE(productlevels::quantityText(totals.totalBaseUnitQty), QStringLiteral("149"));
        // Each level's stock is valued at that level's own price, without conversion: 5 x 10 + 2 x
        // 95 + 1 x 450 = 690.
        QCOMPARE(totals.totalValuation, Decimal::fromWhole(690));
        // A whole quantity is shown without decimals, as 149 above, and a fraction with two, so
        // 12.5 becomes 12.50.
        QCOMPARE(productlevels::quantityText(*Decimal::parse(QStringView(u"12.5"))),
                 QStringLiteral("12.50"));
        // Levels without a name fall back to a text that depends on the place it is shown: the
        // base is "Unit", a level above it asks for a choice, and the level below is called
        // "Bundle" in its neighbour's text.
        QList<PackagingVariant> blank{level("", "1", ""), level("", "1", "")};
        QCOMPARE(productlevels::displayName(blank, 0), QStringLiteral("Unit"));
        QCOMPARE(productlevels::displayName(blank, 1), QStringLiteral("Select Unit"));
        QCOMPARE(productlevels::lowerLevelName(blank, 1), QStringLiteral("Bundle"));
        QCOMPARE(productlevels::summaryBaseUnit(blank), QStringLiteral("None"));
        QCOMPARE(productlevels::layersText(1), QStringLiteral("1 Layer Optimized"));
        QCOMPARE(productlevels::layersText(3), QStringLiteral("3 Layers Optimized"));
        // The total stock: a name already plural takes no second "s".
        const QList<PackagingVariant> pieces{level("Pieces", "1", "")};
        const QList<PackagingVariant> piece{level("Piece", "1", "")};
        QCOMPARE(productlevels::countedUnitText(Decimal::fromWhole(48), pieces),
                 QStringLiteral("48 Pieces"));
        QCOMPARE(productlevels::countedUnitText(Decimal::fromWhole(48), piece),
                 QStringLiteral("48 Pieces"));
        // Only a count of exactly 1 keeps the singular. Zero takes the plural, and a level without
        // a name is counted in "Units".
        QCOMPARE(productlevels::countedUnitText(Decimal::fromWhole(1), piece),
                 QStringLiteral("1 Piece"));
        QCOMPARE(productlevels::countedUnitText(Decimal(), blank), QStringLiteral("0 Units"));
        // The earlier level stays, even when only the later one holds a price.
        QList<PackagingVariant> twice{level("Pieces", "1", "", "", 1), level(" box ", "10", ""),
                                      level("Box", "5", "3", "40", 14)};
        // The second level has no unit and the third has unit 14, so they can match only by name,
        // with spaces and case ignored. The true result tells the caller that a level was dropped.
        QVERIFY(productlevels::dedupeByUnit(twice));
        QCOMPARE(twice.size(), qsizetype(2));
        QCOMPARE(twice[1].unitLabel, QStringLiteral(" box "));
    }

    // "units": the parent is the level just before (0 when it has no unit, also when it was
    // left out), and a conversion below 1 or with a fraction goes as 1.
    void unitsEntries() {
        // The five levels give four entries, with ids 7, 14, 15 and 16, because the third has no
        // unit. Carton comes straight after that gap, so its parent is 0 and not 14, the last unit
        // that was sent.
        const QList<PackagingVariant> levels{
            level("Pieces", "1", "", "", 7), level("Box", "12", "", "", 14), level("", "3", ""),
            level("Carton", "0", "", "", 15), level("Crate", "2.5", "", "", 16)};
        const ordered_json units = productsave::unitsList(levels);
        QCOMPARE(units.size(), std::size_t(4));
        // An ordered_json object compares its keys in order, so this fixes the order of the fields
        // as well as their values. The base entry allows sale and is the default for both purchase
        // and sale; the Box entry below allows purchase only.
        QCOMPARE(units[0], (ordered_json{{"unit_id", 7},
                                         {"parent_unit_id", 0},
                                         {"is_base", 1},
                                         {"conversion_qty", 1},
                                         {"allow_purchase", 1},
                                         {"allow_sale", 1},
                                         {"is_default_purchase", 1},
                                         {"is_default_sale", 1}}));
        QCOMPARE(units[1], (ordered_json{{"unit_id", 14},
                                         {"parent_unit_id", 7},
                                         {"is_base", 0},
                                         {"conversion_qty", 12},
                                         {"allow_purchase", 1},
                                         {"allow_sale", 0},
                                         {"is_default_purchase", 0},
                                         {"is_default_sale", 0}}));
        QCOMPARE(units[2]["parent_unit_id"], ordered_json(0));
        QCOMPARE(units[2]["conversion_qty"], ordered_json(1));
        QCOMPARE(units[3]["conversion_qty"], ordered_json(1));
        // The editor's conversion field never takes a number below 1.
        productpages::ConversionFormatter formatter;
        // A refused edit gives back the text as it was before, so each of these leaves the "1"
        // standing.
        const TextEditingValue before{QStringLiteral("1")};
        for (const char *typed : {"0", "00", "x", "-2"}) {
            QCOMPARE(formatter.formatEditUpdate(before, {QLatin1String(typed)}).text,
                     QStringLiteral("1"));
        }
        QCOMPARE(formatter.formatEditUpdate(before, {QStringLiteral("10")}).text,
                 QStringLiteral("10"));
        // An empty text is let through, though it is not a number of 1 or more. Otherwise the
        // field could not be cleared before a new number is typed, as the form tests do.
        QCOMPARE(formatter.formatEditUpdate(before, {QString()}).text, QString());
    }

    // The price includes tax, and the part before tax is price x 100 / (100 + rate), given with
    // two decimals. For 10 at 18 percent this is 1000 / 118 = 8.4745, sent as 8.47. A blank price
    // counts as 0 and a blank rate as no tax, so 99.5 only gains a decimal.
    void preTaxPrice_data() {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("gst");
        QTest::addColumn<QString>("sent");
        QTest::newRow("18 of 118") << "118"
                                   << "18"
                                   << "100.00";
        QTest::newRow("5 of 105") << "105"
                                  << "5.0"
                                  << "100.00";
        QTest::newRow("no price") << ""
                                  << "18"
                                  << "0.00";
        QTest::newRow("no gst") << "99.5"
                                << ""
                                << "99.50";
        QTest::newRow("rounded") << "10"
                                 << "18"
                                 << "8.47";
    }
    void preTaxPrice() {
        QFETCH(QString, price);
        QFETCH(QString, gst);
        QFETCH(QString, sent);
        QCOMPARE(productsave::preTaxPriceText(price, gst), sent);
    }

    void saveChecks_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("tracking");
        QTest::addColumn<bool>("stockTracked");
        QTest::addColumn<QString>("levelPrice");
        QTest::addColumn<QString>("levelStock");
        QTest::addColumn<QStringList>("rows");  // batch numbers, or serial numbers
        QTest::addColumn<QString>("message");   // empty: passes
        // With stock tracked, a stock of "0" counts as not entered, so the price of 50 alone is
        // not enough. The next row has the same price and a blank stock and passes, because
        // untracked products need only a price.
        QTest::newRow("price without stock, tracked")
            << 0 << "none" << true << "50"
            << "0" << QStringList{}
            << "Please enter Stock Qty and Price for at least one packaging unit";
        QTest::newRow("price without stock, untracked") << 0 << "none" << false << "50"
                                                        << "" << QStringList{} << "";
        QTest::newRow("no price, untracked")
            << 0 << "none" << false << ""
            << "" << QStringList{} << "Please enter Price for at least one packaging unit";
        // A price of one space counts as blank. Kind 1 is the service case and has its own,
        // shorter message.
        QTest::newRow("service without price") << 1 << "none" << false << " "
                                               << "" << QStringList{} << "Please enter Price";
        // The level has no price here either, but the missing batches are reported. With batch
        // tracking the level's own price is not asked for, as the next row confirms by passing
        // without one.
        QTest::newRow("batch without rows")
            << 0 << "batch" << true << ""
            << "" << QStringList{} << "Please add at least one batch";
        // One filled batch number among the three rows is enough for this check. The stricter
        // rule, a number on every card, is kept by the batch page.
        QTest::newRow("batch with one number") << 0 << "batch" << true << ""
                                               << "" << QStringList{"", "B1", " "} << "";
        // A price of "0" is treated as no price, and with serial numbers every level needs one.
        QTest::newRow("serial level without price")
            << 0 << "imei_serial" << true << "0"
            << "" << QStringList{"A1"} << "Please enter Price for all packaging units";
        // Numbers are compared with the spaces around them removed, so "A1" and " A1 " are the
        // same. The blank row between them is passed over; it is neither a duplicate nor a failure
        // here.
        QTest::newRow("serial given twice")
            << 0 << "imei_serial" << true << "50"
            << "" << QStringList{"A1", "", " A1 "} << "IMEI/Serial No already added to the list";
        // Case counts when serial numbers are compared, so these are two different items.
        QTest::newRow("serials differing in case") << 0 << "imei_serial" << true << "50"
                                                   << "" << QStringList{"A1", "a1"} << "";
    }
    void saveChecks() {
        QFETCH(int, kind);
        QFETCH(QString, tracking);
        QFETCH(bool, stockTracked);
        QFETCH(QString, levelPrice);
        QFETCH(QString, levelStock);
        QFETCH(QStringList, rows);
        QFETCH(QString, message);
        // The inputs are put together by hand, so the checks run without a form, the shared state
        // or the server.
        productsave::SaveInputs in;
        in.draft.itemKind = kind;
        in.draft.trackingType = tracking;
        in.stockTracked = stockTracked;
        in.levels = {level("Pieces", "1", levelStock, levelPrice, 1)};
        for (const QString &number : rows) {
            if (tracking == QLatin1String("batch")) {
                // The number serves as the row's key too. Each row receives 2.5, so three rows,
                // blank numbers included, add up to the 7.5 checked below.
                in.batches.append(BatchEntry(std::nullopt, number, {}, number, {}, {}, "2.5"));
            } else {
                ImeiEntry serial;
                serial.number = number;
                in.serials.append(serial);
            }
        }
        QCOMPARE(productsave::firstFailure(in).value_or(QString()), message);
        if (tracking == QLatin1String("batch") && message.isEmpty()) {
            // Every row goes, and each received quantity counts.
            QCOMPARE(productsave::itemQuantity(in), *Decimal::parse(QStringView(u"7.5")));
            QCOMPARE(productsave::fieldMap(in)["batches"].size(), std::size_t(3));
        }
        // The inputs are used again with whatever failure they had, which shows the order of the
        // checks: for a product the taken item code is reported before any missing price or batch.
        // A service has no such check and keeps its earlier message.
        in.draft.skuAvailable = false;
        QCOMPARE(productsave::firstFailure(in).value_or(QString()),
                 kind == 0 ? QStringLiteral(
                                 "This item code is already in use. Please choose a different one.")
                           : message);
    }

    // A new product in Pieces and Box of 10, typed into the form: every field of the
    // request, the list reload with the saved product, and a second press while the save
    // runs sends nothing more.
    void newProductWithBoxOfTen() {
        // The stored row is copied and renamed, and the scripted list returns it after the save.
        // Finding that name in the list at the end shows that the reload was made and read.
        const ordered_json saved = cataloguetest::stockRow(7001);
        ordered_json listed = saved;
        listed["product_name"] = "Parle G";
        QVERIFY(cataloguetest::scriptBody(kSaveToken, QStringLiteral("stock_list"),
                                          cataloguetest::stockPage(ordered_json::array({listed}))));
        QVERIFY(cataloguetest::scriptBody(kSaveToken, QStringLiteral("add_stock"),
                                          {{"status", true}, {"message", "Product added"}}, 300));
        // Counted before and compared as a difference later, so requests made earlier under the
        // same token do not matter.
        const std::size_t listsBefore =
            cataloguetest::seen(kSaveToken, QStringLiteral("stock_list")).size();
        ServiceAdd *form = openForm();
        QVERIFY(form);
        form->controller("name")->setText(QStringLiteral("Parle G"));
        form->setStockTracked(true);
        form->setLowStockAlert(false);
        // The tax slabs arrive on their own time, and the slab is chosen by its label, so the list
        // must be filled first.
        QTRY_VERIFY(!ProductFormTaxSlabs::instance().slabs().isEmpty());
        form->chooseGstSlab(QStringLiteral("GST 5%"));
        form->controller("mrp")->setText(QStringLiteral("12"));
        form->controller("hsn")->setText(QStringLiteral("1905"));
        widgetwaits::runQueued();
        typeInto(form, "purchasePriceField", QStringLiteral("8.5"));
        typeInto(form, "levelStock", QStringLiteral("5"));
        typeInto(form, "levelPrice", QStringLiteral("10.5"));
        auto *add = shownChild<QPushButton>(form, "addBiggerPackaging");
        QVERIFY(add);
        QTest::mouseClick(add, Qt::LeftButton);
        // The level appears in the shared state first and its widgets follow, so both are waited
        // for in turn.
        QTRY_COMPARE(saveState()->packagingVariants().size(), qsizetype(2));
        QTRY_VERIFY(shownChild<AllDropdownTrigger>(form, "levelUnit"));
        pickFromTrigger(shownChild<AllDropdownTrigger>(form, "levelUnit"), QStringLiteral("Box"));
        QTRY_COMPARE(saveState()->packagingVariants().at(1).unitLabel, QStringLiteral("Box"));
        // The base level shows no conversion field, so index 0 belongs to the Box. Stock and price
        // fields exist on both levels, so for those the Box needs index 1.
        QTRY_VERIFY(fieldNamed(form, "levelConversion"));
        // A box of zero is refused as it is typed; 10 is taken.
        FormTextField *conversion = fieldNamed(form, "levelConversion");
        conversion->editor()->selectAll();
        QTest::keyClick(conversion->editor(), Qt::Key_Backspace);
        QTest::keyClicks(conversion->editor(), QStringLiteral("010"));
        // Clearing leaves an empty field, the leading 0 is refused, and then 1 and 0 make 10. The
        // state is read directly to show that it follows the typing.
        QCOMPARE(saveState()->packagingVariants().at(1).conversion, QStringLiteral("10"));
        typeInto(form, "levelStock", QStringLiteral("3"), 1);
        typeInto(form, "levelPrice", QStringLiteral("100"), 1);
        // 5 pieces and 3 boxes of 10 make 35. The valuation below is 5 x 10.5 + 3 x 100 = 352.50.
        QTRY_COMPARE(shownChild<QLabel>(form, "totalStockCount")->text(),
                     QStringLiteral("35 Pieces"));
        QCOMPARE(shownChild<QLabel>(form, "totalValuation")->text(), QStringLiteral("₹352.50"));
        auto *scroll = form->findChild<QScrollArea *>(QStringLiteral("productFormScroll"));
        scroll->ensureWidgetVisible(form->findChild<QWidget *>(QStringLiteral("packaging")));
        savePagePicture(m_navigator.get(), QStringLiteral("product_save_inline_levels.png"));

        const std::size_t savesBefore =
            cataloguetest::seen(kSaveToken, QStringLiteral("add_stock")).size();
        form->onSavePressed();
        form->onSavePressed();  // while the first is on its way
        // One recorded save does not yet show that the second press was dropped. The count is
        // therefore checked again at the end, after the form has closed and the list has been
        // reloaded.
        QTRY_COMPARE_WITH_TIMEOUT(
            cataloguetest::seen(kSaveToken, QStringLiteral("add_stock")).size(), savesBefore + 1,
            5000);
        const QString today = ShopClock::today().toString(QStringLiteral("yyyy-MM-dd"));
        // The fields are listed in the order in which they are sent. The quantity is the total in
        // base units, 35, and the product's own prices and unit are those of the base level.
        // Prices are sent with at least one decimal, so "12" becomes "12.0". The Box's purchase
        // price and MRP were left blank and go as 0.0, unlike blank prices inside a batch, which
        // are left out.
        const QList<QPair<QString, QString>> expected{
            {"shop_id", "48"},
            {"food_type", "0"},
            {"product_name", "Parle G"},
            {"tracking_type", "none"},
            {"sub_category_id", ""},
            {"category_id", ""},
            {"qty", "35"},
            {"product_type", "1"},
            {"barcode", ""},
            {"hsn", "1905"},
            {"unit_type", "Pieces"},
            {"purchase_price", "8.5"},
            {"sale_price", "10.5"},
            {"sale_discount", "0.0"},
            {"mrp", "12.0"},
            {"wholesale_price", "0.0"},
            {"min_wholesale_qty", "0"},
            {"gst_percent", "5.00"},
            {"gst_tax_type", "GST"},
            {"purchase_price_type", "1"},
            {"sale_price_type", "1"},
            {"cess_percent", "0.00"},
            {"cess_tax_type", "0"},
            {"low_stock_alert", "0"},
            {"as_of_date", today},
            {"cgst_amt", "10.00"},
            {"sgst_amt", "10.00"},
            {"igst_amt", "10.00"},
            {"is_inventory_manage", "1"},
            {"iskot_allow", "2"},
            {"units[0][unit_id]", "1"},
            {"units[0][parent_unit_id]", "0"},
            {"units[0][is_base]", "1"},
            {"units[0][conversion_qty]", "1"},
            {"units[0][allow_purchase]", "1"},
            {"units[0][allow_sale]", "1"},
            {"units[0][is_default_purchase]", "1"},
            {"units[0][is_default_sale]", "1"},
            {"units[1][unit_id]", "14"},
            {"units[1][parent_unit_id]", "1"},
            {"units[1][is_base]", "0"},
            {"units[1][conversion_qty]", "10"},
            {"units[1][allow_purchase]", "1"},
            {"units[1][allow_sale]", "0"},
            {"units[1][is_default_purchase]", "0"},
            {"units[1][is_default_sale]", "0"},
            {"unit_pricing[0][unit_id]", "1"},
            {"unit_pricing[0][purchase_price]", "8.5"},
            {"unit_pricing[0][sale_price]", "10.5"},
            {"unit_pricing[0][mrp]", "12.0"},
            {"unit_pricing[1][unit_id]", "14"},
            {"unit_pricing[1][purchase_price]", "0.0"},
            {"unit_pricing[1][sale_price]", "100.0"},
            {"unit_pricing[1][mrp]", "0.0"},
        };
        const QList<QPair<QString, QString>> sent = textParts(QStringLiteral("add_stock"));
        // Runs to the end of the longer list, with an empty pair standing in for what is absent. A
        // field too many or too few thus fails at its own place, and the message names it.
        for (qsizetype i = 0; i < std::max(sent.size(), expected.size()); ++i) {
            const auto got = i < sent.size() ? sent.at(i) : QPair<QString, QString>();
            const auto want = i < expected.size() ? expected.at(i) : QPair<QString, QString>();
            QCOMPARE(got.first, want.first);
            QCOMPARE(got.second, want.second);
        }
        // The form empties and closes; the list is loaded again and holds the product.
        QTRY_VERIFY_WITH_TIMEOUT(m_navigator->count() == 1, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(
            cataloguetest::seen(kSaveToken, QStringLiteral("stock_list")).size() > listsBefore,
            5000);
        QTRY_VERIFY(!saveState()->displayedStockList().isEmpty() &&
                    saveState()->displayedStockList().first()->product_name ==
                        QStringLiteral("Parle G"));
        // The levels belong to the shared state and not to the form, so closing the form alone
        // would leave them there. The save has to clear them.
        QVERIFY(saveState()->packagingVariants().isEmpty());
        QCOMPARE(cataloguetest::seen(kSaveToken, QStringLiteral("add_stock")).size(),
                 savesBefore + 1);
    }

    // 12.5 in stock loads as 1 Box and 2.5 Pieces and goes back as 12.50, not 13.
    void fractionalStockSurvivesReloadAndSave() {
        // The stored text is "12.500" and a Box holds 10, so the levels must load as 1 Box and 2.5
        // Pieces. The prices differ for each unit so that a mix-up between the levels would show.
        const StockListDatum row = rowFromJson({{"stock_id", 321},
                                                {"product_id", 8321},
                                                {"product_name", "Loose Tea"},
                                                {"product_type", 1},
                                                {"tracking_type", "none"},
                                                {"is_inventory_manage", 1},
                                                {"qty_on_hand", "12.500"},
                                                {"unit_type", "Pieces"},
                                                {"CustomsalePrice", "20"},
                                                {"units",
                                                 {{{"unit_id", 1},
                                                   {"unit_name", "Pieces"},
                                                   {"is_base", 1},
                                                   {"sale_price", 20.0},
                                                   {"purchase_price", 15.0},
                                                   {"mrp", 22.0}},
                                                  {{"unit_id", 14},
                                                   {"unit_name", "Box"},
                                                   {"is_base", 0},
                                                   {"conversion_qty", 10},
                                                   {"sale_price", 190.0},
                                                   {"purchase_price", 150.0},
                                                   {"mrp", 210.0}}}}});
        ServiceAdd *form = openForm(row);
        QVERIFY(form);
        const QList<PackagingVariant> &levels = saveState()->packagingVariants();
        QCOMPARE(levels.size(), qsizetype(2));
        QCOMPARE(levels[0].stockQty, QStringLiteral("2.5"));
        QCOMPARE(levels[1].stockQty, QStringLiteral("1"));
        QTRY_COMPARE(shownChild<QLabel>(form, "totalStockCount")->text(),
                     QStringLiteral("12.50 Pieces"));
        form->onSavePressed();
        // Waits for any request on this route, not for one more than before. This relies on no
        // earlier test having used the route; the other test that does so stands further down, and
        // the tests run in the order they are declared.
        QTRY_VERIFY_WITH_TIMEOUT(
            !cataloguetest::seen(kSaveToken, QStringLiteral("stock_meta")).empty(), 5000);
        // Only chosen fields are looked up, so the order is dropped here. A name sent twice would
        // keep its last value.
        QHash<QString, QString> sent;
        for (const auto &[name, value] : textParts(QStringLiteral("stock_meta"))) {
            sent.insert(name, value);
        }
        QCOMPARE(sent.value("stock_id"), QStringLiteral("321"));
        QCOMPARE(sent.value("qty_on_hand"), QStringLiteral("12.50"));
        // A stored product sends its quantity as "qty_on_hand", while a new one sends "qty". Only
        // one of the two may appear.
        QVERIFY(!sent.contains("qty"));
        // The stored purchase prices and MRPs go back as they were.
        QCOMPARE(sent.value("unit_pricing[0][purchase_price]"), QStringLiteral("15.0"));
        QCOMPARE(sent.value("unit_pricing[1][purchase_price]"), QStringLiteral("150.0"));
        QCOMPARE(sent.value("unit_pricing[1][mrp]"), QStringLiteral("210.0"));
        QCOMPARE(sent.value("units[1][conversion_qty]"), QStringLiteral("10"));
    }

    // A batch product from the form: the page opens with one empty card over the levels,
    // checks every card at once, and the save sends both batches with the prices they hold.
    void batchProductWithTwoBatches() {
        ServiceAdd *form = openForm();
        QVERIFY(form);
        form->controller("name")->setText(QStringLiteral("Cough Syrup"));
        form->setStockTracked(true);
        // The list is copied, extended and set again, which adds the Box without going through the
        // widgets. It has to happen before batch tracking is chosen, because the page builds its
        // first card from the levels present when it opens.
        QList<PackagingVariant> levels = saveState()->packagingVariants();
        PackagingVariant box;
        box.key = productlevels::newLevelKey(1);
        box.unit = unitOf(14);
        box.unitLabel = QStringLiteral("Box");
        box.conversion = QStringLiteral("10");
        levels.append(box);
        saveState()->setPackagingVariants(levels);
        // Choosing entry 1 switches to batch tracking and opens the batch page on top of the form.
        // The form stays below it and is found again by its pointer later.
        form->chooseTrackingType(1);
        QTRY_VERIFY(topPage<AddBatchPage>() != nullptr);
        AddBatchPage *page = topPage<AddBatchPage>();
        QTRY_VERIFY(page->isReady());
        QCOMPARE(saveState()->batches().size(), qsizetype(1));
        QVERIFY(saveState()->batches().first().key.endsWith(QStringLiteral("_0")));
        // The card has one price row for each packaging level, Pieces first and Box second. The
        // price field indexes used below follow this order.
        QCOMPARE(saveState()->batches().first().variants.size(), qsizetype(2));

        // An empty card keeps "Add Manually" from adding another and is marked.
        auto *manual = page->findChild<Tappable *>(QStringLiteral("addBatchManually"));
        QVERIFY(manual);
        manual->tap();
        QCOMPARE(saveState()->batches().size(), qsizetype(1));
        const QString firstKey = saveState()->batches().first().key;
        // The mark is kept under the batch's key, not its position, and its text differs from the
        // one in the notice. Typing a number clears the mark at once.
        QCOMPARE(page->batchError(firstKey), QStringLiteral("Batch number cannot be empty"));
        QCOMPARE(snackBar(), QStringLiteral("Please enter Batch Number"));

        typeInto(page, "batchNumber", QStringLiteral("LOT-A"));
        QCOMPARE(page->batchError(firstKey), QString());
        // The dates are put into the state directly, in day-month-year order, so no date picker is
        // opened. The expiry date is counted from today and so stays in the future whenever the
        // test runs.
        saveState()->editBatch(0, [](BatchEntry &row) {
            row.mfgDate = QStringLiteral("05-01-2025");
            row.expDate = QDate::currentDate().addYears(2).toString(QStringLiteral("dd-MM-yyyy"));
        });
        QTRY_VERIFY(fieldNamed(page, "qtyReceived"));
        typeInto(page, "qtyReceived", QStringLiteral("40"));
        typeInto(page, "batchSalePrice", QStringLiteral("12"), 0);
        typeInto(page, "batchPurchasePrice", QStringLiteral("9.5"), 0);
        typeInto(page, "batchSalePrice", QStringLiteral("110"), 1);
        // The first card is complete now, so the same tap that was refused before adds a second
        // card.
        manual->tap();
        QTRY_COMPARE(saveState()->batches().size(), qsizetype(2));
        QTRY_COMPARE(page->footerText(), QStringLiteral("2 Batches"));

        // The second card: a quantity of 0 and no price; both are marked, the first problem
        // is told.
        QTRY_VERIFY(fieldNamed(page, "batchNumber", 1));
        typeInto(page, "batchNumber", QStringLiteral("LOT-B"), 1);
        saveState()->editBatch(1,
                               [](BatchEntry &row) { row.mfgDate = QStringLiteral("01-02-2025"); });
        QTRY_VERIFY(fieldNamed(page, "qtyReceived", 1));
        typeInto(page, "qtyReceived", QStringLiteral("0"), 1);
        page->_onAdd();
        // A copy of the row, taken after the refused attempt. The quantity error is found under
        // the batch's key and the price error under the level's key within that batch, so both can
        // be marked at the same time.
        const BatchEntry second = saveState()->batches().at(1);
        QCOMPARE(page->qtyError(second.key), QStringLiteral("Qty must be greater than 0"));
        QCOMPARE(page->priceError(second.variants.at(0).key), QStringLiteral("Price required"));
        QCOMPARE(snackBar(), QStringLiteral("Please enter valid Qty Received"));
        savePagePicture(m_navigator.get(), QStringLiteral("product_save_batch_page.png"));
        QVERIFY(topPage<AddBatchPage>() == page);

        typeInto(page, "qtyReceived", QStringLiteral("5"), 1);
        // Sets the quantity outright, since typing only adds to the text already in the field. The
        // prices of both levels are filled in too, including the one that was marked.
        saveState()->editBatch(1, [](BatchEntry &row) {
            row.qtyReceived = QStringLiteral("5");
            row.variants[0].salePrice = QStringLiteral("13");
            row.variants[1].salePrice = QStringLiteral("120");
            row.variants[1].purchasePrice = QStringLiteral("100");
        });
        page->_onAdd();
        // The page closes only after all cards pass, and the form below it is the same object as
        // before. The batches stay in the shared state, where the save takes them from.
        QTRY_VERIFY(topPage<ServiceAdd>() == form);
        QCOMPARE(saveState()->batches().size(), qsizetype(2));
        QTRY_VERIFY(shownChild<PackagingSummaryCard>(form, "packagingSummaryCard"));
        auto *summary = shownChild<PackagingSummaryCard>(form, "packagingSummaryCard");
        QVERIFY(summary);
        QCOMPARE(summary->baseUnitText(), QStringLiteral("Pieces"));
        QCOMPARE(summary->layersText(), QStringLiteral("2 Layers Optimized"));
        savePagePicture(m_navigator.get(), QStringLiteral("product_save_summary_card.png"));

        const std::size_t before =
            cataloguetest::seen(kSaveToken, QStringLiteral("add_stock")).size();
        form->onSavePressed();
        QTRY_COMPARE_WITH_TIMEOUT(
            cataloguetest::seen(kSaveToken, QStringLiteral("add_stock")).size(), before + 1, 5000);
        QHash<QString, QString> sent;
        for (const auto &[name, value] : textParts(QStringLiteral("add_stock"))) {
            sent.insert(name, value);
        }
        QCOMPARE(sent.value("tracking_type"), QStringLiteral("batch"));
        // The quantity is the sum of what the batches received, 40 + 5, and not the stock of the
        // packaging levels.
        QCOMPARE(sent.value("qty"), QStringLiteral("45"));
        QCOMPARE(sent.value("batches[0][batch_number]"), QStringLiteral("LOT-A"));
        // The card's 05-01-2025 is day first, so it is sent as 5 January in year-month-day order.
        QCOMPARE(sent.value("batches[0][mfg_date]"), QStringLiteral("2025-01-05"));
        QCOMPARE(sent.value("batches[0][qty]"), QStringLiteral("40"));
        QCOMPARE(sent.value("batches[0][unit_id]"), QStringLiteral("1"));
        QCOMPARE(sent.value("batches[0][unit_pricing][0][unit_id]"), QStringLiteral("1"));
        QCOMPARE(sent.value("batches[0][unit_pricing][0][sale_price]"), QStringLiteral("12.0"));
        // The purchase price typed on the card goes, and no MRP is made up from the price.
        QCOMPARE(sent.value("batches[0][unit_pricing][0][purchase_price]"), QStringLiteral("9.5"));
        // A price that was not entered is left out of a batch and not sent as 0. The first batch's
        // Box has only a sale price, so it has no purchase price either, while the second batch's
        // Box sends the 100 it was given.
        QVERIFY(!sent.contains("batches[0][unit_pricing][0][mrp]"));
        QVERIFY(!sent.contains("batches[0][unit_pricing][1][purchase_price]"));
        QCOMPARE(sent.value("batches[1][unit_pricing][1][purchase_price]"),
                 QStringLiteral("100.0"));
        QCOMPARE(sent.value("batches[1][qty]"), QStringLiteral("5"));
    }

    // The batches of a stored item, sent from the page: the body of the stock-item example,
    // with the prices the cards hold.
    void stockItemBatchesPatch() {
        const ordered_json stored{
            {"stock_id", 610},
            {"product_id", 9610},
            {"product_name", "Paracetamol"},
            {"tracking_type", "batch"},
            {"units",
             {{{"unit_id", 3}, {"unit_name", "Piece"}, {"is_base", 1}, {"conversion_qty", 1}},
              {{"unit_id", 7}, {"unit_name", "Box"}, {"is_base", 0}, {"conversion_qty", 10}}}},
            {"batches",
             {{{"batch_id", 41},
               {"batch_number", "B-12"},
               {"mfg_date", "2025-01-05"},
               {"expiry_date", "2027-01-05"},
               {"qty_received", 50},
               {"qty_remaining", 40},
               {"unit_pricing",
                {{{"unit_id", 3}, {"sale_price", 12.0}, {"purchase_price", 10.0}},
                 {{"unit_id", 7}, {"sale_price", 110.0}}}}}}}};
        // Held by a shared pointer because the page works on the caller's item. The pointer is
        // compared later, and the item must then hold the new batch.
        const StockRow stock = std::make_shared<StockListDatum>(rowFromJson(stored));
        QList<BatchEntry> rows = AddBatchPage::rowsForStockItem(*stock);
        QCOMPARE(rows.size(), qsizetype(1));
        // The item received 50 and has 40 left; the row takes the 40.
        QCOMPARE(rows[0].qtyReceived, QStringLiteral("40"));  // what is left, as stored
        QCOMPARE(rows[0].variants[1].salePrice, QStringLiteral("110"));
        // These levels have a name but no unit and no key. The request must still carry unit ids 3
        // and 7, which can come only from matching the names with the item's stored units.
        PackagingVariant piece;
        piece.unitLabel = QStringLiteral("Piece");
        piece.salePrice = QStringLiteral("13");
        PackagingVariant box;
        box.unitLabel = QStringLiteral("Box");
        box.salePrice = QStringLiteral("120");
        box.purchasePrice = QStringLiteral("95");
        // The spaces around the number are removed when it is sent, and 01-03-2025 goes as
        // 2025-03-01. The expiry date is in another form, with slashes, and is left out of the
        // request. The quantity "x" is replaced further down.
        rows.append(BatchEntry(std::nullopt, "batch_new", {piece, box}, " B-13 ", "01-03-2025",
                               "2027/03/01", "x"));
        // The answer is scripted before the page opens. It gives the new batch the id 42, and the
        // page takes the returned batches over into the item.
        QVERIFY(
            cataloguetest::scriptBody(kSaveToken, QStringLiteral("stock_meta"),
                                      {{"status", true},
                                       {"message", "Batches saved"},
                                       {"data",
                                        {{"stock",
                                          {{"batches",
                                            {{{"batch_id", 41}, {"batch_number", "B-12"}},
                                             {{"batch_id", 42}, {"batch_number", "B-13"}}}}}}}}}));
        QVariant answer;
        m_navigator->pushPage(
            QStringLiteral("AddBatchPage"),
            [rows, stock](QWidget *parent) { return new AddBatchPage(rows, stock, parent); },
            Completion<QVariant>(this, [&answer](const QVariant &value) {
                // A page that closes without a result is stored as false, so a valid answer means
                // that the page has closed in either case. The comparison below then tells a real
                // result from an empty one.
                answer = value.isValid() ? value : QVariant(false);
            }));
        QTRY_VERIFY(topPage<AddBatchPage>() && topPage<AddBatchPage>()->isReady());
        AddBatchPage *page = topPage<AddBatchPage>();
        // The page works out its levels from the item and the rows. The key of a level built from
        // a stored unit carries that unit's id, and seededUnitId() reads the 7 back from it.
        QCOMPARE(page->_activePackaging().size(), qsizetype(2));
        QCOMPARE(productlevels::seededUnitId(page->_activePackaging().at(1).key),
                 std::optional<qint64>(7));
        // The second row's quantity is not a number: filled in so the checks pass; the body
        // still leaves a quantity of 0 out.
        saveState()->editBatch(1, [](BatchEntry &row) { row.qtyReceived = QStringLiteral("0x"); });
        // Text that merely starts with a digit is refused as a quantity. With "6" in its place the
        // body below holds the number 6, not a text.
        QVERIFY(!page->_validateAll());
        saveState()->editBatch(1, [](BatchEntry &row) { row.qtyReceived = QStringLiteral("6"); });
        const ordered_json body = productsave::stockItemBatchBody(*stock, saveState()->batches());
        QCOMPARE(body["batches"][1]["qty"], ordered_json(6));
        page->_onAdd();
        QTRY_VERIFY_WITH_TIMEOUT(answer.isValid(), 5000);
        // The page hands back the very item it was given, not a copy, so the caller's list needs
        // no replacing.
        QVERIFY(answer.value<StockRow>() == stock);
        // Takes the latest request, because an earlier test has sent to this route as well.
        const ordered_json sent =
            cataloguetest::seen(kSaveToken, QStringLiteral("stock_meta")).back();
        QCOMPARE(sent["method"], ordered_json("PATCH"));
        // The stored batch carries its batch_id and the new one has none, which is how the two
        // differ in the request. Prices the cards do not hold are left out: the stored Box and the
        // new Piece have no purchase price. The quantities are numbers, while the stock id goes as
        // text.
        const ordered_json expected{
            {"stock_id", "610"},
            {"tracking_type", "batch"},
            {"batches",
             {{{"batch_id", 41},
               {"batch_number", "B-12"},
               {"mfg_date", "2025-01-05"},
               {"expiry_date", "2027-01-05"},
               {"qty", 40},
               {"unit_pricing",
                {{{"unit_id", 3}, {"sale_price", 12.0}, {"purchase_price", 10.0}},
                 {{"unit_id", 7}, {"sale_price", 110.0}}}}},
              {{"batch_number", "B-13"},
               {"mfg_date", "2025-03-01"},
               {"qty", 6},
               {"unit_pricing",
                {{{"unit_id", 3}, {"sale_price", 13.0}},
                 {{"unit_id", 7}, {"sale_price", 120.0}, {"purchase_price", 95.0}}}}}}}};
        // Compared as values in order (12.0 comes back from the server as 12).
        QVERIFY2(sent["body"] == expected, sent["body"].dump().c_str());
        // The new batch came back: the item holds it.
        QCOMPARE(stock->batches.size(), qsizetype(2));
    }

    // Blank and repeated serial numbers: "Add" marks them; the back button drops the blank
    // lines and stays while a number is repeated, so the save never sends an empty number.
    void serialRows() {
        // The serial numbers are part of the shared state and survive between tests, so the list
        // is emptied before the page opens.
        saveState()->setImeiSerials({});
        m_navigator->pushPage(QStringLiteral("AddserialNO"),
                              [](QWidget *parent) { return new AddserialNO(2, parent); });
        QTRY_VERIFY(topPage<AddserialNO>());
        AddserialNO *page = topPage<AddserialNO>();
        auto *done = page->findChild<QPushButton *>(QStringLiteral("serialDone"));
        // With no rows there is nothing to finish, so the button is off. One row turns it on even
        // while that row is blank; blanks are caught when the rows are checked.
        QVERIFY(!done->isEnabled());
        savePagePicture(m_navigator.get(), QStringLiteral("product_save_serial_empty.png"));
        // The first call adds a row. The second finds it blank, marks it and adds nothing, so one
        // row remains.
        page->_addManually();
        page->_addManually();
        QCOMPARE(saveState()->imeiSerials().size(), qsizetype(1));
        QCOMPARE(saveState()->imeiSerials().first().error,
                 std::optional<QString>("IMEI/Serial No cannot be empty"));
        QVERIFY(done->isEnabled());
        typeInto(page, "serialNumber", QStringLiteral("A1"));
        QVERIFY(!saveState()->imeiSerials().first().error);
        // The rows are added through the state, because the page itself refuses another row while
        // one is blank. The list is then "A1", " A1 ", "a1" and a blank.
        for (const char *number : {" A1 ", "a1", ""}) {
            saveState()->addRow();
            saveState()->setImeiSerialNumber(saveState()->imeiSerials().size() - 1,
                                             QLatin1String(number));
        }
        QVERIFY(!page->_validateAll());
        // The later of two equal numbers is marked, not the first one. " A1 " equals "A1" without
        // its spaces, while "a1" differs by case and stays unmarked.
        const QList<ImeiEntry> marked = saveState()->imeiSerials();
        QCOMPARE(marked.at(1).error,
                 std::optional<QString>("IMEI/Serial No already added to the list"));
        QVERIFY(!marked.at(2).error);
        QCOMPARE(marked.at(3).error, std::optional<QString>("IMEI/Serial No cannot be empty"));
        // The count includes every row, also the blank and the repeated one.
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("serialCount"))->text(),
                 QStringLiteral("4 PCS"));
        savePagePicture(m_navigator.get(), QStringLiteral("product_save_serial_rows.png"));

        // Going back first removes the blank row, which leaves three, and is then refused because
        // "A1" is still there twice. Once that row is removed, the same call closes the page.
        QVERIFY(!m_navigator->maybePop());
        QCOMPARE(saveState()->imeiSerials().size(), qsizetype(3));  // the blank one went
        QVERIFY(topPage<AddserialNO>() == page);
        saveState()->removeRow(1);
        QVERIFY(m_navigator->maybePop());
        QTRY_VERIFY(topPage<AddserialNO>() == nullptr);
        const ordered_json sent = productsave::serialList(saveState()->imeiSerials());
        QCOMPARE(sent, (ordered_json{{{"imei_number", "A1"}}, {{"imei_number", "a1"}}}));

        // The same page class serves both kinds of tracking. The number given to it selects the
        // kind, and with 1 the title speaks of batches.
        m_navigator->pushPage(QStringLiteral("AddserialNO"),
                              [](QWidget *parent) { return new AddserialNO(1, parent); });
        QTRY_VERIFY(topPage<AddserialNO>());
        QCOMPARE(topPage<AddserialNO>()->findChild<QLabel *>(QStringLiteral("pageTitle"))->text(),
                 QStringLiteral("Add Batch Number"));
    }

    // The editor page edits the shared levels in place: totals follow the typing, a unit
    // used on another level is refused, and leaving keeps everything.
    void packagingEditorPage() {
        QList<PackagingVariant> levels{level("Pieces", "1", "5", "10", 1)};
        // The helper fills in only an id and a name, so the full unit from the loaded list takes
        // its place.
        levels[0].unit = unitOf(1);
        saveState()->setPackagingVariants(levels);
        m_navigator->pushPage(QStringLiteral("PackagingEditorPage"), [](QWidget *parent) {
            return new PackagingEditorPage(0, 0, parent);
        });
        QTRY_VERIFY(topPage<PackagingEditorPage>());
        PackagingEditorPage *page = topPage<PackagingEditorPage>();
        page->_addPackagingVariant();
        QCOMPARE(saveState()->packagingVariants().size(), qsizetype(2));
        // The level is kept by key because its position changes when another level is removed.
        // Choosing a unit does not change the key, so it works for every later call.
        const QString boxKey = saveState()->packagingVariants().at(1).key;
        // Pieces is already the base, so the choice is refused and the level stays without that
        // unit. The method reports this by returning false, next to the notice.
        QVERIFY(!page->chooseUnit(boxKey, unitOf(1)));
        QCOMPARE(snackBar(), QStringLiteral("This unit is already used for another packaging "
                                            "level. Please choose a different unit."));
        QVERIFY(page->chooseUnit(boxKey, unitOf(14)));
        QTRY_VERIFY(fieldNamed(page, "levelConversion"));
        FormTextField *conversion = fieldNamed(page, "levelConversion");
        conversion->editor()->selectAll();
        QTest::keyClick(conversion->editor(), Qt::Key_Backspace);
        QTest::keyClicks(conversion->editor(), QStringLiteral("12"));
        typeInto(page, "levelStock", QStringLiteral("2"), 1);
        // 5 pieces and 2 boxes of 12 make 29. The Box has no price and adds nothing to the value,
        // so 5 x 10 = 50.00 remains.
        QCOMPARE(page->totalStockText(), QStringLiteral("29 Pieces"));
        QCOMPARE(page->totalValuationText(), QStringLiteral("₹50.00"));
        savePagePicture(m_navigator.get(), QStringLiteral("product_save_packaging_editor.png"));
        // Removing Pieces leaves the Box as the only level, now in first place. The next two calls
        // both aim at that last level and are refused, because the list must keep at least one.
        page->_removePackagingVariant(saveState()->packagingVariants().at(0).key);
        page->_removePackagingVariant(boxKey);
        page->_removePackagingVariant(saveState()->packagingVariants().at(0).key);  // the last
        QCOMPARE(saveState()->packagingVariants().size(), qsizetype(1));
        QCOMPARE(saveState()->packagingVariants().first().unitLabel, QStringLiteral("Box"));
    }
};

// Supplies main() with an application object for the widgets and runs the test slots in their
// declared order. The moc output is included below it because the Q_OBJECT class is declared in a
// source file and not in a header.
QTEST_MAIN(ProductSavePagesTest)
#include "test_product_save_pages.moc"
