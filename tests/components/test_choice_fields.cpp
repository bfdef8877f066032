/*
 * Drives a drop-down form field through real mouse and key events, in the two ways it can open: a
 * list laid over the window, or a full page pushed on a navigator when the window is narrower than
 * 450. Most tests call openForm, then addTrigger, tap rows, and compare what the callbacks
 * recorded with what the field or page shows. The navigator and the form are fixture members,
 * rebuilt by each test that opens a form and dropped in cleanup. Page search and duplicate labels
 * are tested on a page built directly from a setup object, with no navigator.
 */
#include <QTest>
#include <QVBoxLayout>

#include <memory>

#include "components/ChoiceList.h"
#include "components/HeadingTextFormField.h"
#include "components/TextEditingController.h"
#include "components/WindowOverlay.h"
#include "core/container/AppGlobals.h"
#include "shared/WidgetWaits.h"
#include "ui/AllDropdown.h"
#include "ui/AllDropdownTrigger.h"
#include "ui/AppRoutes.h"
#include "ui/Navigator.h"
#include "ui/support/ResultProbe.h"

namespace {

// A list item that isn't a string, so the templated field is also tried with a struct. The
// defaulted comparison covers rate and name, and QCOMPARE on lists of slabs depends on it.
struct GstSlab {
    int rate = 0;
    QString name;
    bool operator==(const GstSlab &) const = default;
};

QString slabLabel(const GstSlab &s) {
    return s.name;
}

// Tests refer to these by position: index 1 is "GST 5%" and index 3 is "GST 18%", so inserting or
// reordering entries changes what the taps expect.
const QList<GstSlab> kSlabs{
    {0, "GST 0%"}, {5, "GST 5%"}, {12, "GST 12%"}, {18, "GST 18%"}, {28, "GST 28%"}};
// Row numbers in the category tests are indexes here: 1 Dairy, 2 Snacks, 4 Bakery, 5 Frozen.
const QStringList kCategories{"Grocery", "Dairy",  "Snacks",   "Beverages",
                              "Bakery",  "Frozen", "Household"};

// Taps a shown row of a choice list.
void tapRow(ChoiceListView *list, int shownRow) {
    // A failed QVERIFY returns from this helper only. The failure is recorded, but the calling
    // test carries on with its next line.
    QVERIFY(list != nullptr);
    // The click goes to the viewport because a scrolling view's row rectangles are in viewport
    // coordinates. An invalid rectangle stops here, before a click could land on some other place.
    const QRect r = list->rowRect(shownRow);
    QVERIFY(r.isValid());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
}

AllDropdown *openPage(Navigator *nav) {
    // The cast gives null when the top route holds something other than a drop-down page, so
    // callers check the result before using it.
    auto *page = qobject_cast<AllDropdown *>(nav->topRoute()->content());
    return page;
}

}  // namespace

class ChoiceFieldsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<Navigator> m_nav;
    // Set by openForm and parented to the widget the navigator supplies, so it is borrowed here.
    // Use it only between openForm and cleanup.
    QWidget *m_form = nullptr;

    // A form page on the root navigator at the given window width.
    void openForm(int width) {
        m_nav = std::make_unique<Navigator>();
        m_nav->setKey(navigatorKey);
        m_nav->resize(width, 720);
        m_nav->pushPage("/", [this](QWidget *parent) {
            m_form = new QWidget(parent);
            auto *column = new QVBoxLayout(m_form);
            // The stretch takes the spare height, so a trigger inserted at index 0 stays at the
            // top of the window with room below for its list.
            column->addStretch(1);
            return m_form;
        });
        m_nav->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_nav.get()));
    }

    template <class T>
    AllDropdownTrigger *addTrigger(AllDropdownTriggerParams<T> params) {
        // The form must exist already, since it becomes the parent and its layout is used on the
        // next line.
        auto *trigger = new AllDropdownTrigger(std::move(params), m_form);
        static_cast<QVBoxLayout *>(m_form->layout())->insertWidget(0, trigger);
        trigger->show();
        (void)widgetwaits::laidOut(trigger);
        return trigger;
    }

    AllDropdownTriggerParams<QString> categories(QStringList chosen, QList<QStringList> *changes) {
        // Each report is appended as a whole list, so the size of `changes` counts reports and its
        // last entry is the newest choice.
        return {.items = kCategories,
                .itemLabel = [](const QString &s) { return s; },
                .selectedItems = chosen,
                .multiple = true,
                .isCheckbox = true,
                .onChanged = [changes](const QList<QString> &list) { changes->append(list); },
                .title = "Select Category",
                .hint = "Select Category"};
    }

private Q_SLOTS:
    void init() { appIsDark = false; }
    void cleanup() {
        // The navigator goes first, then pending work is given time to finish before the next test
        // starts.
        m_nav.reset();
        settle();
    }

    void inlinePlacement_data() {
        QTest::addColumn<int>("bottomGap");  // field bottom to window bottom
        QTest::addColumn<int>("top");
        QTest::addColumn<bool>("upward");
        QTest::addColumn<int>("maxHeight");
        // With 150 below and 400 above the list opens upward, capped at 320. With 250 below it
        // stays downward even though 500 is free above, and gets 250 - 16 = 234. With 110 below
        // the same sum would give 94, but 120 is expected, so a lower limit applies.
        QTest::newRow("tall space above") << 150 << 400 << true << 320;
        QTest::newRow("little either way") << 110 << 100 << false << 120;
        QTest::newRow("250 below") << 250 << 500 << false << 234;
    }
    void inlinePlacement() {
        QFETCH(int, bottomGap);
        QFETCH(int, top);
        QFETCH(bool, upward);
        QFETCH(int, maxHeight);
        const int windowHeight = 1000;
        // The height is whatever remains between top and gap: 1000 - 250 - 500 = 250 for the last
        // row. QRect::bottom() is then 749, one less than the true edge, hence the + 1 below: the
        // list is anchored at 752, 2 past the field. Opening upward from top 400 gives 398.
        const QRect field(20, top, 300, windowHeight - bottomGap - top);
        const auto place = AllDropdownTrigger::placeInline(field, windowHeight);
        QCOMPARE(place.upward, upward);
        QCOMPARE(place.maxHeight, maxHeight);
        QCOMPARE(place.anchorY, upward ? top - 2 : field.bottom() + 1 + 2);
    }

    // A GST slab chosen through the inline list (450 and wider) and the page (449).
    void gstSlabWideAndNarrow_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("wide 450") << 450;
        QTest::newRow("narrow 449") << 449;
    }
    void gstSlabWideAndNarrow() {
        QFETCH(int, width);
        openForm(width);
        QList<GstSlab> picked;
        auto *trigger = addTrigger<GstSlab>({.items = kSlabs,
                                             .itemLabel = slabLabel,
                                             .selectedItem = kSlabs.at(1),
                                             .onSelected = [&](const GstSlab &s) { picked << s; },
                                             .title = "Select GST Slab",
                                             .hint = "GST"});
        QCOMPARE(trigger->displayLabel(), QStringLiteral("GST 5%"));
        QTest::mouseClick(trigger, Qt::LeftButton);
        if (width >= 450) {
            QVERIFY(trigger->inlineList() != nullptr);
            QCOMPARE(m_nav->count(), 1);
            QVERIFY(trigger->inlineSearch() == nullptr);  // 5 items: no search box
            ChoiceListModel *rows = trigger->inlineRows()->choices();
            QVERIFY(rows->isChosen(1));
            // Single choice reports during the tap itself, so `picked` is compared at once. Only
            // the overlay's removal needs settle.
            tapRow(trigger->inlineRows(), 3);
            QCOMPARE(picked, QList<GstSlab>{kSlabs.at(3)});
            settle();
            QVERIFY(WindowOverlay::openOn(m_nav.get()).isEmpty());
        } else {
            QVERIFY(trigger->inlineList() == nullptr);
            QCOMPARE(m_nav->count(), 2);
            AllDropdown *page = openPage(m_nav.get());
            QVERIFY(page != nullptr);
            QVERIFY(page->list()->choices()->isChosen(1));
            QVERIFY(page->backButton()->isVisible());
            QVERIFY(!page->closeButton()->isVisible());
            tapRow(page->list(), 3);
            // On the page the pick and the return to one route may arrive through the event loop,
            // so both are polled.
            QTRY_COMPARE(picked, QList<GstSlab>{kSlabs.at(3)});
            QTRY_COMPARE(m_nav->count(), 1);
        }
    }

    // Several categories go in and come back, and can all be taken away again.
    void categoriesRoundTripInline() {
        openForm(1280);
        QList<QStringList> changes;
        auto *trigger = addTrigger(categories({"Dairy"}, &changes));
        QCOMPARE(trigger->displayLabel(), QStringLiteral("Dairy"));
        // A tap outside with no change still reports the unchanged list.
        QTest::mouseClick(trigger, Qt::LeftButton);
        QVERIFY(trigger->inlineSearch() != nullptr);  // multiple choice always searches
        // The overlay receives this click. The point is near the bottom left of a 720 high window,
        // well away from the field at the top.
        QTest::mouseClick(trigger->inlineList(), Qt::LeftButton, {}, QPoint(5, 700));
        QCOMPARE(changes, (QList<QStringList>{{"Dairy"}}));

        QTest::mouseClick(trigger, Qt::LeftButton);
        tapRow(trigger->inlineRows(), 2);           // Snacks
        tapRow(trigger->inlineRows(), 5);           // Frozen
        QVERIFY(trigger->inlineList() != nullptr);  // stays open
        trigger->inlineList()->close();
        QCOMPARE(changes.last(), (QStringList{"Dairy", "Snacks", "Frozen"}));

        // The test plays the caller here: it hands the reported list back as the new selection,
        // and the label is then checked against it.
        trigger->setParams(categories(changes.last(), &changes));
        QCOMPARE(trigger->displayLabel(), QStringLiteral("Dairy, Snacks, Frozen"));
        QTest::mouseClick(trigger, Qt::LeftButton);
        // These are the three chosen rows, and tapping a chosen row takes it away. Closing then
        // reports an empty list, which is a real answer and not a missing one.
        for (int row : {1, 2, 5}) {
            tapRow(trigger->inlineRows(), row);
        }
        trigger->inlineList()->close();
        QCOMPARE(changes.last(), QStringList());
        trigger->setParams(categories({}, &changes));
        QCOMPARE(trigger->displayLabel(), QStringLiteral("Select Category"));
        QVERIFY(!trigger->hasSelection());
    }

    void categoriesRoundTripPage() {
        openForm(449);
        QList<QStringList> changes;
        auto *trigger = addTrigger(categories({"Dairy", "Bakery", "Snacks"}, &changes));
        QTest::mouseClick(trigger, Qt::LeftButton);
        AllDropdown *page = openPage(m_nav.get());
        QVERIFY(page != nullptr);
        tapRow(page->list(), 4);  // Bakery off
        QTest::mouseClick(page->doneButton(), Qt::LeftButton);
        // One report for the whole visit: the tap on Bakery alone sends nothing, and "Done"
        // delivers the remaining choice.
        QTRY_COMPARE(changes.size(), 1);
        QCOMPARE(changes.last(), (QStringList{"Dairy", "Snacks"}));

        // "Done" with nothing chosen clears the choice.
        trigger->setParams(categories(changes.last(), &changes));
        QTest::mouseClick(trigger, Qt::LeftButton);
        // Fetched again because each opening pushes a new page, and the earlier pointer belonged
        // to the one "Done" closed.
        page = openPage(m_nav.get());
        tapRow(page->list(), 1);
        tapRow(page->list(), 2);
        QTest::mouseClick(page->doneButton(), Qt::LeftButton);
        QTRY_COMPARE(changes.size(), 2);
        QCOMPARE(changes.last(), QStringList());

        // The back button changes nothing.
        QTest::mouseClick(trigger, Qt::LeftButton);
        page = openPage(m_nav.get());
        // Grocery is ticked first so that there is a change to throw away. Settling before the
        // size check gives a late report time to show up.
        tapRow(page->list(), 0);
        QTest::mouseClick(page->backButton(), Qt::LeftButton, {}, QPoint(10, 10));
        QTRY_COMPARE(m_nav->count(), 1);
        settle();
        QCOMPARE(changes.size(), 2);
    }

    // From 450 on the page has no back button; its close button leaves with nothing.
    void widePageClosesWithNothing() {
        openForm(1280);
        int calls = 0;
        // Starts out holding a result, so the empty optional at the end can only have come from
        // the callback.
        std::optional<DropdownResult<QString>> got{DropdownResult<QString>{}};
        AllDropdown::open<QString>(m_form,
                                   {.title = "Select Unit",
                                    .items = {"Kg", "Gram"},
                                    .itemLabel = [](const QString &s) { return s; }},
                                   [&](const std::optional<DropdownResult<QString>> &r) {
                                       ++calls;
                                       got = r;
                                   });
        AllDropdown *page = openPage(m_nav.get());
        QVERIFY(page != nullptr);
        QVERIFY(!page->backButton()->isVisible());
        QVERIFY(page->closeButton()->isVisible());
        QTest::mouseClick(page->closeButton(), Qt::LeftButton);
        QTRY_COMPARE(calls, 1);
        QVERIFY(!got.has_value());
    }

    // The shared route opens the page in single choice; the pick reaches the callback.
    void appRouteOpensThePage() {
        openForm(449);
        QString selected;
        AppRoutes::gotoAllDropdown<QString>(
            m_form, {"Cash", "UPI"}, [](const QString &s) { return s; },
            [&](const QString &s) { selected = s; }, QString("UPI"), "Pay by");
        AllDropdown *page = openPage(m_nav.get());
        QVERIFY(page != nullptr);
        QVERIFY(page->list()->choices()->isChosen(1));
        tapRow(page->list(), 0);
        QCOMPARE(selected, QStringLiteral("Cash"));
        QTRY_COMPARE(m_nav->count(), 1);
    }

    void pageSearch_data() {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing to list")
            << QStringList() << "" << QStringList() << "No items available";
        QTest::newRow("nothing found")
            << QStringList() << "ab" << QStringList() << "No results for \"ab\"";
        // Blanks count as no filter, so both items stay listed, yet the message for an empty list
        // quotes the typed blanks unchanged. An empty `message` means the empty state must be
        // hidden.
        QTest::newRow("blanks list all")
            << QStringList{"Kg", "Box"} << "  " << QStringList{"Kg", "Box"} << "";
        QTest::newRow("blanks quoted when empty")
            << QStringList() << "  " << QStringList() << "No results for \"  \"";
        // Matching ignores case and looks anywhere in the label: "RICE" finds "Basmati rice" as
        // well as "Rice flour".
        QTest::newRow("capitals") << QStringList{"Basmati rice", "Box", "Rice flour"} << "RICE"
                                  << QStringList{"Basmati rice", "Rice flour"} << "";
    }
    void pageSearch() {
        QFETCH(QStringList, items);
        QFETCH(QString, typed);
        QFETCH(QStringList, shown);
        QFETCH(QString, message);
        AllDropdownSetup setup;
        setup.labels = items;
        AllDropdown page(setup);
        page.resize(400, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        if (!typed.isEmpty()) {
            auto *field = page.searchBox()->findChild<QWidget *>(QStringLiteral("FieldEditor"));
            QTest::keyClicks(field, typed);
        }
        QStringList listed;
        for (int i = 0; i < page.list()->choices()->shownCount(); ++i) {
            // Labels are looked up by source row, so each shown row is mapped back first. After
            // "RICE", shown rows 0 and 1 stand for source rows 0 and 2.
            listed << page.list()->choices()->label(page.list()->choices()->sourceRow(i));
        }
        QCOMPARE(listed, shown);
        QCOMPARE(page.emptyState()->isVisible(), !message.isEmpty());
        if (!message.isEmpty()) {
            QCOMPARE(page.emptyMessage(), message);
        }
    }

    // A field made empty with one item type and filled later with another (as the product
    // form's GST slab is) compares its last choice only with a choice of the same type.
    void itemTypeChangedLater() {
        openForm(600);
        auto *trigger = addTrigger(AllDropdownTriggerParams<QString>{});
        QCOMPARE(trigger->displayLabel(), QStringLiteral("Select"));
        const auto slabs = [](int chosen) {
            return AllDropdownTriggerParams<GstSlab>{.items = kSlabs,
                                                     .itemLabel = slabLabel,
                                                     .selectedItem = kSlabs.at(chosen),
                                                     .title = "Select GST Slab"};
        };
        // This call switches the item type from QString to GstSlab, the next keeps the type and
        // changes the choice. The label has to follow both times.
        trigger->setParams(slabs(2));
        QCOMPARE(trigger->displayLabel(), QStringLiteral("GST 12%"));
        trigger->setParams(slabs(3));
        QCOMPARE(trigger->displayLabel(), QStringLiteral("GST 18%"));
        QVERIFY(trigger->hasSelection());
    }

    // Items are told apart by their labels only: two "Box" rows are one choice.
    void sameLabelIsOneChoice() {
        AllDropdownSetup setup;
        setup.labels = QStringList{"Box", "Kg", "Box"};
        setup.multiple = true;
        // The same choice given twice over: entry 1 is "Kg".
        setup.selectedEntries = {1};
        setup.choiceLabels = {"Kg"};
        AllDropdown page(setup);
        // Tapping the second "Box" marks rows 0 and 2, and tapping the first clears both. "Kg"
        // stays chosen throughout.
        page.tapRow(2);
        QVERIFY(page.list()->choices()->isChosen(0));
        QVERIFY(page.list()->choices()->isChosen(2));
        page.tapRow(0);
        QVERIFY(!page.list()->choices()->isChosen(2));
        QVERIFY(page.list()->choices()->isChosen(1));
    }
};

QTEST_MAIN(ChoiceFieldsTest)
#include "test_choice_fields.moc"
