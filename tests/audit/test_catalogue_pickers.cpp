/*
 * Drives the unit picker and the category picker as a user would and checks what they show, what
 * they send and what they return. A test scripts the server's answers under kToken, opens a page
 * in the navigator, works its widgets and then reads the requests the server recorded. The
 * provider behind m_state lives in the application container and outlasts a single test, so tests
 * first load or select the data they depend on. The navigator and the server's scripts and records
 * start afresh in init(), which two tests also call halfway through to open a picker a second
 * time.
 */
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "catalogue/pickers/ServiceCategory.h"
#include "catalogue/pickers/UnitList.h"
#include "components/InvoiceButtonTheme.h"
#include "core/container/ProviderContainer.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "shared/CatalogueTestSupport.h"
#include "shared/WidgetWaits.h"
#include "ui/Navigator.h"
#include "ui/NoticeHost.h"
#include "ui/PanelNavigationProvider.h"

using nlohmann::ordered_json;

namespace {

// Stored as the login token in initTestCase() and given to the server helpers, which file scripts
// and recorded requests under it.
const QString kToken = QStringLiteral("catalogue-pickers-test");

// Writes the widget's picture into the working directory once it is drawn. A failed QVERIFY here
// marks the test as failed but returns from this helper alone, so the calling test runs on.
void savePicture(QWidget *widget, const QString &name) {
    QVERIFY(widgetwaits::drawn(widget));
    const QString path = QDir::current().absoluteFilePath(name);
    widget->grab().save(path);
    qInfo().noquote() << "picture" << path;
}

CategoryMapping mapping(qint64 categoryId, qint64 type) {
    CategoryMapping made;
    made.category_id = categoryId;
    made.type = type;
    return made;
}

// A unit without an id shows up as -1 instead of being left out, so it spoils the comparison and
// is noticed.
QList<qint64> unitIds(const QList<UniListDatum> &units) {
    QList<qint64> ids;
    for (const UniListDatum &unit : units) {
        ids << unit.id.value_or(-1);
    }
    return ids;
}

}  // namespace

// The unit and category pickers against the test server's catalogue and business routes.
class CataloguePickersTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Owns the pages pushed on it; resetting it closes them.
    std::unique_ptr<Navigator> m_navigator;
    // Borrowed from the application container, not owned. Its units, business and chosen
    // categories carry over from one test to the next.
    AddBusinesProvider *m_state = nullptr;
    // The time the panel navigation sees, in place of the real clock. It moves when pushUnitList()
    // adds to it.
    qint64 m_clock = 0;

    // Relies on pushPage() running the builder before it returns; otherwise the page would still
    // be null here. The navigator supplies the parent, so callers must not delete the page or use
    // it after resetting m_navigator.
    template <class T>
    T *openPage() {
        T *page = nullptr;
        m_navigator->pushPage(QStringLiteral("picker"), [&](QWidget *parent) {
            page = new T(parent);
            return page;
        });
        return page;
    }

    // On the panel stack, for its result, and drawn in the test's window.
    UnitList *pushUnitList(commontest::Outcome<QVariant> &result) {
        // Made without a parent, because the list goes to two places: the panel stack takes it
        // together with the callback for its result, then the navigator page adopts it so that it
        // is shown and can be clicked.
        auto *list = new UnitList();
        m_clock += 1'000'000;  // past the panel's double-push guard
        appContainer()
            .read(panelNavProvider)
            ->push(QStringLiteral("UnitList"), list, result.completion());
        m_navigator->pushPage(QStringLiteral("host"), [list](QWidget *parent) {
            list->setParent(parent);
            return list;
        });
        return list;
    }

    // Has the provider load its units from the given body and waits for the end. False when the
    // script was not taken or the load failed. The tests use it with an empty list, so that units
    // from an earlier test are gone before a picker opens.
    bool loadUnits(const ordered_json &body) {
        if (!cataloguetest::scriptBody(kToken, QStringLiteral("unit_list"), body)) {
            return false;
        }
        commontest::Outcome<bool> loaded;
        m_state->getunit_list(nullptr, loaded.completion());
        return loaded.wait();
    }

    // The two ids differ on purpose, so that a request shows which one it carries: the unit
    // mapping is sent with 42, the business update with 7.
    bool selectBusiness(QList<CategoryMapping> mappings) {
        MybusinessDatum business;
        business.id = 7;
        business.business_id = 42;
        business.category_mappings = std::move(mappings);
        commontest::Done selected;
        m_state->setSelectedBusiness(business, selected.completion());
        return selected.wait();
    }

    // Keeps the provider's order, which is the order of choosing: a category picked later comes
    // later.
    QList<qint64> chosenCategories() const {
        QList<qint64> ids;
        for (const auto &category : m_state->selectedSubCategories()) {
            ids << category.id.value_or(-1);
        }
        return ids;
    }

private Q_SLOTS:
    // The preferences go to a temporary folder before the token is stored, so the user's own
    // settings are left alone. The provider and the panel clock are set up once for the whole run.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        PrefStore::init(m_dir.filePath("preferences.json"));
        PrefUtils::setToken(kToken);
        m_state = appContainer().read(addBusinesProvider);
        appContainer().read(panelNavProvider)->setClock([this] { return m_clock; });
        QVERIFY(selectBusiness({}));
    }

    // Clears the server's scripts and request records for the token, then shows a new window.
    // Tests that call this themselves therefore count requests from zero again.
    void init() {
        cataloguetest::reset(kToken);
        businesstest::reset(kToken);
        m_navigator = std::make_unique<Navigator>();
        m_navigator->resize(480, 800);
        m_navigator->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_navigator.get()));
    }

    // Closes the pages first and then lets queued work run, so that nothing left over reaches into
    // the next test.
    void cleanup() {
        m_navigator.reset();
        widgetwaits::runQueued();
    }

    // The fixture's units: 1 Pieces (PCS) and 2 Kilogram (KG) mapped, 5 Litre (LTR) and
    // 9 Hours (HRS) not.
    void unitsWithAMappingStartTicked() {
        // Leaves the provider without units, so the picker has to fetch them itself. The reset
        // after it drops this load from the records, which makes the one "unit_list" request
        // counted below the page's own.
        QVERIFY(loadUnits({{"success", true}, {"data", ordered_json::array()}}));
        cataloguetest::reset(kToken);
        UnitList *list = openPage<UnitList>();
        // The units arrive after the page opens; the box of unit 9 appearing shows that they are
        // there.
        QTRY_VERIFY(list->unitBox(9) != nullptr);
        QCOMPARE(int(cataloguetest::seen(kToken, QStringLiteral("unit_list")).size()), 1);
        QTRY_COMPARE(list->selectedIds(), (QList<qint64>{1, 2}));
        QVERIFY(list->unitBox(1)->isChecked() && list->unitBox(2)->isChecked());
        QVERIFY(!list->unitBox(5)->isChecked() && !list->unitBox(9)->isChecked());
        QCOMPARE(list->countLabel()->text(), QStringLiteral("2 selected"));
        // With two of the units ticked, "Select all" must stay clear.
        QVERIFY(!list->selectAllBox()->isChecked());
        savePicture(m_navigator.get(), QStringLiteral("unit_list.png"));

        // Searching matches codes too; "Select all" is about the visible units only.
        QTest::keyClicks(list->searchField(), QStringLiteral("kg"));
        // unitBox() gives null for a unit the search hides, so these checks cover visibility as
        // well as ticks.
        QVERIFY(list->unitBox(2) && !list->unitBox(1));
        QVERIFY(list->selectAllBox()->isChecked());
        // Kilogram is the one visible unit and is ticked, so the box starts checked and the click
        // clears it. The hidden Pieces keeps its tick: {1, 2} becomes {1}.
        list->selectAllBox()->click();
        QCOMPARE(list->selectedIds(), (QList<qint64>{1}));
        QCOMPARE(list->countLabel()->text(), QStringLiteral("1 selected"));
        list->searchField()->setText(QStringLiteral("L"));  // Kilogram, Litre
        QVERIFY(list->unitBox(2) && list->unitBox(5) && !list->unitBox(1));
        // Neither visible unit is ticked now, so the click adds both, 2 and 5, to the hidden 1.
        list->selectAllBox()->click();
        QCOMPARE(list->selectedIds(), (QList<qint64>{1, 2, 5}));
        QCOMPARE(list->countLabel()->text(), QStringLiteral("3 selected"));

        list->searchField()->setText(QStringLiteral("zzz"));
        QCOMPARE(list->bodyState(), QStringLiteral("No matching units"));
        QVERIFY(list->selectAllBox()->isHidden() || !list->selectAllBox()->isVisibleTo(list));
    }

    // "Done" sends the ids in the order they were ticked and closes with the chosen units
    // in the list's order; with none chosen it still sends the (empty) mapping.
    void doneSavesTheMappingAndClosesWithTheUnits() {
        // Clears the provider's units, so that the list below shows the server's and not those of
        // an earlier test.
        QVERIFY(loadUnits({{"success", true}, {"data", ordered_json::array()}}));
        commontest::Outcome<QVariant> result;
        UnitList *list = pushUnitList(result);
        QTRY_COMPARE(list->selectedIds(), (QList<qint64>{1, 2}));
        // Starting from {1, 2}: ticking 5 gives {1, 2, 5}, unticking 1 gives {2, 5}, and ticking
        // it again puts it last, {2, 5, 1}.
        list->unitBox(5)->click();
        list->unitBox(1)->click();
        list->unitBox(1)->click();
        QCOMPARE(list->selectedIds(), (QList<qint64>{2, 5, 1}));
        QTest::mouseClick(list->doneButton(), Qt::LeftButton);
        QTRY_COMPARE(int(cataloguetest::seen(kToken, QStringLiteral("unit_map")).size()), 1);
        QVERIFY(result.wait());
        const ordered_json sent = cataloguetest::seen(kToken, QStringLiteral("unit_map")).back();
        // The business id travels as text and the unit ids as numbers; comparing the dumped bodies
        // catches a change of either type as well as of the order.
        QCOMPARE(commontest::dump(sent["body"]),
                 commontest::dump({{"business_id", "42"}, {"unit_ids", {2, 5, 1}}}));
        // The same three units as were sent, but in the list's order and not the order of ticking.
        QCOMPARE(unitIds(result.value->value<QList<UniListDatum>>()), (QList<qint64>{1, 2, 5}));
        // Closes the first picker and starts over with a new window and empty records, so that the
        // checks below see the second save alone.
        m_navigator.reset();
        init();

        // No units at all, and a save of none.
        QVERIFY(loadUnits({{"success", true}, {"data", ordered_json::array()}}));
        // The reset also clears the scripts, so the empty answer is scripted once more for the
        // picker's own request. Without it the fixture's units would come back.
        cataloguetest::reset(kToken);
        QVERIFY(cataloguetest::scriptBody(kToken, QStringLiteral("unit_list"),
                                          {{"success", true}, {"data", ordered_json::array()}}));
        commontest::Outcome<QVariant> none;
        list = pushUnitList(none);
        QTRY_COMPARE(list->bodyState(), QStringLiteral("No units found"));
        QVERIFY(!list->selectAllBox()->isVisibleTo(list));
        // "Done" has to work with an empty list too: it sends an empty unit_ids array and still
        // completes the result, with no units.
        QTest::mouseClick(list->doneButton(), Qt::LeftButton);
        QVERIFY(none.wait());
        QCOMPARE(commontest::dump(
                     cataloguetest::seen(kToken, QStringLiteral("unit_map")).back()["body"]),
                 commontest::dump({{"business_id", "42"}, {"unit_ids", ordered_json::array()}}));
        QVERIFY(none.value->value<QList<UniListDatum>>().isEmpty());
    }

    // Mapped categories of type 2 are chosen, at every opening and whatever the user
    // chose before; the search filters without regard to case.
    void theCategoryPickerTicksTheMappedCategoriesAndSearches() {
        // Categories 4 and 9 are mapped with type 2 and must start chosen; 6 has type 1 and must
        // not.
        QVERIFY(selectBusiness({mapping(4, 2), mapping(9, 2), mapping(6, 1)}));
        businesstest::Script categories;
        categories.fixture = QStringLiteral("pickers/categories.json");
        QVERIFY(businesstest::script(kToken, QStringLiteral("sub_child_category"), categories));
        auto *picker = openPage<ServiceCategory>();
        // The choice is made after the categories have arrived, so the test waits for the picker
        // to report it before reading the state.
        QTRY_VERIFY(picker->preselected());
        QCOMPARE(chosenCategories(), (QList<qint64>{4, 9}));
        QVERIFY(picker->pill(4)->property("chosen").toBool());
        QVERIFY(!picker->pill(6)->property("chosen").toBool());
        QCOMPARE(picker->footerTitle(), QStringLiteral("2 selected"));
        QCOMPARE(picker->headingText(), QStringLiteral("All Categories"));
        savePicture(m_navigator.get(), QStringLiteral("service_category.png"));

        // From {4, 9}, picking 6 adds it at the end and picking 4 again removes it, which leaves
        // {9, 6}.
        QTest::mouseClick(picker->pill(6), Qt::LeftButton);
        QTest::mouseClick(picker->pill(4), Qt::LeftButton);
        QCOMPARE(chosenCategories(), (QList<qint64>{9, 6}));
        QVERIFY(!picker->pill(4)->property("chosen").toBool());

        // Typed in capitals to show that case does not matter. pill() gives null for a category
        // the search hides.
        QTest::keyClicks(picker->searchField(), QStringLiteral("MOBILE"));
        QCOMPARE(picker->headingText(), QStringLiteral("Search Results"));
        QVERIFY(picker->pill(9) && !picker->pill(4) && !picker->pill(11));
        picker->searchField()->setText(QStringLiteral("zzz"));
        QCOMPARE(picker->bodyState(), QStringLiteral("empty"));
        picker->searchField()->clear();
        QCOMPARE(picker->headingText(), QStringLiteral("All Categories"));
        QVERIFY(picker->pill(3) && picker->pill(11));

        // Closing forgets the choice; the next opening starts from the mappings again,
        // without asking for the categories twice.
        m_navigator.reset();
        QVERIFY(m_state->selectedSubCategories().isEmpty());
        // The records are empty from here on, so the count of 0 below is about the second opening
        // alone.
        init();
        picker = openPage<ServiceCategory>();
        // The choice {9, 6} from before must not return; the mappings give {4, 9} again.
        QTRY_VERIFY(picker->preselected());
        QCOMPARE(chosenCategories(), (QList<qint64>{4, 9}));
        QTest::qWait(100);  // the categories are not to be asked again: a bounded look
        QCOMPARE(int(businesstest::seen(kToken, QStringLiteral("sub_child_category")).size()), 0);

        // Saving sends the chosen ones; with none it asks for one first.
        QTest::mouseClick(picker->pill(4), Qt::LeftButton);
        QTest::mouseClick(picker->pill(9), Qt::LeftButton);
        QCOMPARE(picker->footerTitle(), QStringLiteral("Select Category"));
        // Called directly while nothing is chosen: the notice must appear. That no request went
        // out with it shows below, where the one real save brings the count of "business_add" to
        // exactly 1.
        picker->save();
        QTRY_COMPARE(NoticeHost::forWindow(m_navigator->window())->currentSnackBarText(),
                     QStringLiteral("Please Select Atleast One Category"));
        QTest::mouseClick(picker->pill(9), Qt::LeftButton);
        auto *footer =
            picker->findChild<InvoiceButtonTheme *>(QStringLiteral("ServiceCategorySave"));
        QVERIFY(footer && footer->trailing());
        QTest::mouseClick(footer->trailing(), Qt::LeftButton);
        QTRY_COMPARE(int(businesstest::seen(kToken, QStringLiteral("business_add")).size()), 1);
        const QStringList parts = businesstest::partsOf(
            businesstest::seen(kToken, QStringLiteral("business_add")).back());
        // The update names the business by its own id, 7, and carries the one category chosen
        // last.
        QVERIFY2(parts.contains(QStringLiteral("id=7")) &&
                     parts.contains(QStringLiteral("sub_category=9")),
                 qPrintable(parts.join(QLatin1Char('|'))));
    }
};

QTEST_MAIN(CataloguePickersTest)
#include "test_catalogue_pickers.moc"
