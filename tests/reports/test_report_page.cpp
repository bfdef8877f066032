/*
 * Drives the report pages through real mouse, key and wheel events, then checks both what the
 * widgets show and which requests the test server recorded. A test usually scripts its replies,
 * opens a page with openFromMore, changes the period with choosePeriod and pick, and reads labels,
 * dynamic properties and recorded queries. A reply has to be scripted before the step that starts
 * its request. The token, the panel state, the selected business and the pinned date are shared by
 * the whole run, so init sets them up before each test row. Requests finish later than the clicks
 * that start them, which is why the checks after a click mostly retry.
 */
#include <QApplication>
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include "core/base/AppPaths.h"
#include "core/container/ProviderContainer.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "core/theme/AppFonts.h"
#include "dashboard/PosMoreScreen.h"
#include "reports/rules/ReportPeriod.h"
#include "reports/screens/ReportPage.h"
#include "reports/screens/ReportPieces.h"
#include "reports/screens/ReportScreens.h"
#include "shared/BillsTestSupport.h"
#include "shared/WidgetWaits.h"
#include "state/AddBusinesProvider.h"
#include "ui/AppDatePickerDialog.h"
#include "ui/Navigator.h"
#include "ui/PanelNavigationProvider.h"

using billstest::queryOf;
using billstest::Script;
using nlohmann::ordered_json;

namespace {

// Used both as the signed-in token and as the key under which the test server keeps scripts and
// recorded requests. The two uses must stay the same value, or the tests would look for requests
// under the wrong key.
const QString kToken = QStringLiteral("report-page-test");
// The date every test here runs on. The expected texts are derived from it: 2026-03-05 for the
// day, 2026-03 for the month, 2026 for the year, and 1 March when the picker moves four days back.
// Another date means changing those strings too.
const QDate kToday(2026, 3, 5);

// Returns the first match that is visible, or null. Visible in Qt's sense includes the ancestors,
// so a child inside a hidden panel is passed over. Without a name, every child of type T is a
// candidate.
template <class T = QWidget>
T *shownChild(QWidget *root, const QString &name = {}) {
    // A null root gives null, so a lookup can be handed the result of an earlier one that found
    // nothing.
    if (root == nullptr) {
        return nullptr;
    }
    for (T *child : root->findChildren<T *>(name)) {
        if (child->isVisible()) {
            return child;
        }
    }
    return nullptr;
}

// Collects the visible matches in the order findChildren gives them. The tests index this list and
// compare it whole against expected texts, so the order matters. Here root must not be null.
template <class T = QWidget>
QList<T *> shownChildren(QWidget *root, const QString &name) {
    QList<T *> shown;
    for (T *child : root->findChildren<T *>(name)) {
        if (child->isVisible()) {
            shown << child;
        }
    }
    return shown;
}

// One wheel notch up at the top of the report: its pull to refresh.
void pullToRefresh(QWidget *page) {
    auto *scroll = page->findChild<QScrollArea *>(QStringLiteral("reportScroll"));
    QVERIFY(scroll);
    // The event goes to the viewport, not to the scroll area itself, since that is the widget
    // under the cursor when a user turns the wheel.
    QWidget *viewport = scroll->viewport();
    const QPointF at(viewport->width() / 2.0, 40);
    // An angle delta of 120 is one notch, and a positive value means up. The pixel delta stays
    // empty, as with a plain mouse wheel.
    QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // sendEvent delivers at once, so the page has handled the wheel when this returns. The reply
    // to the refresh is still to come, so callers wait for the new request.
    QApplication::sendEvent(viewport, &wheel);
}

// Clicks the centre of a widget. If the lookup passed in found nothing, the QVERIFY records the
// failure but returns from this helper only, and the calling test carries on to its next check.
void clickOn(QWidget *widget) {
    QVERIFY(widget);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    widgetwaits::runQueued();
}

// Reads one dynamic property from each widget, keeping the order. A property that was never set
// reads as an empty string, so an empty entry in an expected list covers both unset and empty.
QStringList propertyOf(const QList<QWidget *> &widgets, const char *name) {
    QStringList values;
    for (QWidget *w : widgets) {
        values << w->property(name).toString();
    }
    return values;
}

// A scripted reply whose body comes from a fixture file, held back by delayMs. The other fields of
// Script keep their defaults. The delay lets a test act while a request is still running.
Script fixture(const char *name, int delayMs = 0) {
    Script s;
    s.fixture = QString::fromLatin1(name);
    s.delayMs = delayMs;
    return s;
}

}  // namespace

// The report screen as a user reaches it: from the More menu's report rows, with its period
// changed through the sheet and the pickers, against the test server's report fixtures.
class ReportPageTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Hosts the pages under test. init makes it and cleanup drops it, and otherBodies also
    // replaces it between its three reports, so a page pointer is used only until the next reset.
    std::unique_ptr<Navigator> m_nav;

    // Read from the application-wide container, so the same provider serves every test and keeps
    // its state between them unless it is reset.
    PanelNavigationProvider *panel() const { return appContainer().read(panelNavProvider); }
    AddBusinesProvider *business() const { return appContainer().read(addBusinesProvider); }

    // The requests recorded for a route under this token, in the order they were made: tests take
    // back() as the newest and size() as the count.
    ordered_json seen(const char *route) const {
        return billstest::seen(kToken, QString::fromLatin1(route));
    }

    // Saves a picture of the whole navigator. The folder macro must expand to a string literal,
    // because it is joined with "/" at compile time. The folder is made first, since saving an
    // image does not create it.
    void shoot(const QString &name) {
        QVERIFY(widgetwaits::laidOut(m_nav.get()));
        QDir().mkpath(QStringLiteral(TANDIRO_REPORT_SHOTS));
        QVERIFY(m_nav->grab().save(QStringLiteral(TANDIRO_REPORT_SHOTS "/") + name + ".png"));
    }

    // The More menu's row clicked; the page it put on the panel stack shown as the detail
    // pane would, once its first load ended.
    ReportPage *openFromMore(const QString &row, const QString &pageName, int width = 1280) {
        // The width is set before anything is built, so the menu and the page are laid out for it
        // from the start.
        m_nav->resize(width, 1000);
        // Made outside the builder so the test keeps a pointer to search in. The builder just
        // hands over this same object and ignores the parent it is given.
        auto *more = new PosMoreScreen();
        m_nav->pushPage(QStringLiteral("PosMoreScreen"), [more](QWidget *) { return more; });
        if (!QTest::qWaitFor([more] { return more->isVisible(); }, 3000)) {
            return nullptr;
        }
        QWidget *tile = shownChild(more, QStringLiteral("MoreRow:") + row);
        if (tile == nullptr) {
            qWarning("no More row %s", qPrintable(row));
            return nullptr;
        }
        // The menu may be taller than the window, so the row is scrolled into view and the layouts
        // are applied before its centre is used as the click point.
        more->scrollArea()->ensureWidgetVisible(tile);
        widgetwaits::applyLayouts();
        QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
        // The click has to lead through the panel's own navigation. Waiting for the entry's name
        // proves that the row opened the right report, and the warning below names the page that
        // came up instead.
        if (!QTest::qWaitFor(
                [this, &pageName] {
                    return panel()->current() && panel()->current()->name == pageName;
                },
                widgetwaits::kTimeoutMs)) {
            qWarning("the panel shows %s",
                     panel()->current() ? qPrintable(panel()->current()->name) : "nothing");
            return nullptr;
        }
        // The cast gives null when the panel entry is some other widget, and the caller's QVERIFY
        // then fails instead of the test running on the wrong type.
        auto *page = qobject_cast<ReportPage *>(panel()->current()->screen.data());
        if (page == nullptr) {
            return nullptr;
        }
        m_nav->pushPage(pageName, [page](QWidget *) { return page; });
        // Both conditions are needed. No fetch is running before the first one starts either, so
        // the running count alone would let the wait end before the page had asked for anything.
        if (!QTest::qWaitFor(
                [page] { return page->fetchesStarted() > 0 && page->fetchesRunning() == 0; },
                5000)) {
            qWarning("the first load did not end");
            return nullptr;
        }
        // A page without a finished layout is reported as null too, so callers can click on what
        // they get back without waiting again.
        return widgetwaits::laidOut(page) ? page : nullptr;
    }

    // "Change", then the sheet's row of range.
    bool choosePeriod(ReportPage *page, const QString &range) {
        // The button belongs to the page, but the sheet it opens is looked for under the whole
        // navigator, as it need not be a child of the page.
        clickOn(shownChild<QPushButton>(page, QStringLiteral("changePeriod")));
        QWidget *row = nullptr;
        // The condition stores the row as it finds it, so the widget that ended the wait is the
        // one clicked below.
        if (!QTest::qWaitFor(
                [&] { return (row = shownChild(m_nav.get(), "periodRow:" + range)) != nullptr; },
                3000)) {
            return false;
        }
        // Returns once the row is clicked, not once the reply is in, so callers wait for the
        // request, the label or the loading state themselves. For "Custom Range" the date pickers
        // come next and pick handles them.
        QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
        return true;
    }

    // Waits up to three seconds for a visible date picker. It looks through the top-level windows
    // first and then inside the navigator, so it works whether the dialog is a window of its own
    // or embedded. Null means that none appeared.
    AppDatePickerDialog *picker() {
        AppDatePickerDialog *dialog = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                for (QWidget *top : QApplication::topLevelWidgets()) {
                    if (auto *d = qobject_cast<AppDatePickerDialog *>(top); d && d->isVisible()) {
                        dialog = d;
                    }
                }
                if (dialog == nullptr) {
                    dialog = shownChild<AppDatePickerDialog>(m_nav.get());
                }
                return dialog != nullptr;
            },
            3000);
        return dialog;
    }

    // Days moved with the arrow keys on the calendar, then OK or Cancel.
    bool pick(int days, bool accept) {
        AppDatePickerDialog *dialog = picker();
        if (dialog == nullptr) {
            return false;
        }
        // The calendar keeps its days in an inner table view, and the arrow keys must go there to
        // move the selected day.
        auto *view = dialog->calendar()->findChild<QTableView *>();
        view->setFocus();
        // One key press moves one day: days = -4 from 5 March presses Left four times and lands on
        // 1 March, while 0 leaves the picker's own start date selected.
        for (int i = 0; i < qAbs(days); ++i) {
            QTest::keyClick(view, days < 0 ? Qt::Key_Left : Qt::Key_Right);
        }
        // With accept false the dialog is cancelled, and whatever the arrow keys moved to is
        // dropped with it.
        QPushButton *button =
            dialog->buttons()->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
        QTest::mouseClick(button, Qt::LeftButton);
        widgetwaits::runQueued();
        return true;
    }

    // The period text as shown. The page must already have its label, as the lookup is not checked
    // for null.
    static QString label(ReportPage *page) {
        return page->findChild<QLabel *>(QStringLiteral("periodLabel"))->text();
    }

private Q_SLOTS:
    void initTestCase() {
        // The preferences file lives in this temporary folder, so its creation is checked before
        // anything is written there and the user's own preferences stay out of the run.
        QVERIFY(m_dir.isValid());
        PrefStore::init(m_dir.filePath("preferences.json"));
        // Stored after PrefStore::init, so the token goes into the temporary file.
        PrefUtils::setToken(kToken);
        // Assets and fonts are found through two environment variables, TANDIRO_ASSETS and
        // TANDIRO_BIN, which whoever starts the test has to set. An unset one reads as empty text.
        AppPaths::setAssetsDirectory(qEnvironmentVariable("TANDIRO_ASSETS"));
        AppFonts::loadFaces(qEnvironmentVariable("TANDIRO_BIN") +
                            QStringLiteral("/data/assets/fonts"));
        // Done once for the run and before any page is opened, as the More rows reach the report
        // pages through the panel's navigation.
        ReportScreens::registerReportScreens();
    }

    // Runs before every test and every data row. The date is pinned and the server's scripts and
    // records are cleared before a page exists, so the first load already sees 5 March and the
    // request counts begin at nothing.
    void init() {
        reportclock::setToday([] { return kToday; });
        billstest::reset(kToken);
        MybusinessDatum datum;
        datum.id = 9;  // the record's own id, never sent as the business
        datum.business_id = 57;
        // This is the id the requests must carry: eachReportFromItsMoreRow expects business_id 57
        // in the query. Having two different ids in the record shows up a mix-up of the two.
        commontest::Done selected;
        business()->setSelectedBusiness(datum, selected.completion());
        // Selecting a business completes later, so the test waits here. A page opened earlier
        // could ask for its report without the business.
        QVERIFY(selected.wait());
        // A clock that jumps on every reading: 1,000,000 first, then 2,000,000 and so on. The
        // counter is static, so it goes on rising from one test to the next and no two navigations
        // read the same time.
        panel()->setClock([] {
            static std::int64_t now = 0;
            return now += 1'000'000;
        });
        panel()->reset();
        m_nav = std::make_unique<Navigator>();
        m_nav->show();
    }
    void cleanup() {
        // The widgets go first, while the panel still holds its state. Only then is the panel
        // emptied and the pinned date taken away, so nothing on screen outlives the state it was
        // built from.
        m_nav.reset();
        panel()->reset();
        reportclock::setToday({});
    }

    // Each report from its More row: today at first, then this month, a custom range
    // picked with the keys and back to today, each asked of the summary and the entries.
    void eachReportFromItsMoreRow_data() {
        // pageName must equal the name of the panel entry the row opens, and summary and entries
        // are the two server routes whose queries are checked. The row tag also ends up in the
        // screenshot names.
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("pageName");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("entries");
        QTest::newRow("sales") << "Sale Reports"
                               << "SaleReports"
                               << "Sale Period"
                               << "salereport"
                               << "sale/entries";
        QTest::newRow("purchases") << "Purchase Reports"
                                   << "PurchaseReports"
                                   << "Purchase Period"
                                   << "purchase/report"
                                   << "purchase/entries";
        QTest::newRow("sale returns") << "Sale Return Reports"
                                      << "SaleReturnReports"
                                      << "Sale Return Period"
                                      << "salereturn/report"
                                      << "salereturn/entries";
        QTest::newRow("purchase returns") << "Purchase Return Reports"
                                          << "PurchaseReturnReports"
                                          << "Purchase Return Period"
                                          << "purchasereturn/report"
                                          << "purchasereturn/entries";
    }
    void eachReportFromItsMoreRow() {
        QFETCH(QString, row);
        QFETCH(QString, pageName);
        QFETCH(QString, title);
        QFETCH(QString, summary);
        QFETCH(QString, entries);
        ReportPage *page = openFromMore(row, pageName);
        QVERIFY(page);
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("periodTitle"))->text(), title);
        QCOMPARE(label(page), QStringLiteral("Today • 05 Mar 2026"));
        // Asks for the record anew on each call, so the retrying checks below see requests that
        // arrive while they wait. With none recorded it gives a null value, since back() on an
        // empty array is not allowed.
        const auto last = [&](const QString &route) {
            const ordered_json all = billstest::seen(kToken, route);
            return all.empty() ? ordered_json() : all.back();
        };
        // No retry is needed for this first round, because openFromMore returns only after the
        // first load has ended.
        QCOMPARE(queryOf(last(summary), "date"), QStringLiteral("2026-03-05"));
        QCOMPARE(queryOf(last(summary), "business_id"), QStringLiteral("57"));
        QCOMPARE(queryOf(last(entries), "date"), QStringLiteral("2026-03-05"));
        QCOMPARE(queryOf(last(entries), "page"), QStringLiteral("1"));
        // The data tag goes into the file name, so the "sale returns" row is saved as "report-sale
        // returns-1280.png" and the four rows do not overwrite each other.
        shoot(QStringLiteral("report-") + QString::fromLatin1(QTest::currentDataTag()) +
              QStringLiteral("-1280"));

        QVERIFY(choosePeriod(page, QStringLiteral("This Month")));
        // Summary and entries are separate requests, so each is waited for on its own. Both have
        // to be in before the summary requests are counted below.
        QTRY_COMPARE(queryOf(last(summary), "month"), QStringLiteral("2026-03"));
        QTRY_COMPARE(queryOf(last(entries), "month"), QStringLiteral("2026-03"));
        QCOMPARE(label(page), QStringLiteral("Mar 2026"));

        // The count before the custom range. Compared with asked + 1 later, it shows that the two
        // pickers together cause one request and that choosing the start date alone causes none.
        const size_t asked = billstest::seen(kToken, summary).size();
        QVERIFY(choosePeriod(page, QStringLiteral("Custom Range")));
        QVERIFY(pick(-4, true));  // 1 March
        QVERIFY(pick(2, true));   // the end picker starts at the start: 3 March
        QTRY_COMPARE(billstest::seen(kToken, summary).size(), asked + 1);
        QCOMPARE(queryOf(last(summary), "from_date"), QStringLiteral("2026-03-01"));
        QCOMPARE(queryOf(last(summary), "to_date"), QStringLiteral("2026-03-03"));
        // The entries go out as a request of their own and may be recorded later than the summary,
        // hence the retry here after the plain checks above.
        QTRY_COMPARE(queryOf(last(entries), "to_date"), QStringLiteral("2026-03-03"));
        QCOMPARE(label(page), QStringLiteral("01 Mar 2026 - 03 Mar 2026"));

        // Cancelling the second picker keeps the range and asks nothing.
        QVERIFY(choosePeriod(page, QStringLiteral("Custom Range")));
        QVERIFY(pick(-1, true));
        QVERIFY(pick(0, false));
        QTest::qWait(200);  // nothing is to be asked: a bounded look
        // Still the one request of the finished range. The start accepted in the first picker must
        // not be kept when the second is cancelled, which the label below confirms.
        QCOMPARE(billstest::seen(kToken, summary).size(), asked + 1);
        QCOMPARE(label(page), QStringLiteral("01 Mar 2026 - 03 Mar 2026"));

        QVERIFY(choosePeriod(page, QStringLiteral("Today")));
        QTRY_COMPARE(queryOf(last(summary), "date"), QStringLiteral("2026-03-05"));
        QCOMPARE(label(page), QStringLiteral("Today • 05 Mar 2026"));
        // The loading state has to be gone before the window is narrowed, so the 400 pixel picture
        // shows figures and not a page still waiting.
        QTRY_VERIFY(shownChild(page, QStringLiteral("summaryLoading")) == nullptr);
        m_nav->resize(400, 1000);
        shoot(QStringLiteral("report-") + QString::fromLatin1(QTest::currentDataTag()) +
              QStringLiteral("-400"));
    }

    // "Today" and "All Returns" put today back and reload; another chip only moves the
    // highlight; a pull keeps the chip and the period.
    void returnChips() {
        ReportPage *page = openFromMore(QStringLiteral("Sale Return Reports"),
                                        QStringLiteral("SaleReturnReports"));
        QVERIFY(page);
        QVERIFY(choosePeriod(page, QStringLiteral("This Month")));
        QTRY_COMPARE(label(page), QStringLiteral("Mar 2026"));
        // Wait for the month's load to end, so the count taken next is settled and the chip's own
        // request is the only one that can add to it.
        QTRY_VERIFY(shownChild(page, QStringLiteral("summaryLoading")) == nullptr);
        size_t asked = seen("salereturn/report").size();
        clickOn(shownChild(page, QStringLiteral("chip:Today")));
        QTRY_COMPARE(seen("salereturn/report").size(), asked + 1);
        QCOMPARE(queryOf(seen("salereturn/report").back(), "date"), QStringLiteral("2026-03-05"));
        QCOMPARE(label(page), QStringLiteral("Today • 05 Mar 2026"));
        QTRY_VERIFY(shownChild(page, QStringLiteral("summaryLoading")) == nullptr);

        // Counted afresh. This value then stays the base for the rest of the test: no change for
        // the plain chip, one more for "This Year", two more after the pull.
        asked = seen("salereturn/report").size();
        clickOn(shownChild(page, QStringLiteral("chip:Cash Refunds")));
        QTest::qWait(200);  // nothing is to be asked: a bounded look
        QCOMPARE(seen("salereturn/report").size(), asked);
        // "Cash Refunds" has index 2. The highlight moves although nothing was asked, and it must
        // still be 2 after the period change and the pull.
        QCOMPARE(page->selectedChip(), 2);

        QVERIFY(choosePeriod(page, QStringLiteral("This Year")));
        QTRY_COMPARE(seen("salereturn/report").size(), asked + 1);
        // The load for the year must end before the pull, so the second extra request can only
        // come from the wheel.
        QTRY_VERIFY(shownChild(page, QStringLiteral("summaryLoading")) == nullptr);
        pullToRefresh(page);
        QTRY_COMPARE(seen("salereturn/report").size(), asked + 2);
        // The query shows what the pull asked for: the year that was chosen, not the page's
        // starting period of today.
        QCOMPARE(queryOf(seen("salereturn/report").back(), "year"), QStringLiteral("2026"));
        QCOMPARE(page->selectedChip(), 2);
        QCOMPARE(label(page), QStringLiteral("Year 2026"));

        clickOn(shownChild(page, QStringLiteral("chip:All Returns")));
        // Checked on the entries route this time, so the chip is seen to reload the list as well
        // as the figures. The earlier loads guarantee that there is a last request to read.
        QTRY_COMPARE(queryOf(seen("salereturn/entries").back(), "date"),
                     QStringLiteral("2026-03-05"));
        QCOMPARE(label(page), QStringLiteral("Today • 05 Mar 2026"));
    }

    // Two quick "Load more" clicks ask once; page 2 is appended; the entry cards and the
    // eye that opens the bill.
    void entriesPageOnAndOpen() {
        // Scripts for one route are used up in order: the first answers the page's opening load,
        // the one below answers "Load more".
        QVERIFY(billstest::script(kToken, "sale/entries",
                                  fixture("report_entries/entries_page1.json")));
        // The 400 ms delay keeps the request for page 2 running while the second click arrives.
        // With an immediate reply the double click would prove nothing.
        QVERIFY(billstest::script(kToken, "sale/entries",
                                  fixture("report_entries/entries_page2.json", 400)));
        ReportPage *page =
            openFromMore(QStringLiteral("Sale Reports"), QStringLiteral("SaleReports"));
        QVERIFY(page);
        QTRY_COMPARE(shownChildren(page, QStringLiteral("entryTile")).size(), 3);
        const QList<QWidget *> tiles = shownChildren(page, QStringLiteral("entryTile"));
        const auto text = [](QWidget *tile, const char *name) {
            auto *l = tile->findChild<QLabel *>(QString::fromLatin1(name));
            return l ? l->text() : QStringLiteral("<none>");
        };
        QCOMPARE(text(tiles[0], "entrySub"), QStringLiteral("05 Mar 2026 • 02:05 PM • 9876543210"));
        QCOMPARE(text(tiles[0], "entryPill"), QStringLiteral("completed"));
        QCOMPARE(text(tiles[0], "entryDue"), QStringLiteral("Due: ₹860"));
        QCOMPARE(text(tiles[0], "entryRefund"), QStringLiteral("<none>"));  // a sale report
        QCOMPARE(text(tiles[0], "entryReason"), QStringLiteral("<none>"));
        QCOMPARE(text(tiles[1], "entryParty"), QStringLiteral("Walk-in Customer"));
        QCOMPARE(text(tiles[1], "entryInitial"), QStringLiteral("W"));
        QCOMPARE(text(tiles[1], "entrySub"), QStringLiteral("05 Mar 2026 • 12:15 AM"));
        QCOMPARE(text(tiles[1], "entryPill"), QStringLiteral("refunded"));
        // The colour is read from a property of the pill and compared with the shared constant, so
        // a changed shade is no failure but a swapped colour is: "refunded" takes the green,
        // "partial" the orange.
        QCOMPARE(tiles[1]->findChild<QLabel *>("entryPill")->property("colour").toString(),
                 QString::fromLatin1(reportpieces::kReportGreen));
        QCOMPARE(text(tiles[2], "entrySub"), QStringLiteral("yesterday"));
        QCOMPARE(text(tiles[2], "entryPill"), QStringLiteral("partial"));
        QCOMPARE(tiles[2]->findChild<QLabel *>("entryPill")->property("colour").toString(),
                 QString::fromLatin1(reportpieces::kReportOrange));

        auto *more = shownChild<QPushButton>(page, QStringLiteral("loadMore"));
        QVERIFY(more);
        // Two clicks in a row with no wait between them, so the second one lands before the
        // delayed reply to the first.
        QTest::mouseClick(more, Qt::LeftButton);
        QTest::mouseClick(more, Qt::LeftButton);
        QTRY_COMPARE(shownChildren(page, QStringLiteral("entryTile")).size(), 4);
        // One request for the opening load and one for page 2. Had both clicks been let through,
        // there would be three.
        QCOMPARE(seen("sale/entries").size(), size_t(2));
        QCOMPARE(queryOf(seen("sale/entries").back(), "page"), QStringLiteral("2"));
        // With the second page in there is nothing more to load, so the button must disappear.
        QTRY_VERIFY(shownChild(page, QStringLiteral("loadMore")) == nullptr);
        shoot(QStringLiteral("report-entries"));

        // Looked up again instead of taken from the tiles list above, because that list was made
        // before the page was appended.
        QWidget *first = shownChildren(page, QStringLiteral("entryTile")).first();
        QWidget *eye = first->findChild<QWidget *>(QStringLiteral("BillActionsView"));
        QVERIFY(eye);
        page->findChild<QScrollArea *>(QStringLiteral("reportScroll"))->ensureWidgetVisible(eye);
        widgetwaits::applyLayouts();
        // The list's ground leaves the tiles out: a tile paints it under its own corners.
        {
            QWidget *viewport =
                page->findChild<QScrollArea *>(QStringLiteral("reportScroll"))->viewport();
            // The viewport is painted into an image so single pixels can be read. This catches a
            // wrong background that no property would reveal.
            const QImage shown = viewport->grab().toImage();
            // The four corner pixels of the tile. The last column and row are at width - 1 and
            // height - 1, since width and height themselves lie just outside.
            for (const QPoint corner :
                 {QPoint(0, 0), QPoint(first->width() - 1, 0), QPoint(0, first->height() - 1),
                  QPoint(first->width() - 1, first->height() - 1)}) {
                const QPoint at = first->mapTo(viewport, corner);
                // A tile can be partly scrolled out of view, and a corner outside the viewport has
                // no pixel in the picture, so it is left out.
                if (viewport->rect().contains(at)) {
                    QCOMPARE(shown.pixelColor(at), QColor(Qt::white));
                }
            }
        }
        clickOn(eye);
        // The panel can be without a current entry while the click is being handled, so that is
        // tested before its name is read.
        QTRY_VERIFY(panel()->current() &&
                    panel()->current()->name == QLatin1String("BillInvoiceScreen"));
    }

    // A failed request for a new period shows the empty state, not the last period's
    // figures; of two quick changes whose first reply comes last, the second is stored.
    void staleFiguresNeverShow() {
        ReportPage *page =
            openFromMore(QStringLiteral("Purchase Reports"), QStringLiteral("PurchaseReports"));
        QVERIFY(page);
        // The figures must be on screen first, otherwise there would be nothing stale for the
        // failed request to leave behind.
        QTRY_VERIFY(shownChild(page, QStringLiteral("purchaseBody")) != nullptr);
        Script failure;
        failure.status = 500;
        failure.body = {{"status", false}, {"message", "Server down"}};
        // Both routes fail, as the change of period asks both. With only the summary failing, the
        // entry list could still be filled.
        QVERIFY(billstest::script(kToken, "purchase/report", failure));
        QVERIFY(billstest::script(kToken, "purchase/entries", failure));
        QVERIFY(choosePeriod(page, QStringLiteral("This Month")));
        // Waits for both together: the loading state gone and the empty state shown. Either alone
        // could hold at a moment when the page has not settled.
        QTRY_VERIFY(shownChild(page, QStringLiteral("summaryLoading")) == nullptr &&
                    shownChild(page, QStringLiteral("emptyState")) != nullptr);
        QVERIFY(shownChild(page, QStringLiteral("purchaseBody")) == nullptr);
        QCOMPARE(shownChild(page, QStringLiteral("emptyState"))->property("message").toString(),
                 QStringLiteral("No purchase report data available for this period."));
        QVERIFY(shownChildren(page, QStringLiteral("entryTile")).isEmpty());
        QVERIFY(shownChild(page, QStringLiteral("entriesEmpty")) != nullptr);

        // A single slow reply, used up by the next request, which is the one for "Today". The
        // request for "This Year" right after it gets the server's default reply without the
        // delay, so the replies arrive in the opposite order.
        QVERIFY(billstest::script(kToken, "purchase/report",
                                  fixture("reports/purchase_report_vendors.json", 700)));
        QVERIFY(choosePeriod(page, QStringLiteral("Today")));
        QVERIFY(choosePeriod(page, QStringLiteral("This Year")));
        // The opening load, "This Month", "Today" and "This Year" make four. The slow first change
        // does not keep the second from being asked.
        QTRY_COMPARE(seen("purchase/report").size(), size_t(4));
        // 900 ms is longer than the scripted 700 ms, so the overtaken reply has had time to arrive
        // and do harm before the state is looked at.
        QTest::qWait(900);  // the late reply of "Today" has come and gone: a bounded look
        QCOMPARE(QString::fromStdString(business()->purchaseReportFilters().dump()),
                 QStringLiteral(R"({"year":"2026"})"));
        QVERIFY(!business()->purchaseReportLoading());
        QTRY_VERIFY(shownChild(page, QStringLiteral("purchaseBody")) != nullptr);
        // The row count tells the two replies apart: the delayed vendors fixture draws five vendor
        // pills in otherBodies, while the default reply gives two rows.
        QVERIFY(shownChildren(page, QStringLiteral("vendorRow")).size() == 2);  // the default
    }

    // The sale body from a mixed fixture: the pay tiles, an expanded UPI tile, bars below 1
    // and loose categories.
    void saleBody() {
        QVERIFY(billstest::script(kToken, "salereport", fixture("reports/sale_report_mixed.json")));
        ReportPage *page =
            openFromMore(QStringLiteral("Sale Reports"), QStringLiteral("SaleReports"));
        QVERIFY(page);
        QWidget *grid = nullptr;
        // The grid is assigned inside the retried condition, so the pointer used below is the one
        // found on the last attempt.
        QTRY_VERIFY((grid = shownChild(page, QStringLiteral("paymentModeGrid"))) != nullptr);
        QStringList tiles;
        // Label and value are joined into one text, so an amount under the wrong label fails.
        // Order counts as well, and the two "Other" tiles stay separate instead of being added up.
        for (QWidget *tile : shownChildren(grid, QStringLiteral("tagStat"))) {
            tiles << tile->property("label").toString() + QLatin1Char('=') +
                         tile->property("value").toString();
        }
        QCOMPARE(tiles, QStringList({"Cash Sales=₹1,501", "UPI/QR=₹3,701", "Other=₹300",
                                     "Other=₹4,000", "Bank=₹5,919", "Customer Dues=₹1,500"}));
        // The single payments behind a tile are hidden until it is opened.
        QVERIFY(shownChildren(page, QStringLiteral("paySub")).isEmpty());
        // Cash has three rows but shows as an expandable tile too; the UPI one is clicked.
        // The tile is looked up afresh each time: a new reply of the report draws it anew.
        const auto upiTile = [page]() -> ExpandablePayTile * {
            QWidget *shown = shownChild(page, QStringLiteral("paymentModeGrid"));
            if (shown == nullptr) {
                return nullptr;  // made anew while the report comes again
            }
            for (QWidget *tile : shownChildren(shown, QStringLiteral("expandablePayTile"))) {
                // The tile is told by its label, because Cash is expandable too and shares the
                // same object name.
                if (tile->property("label") == QStringLiteral("UPI/QR")) {
                    return qobject_cast<ExpandablePayTile *>(tile);
                }
            }
            return nullptr;
        };
        // An empty rectangle means the tile is not laid out yet, and a click on its centre would
        // miss the header.
        QTRY_VERIFY(upiTile() && !upiTile()->rect().isEmpty());
        clickOn(upiTile()->findChild<QWidget *>(QStringLiteral("payTileHeader")));
        QTRY_VERIFY(upiTile() && upiTile()->expanded());
        QList<QWidget *> subs = shownChildren(upiTile(), QStringLiteral("paySub"));
        QCOMPARE(propertyOf(subs, "label"), QStringList({"PhonePe", "owner@okaxis"}));
        // The second payment is known by its UPI id alone. The id has become the label, so nothing
        // is left for the detail.
        QCOMPARE(propertyOf(subs, "detail"), QStringList({"shop@ybl", ""}));

        // Pulled to refresh: the report comes again and the opened tile stays open.
        const ExpandablePayTile *before = upiTile();
        // A script answers one request, so the fixture is set again for the refresh. Otherwise the
        // default reply would come and the figures would differ.
        QVERIFY(billstest::script(kToken, "salereport", fixture("reports/sale_report_mixed.json")));
        const auto asked = seen("salereport").size();
        pullToRefresh(page);
        QTRY_COMPARE(seen("salereport").size(), asked + 1);
        // The old pointer is only compared, never followed, as its tile may be gone by now. A
        // different address shows that the grid was drawn anew, so the check below is about
        // remembered state and not the untouched widget.
        QTRY_VERIFY(upiTile() && upiTile() != before);
        QVERIFY(upiTile()->expanded());
        subs = shownChildren(upiTile(), QStringLiteral("paySub"));
        QCOMPARE(propertyOf(subs, "label"), QStringList({"PhonePe", "owner@okaxis"}));

        // The lists below the summary card come a turn or more after it.
        QTRY_COMPARE(propertyOf(shownChildren(page, QStringLiteral("rankedRow")), "amount"),
                     QStringList({"₹1,100", "₹1,000"}));
        QList<double> bars;
        for (auto *bar : shownChildren<ReportShareBar>(page, QStringLiteral("shareBar"))) {
            bars << bar->fraction();
        }
        // The largest bar stays at 0.5. Amounts below 1 are not stretched to a full bar; shiftBars
        // in the rules test has the same case with its numbers.
        QCOMPARE(bars, QList<double>({0.5, 0.25}));
        const QList<QWidget *> categories = shownChildren(page, QStringLiteral("productRow"));
        // The fixture mixes full, partial and nameless categories. The nameless one falls back to
        // "Category", and a missing amount or count leaves an empty text, not a zero.
        QCOMPARE(propertyOf(categories, "name"),
                 QStringList({"Grocery", "Dairy", "Snacks", "Category"}));
        QCOMPARE(propertyOf(categories, "amount"), QStringList({"₹1,200", "", "", "₹100"}));
        QCOMPARE(propertyOf(categories, "sub"),
                 QStringList({"12 Items sold", "4 Items sold", "", ""}));
        QCOMPARE(propertyOf(shownChildren(page, QStringLiteral("rankedRow")), "amount"),
                 QStringList({"₹1,100", "₹1,000"}));
        shoot(QStringLiteral("report-sale-mixed"));
    }

    // The purchase and return bodies from their fixtures.
    void otherBodies() {
        // Three reports are checked one after the other. Each gets its own scripted fixture, and
        // the window and the panel are made anew in between.
        QVERIFY(billstest::script(kToken, "purchase/report",
                                  fixture("reports/purchase_report_vendors.json")));
        ReportPage *purchases =
            openFromMore(QStringLiteral("Purchase Reports"), QStringLiteral("PurchaseReports"));
        QVERIFY(purchases);
        QTRY_VERIFY(shownChild(purchases, QStringLiteral("purchaseBody")) != nullptr);
        QStringList pills;
        for (auto *pill : shownChildren<QLabel>(purchases, QStringLiteral("vendorPill"))) {
            // Text and colour are joined, so a right text in the wrong colour fails. A status
            // keeps the letters it came with, but "FULLY PAID" is as green as "Fully Paid"; the
            // row without a usable status shows what is due.
            pills << pill->text() + QLatin1Char('/') + pill->property("colour").toString();
        }
        QCOMPARE(pills,
                 QStringList({"Fully Paid/#16A34A", "Due ₹1,500/#FF8D28", "FULLY PAID/#16A34A",
                              "Fully Paid/#16A34A", "Partially Paid/#FF8D28"}));
        QStringList boxes;
        for (QWidget *box : shownChildren(purchases, QStringLiteral("miniStatBox"))) {
            boxes << box->property("value").toString() + QLatin1Char('|') +
                         box->property("subtext").toString();
        }
        QCOMPARE(boxes,
                 QStringList({"30 Products|Across 8 Products", "₹611|Input Credit Claimable"}));
        shoot(QStringLiteral("report-purchase-vendors"));
        // The same order as in cleanup: the window first, then the panel state. The pinned date
        // and the selected business stay, so the next report can be opened straight away.
        m_nav.reset();
        panel()->reset();
        m_nav = std::make_unique<Navigator>();
        m_nav->show();

        QVERIFY(billstest::script(kToken, "salereturn/report",
                                  fixture("reports/sale_return_reasons.json")));
        ReportPage *returns = openFromMore(QStringLiteral("Sale Return Reports"),
                                           QStringLiteral("SaleReturnReports"));
        QVERIFY(returns);
        QTRY_VERIFY(shownChild(returns, QStringLiteral("returnBody")) != nullptr);
        const QList<QWidget *> reasons = shownChildren(returns, QStringLiteral("breakdownRow"));
        // Percentages are rounded and kept between 0 and 100. The reasonShares rows of the rules
        // test show the same limits: 35.5 gives 36, 140 gives 100, and -5 or a missing value gives
        // 0.
        QCOMPARE(propertyOf(reasons, "percent"), QStringList({"36%", "100%", "0%", "0%"}));
        QStringList units;
        for (QWidget *tile : shownChildren(returns, QStringLiteral("tagStat"))) {
            units << tile->property("value").toString();
        }
        QCOMPARE(units, QStringList({"0 Units", "0 Units"}));  // no stock block
        shoot(QStringLiteral("report-sale-return-reasons"));
        m_nav.reset();
        panel()->reset();
        m_nav = std::make_unique<Navigator>();
        m_nav->show();

        QVERIFY(billstest::script(kToken, "purchasereturn/report",
                                  fixture("reports/purchase_return_bare.json")));
        ReportPage *bare = openFromMore(QStringLiteral("Purchase Return Reports"),
                                        QStringLiteral("PurchaseReturnReports"));
        QVERIFY(bare);
        QTRY_VERIFY(shownChild(bare, QStringLiteral("returnBody")) != nullptr);
        QStringList values;
        for (QWidget *tile : shownChildren(bare, QStringLiteral("tagStat"))) {
            values << tile->property("value").toString();
        }
        // Figures the reply does not give are shown as zero with their unit. The breakdown card,
        // which would have no rows, is left out altogether, while the total still appears.
        QCOMPARE(values, QStringList({"0 Items", "0 Notes"}));
        QVERIFY(shownChild(bare, QStringLiteral("breakdownCard")) == nullptr);
        QCOMPARE(bare->findChild<QLabel *>(QStringLiteral("returnTotal"))->text(),
                 QStringLiteral("₹8,000"));
    }

    // A reply without data gives each body's own message; a summary with empty lists shows
    // the summary card with "Customer Dues" alone.
    void emptyBodies_data() {
        // The messages are not built from one pattern: the two return reports say "return data"
        // where the others say "report data", so each row carries its full text.
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("pageName");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("message");
        QTest::newRow("sales") << "Sale Reports"
                               << "SaleReports"
                               << "salereport"
                               << "No sale report data available for this period.";
        QTest::newRow("purchases") << "Purchase Reports"
                                   << "PurchaseReports"
                                   << "purchase/report"
                                   << "No purchase report data available for this period.";
        QTest::newRow("sale returns") << "Sale Return Reports"
                                      << "SaleReturnReports"
                                      << "salereturn/report"
                                      << "No sale return data available for this period.";
        QTest::newRow("purchase returns") << "Purchase Return Reports"
                                          << "PurchaseReturnReports"
                                          << "purchasereturn/report"
                                          << "No purchase return data available for this period.";
    }
    void emptyBodies() {
        QFETCH(QString, row);
        QFETCH(QString, pageName);
        QFETCH(QString, route);
        QFETCH(QString, message);
        Script none;
        // A successful reply that has no data at all, which differs from the failed request in
        // staleFiguresNeverShow but must also end in the empty state.
        none.body = {{"status", true}, {"message", "ok"}};
        QVERIFY(billstest::script(kToken, route, none));
        ReportPage *page = openFromMore(row, pageName);
        QVERIFY(page);
        QTRY_VERIFY(shownChild(page, QStringLiteral("emptyState")) != nullptr);
        QCOMPARE(shownChild(page, QStringLiteral("emptyState"))->property("message").toString(),
                 message);
        if (route == QLatin1String("salereport")) {
            Script lists;
            // There is data this time, but with a single count and no lists. The doubled braces
            // make JSON objects out of one key and value each.
            lists.body = {{"status", true}, {"data", {{"summary", {{"total_transactions", 3}}}}}};
            QVERIFY(billstest::script(kToken, route, lists));
            // Today is already the chosen period. Choosing it again asks the server once more,
            // which fetches the second script.
            QVERIFY(choosePeriod(page, QStringLiteral("Today")));
            QWidget *grid = nullptr;
            QTRY_VERIFY((grid = shownChild(page, QStringLiteral("paymentModeGrid"))) != nullptr);
            // Dues have a tile even when there are no payments, so the grid is not empty. The time
            // slots have no such fixed row and must be missing.
            QCOMPARE(propertyOf(shownChildren(grid, QStringLiteral("tagStat")), "label"),
                     QStringList({"Customer Dues"}));
            QVERIFY(shownChild(page, QStringLiteral("timeSlotRow")) == nullptr);
        }
    }
};

// Widgets need a QApplication, which this main creates. The moc include after it must stay,
// because a Q_OBJECT class is declared in this source file itself.
QTEST_MAIN(ReportPageTest)
#include "test_report_page.moc"
