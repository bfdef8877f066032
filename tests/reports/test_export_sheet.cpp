/*
 * Runs the export sheet and the PDF viewer as real widgets in a Navigator and checks what they
 * show against what a test server recorded. Requests are recorded and replies scripted under one
 * token, which is stored in the preferences before any screen is built. Each test starts from a
 * fixed date, a reset server, a selected business and a fresh Navigator, and most of them open
 * their screen through a shared helper. A scripted reply has to be queued after the sheet is open,
 * because opening it already sends one preview request.
 */
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "components/LoadFailed.h"
#include "core/base/AppPaths.h"
#include "core/base/Directories.h"
#include "core/container/ProviderContainer.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "core/shell/PackageInfo.h"
#include "reports/ExportScreensTestSupport.h"
#include "reports/rules/ReportPeriod.h"
#include "reports/screens/ExportDownloadManagerPage.h"
#include "reports/screens/NewExportSheet.h"
#include "reports/screens/PdfViewerScreen.h"
#include "reports/screens/ReportScreens.h"
#include "shared/BillsTestSupport.h"
#include "shared/BusinessTestSupport.h"
#include "shared/WidgetWaits.h"
#include "state/AddBusinesProvider.h"
#include "ui/Navigator.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/ScreenNotices.h"
#include "ui/ScreenRegistry.h"
#include "ui/ShareSheetDialog.h"

using billstest::queryOf;
using billstest::Script;
using namespace exportstest;
using nlohmann::ordered_json;

namespace {

// Stored as the login token and also passed to the server helpers, so the requests read back and
// the replies scripted belong to this test's own traffic.
const QString kToken = QStringLiteral("export-sheet-test");
// Chip labels, resolved dates and picker offsets below are all worked out from this day. It lies
// before April, so the financial year it belongs to began in 2025.
const QDate kToday(2026, 3, 5);

}  // namespace

// The new export sheet opened from the manager's "+", and the statement viewer: its
// states, the print confirmation and the share.
class ExportSheetTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Made anew in init() and destroyed in cleanup(), so no page or sheet survives from one test
    // into the next.
    std::unique_ptr<Navigator> m_nav;

    PanelNavigationProvider *panel() const { return appContainer().read(panelNavProvider); }
    AddBusinesProvider *business() const { return appContainer().read(addBusinesProvider); }
    // Returns the requests recorded for a route in order of arrival: index 0 is the one sent by
    // opening the sheet, back() the latest. Tests compare its size to prove that a step did or did
    // not ask the server.
    ordered_json seen(const char *route) const {
        return billstest::seen(kToken, QString::fromLatin1(route));
    }

    // The manager, then "+"; the sheet once its first preview ended.
    NewExportSheet *openSheet() {
        // QVERIFY cannot be used here, as it returns without a value, so a step that times out
        // gives nullptr and the calling test checks that.
        m_nav->resize(1280, 900);
        panel()->push(
            QStringLiteral("ExportDownloadManager"),
            ScreenRegistry::make(ScreenKey::ExportDownloadManager{QStringLiteral("3")}, "test"));
        auto *manager =
            qobject_cast<ExportDownloadManagerPage *>(panel()->current()->screen.data());
        // The builder hands over the manager the panel already holds instead of making a second
        // one, so the panel entry and the visible page are the same widget.
        m_nav->pushPage(QStringLiteral("ExportDownloadManager"),
                        [manager](QWidget *) { return manager; });
        if (!QTest::qWaitFor([manager] { return manager->isVisible(); }, 3000)) {
            return nullptr;
        }
        clickOn(shownChild<QPushButton>(manager, QStringLiteral("exportAdd")));
        NewExportSheet *sheet = nullptr;
        // The lambda assigns sheet while polling, so the later waits can use it. Waiting for the
        // request and then for the end of the preview gives every test the same start: one request
        // recorded and its bill count known.
        if (!QTest::qWaitFor([&] { return (sheet = shownChild<NewExportSheet>(m_nav.get())); },
                             3000) ||
            !QTest::qWaitFor([&] { return seen("export/preview").size() == 1; }, 3000) ||
            !QTest::qWaitFor([&] { return !sheet->previewRunning(); }, 3000)) {
            return nullptr;
        }
        return sheet;
    }

    static QString buttonText(NewExportSheet *sheet) {
        return shownChild<QPushButton>(sheet, QStringLiteral("exportSubmit"))->text();
    }
    static bool buttonEnabled(NewExportSheet *sheet) {
        return shownChild<QPushButton>(sheet, QStringLiteral("exportSubmit"))->isEnabled();
    }
    // findChild also finds a label that is hidden, unlike the lookups that want a visible widget.
    static QString resolved(NewExportSheet *sheet) {
        return sheet->findChild<QLabel *>(QStringLiteral("resolvedDates"))->text();
    }
    // The key is the period's wire name, so "fy" clicks the button called "range:fy".
    static bool tapRange(NewExportSheet *sheet, const char *key) {
        return clickOn(shownChild<QPushButton>(sheet, QStringLiteral("range:") + key));
    }

    // Gives nullptr only when the registry's screen is not a PdfViewerScreen. The result of the
    // wait is dropped on purpose, since the callers go on to wait for the viewer's state.
    PdfViewerScreen *openViewer(const QByteArray &bytes, const QString &title) {
        m_nav->resize(1280, 900);
        QWidget *screen = ScreenRegistry::make(ScreenKey::PdfViewerScreen{bytes, title}, "test");
        auto *viewer = qobject_cast<PdfViewerScreen *>(screen);
        if (viewer == nullptr) {
            return nullptr;
        }
        m_nav->pushPage(QStringLiteral("PdfViewerScreen"), [viewer](QWidget *) { return viewer; });
        (void)QTest::qWaitFor([viewer] { return viewer->isVisible(); }, 3000);
        return viewer;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // The preferences live in the temporary directory, which QTemporaryDir deletes with the
        // test object, so the token set next does not reach a user's real settings.
        PrefStore::init(m_dir.filePath("preferences.json"));
        PrefUtils::setToken(kToken);
        AppPaths::setAssetsDirectory(qEnvironmentVariable("TANDIRO_ASSETS"));
        // The fonts are looked up below TANDIRO_BIN. With that variable unset the path would
        // shrink to /data/assets/fonts.
        AppFonts::loadFaces(qEnvironmentVariable("TANDIRO_BIN") +
                            QStringLiteral("/data/assets/fonts"));
        // Has to come before the first test, because both open helpers get their screens from
        // ScreenRegistry.
        ReportScreens::registerReportScreens();
        installNoticePresenter();
    }

    // Runs before each test and before each data row, so request counts start from zero every
    // time.
    void init() {
        reportclock::setToday([] { return kToday; });
        billstest::reset(kToken);
        MybusinessDatum datum;
        datum.id = 9;
        // The two ids differ so that a mix-up shows: the export requests checked below must carry
        // 57, not 9.
        datum.business_id = 57;
        commontest::Done selected;
        business()->setSelectedBusiness(datum, selected.completion());
        // The selection completes asynchronously and must be finished before a sheet opens, since
        // its requests name the business.
        QVERIFY(selected.wait());
        panel()->setClock([] {
            // Each reading is 1,000,000 above the last, and the static carries on across tests, so
            // the panel never reads the same time twice or sees it go back.
            static std::int64_t now = 0;
            return now += 1'000'000;
        });
        panel()->reset();
        m_nav = std::make_unique<Navigator>();
        m_nav->show();
    }
    void cleanup() {
        // The widgets go first, while the panel state they were built from still stands. The
        // queued work they leave behind is run before the fixed date is lifted.
        m_nav.reset();
        panel()->reset();
        widgetwaits::runQueued();
        reportclock::setToday({});
    }

    // The chips of 5 March 2026, the button's labels from the format to the bill count, and
    // a period without bills.
    void labelsAndButton() {
        NewExportSheet *sheet = openSheet();
        QVERIFY(sheet);
        QCOMPARE(queryOf(seen("export/preview")[0], "range"), QStringLiteral("today"));
        QCOMPARE(queryOf(seen("export/preview")[0], "bill_type"), QStringLiteral("3"));
        QStringList chips;
        for (const ExportRange range : kExportRanges) {
            chips << shownChild<QPushButton>(sheet, "range:" + exportRangeWireKey(range))->text();
        }
        QCOMPARE(chips, QStringList({"Today (05 Mar)", "Yesterday (04 Mar)", "Last 7 Days",
                                     "This Month (March 2026)", "FY 2025-26", "Custom Date"}));
        // A one-day period is still written as a range, with the same day at both ends.
        QCOMPARE(resolved(sheet), QStringLiteral("05 Mar 2026 - 05 Mar 2026"));
        // The missing format takes precedence in the label: the preview has already ended with a
        // count, yet the button asks for a format and stays off.
        QCOMPARE(buttonText(sheet), QStringLiteral("Select File Format"));
        QVERIFY(!buttonEnabled(sheet));
        QVERIFY(chooseEntry(shownChild<QComboBox>(sheet, QStringLiteral("exportFormat")), 0));
        QCOMPARE(buttonText(sheet), QStringLiteral("Generate Excel Report (3 Bills)"));
        QVERIFY(buttonEnabled(sheet));
        QCOMPARE(seen("export/preview").size(), 1u);  // a format asks nothing

        // A count of zero turns the button off even though a format is chosen.
        tapRange(sheet, "yesterday");
        QTRY_COMPARE(buttonText(sheet), QStringLiteral("No bills found"));
        QVERIFY(!buttonEnabled(sheet));
        QCOMPARE(resolved(sheet), QStringLiteral("04 Mar 2026 - 04 Mar 2026"));
        tapRange(sheet, "fy");
        QTRY_COMPARE(buttonText(sheet), QStringLiteral("Generate Excel Report (148 Bills)"));
        // The resolved year runs to its last day, 31 March, and is not cut off at today, 5 March.
        QCOMPARE(resolved(sheet), QStringLiteral("01 Apr 2025 - 31 Mar 2026"));
        shoot(m_nav.get(), QStringLiteral("export-sheet-fy"));

        // A failed preview leaves the count open and the button off.
        QVERIFY(billstest::script(kToken, QStringLiteral("export/preview"),
                                  Script{.body = {{"status", false}}}));
        tapRange(sheet, "last7");
        // The earlier 148 must not linger: without a usable count the label loses its bracket
        // altogether.
        QTRY_COMPARE(buttonText(sheet), QStringLiteral("Generate Excel Report"));
        QVERIFY(!buttonEnabled(sheet));
    }

    // A preview whose total has paise counts its bills; one that cannot be used says why
    // under the button, and Retry asks again (the test server's own answer: 3 bills today).
    void aPreviewThatCannotBeUsedSaysWhy_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("failure");  // empty: none shown
        // The fractional total must not spoil the reading of bill_count, which alone decides the
        // label and the button.
        QTest::newRow("a total with paise")
            << QByteArray(R"({"status":true,"data":{"bill_count":2,"total_amount":1627.38}})")
            << "Generate Excel Report (2 Bills)"
            << "";
        // The count arrives as the string "2" and is not converted, so the whole reply counts as
        // unreadable.
        QTest::newRow("unreadable")
            << QByteArray(R"({"status":true,"data":{"bill_count":"2"}})") << "Generate Excel Report"
            << "The export preview could not be read";
        // Here the server gives its own message, and that text is shown in place of the general
        // one.
        QTest::newRow("refused") << QByteArray(R"({"status":false,"message":"Business closed"})")
                                 << "Generate Excel Report"
                                 << "Business closed";
    }
    void aPreviewThatCannotBeUsedSaysWhy() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, label);
        QFETCH(QString, failure);
        NewExportSheet *sheet = openSheet();
        QVERIFY(sheet);
        QVERIFY(chooseEntry(shownChild<QComboBox>(sheet, QStringLiteral("exportFormat")), 0));
        QVERIFY(billstest::script(kToken, QStringLiteral("export/preview"),
                                  Script{.body = ordered_json::parse(reply.constData())}));
        // Today is already the chosen period, and tapping it still sends a new preview, which
        // takes the scripted reply.
        tapRange(sheet, "today");
        // Two waits are needed: the size shows that the request reached the server,
        // previewRunning() that its reply has been handled. Only then are label and failure
        // settled.
        QTRY_COMPARE(seen("export/preview").size(), 2u);
        QTRY_VERIFY(!sheet->previewRunning());
        QCOMPARE(buttonText(sheet), label);
        auto *failed = shownChild<LoadFailed>(sheet, QStringLiteral("exportPreviewFailed"));
        if (failure.isEmpty()) {
            QVERIFY(failed == nullptr);
            QVERIFY(buttonEnabled(sheet));
            return;
        }
        QVERIFY(failed);
        QCOMPARE(failed->message(), failure);
        QVERIFY(!buttonEnabled(sheet));
        shoot(m_nav.get(), QStringLiteral("export-sheet-preview-failed"));
        clickOn(shownChild(failed, QStringLiteral("retryLoad")));
        // The scripted reply was used up by the second request, so this third one gets the
        // server's normal answer and the failure disappears.
        QTRY_COMPARE(seen("export/preview").size(), 3u);
        QTRY_COMPARE(buttonText(sheet), QStringLiteral("Generate Excel Report (3 Bills)"));
        QVERIFY(shownChild<LoadFailed>(sheet, QStringLiteral("exportPreviewFailed")) == nullptr);
        QVERIFY(buttonEnabled(sheet));
    }

    // Of two previews, the later one's count is shown, whichever answers last.
    void theLatestPreviewWins() {
        NewExportSheet *sheet = openSheet();
        QVERIFY(sheet);
        QVERIFY(chooseEntry(shownChild<QComboBox>(sheet, QStringLiteral("exportFormat")), 1));
        // Only the next request, for last7, gets this reply of 77 bills after 600 ms. The
        // this_month request that follows is answered at once with 48, so the older reply arrives
        // last.
        QVERIFY(billstest::script(
            kToken, QStringLiteral("export/preview"),
            Script{.body = {{"status", true}, {"data", {{"bill_count", 77}}}}, .delayMs = 600}));
        tapRange(sheet, "last7");
        // Compared without waiting: the label has to change within the tap itself, so an old count
        // is not shown beside a new period.
        QCOMPARE(buttonText(sheet), QStringLiteral("Checking bills..."));
        tapRange(sheet, "this_month");
        QTRY_COMPARE(buttonText(sheet), QStringLiteral("Generate PDF Report (48 Bills)"));
        // 900 ms outlasts the 600 ms delay, so the reply with 77 has come in by the time the label
        // is compared again.
        QTest::qWait(900);  // the late reply is to change nothing: a bounded look
        QCOMPARE(seen("export/preview").size(), 3u);
        QCOMPARE(buttonText(sheet), QStringLiteral("Generate PDF Report (48 Bills)"));
    }

    // The two pickers one after the other; a cancelled end keeps the earlier dates; only the
    // custom period sends its dates, at the preview and at the request.
    void customDates() {
        NewExportSheet *sheet = openSheet();
        QVERIFY(sheet);
        // The first picker cancelled: no dates, no preview, nothing to generate.
        tapRange(sheet, "custom");
        // The last argument says whether the picker is accepted, the middle one how many days to
        // move from the date it opens on.
        QVERIFY(pick(m_nav.get(), 0, false));
        QCOMPARE(resolved(sheet), QStringLiteral("Select dates"));
        QCOMPARE(seen("export/preview").size(), 1u);
        QVERIFY(shownChild(sheet, QStringLiteral("fromDateField")));
        QCOMPARE(sheet->findChild<QLabel *>(QStringLiteral("fromDateText"))->text(),
                 QStringLiteral("DD/MM/YYYY"));

        tapRange(sheet, "custom");
        QVERIFY(pick(m_nav.get(), -4, true));  // 1 March
        QVERIFY(pick(m_nav.get(), 2, true));   // from the start: 3 March
        QTRY_COMPARE(seen("export/preview").size(), 2u);
        const ordered_json preview = seen("export/preview").back();
        QCOMPARE(queryOf(preview, "from_date"), QStringLiteral("2026-03-01"));
        QCOMPARE(queryOf(preview, "to_date"), QStringLiteral("2026-03-03"));
        QCOMPARE(resolved(sheet), QStringLiteral("01 Mar 2026 - 03 Mar 2026"));
        QCOMPARE(sheet->findChild<QLabel *>(QStringLiteral("toDateText"))->text(),
                 QStringLiteral("03/03/2026"));

        // Picking again through the field, the end cancelled: the dates stay.
        clickOn(shownChild(sheet, QStringLiteral("toDateField")));
        // The end field also starts with the start picker, so two picks follow. The newly accepted
        // start is dropped with the cancelled end: the pair changes together or not at all.
        QVERIFY(pick(m_nav.get(), 1, true));
        QVERIFY(pick(m_nav.get(), 0, false));
        QTest::qWait(100);  // nothing is to be asked: a bounded look
        QCOMPARE(resolved(sheet), QStringLiteral("01 Mar 2026 - 03 Mar 2026"));
        QCOMPARE(seen("export/preview").size(), 2u);
        // With both dates a tap previews at once.
        tapRange(sheet, "today");
        QTRY_COMPARE(seen("export/preview").size(), 3u);
        // The sheet still holds the custom dates here, but a named period must not send them.
        QVERIFY(!seen("export/preview").back()["query"].contains("from_date"));
        // The kept dates make this tap preview without opening a picker.
        tapRange(sheet, "custom");
        QTRY_COMPARE(seen("export/preview").size(), 4u);
        QTRY_VERIFY(!sheet->previewRunning());
        QVERIFY(chooseEntry(shownChild<QComboBox>(sheet, QStringLiteral("exportFormat")), 1));
        QCOMPARE(buttonText(sheet), QStringLiteral("Generate PDF Report (5 Bills)"));
        shoot(m_nav.get(), QStringLiteral("export-sheet-custom"));
        clickOn(shownChild<QPushButton>(sheet, QStringLiteral("exportSubmit")));
        QTRY_COMPARE(seen("export/base64").size(), 1u);
        // The second format entry goes out as type=2 and the first as type=1. The dates are sent
        // in ISO form, though the fields show them as 03/03/2026.
        QCOMPARE(businesstest::partsOf(seen("export/base64")[0]),
                 QStringList({"business_id=57", "range=custom", "bill_type=3", "type=2",
                              "from_date=2026-03-01", "to_date=2026-03-03"}));
        // An accepted request closes the sheet.
        QTRY_VERIFY(!shownChild<NewExportSheet>(m_nav.get()));
    }

    // A refused export leaves the sheet open with its format, period and count, so the user can
    // submit again without choosing anew.
    void aFailedRequestKeepsTheSheet() {
        NewExportSheet *sheet = openSheet();
        QVERIFY(sheet);
        QVERIFY(chooseEntry(shownChild<QComboBox>(sheet, QStringLiteral("exportFormat")), 0));
        QVERIFY(billstest::script(kToken, QStringLiteral("export/base64"),
                                  Script{.body = {{"status", false}, {"message", "Busy"}}}));
        clickOn(shownChild<QPushButton>(sheet, QStringLiteral("exportSubmit")));
        QTRY_COMPARE(seen("export/base64").size(), 1u);
        // The server can have recorded the request before the sheet has handled the refusal, so
        // the label is waited for.
        QTRY_COMPARE(buttonText(sheet), QStringLiteral("Generate Excel Report (3 Bills)"));
        QVERIFY(buttonEnabled(sheet));
        QVERIFY(shownChild<NewExportSheet>(m_nav.get()));
        QCOMPARE(businesstest::partsOf(seen("export/base64")[0]),
                 QStringList({"business_id=57", "range=today", "bill_type=3", "type=1"}));
    }

    // The bytes begin like a PDF but hold no document, so the failure comes from loading them and
    // not from missing input.
    void corruptBytesShowTheErrorAndRetry() {
        PdfViewerScreen *viewer = openViewer("%PDF-1.4 this is no document", QStringLiteral("Bad"));
        QVERIFY(viewer);
        QTRY_COMPARE(viewer->state(), PdfViewerScreen::State::error);
        auto *text = shownChild<QLabel>(viewer, QStringLiteral("pdfErrorText"));
        QVERIFY(text);
        QVERIFY(text->text().startsWith(QLatin1String("Failed to load PDF\n")));
        // The text must be longer than its fixed first line, which proves a reason follows without
        // tying the test to its wording.
        QVERIFY(text->text().size() > QStringLiteral("Failed to load PDF\n").size());
        QPushButton *retry = shownChild<QPushButton>(viewer, QStringLiteral("pdfRetry"));
        QVERIFY(retry);
        QCOMPARE(retry->text(), QStringLiteral("Retry"));
        shoot(m_nav.get(), QStringLiteral("export-viewer-error"));
        // Retry loads the same bytes, so it ends in the error state again and must still offer the
        // button.
        clickOn(retry);
        QTRY_COMPARE(viewer->state(), PdfViewerScreen::State::error);
        QVERIFY(shownChild(viewer, QStringLiteral("pdfRetry")));
    }

    // Covers three paths on one loaded document: declining the print question, sharing a copy
    // named after the title, and a share whose folder cannot be used.
    void noPrintsNothingAndShareSavesTheTitle() {
        PdfViewerScreen *viewer = openViewer(fixtureBytes(QStringLiteral("exports/report.pdf")),
                                             QStringLiteral("Sales Report"));
        QVERIFY(viewer);
        QTRY_COMPARE(viewer->state(), PdfViewerScreen::State::ready);
        QVERIFY(shownChild(viewer, QStringLiteral("pdfShare")));
        clickOn(shownChild<QPushButton>(viewer, QStringLiteral("pdfPrint")));
        QPushButton *no = nullptr;
        QTRY_VERIFY((no = shownChild<QPushButton>(m_nav.get(), QStringLiteral("confirm:No"))));
        QVERIFY(shownChild<QPushButton>(m_nav.get(), QStringLiteral("confirm:Yes")));
        clickOn(no);
        QTRY_VERIFY(!shownChild(m_nav.get(), QStringLiteral("printConfirmation")));
        QTest::qWait(100);  // no print dialog is to open: a bounded look
        QVERIFY(!viewer->printDialog());

        // The title becomes the file name: "Sales Report" is saved as "Sales Report.pdf".
        const QString shared = QDir(Directories::fileSentDir()).filePath("Sales Report.pdf");
        // A copy left by an earlier run would satisfy the checks below, so it is removed before
        // sharing.
        QFile::remove(shared);
        clickOn(shownChild<QPushButton>(viewer, QStringLiteral("pdfShare")));
        QWidget *other = nullptr;
        QTRY_VERIFY((other = shownChild(m_nav.get(), QStringLiteral("shareOther"))));
        shoot(m_nav.get(), QStringLiteral("export-viewer-share"));
        clickOn(other);
        ShareSheetDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = viewer->window()->findChild<ShareSheetDialog *>()));
        QCOMPARE(dialog->text(), QStringLiteral("Sales Report\nShared from ") +
                                     PackageInfo::fromPlatform().appName + QLatin1Char('.'));
        QVERIFY(QFileInfo::exists(shared));
        QFile file(shared);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), fixtureBytes(QStringLiteral("exports/report.pdf")));
        dialog->close();

        // A file where the folder should be: the share fails and says why.
        const QString folder = Directories::fileSentDir();
        QVERIFY(QDir(folder).removeRecursively());
        // Opening for writing creates a plain file at the folder's path, and nothing can be saved
        // beneath a file.
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        clickOn(shownChild<QPushButton>(viewer, QStringLiteral("pdfShare")));
        // The choice of targets still opens; the error is expected only once one is chosen.
        QTRY_VERIFY((other = shownChild(m_nav.get(), QStringLiteral("shareOther"))));
        clickOn(other);
        QTRY_VERIFY(snackBar(m_nav.get()).startsWith(QLatin1String("Error sharing: ")));
        QVERIFY(snackBar(m_nav.get()).size() > QStringLiteral("Error sharing: ").size());
        // Frees the path again, so that a later share can have its folder there.
        QFile::remove(folder);
    }
};

// Supplies main() with the application object and event loop the widgets need. The moc include
// after it is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(ExportSheetTest)
#include "test_export_sheet.moc"
