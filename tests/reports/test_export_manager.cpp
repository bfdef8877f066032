/*
 * Drives the export manager through its widgets and checks both what it shows and what it asked of
 * the test server. A test scripts the server's replies under one token, opens the manager, clicks
 * or scrolls, then reads the recorded requests back by route. Screens pushed on the panel are
 * moved by hand into a Navigator window, so going back means popping both stacks. Polling runs on
 * a manual clock, while searches, delayed replies and page loads take real time and are waited
 * for. The setup before each test clears the server's record, which the helpers that open a
 * manager depend on.
 */
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include "components/LoadFailed.h"
#include "core/base/AppPaths.h"
#include "core/container/ProviderContainer.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "dashboard/DesktopLinks.h"
#include "dashboard/PosMoreScreen.h"
#include "reports/ExportScreensTestSupport.h"
#include "reports/rules/ExportFiles.h"
#include "reports/rules/ReportPeriod.h"
#include "reports/screens/ExportDownloadManagerPage.h"
#include "reports/screens/NewExportSheet.h"
#include "reports/screens/PdfViewerScreen.h"
#include "reports/screens/ReportPage.h"
#include "reports/screens/ReportScreens.h"
#include "shared/BillsTestSupport.h"
#include "shared/BusinessTestSupport.h"
#include "shared/ManualTimers.h"
#include "shared/WidgetWaits.h"
#include "state/AddBusinesProvider.h"
#include "ui/Navigator.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/ScreenNotices.h"
#include "ui/ScreenRegistry.h"

using billstest::queryOf;
using billstest::Script;
using namespace exportstest;
using nlohmann::ordered_json;

namespace {

// Scripts are set and requests are read back under this token, so it must be the one the app
// sends.
const QString kToken = QStringLiteral("export-manager-test");
// The report clock is held at this day during each test, so results do not shift with the real
// date.
const QDate kToday(2026, 3, 5);

QString downloads() {
    return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}

QStringList filesIn(const QString &folder) {
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

}  // namespace

// The export manager as a user reaches it: from a report's download icon, with new exports
// made through its sheet, polled against the test server, and their files opened, printed
// and saved. No program is ever started: the desktop's opener and registry are replaced.
class ExportManagerTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The window of the running test, made anew in init and destroyed in cleanup.
    std::unique_ptr<Navigator> m_nav;
    // Not owned: the business provider holds the timers, and the next init replaces them together
    // with this pointer.
    ManualTimers *m_clock = nullptr;
    // What the app asked the desktop to open, in order. The replaced opener only records the
    // address.
    QList<QUrl> m_opened;
    // The answer the replaced lookup gives for the xlsx type; a test clears it to act as a desktop
    // without a spreadsheet program.
    bool m_hasSheetProgram = true;

    PanelNavigationProvider *panel() const { return appContainer().read(panelNavProvider); }
    AddBusinesProvider *business() const { return appContainer().read(addBusinesProvider); }
    ordered_json seen(const char *route) const {
        return billstest::seen(kToken, QString::fromLatin1(route));
    }

    // The panel's top page shown as the detail pane would show it.
    template <class T>
    T *showTop(const QString &pageName) {
        // The push may come later than the click that caused it, so the name is waited for.
        // current() is checked first because the panel can be empty.
        if (!QTest::qWaitFor(
                [&] { return panel()->current() && panel()->current()->name == pageName; }, 5000)) {
            qWarning("the panel shows %s",
                     panel()->current() ? qPrintable(panel()->current()->name) : "nothing");
            return nullptr;
        }
        auto *page = qobject_cast<T *>(panel()->current()->screen.data());
        // A page of another type gives null here and is not put into the window.
        if (page != nullptr) {
            // The panel's screen already exists, so the builder hands over that same widget
            // instead of making a second one.
            m_nav->pushPage(pageName, [page](QWidget *) { return page; });
            (void)QTest::qWaitFor([page] { return page->isVisible(); }, 3000);
        }
        return page;
    }

    // The sale report from the More menu, then its download icon.
    ExportDownloadManagerPage *openFromSaleReport() {
        // A fixed size keeps the layout, and so the place of each click, the same from run to run.
        m_nav->resize(1280, 900);
        auto *more = new PosMoreScreen();
        m_nav->pushPage(QStringLiteral("PosMoreScreen"), [more](QWidget *) { return more; });
        if (!QTest::qWaitFor([more] { return more->isVisible(); }, 3000)) {
            return nullptr;
        }
        QWidget *row = shownChild(more, QStringLiteral("MoreRow:Sale Reports"));
        if (row == nullptr) {
            return nullptr;
        }
        // The row can lie below the visible part of the menu. It is scrolled into view and the
        // layouts are applied before the click, which aims at the row's centre.
        more->scrollArea()->ensureWidgetVisible(row);
        widgetwaits::applyLayouts();
        clickOn(row);
        ReportPage *report = showTop<ReportPage>(QStringLiteral("SaleReports"));
        if (report == nullptr) {
            return nullptr;
        }
        if (!widgetwaits::laidOut(report)) {
            return nullptr;
        }
        if (!clickOn(shownChild<QPushButton>(report, QStringLiteral("reportDownload")))) {
            return nullptr;
        }
        auto *manager = showTop<ExportDownloadManagerPage>(QStringLiteral("ExportDownloadManager"));
        // Sale reports use bill type "1"; a manager for another type means the icon led to the
        // wrong list.
        if (manager == nullptr || manager->billType() != QLatin1String("1")) {
            return nullptr;
        }
        // The request is waited for before the loading flag. The flag alone could still read false
        // before loading has begun, and the manager would be returned without its list.
        if (!QTest::qWaitFor([] { return !seenHistory().empty(); }, 5000) ||
            !QTest::qWaitFor([this] { return !business()->exportHistoryLoading(); }, 5000)) {
            return nullptr;
        }
        return widgetwaits::laidOut(manager) ? manager : nullptr;
    }

    // Static, so that the waits can call it from lambdas that capture nothing.
    static ordered_json seenHistory() {
        return billstest::seen(kToken, QStringLiteral("export/history"));
    }

    // A manager opened straight from the registry, as the report's icon opens it.
    ExportDownloadManagerPage *openManager(const char *historyFixture = nullptr) {
        // The script must be in place before the page is pushed, since the page asks for its
        // history when it opens.
        if (historyFixture != nullptr) {
            Script s;
            s.fixture = QString::fromLatin1(historyFixture);
            s.times = 0;
            billstest::script(kToken, QStringLiteral("export/history"), s);
        }
        m_nav->resize(1280, 900);
        // This way skips the menu and the report page, so a failure here points at the manager
        // itself.
        panel()->push(
            QStringLiteral("ExportDownloadManager"),
            ScreenRegistry::make(ScreenKey::ExportDownloadManager{QStringLiteral("1")}, "test"));
        auto *manager = showTop<ExportDownloadManagerPage>(QStringLiteral("ExportDownloadManager"));
        // As in openFromSaleReport: first the request, then the end of loading. This relies on an
        // empty record at the start; a request left from an earlier manager would end the first
        // wait at once.
        if (manager == nullptr || !QTest::qWaitFor([] { return !seenHistory().empty(); }, 5000) ||
            !QTest::qWaitFor([this] { return !business()->exportHistoryLoading(); }, 5000)) {
            return nullptr;
        }
        return widgetwaits::laidOut(manager) ? manager : nullptr;
    }

    // Job 900 has the tile "exportTile:900". Null means that no such tile is on screen, whether
    // the job is missing, filtered out or not built yet.
    static QWidget *tile(QWidget *manager, qint64 id) {
        return shownChild(manager, QStringLiteral("exportTile:") + QString::number(id));
    }
    // The search starts at the tile because the buttons of different jobs share their names. A
    // missing tile passes on as a null root and gives a null button.
    static QPushButton *tileButton(QWidget *manager, qint64 id, const char *name) {
        return shownChild<QPushButton>(tile(manager, id), QString::fromLatin1(name));
    }
    // A disabled button is still found by tileButton but ignores the mouse, so tests wait for this
    // before they click again.
    static bool buttonReady(QWidget *manager, qint64 id, const char *name) {
        QPushButton *button = tileButton(manager, id, name);
        return button != nullptr && button->isEnabled();
    }
    // A missing tile or label reads as empty text, which lets a retrying compare go on until the
    // tile is built.
    static QString tileText(QWidget *manager, qint64 id, const char *name) {
        auto *label = shownChild<QLabel>(tile(manager, id), QString::fromLatin1(name));
        return label ? label->text() : QString();
    }

    // "+", a chip, the format and "Generate"; true once the sheet closed with its request.
    bool requestExport(ExportDownloadManagerPage *manager, const char *range, int formatRow,
                       const QString &label) {
        // Counted before the sheet opens, so that success below can ask for exactly one request
        // more.
        const size_t asked = seen("export/base64").size();
        if (!clickOn(shownChild<QPushButton>(manager, QStringLiteral("exportAdd")))) {
            return false;
        }
        NewExportSheet *sheet = nullptr;
        // The assignment inside the condition keeps the sheet that ended the wait. It is looked
        // for under the window, not under the manager page.
        if (!QTest::qWaitFor([&] { return (sheet = shownChild<NewExportSheet>(m_nav.get())); },
                             3000)) {
            return false;
        }
        if (!widgetwaits::laidOut(sheet)) {
            return false;
        }
        clickOn(shownChild<QPushButton>(sheet, QStringLiteral("range:") + range));
        // Row 0 is Excel and row 1 is PDF, as the callers' labels show.
        if (!chooseEntry(shownChild<QComboBox>(sheet, QStringLiteral("exportFormat")), formatRow)) {
            return false;
        }
        auto *submit = shownChild<QPushButton>(sheet, QStringLiteral("exportSubmit"));
        // The label carries the format and the number of bills, as in "Generate PDF Report (48
        // Bills)". Waiting for the whole text makes sure the chosen range and format have both
        // taken effect before the click.
        if (!QTest::qWaitFor([&] { return submit->text() == label && submit->isEnabled(); },
                             5000)) {
            // Printed because a bare false would not tell a wrong count from a wrong format.
            qWarning("the button reads %s", qPrintable(submit->text()));
            return false;
        }
        shoot(m_nav.get(), QStringLiteral("export-new-sheet"));
        clickOn(submit);
        // Both must hold: one new request, and no sheet left on screen. Two requests from one
        // click would never match asked + 1, so the wait would fail.
        return QTest::qWaitFor(
            [&] {
                return seen("export/base64").size() == asked + 1 &&
                       shownChild<NewExportSheet>(m_nav.get()) == nullptr;
            },
            5000);
    }

private Q_SLOTS:
    void initTestCase() {
        // Runs once, before the first test. The token can be stored only after PrefStore has its
        // file, and that file lies in the temporary folder, away from the user's own settings.
        QVERIFY(m_dir.isValid());
        // Set before anything asks for the temporary folder, so that spreadsheets opened by the
        // app land under m_dir. filesStayInTheirFolders checks that path.
        qputenv("TMPDIR", m_dir.filePath(QStringLiteral("tmp")).toUtf8());
        QDir().mkpath(m_dir.filePath(QStringLiteral("tmp")));
        PrefStore::init(m_dir.filePath("preferences.json"));
        PrefUtils::setToken(kToken);
        AppPaths::setAssetsDirectory(qEnvironmentVariable("TANDIRO_ASSETS"));
        AppFonts::loadFaces(qEnvironmentVariable("TANDIRO_BIN") +
                            QStringLiteral("/data/assets/fonts"));
        // ScreenRegistry::make is used by the tests to build report pages and managers, so the
        // screens are registered first.
        ReportScreens::registerReportScreens();
        installNoticePresenter();
        // Returning true tells the app that the file was opened, so it goes on as after a real
        // success.
        desktoplinks::setOpener([this](const QUrl &url) {
            m_opened << url;
            return true;
        });
        // The answer is given at once, within the call. Types other than xlsx get false, whatever
        // the flag says.
        desktoplinks::setMimeHandlerLookup([this](const QString &type, Completion<bool> done) {
            done(m_hasSheetProgram &&
                 type == QLatin1String(
                             "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"));
        });
    }
    void cleanupTestCase() {
        // Both replacements hold a pointer to this object, so they are taken out before it goes
        // away.
        desktoplinks::setOpener({});
        desktoplinks::setMimeHandlerLookup({});
    }

    void init() {
        // Runs before each test and before each data row. The clock, the server and the business
        // are set before the window is made, so a page never opens on the state of the test
        // before.
        reportclock::setToday([] { return kToday; });
        // Drops the scripts and the recorded requests; without this, seenHistory()[0] could belong
        // to an earlier test.
        billstest::reset(kToken);
        QDir(downloads()).removeRecursively();
        m_opened.clear();
        m_hasSheetProgram = true;
        auto timers = std::make_unique<ManualTimers>();
        // Taken before the move, which leaves the unique_ptr empty.
        m_clock = timers.get();
        business()->setExportPollTimers(std::move(timers));
        MybusinessDatum datum;
        datum.id = 9;  // the record's own id, never sent as the business
        datum.business_id = 57;
        commontest::Done selected;
        business()->setSelectedBusiness(datum, selected.completion());
        // Selecting a business finishes through a completion. The requests carry its id, so no
        // page may open before this is done.
        QVERIFY(selected.wait());
        // Each reading is 1,000,000 above the last: 1,000,000, then 2,000,000, and so on. The
        // counter is static and keeps climbing over panel resets and tests, so no two readings are
        // the same.
        panel()->setClock([] {
            static std::int64_t now = 0;
            return now += 1'000'000;
        });
        panel()->reset();
        m_nav = std::make_unique<Navigator>();
        m_nav->show();
    }
    void cleanup() {
        // The window goes first, with the pages pushed into it, then the panel's own stack. What
        // both have queued is run while the test's day is still set.
        m_nav.reset();
        panel()->reset();
        widgetwaits::runQueued();
        reportclock::setToday({});
    }

    // From the sale report's icon: a PDF export becomes ready after the polls and opens in
    // the viewer, which prints it; an Excel export is saved into Downloads.
    void fromTheReportIconToPrintedAndSavedFiles() {
        ExportDownloadManagerPage *manager = openFromSaleReport();
        QVERIFY(manager);
        // Index 0 exists because openFromSaleReport returns a page only after a history request
        // was seen. The business is 57, the business_id, and not the record's id 9.
        QCOMPARE(queryOf(seenHistory()[0], "bill_type"), QStringLiteral("1"));
        QCOMPARE(queryOf(seenHistory()[0], "business_id"), QStringLiteral("57"));
        // The server's own list has one job in each state: 418 running, 419 failed and 417 ready.
        // The first two compares retry because tiles are built after the list arrives.
        QTRY_COMPARE(tileText(manager, 418, "exportProgress"), QStringLiteral("Processing..."));
        QTRY_COMPARE(tileText(manager, 419, "exportFailed"), QStringLiteral("Failed"));
        QVERIFY(tileButton(manager, 417, "exportOpen"));
        shoot(m_nav.get(), QStringLiteral("export-manager"));

        QVERIFY(requestExport(manager, "this_month", 1,
                              QStringLiteral("Generate PDF Report (48 Bills)")));
        const ordered_json request = seen("export/base64").back();
        // The fields are compared in the order they were sent. Format row 1, PDF, goes out as
        // type=2.
        QCOMPARE(businesstest::partsOf(request),
                 QStringList({"business_id=57", "range=this_month", "bill_type=1", "type=2"}));
        // The reload after the request lists the new job, still running: polled every 5 s.
        QTRY_VERIFY(tile(manager, 900));
        QTRY_COMPARE(tileText(manager, 900, "exportProgress"), QStringLiteral("Processing..."));
        QVERIFY(business()->exportPolling());
        // Taken just before the clock moves, so that listed + 1 stands for this one poll.
        const size_t listed = seenHistory().size();
        // Moves the manual clock by one interval without waiting five real seconds. The reply
        // still travels for real, which is why the next checks retry.
        m_clock->advance(std::chrono::milliseconds(5000));
        QTRY_COMPARE(seenHistory().size(), listed + 1);
        QTRY_VERIFY(tileButton(manager, 900, "exportOpen"));
        QVERIFY(tileText(manager, 900, "exportTime").startsWith(QLatin1String("Ready: ")));
        // With job 900 ready the polling is expected to stop without the manager being closed.
        QTRY_VERIFY(!business()->exportPolling());

        // Opening pushes the viewer on the panel, and showTop then moves it into the window.
        clickOn(tileButton(manager, 900, "exportOpen"));
        auto *viewer = showTop<PdfViewerScreen>(QStringLiteral("PdfViewerScreen"));
        QVERIFY(viewer);
        QCOMPARE(viewer->title(), QStringLiteral("Sale report"));
        QTRY_COMPARE(viewer->state(), PdfViewerScreen::State::ready);
        // The bytes must equal the fixture exactly, so neither decoding nor loading may change the
        // file.
        QCOMPARE(viewer->bytes(), fixtureBytes(QStringLiteral("exports/report.pdf")));
        shoot(m_nav.get(), QStringLiteral("export-viewer"));

        // Print, "Yes", and the system dialog to a PDF file.
        QSignalSpy printed(viewer, &PdfViewerScreen::printed);
        // The spy is already listening at this point, so the signal cannot be missed however soon
        // printing ends.
        clickOn(shownChild<QPushButton>(viewer, QStringLiteral("pdfPrint")));
        QPushButton *yes = nullptr;
        // The question may appear a moment after the click; the assignment keeps the button for
        // the click that follows.
        QTRY_VERIFY((yes = shownChild<QPushButton>(m_nav.get(), QStringLiteral("confirm:Yes"))));
        shoot(m_nav.get(), QStringLiteral("export-print-confirm"));
        clickOn(yes);
        QTRY_VERIFY(viewer->printDialog());
        QPrintDialog *dialog = viewer->printDialog();
        QCOMPARE(dialog->printer()->docName(), QStringLiteral("Sale report"));
        const QString out = m_dir.filePath(QStringLiteral("printed.pdf"));
        // The dialog's own file field is filled where the platform has one, so that it and the
        // printer name the same file.
        if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("filename"))) {
            name->setText(out);
        }
        dialog->printer()->setOutputFileName(out);
        dialog->accept();
        // Exactly one signal, and its first argument says whether the printing worked.
        QTRY_COMPARE(printed.count(), 1);
        QCOMPARE(printed[0][0].toBool(), true);
        QPdfDocument pdf;
        QCOMPARE(pdf.load(out), QPdfDocument::Error::None);
        QPdfDocument source;
        QCOMPARE(source.load(qEnvironmentVariable("TANDIRO_FIXTURES") +
                             QStringLiteral("/exports/report.pdf")),
                 QPdfDocument::Error::None);
        // Printing writes a new PDF, so its bytes differ from the source. The page count shows
        // that no page was lost or added.
        QCOMPARE(pdf.pageCount(), source.pageCount());

        // Back to the manager: an Excel export, saved into Downloads.
        m_nav->pop();
        // The viewer stands on both stacks, since showTop put the panel's page into the window as
        // well. Popping only one would leave the two disagreeing about the top page.
        panel()->pop();
        QTRY_VERIFY(manager->isVisible());
        // Format row 0 is Excel. A longer range with another count, 148 against 48, also shows
        // that the label follows the new choice.
        QVERIFY(
            requestExport(manager, "fy", 0, QStringLiteral("Generate Excel Report (148 Bills)")));
        QTRY_VERIFY(tile(manager, 901));
        m_clock->advance(std::chrono::milliseconds(5000));
        QTRY_VERIFY(tileButton(manager, 901, "exportSave"));
        clickOn(tileButton(manager, 901, "exportSave"));
        // The saved name is built with the job's id, 901 here.
        QTRY_COMPARE(filesIn(downloads()), QStringList({"sale_report_901.xlsx"}));
        QCOMPARE(readFile(QDir(downloads()).filePath(QStringLiteral("sale_report_901.xlsx"))),
                 fixtureBytes(QStringLiteral("exports/sales.xlsx")));
        QTRY_COMPARE(snackBar(m_nav.get()), QStringLiteral("File saved"));
    }

    // Each report's icon opens the manager of its own bill type.
    void eachReportOpensItsBillType_data() {
        // The kind travels as an int, which test data can hold without registering the enum, and
        // is cast back when the page is made.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("billType");
        QTest::newRow("sales") << int(ScreenKey::ReportPage::Kind::SaleReport) << "1";
        QTest::newRow("sale returns") << int(ScreenKey::ReportPage::Kind::SaleReturnReport) << "2";
        QTest::newRow("purchases") << int(ScreenKey::ReportPage::Kind::PurchaseReport) << "3";
        QTest::newRow("purchase returns")
            << int(ScreenKey::ReportPage::Kind::PurchaseReturnReport) << "4";
    }
    void eachReportOpensItsBillType() {
        QFETCH(int, kind);
        QFETCH(QString, billType);
        m_nav->resize(1280, 900);
        // The report comes straight from the registry, so the four rows differ only in their kind.
        QWidget *report =
            ScreenRegistry::make(ScreenKey::ReportPage{ScreenKey::ReportPage::Kind(kind)}, "test");
        m_nav->pushPage(QStringLiteral("Report"), [report](QWidget *) { return report; });
        QTRY_VERIFY(report->isVisible());
        QVERIFY(clickOn(shownChild<QPushButton>(report, QStringLiteral("reportDownload"))));
        auto *manager = showTop<ExportDownloadManagerPage>(QStringLiteral("ExportDownloadManager"));
        QVERIFY(manager);
        // Checked on the page and again on the request, because a page could know its type and
        // still ask for another list.
        QCOMPARE(manager->billType(), billType);
        QTRY_VERIFY(!seenHistory().empty());
        QCOMPARE(queryOf(seenHistory()[0], "bill_type"), billType);
    }

    // Polling follows every job, whatever the filter shows, and ends with the manager; a job
    // in a status that never ends (expired) is shown as it is and not waited for.
    void pollingRules() {
        // Job 1 is an Excel file still running, job 2 a finished PDF, so each filter hides exactly
        // one of them. array() makes the job list plainly a list; nlohmann reads braces holding
        // only name and value pairs as an object.
        const ordered_json history{
            {"status", true},
            {"data",
             {{"exports",
               ordered_json::array({{{"id", 1}, {"file_type", "xlsx"}, {"status", "processing"}},
                                    {{"id", 2},
                                     {"file_type", "pdf"},
                                     {"status", "completed"},
                                     {"can_download", true}}})},
              {"pagination", {{"total_pages", 1}}}}}};
        Script s;
        s.body = history;
        s.times = 0;
        QVERIFY(billstest::script(kToken, QStringLiteral("export/history"), s));
        ExportDownloadManagerPage *manager = openManager();
        QVERIFY(manager);
        QVERIFY(business()->exportPolling());
        clickOn(shownChild<QPushButton>(manager, QStringLiteral("filter:PDF")));
        QVERIFY(!tile(manager, 1) && tile(manager, 2));
        clickOn(shownChild<QPushButton>(manager, QStringLiteral("filter:Excel")));
        QVERIFY(tile(manager, 1) && !tile(manager, 2));
        // Now the running job is the hidden one. A poll that looked only at the visible tiles
        // would find nothing to wait for and stop.
        clickOn(shownChild<QPushButton>(manager, QStringLiteral("filter:PDF")));
        size_t listed = seenHistory().size();
        m_clock->advance(std::chrono::milliseconds(5000));
        QTRY_COMPARE(seenHistory().size(), listed + 1);
        QTRY_VERIFY(business()->exportPolling());

        // Closing the manager ends the polling.
        m_nav->pop();
        // The page has to leave the panel as well as the window before the manager counts as
        // closed.
        panel()->pop();
        QTRY_VERIFY(!business()->exportPolling());
        listed = seenHistory().size();
        // Three intervals of 5 s, enough for a timer left running to show itself.
        m_clock->advance(std::chrono::milliseconds(15000));
        QTest::qWait(100);  // nothing is to be polled: a bounded look
        QCOMPARE(seenHistory().size(), listed);

        // Removes the scripted list and empties the record, so the next openManager waits for a
        // request of its own.
        billstest::reset(kToken);
        manager = openManager("exports/export_files.json");
        QVERIFY(manager);
        QTRY_COMPARE(tileText(manager, 713, "exportStatus"), QStringLiteral("Expired"));
        // An expired file offers no open button, though its tile stays in the list.
        QVERIFY(!tileButton(manager, 713, "exportOpen"));
        QTRY_COMPARE(tileText(manager, 714, "exportError"),
                     QStringLiteral("No bills in the chosen period"));
        // Expired and failed jobs are both in this list, and neither may start the polling.
        QVERIFY(!business()->exportPolling());
        shoot(m_nav.get(), QStringLiteral("export-manager-files"));
        // The same list again in a narrow window, for the picture.
        m_nav->resize(400, 800);
        shoot(m_nav.get(), QStringLiteral("export-manager-files-400"));
    }

    // A poll that changes one job makes only that job's tile again and puts a new job's on
    // top; the other tiles stay as they are, and a narrowing drops only the tiles it hides.
    void aPollRemakesOnlyTheChangedTiles() {
        // Only a completed job gets can_download, so one status word is enough to give a row that
        // fits it.
        const auto job = [](int id, const char *type, const char *status) {
            ordered_json row{{"id", id}, {"file_type", type}, {"status", status}};
            if (QLatin1String(status) == QLatin1String("completed")) {
                row["can_download"] = true;
            }
            return row;
        };
        const auto history = [](ordered_json rows) {
            return ordered_json{
                {"status", true},
                {"data", {{"exports", std::move(rows)}, {"pagination", {{"total_pages", 1}}}}}};
        };
        Script first;
        first.body =
            history(ordered_json::array({job(1, "pdf", "processing"), job(2, "pdf", "completed"),
                                         job(3, "xlsx", "completed"), job(4, "pdf", "pending")}));
        QVERIFY(billstest::script(kToken, QStringLiteral("export/history"), first));
        Script polled;
        // Scripts are used in the order they were added: the first answers the opening, this one
        // the poll. Here job 5 is new, job 1 is finished and job 3 is absent; the order checked
        // below expects job 3 to stay listed all the same.
        polled.body =
            history(ordered_json::array({job(5, "pdf", "pending"), job(1, "pdf", "completed"),
                                         job(2, "pdf", "completed"), job(4, "pdf", "pending")}));
        polled.times = 0;
        QVERIFY(billstest::script(kToken, QStringLiteral("export/history"), polled));
        ExportDownloadManagerPage *manager = openManager();
        QVERIFY(manager);
        QTRY_COMPARE_WITH_TIMEOUT(tileText(manager, 1, "exportProgress"),
                                  QStringLiteral("Processing..."), 5000);
        // A QPointer turns null when its widget is destroyed, which tells a tile made again from
        // one whose text was changed in place.
        const QPointer<QWidget> changed = tile(manager, 1);
        QList<QPointer<QWidget>> kept{tile(manager, 2), tile(manager, 3), tile(manager, 4)};
        QVERIFY(changed && kept[0] && kept[1] && kept[2]);

        const size_t listed = seenHistory().size();
        m_clock->advance(std::chrono::milliseconds(5000));
        QTRY_COMPARE(seenHistory().size(), listed + 1);
        // The new button is waited for before the pointers are compared, otherwise the old tiles
        // would be compared with themselves.
        QTRY_VERIFY_WITH_TIMEOUT(buttonReady(manager, 1, "exportOpen"), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(tile(manager, 5) != nullptr, 5000);
        // The same pointers mean the same widgets, so jobs 2, 3 and 4 were not rebuilt.
        QCOMPARE(tile(manager, 2), kept[0].data());
        QCOMPARE(tile(manager, 3), kept[1].data());
        QCOMPARE(tile(manager, 4), kept[2].data());
        QVERIFY(tile(manager, 1) != changed.data());
        // The old tile must be destroyed, not just hidden. The check retries because a widget's
        // deletion can be deferred.
        QTRY_VERIFY(!changed);

        // The tiles stand in the list's order, top to bottom.
        const auto order = [manager] {
            QList<qint64> shown;
            for (qint64 id : {1, 2, 3, 4, 5}) {
                if (tile(manager, id) != nullptr) {
                    shown.append(id);
                }
            }
            // Positions are mapped to the manager, so tiles compare by height on the page whatever
            // their parents are. Ids without a shown tile were left out above, so tile() is not
            // null here.
            std::sort(shown.begin(), shown.end(), [manager](qint64 a, qint64 b) {
                return tile(manager, a)->mapTo(manager, QPoint()).y() <
                       tile(manager, b)->mapTo(manager, QPoint()).y();
            });
            return shown;
        };
        // Job 5 comes first although its id is the highest, so the order follows the server's list
        // and not the ids.
        QTRY_COMPARE(order(), (QList<qint64>{5, 1, 2, 3, 4}));

        // Job 1 was remade by the poll, so its new widget is the one that has to survive the
        // filter.
        const QPointer<QWidget> shownAgain = tile(manager, 1);
        clickOn(shownChild<QPushButton>(manager, QStringLiteral("filter:PDF")));
        // kept[1] is job 3, the only Excel job. Its tile is destroyed by the filter and not kept
        // hidden.
        QTRY_VERIFY(!kept[1]);
        QCOMPARE(tile(manager, 1), shownAgain.data());
        QCOMPARE(tile(manager, 2), kept[0].data());
        QCOMPARE(tile(manager, 4), kept[2].data());
        QTRY_COMPARE(order(), (QList<qint64>{5, 1, 2, 4}));
    }

    // Near the end the next page comes; past the last page nothing more is asked. A pull at
    // the top reloads page 1 behind the spinner.
    void pagesFollowTheScrollAndAPullReloads() {
        // page(11, 3) gives ids 11, 12 and 13. The jobs carry no file type, which matters for the
        // filter at the end of this test.
        const auto page = [](int first, int count) {
            ordered_json exports = ordered_json::array();
            for (int id = first; id < first + count; ++id) {
                exports.push_back({{"id", id}, {"status", "completed"}, {"can_download", true}});
            }
            return ordered_json{
                {"status", true},
                {"data", {{"exports", exports}, {"pagination", {{"total_pages", 2}}}}}};
        };
        // Two scripts in order, one for each page: ten jobs, then three.
        QVERIFY(billstest::script(kToken, QStringLiteral("export/history"),
                                  Script{.body = page(1, 10)}));
        QVERIFY(billstest::script(kToken, QStringLiteral("export/history"),
                                  Script{.body = page(11, 3)}));
        ExportDownloadManagerPage *manager = openManager();
        QVERIFY(manager);
        // A low window makes ten tiles overflow, so there is something to scroll.
        QVERIFY(widgetwaits::resizedTo(m_nav.get(), QSize(1280, 600)));
        auto *scroll = manager->findChild<QScrollArea *>(QStringLiteral("exportScroll"));
        QWidget *viewport = scroll->viewport();
        // Negative steps scroll down. One step is a wheel delta of 120, a single notch, and queued
        // work is run after each so that the page can react as it would to a hand on the wheel.
        const auto wheel = [viewport](int steps) {
            const QPointF at(viewport->width() / 2.0, 100);
            for (int i = 0; i < qAbs(steps); ++i) {
                QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(),
                                  QPoint(0, steps < 0 ? -120 : 120), Qt::NoButton, Qt::NoModifier,
                                  Qt::NoScrollPhase, false);
                QApplication::sendEvent(viewport, &event);
                widgetwaits::runQueued();
            }
        };
        wheel(-40);
        QTRY_COMPARE(seenHistory().size(), 2u);
        QCOMPARE(queryOf(seenHistory()[1], "page"), QStringLiteral("2"));
        // 10 jobs of page 1 and 3 of page 2: the second page is added and does not replace the
        // first.
        QTRY_COMPARE(business()->exportJobs().size(), qsizetype(13));
        wheel(-40);
        QTest::qWait(200);  // past the last page nothing is asked: a bounded look
        QCOMPARE(seenHistory().size(), 2u);

        // The delay of 600 ms keeps the reload pending long enough for the spinner to be seen.
        QVERIFY(billstest::script(kToken, QStringLiteral("export/history"),
                                  Script{.body = page(1, 10), .delayMs = 600}));
        // Goes up one notch at a time and stops as soon as the bar is at 0, so that no notch is
        // spent as a pull. The limit of 100 keeps a stuck bar from looping forever.
        for (int i = 0; i < 100 && scroll->verticalScrollBar()->value() > 0; ++i) {
            wheel(1);
        }
        // Reaching the top asks for nothing by itself; the one notch after it is the pull.
        QCOMPARE(seenHistory().size(), 2u);
        wheel(1);
        QTRY_COMPARE(seenHistory().size(), 3u);
        QCOMPARE(queryOf(seenHistory()[2], "page"), QStringLiteral("1"));
        QTRY_VERIFY(shownChild(manager, QStringLiteral("exportLoading")));
        // The spinner stands in place of the tiles, so job 1 is gone until the reply is in.
        QVERIFY(!tile(manager, 1));
        QTRY_VERIFY(tile(manager, 1));
        // Ten and not 23: a reload starts the list again from page 1.
        QCOMPARE(business()->exportJobs().size(), qsizetype(10));
        // No job here has a file type, so the PDF filter leaves none and the empty message shows
        // although ten jobs are loaded.
        clickOn(shownChild<QPushButton>(manager, QStringLiteral("filter:PDF")));
        QVERIFY(shownChild(manager, QStringLiteral("exportEmpty")));
        QVERIFY(!tile(manager, 1));
        QCOMPARE(seenHistory().size(), 3u);  // a filter asks nothing
    }

    // Three keys send one request with those letters, 500 ms after the last; blanks and
    // the clear icon reload without a search.
    void searchWaitsForTheLastKey() {
        ExportDownloadManagerPage *manager = openManager();
        QVERIFY(manager);
        auto *field = shownChild<QLineEdit>(manager, QStringLiteral("exportSearchField"));
        QVERIFY(field);
        // The opening has already asked once, so the steps below count from here.
        const size_t before = seenHistory().size();
        // The keys come 40 ms apart, far inside the 500 ms wait, so each one has to start the wait
        // again.
        QTest::keyClicks(field, QStringLiteral("sal"), Qt::NoModifier, 40);
        QElapsedTimer sinceLastKey;
        sinceLastKey.start();
        QTRY_COMPARE_WITH_TIMEOUT(seenHistory().size(), before + 1, 3000);
        // The timer starts just after the last key was handled, so it can read a little less than
        // 500 ms. 450 allows for that and would still catch a search sent at once.
        QVERIFY(sinceLastKey.elapsed() >= 450);
        QTest::qWait(700);  // one search for the three keys: a bounded look
        QCOMPARE(seenHistory().size(), before + 1);
        QCOMPARE(queryOf(seenHistory().back(), "search"), QStringLiteral("sal"));

        clickOn(shownChild<QPushButton>(manager, QStringLiteral("exportClearSearch")));
        QTRY_COMPARE_WITH_TIMEOUT(seenHistory().size(), before + 2, 3000);
        // The parameter has to be missing, not sent with an empty value.
        QVERIFY(!seenHistory().back()["query"].contains("search"));
        // With an empty field there is nothing to clear, so the icon goes away too.
        QVERIFY(!shownChild<QPushButton>(manager, QStringLiteral("exportClearSearch")));

        // Three spaces still cause one reload, but no search goes with it.
        QTest::keyClicks(field, QStringLiteral("   "));
        QTRY_COMPARE_WITH_TIMEOUT(seenHistory().size(), before + 3, 3000);
        QVERIFY(!seenHistory().back()["query"].contains("search"));
    }

    // A job whose total has paise is listed; a first page that cannot be used says why in
    // place of "No exports found.", and Retry loads the list.
    void aHistoryThatCannotBeUsedSaysWhy_data() {
        // The reply is kept as raw text, so that the rows show exactly what the server sends, down
        // to number and string forms.
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("failure");  // empty: the job is listed
        // The total 1627.38 is not a whole number, and the job must be listed all the same.
        QTest::newRow("a total with paise")
            << QByteArray(
                   R"({"status":true,"data":{"exports":[{"id":801,"report_name":"Sale report",)"
                   R"("file_type":"pdf","status":"completed","can_download":true,)"
                   R"("bill_count":4,"total_amount":1627.38,"file_name":"sale.pdf"}],)"
                   R"("pagination":{"page":1,"limit":10,"total":1,"total_pages":1}}})")
            << "";
        // Here the id is the text "801" and not a number. The whole page then counts as
        // unreadable, with a message of the app's own.
        QTest::newRow("unreadable")
            << QByteArray(R"({"status":true,"data":{"exports":[{"id":"801"}]}})")
            << "The export history could not be read";
        // A refusal with status false shows the server's message as it came.
        QTest::newRow("refused") << QByteArray(R"({"status":false,"message":"Try again later"})")
                                 << "Try again later";
    }
    void aHistoryThatCannotBeUsedSaysWhy() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, failure);
        // Set before the manager opens, so that this reply is the first page it gets.
        QVERIFY(billstest::script(kToken, QStringLiteral("export/history"),
                                  Script{.body = ordered_json::parse(reply.constData())}));
        ExportDownloadManagerPage *manager = openManager();
        QVERIFY(manager);
        if (failure.isEmpty()) {
            QTRY_VERIFY(tile(manager, 801) != nullptr);
            // The list and the failure panel exclude each other.
            QVERIFY(shownChild(manager, QStringLiteral("exportHistoryFailed")) == nullptr);
            return;
        }
        LoadFailed *failed = nullptr;
        QTRY_VERIFY(
            (failed = shownChild<LoadFailed>(manager, QStringLiteral("exportHistoryFailed"))));
        QCOMPARE(failed->message(), failure);
        // The empty message would claim that there are no exports, which is not known after a
        // failed load.
        QVERIFY(shownChild(manager, QStringLiteral("exportEmpty")) == nullptr);
        shoot(m_nav.get(), QStringLiteral("export-manager-history-failed"));
        // Retry: the test server's own page of jobs.
        const size_t asked = seenHistory().size();
        clickOn(shownChild(failed, QStringLiteral("retryLoad")));
        // Retry sends one request, and the failure panel leaves once its reply is in.
        QTRY_COMPARE(seenHistory().size(), asked + 1);
        QTRY_VERIFY(shownChild(manager, QStringLiteral("exportHistoryFailed")) == nullptr);
        QTRY_VERIFY(!business()->exportJobs().isEmpty());
    }

    // The file of each download reply shape, through the eye button.
    void downloadShapes_data() {
        // The id picks a job of the export_files fixture, and the row name tells what is special
        // about its reply.
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("snack");  // empty: the viewer opens
        QTest::newRow("base64") << qint64(701) << "";
        QTest::newRow("file_base64") << qint64(702) << "";
        QTest::newRow("file") << qint64(703) << "";
        QTest::newRow("content") << qint64(704) << "";
        QTest::newRow("data") << qint64(705) << "";
        QTest::newRow("data URL with line breaks") << qint64(706) << "";
        QTest::newRow("data is a bare text") << qint64(707) << "";
        // A text this short does not count as a file, so the viewer must not open.
        QTest::newRow("99 characters") << qint64(708) << "File is empty";
        QTest::newRow("the earlier of two keys") << qint64(709) << "";
        // An Excel job, yet the viewer is expected and the desktop's opener must stay unused.
        QTest::newRow("an Excel job named x.pdf") << qint64(711) << "";
    }
    void downloadShapes() {
        QFETCH(qint64, id);
        QFETCH(QString, snack);
        ExportDownloadManagerPage *manager = openManager("exports/export_files.json");
        QVERIFY(manager);
        QPushButton *eye = nullptr;
        QTRY_VERIFY((eye = tileButton(manager, id, "exportOpen")) != nullptr);
        clickOn(eye);
        if (!snack.isEmpty()) {
            // After the failure the button works again and the manager is still the top page, so
            // the user can try once more.
            QTRY_COMPARE(snackBar(m_nav.get()), snack);
            QTRY_VERIFY(buttonReady(manager, id, "exportOpen"));
            QCOMPARE(panel()->current()->name, QStringLiteral("ExportDownloadManager"));
            return;
        }
        auto *viewer = showTop<PdfViewerScreen>(QStringLiteral("PdfViewerScreen"));
        QVERIFY(viewer);
        // Whatever the reply's shape, the decoded file must be the same report.
        QCOMPARE(viewer->bytes(), fixtureBytes(QStringLiteral("exports/report.pdf")));
        QTRY_COMPARE(viewer->state(), PdfViewerScreen::State::ready);
        // PDFs are shown inside the app and not handed to the desktop.
        QVERIFY(m_opened.isEmpty());
    }

    void aDoubleClickDownloadsOnce() {
        ExportDownloadManagerPage *manager = openManager("exports/export_files.json");
        QVERIFY(manager);
        // The tiles are built a turn after the list is in.
        QPushButton *save = nullptr;
        QTRY_VERIFY((save = tileButton(manager, 701, "exportSave")) != nullptr);
        // What the window system sends for a double click.
        const QPoint at = save->rect().center();
        // A widget treats the double-click event as a second press by default, so this sequence
        // can click the button twice. The guard against a second download has to stop the second
        // one.
        QTest::mousePress(save, Qt::LeftButton, {}, at);
        QTest::mouseRelease(save, Qt::LeftButton, {}, at);
        QTest::mouseDClick(save, Qt::LeftButton, {}, at);
        QTest::mouseRelease(save, Qt::LeftButton, {}, at);
        // The file marks the end of the first download; the wait after it gives a second one time
        // to show up.
        QTRY_COMPARE(filesIn(downloads()).size(), qsizetype(1));
        QTest::qWait(300);  // the double click is to fetch once: a bounded look
        QCOMPARE(seen("export/download").size(), 1u);
        QCOMPARE(filesIn(downloads()), QStringList({"shape_base64.pdf"}));
        // A finished download must leave the running set, which could otherwise keep its job
        // blocked.
        QVERIFY(manager->downloadsRunning().isEmpty());
    }

    // Spreadsheets open from the app's private folder, a new file each time; saves go to
    // Downloads under a new name each time; a climbing name stays in its folder.
    void filesStayInTheirFolders() {
        ExportDownloadManagerPage *manager = openManager("exports/export_files.json");
        QVERIFY(manager);
        const QByteArray sheet = fixtureBytes(QStringLiteral("exports/sales.xlsx"));
        // Opens the same job twice, to see whether the second file takes the place of the first.
        for (int i = 0; i < 2; ++i) {
            // The tiles come a turn after the list, later on a loaded machine.
            QTRY_VERIFY(buttonReady(manager, 710, "exportOpen"));
            clickOn(tileButton(manager, 710, "exportOpen"));
            QTRY_COMPARE(m_opened.size(), i + 1);
            // Ready again means that the first download is over. A click before that could be
            // ignored, and the next count would never come.
            QTRY_VERIFY(buttonReady(manager, 710, "exportOpen"));
            widgetwaits::runQueued();
        }
        const QString folder = exportfiles::spreadsheetFolder();
        // Shows that the folder follows the TMPDIR set in initTestCase.
        QVERIFY(folder.startsWith(m_dir.filePath(QStringLiteral("tmp"))));
        const QStringList written = filesIn(folder);
        QCOMPARE(written.size(), 2);
        for (const QUrl &url : std::as_const(m_opened)) {
            // Each recorded address must be a file directly in that folder, with the report's name
            // in front and the full content of the sheet.
            const QFileInfo file(url.toLocalFile());
            QCOMPARE(file.absolutePath(), QDir(folder).absolutePath());
            QVERIFY(file.fileName().startsWith(QLatin1String("Sales Register_")));
            QVERIFY(file.fileName().endsWith(QLatin1String(".xlsx")));
            QCOMPARE(readFile(file.filePath()), sheet);
        }
        // A new name each time, so a file still open in another program is not overwritten.
        QVERIFY(m_opened[0] != m_opened[1]);

        // The lookup reads this flag when it is called, so the change counts from the next click
        // on.
        m_hasSheetProgram = false;
        QTRY_VERIFY(buttonReady(manager, 710, "exportOpen"));
        clickOn(tileButton(manager, 710, "exportOpen"));
        QTRY_COMPARE(snackBar(m_nav.get()), QStringLiteral("Excel App Not found!!"));
        // Still 2: without a program for the type, the opener is not called.
        QCOMPARE(m_opened.size(), 2);

        for (int i = 0; i < 2; ++i) {
            QTRY_VERIFY(buttonReady(manager, 710, "exportSave"));
            clickOn(tileButton(manager, 710, "exportSave"));
            // The second save must add a file, so an existing one is not replaced.
            QTRY_COMPARE(filesIn(downloads()).size(), qsizetype(i + 1));
            QTRY_VERIFY(buttonReady(manager, 710, "exportSave"));
        }
        // Sorted by name, the numbered copy comes first because a space sorts before a dot. It is
        // still the later of the two files.
        QCOMPARE(filesIn(downloads()),
                 QStringList({"Sales Register (1).xlsx", "Sales Register.xlsx"}));
        QTRY_VERIFY(buttonReady(manager, 712, "exportSave"));
        // Only the last part of this job's name, x.pdf, may be left as the file's name.
        clickOn(tileButton(manager, 712, "exportSave"));
        QTRY_VERIFY(filesIn(downloads()).contains(QStringLiteral("x.pdf")));
        // Two spreadsheets and this one file. The next check shows that no folder was made from
        // the rest of the name.
        QCOMPARE(filesIn(downloads()).size(), qsizetype(3));
        QCOMPARE(QDir(downloads()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
    }

private:
    // Stands outside the slots section, so the test runner does not see it.
    static QByteArray readFile(const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

// Makes the application object the widgets need and runs the slots. The class is declared in a
// source file, so its moc output has to be included at the end.
QTEST_MAIN(ExportManagerTest)
#include "test_export_manager.moc"
