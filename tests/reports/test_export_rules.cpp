/*
 * Checks how an export job record becomes the state and texts a tile shows, how report periods
 * resolve to labels and dates, and where exported files land on disk. Most tests are pairs: a slot
 * ending in _data fills a table, and Qt Test runs the slot of the same name once per row, with
 * QFETCH reading the columns by name. The tests share a temporary folder and a time zone that
 * initTestCase fixes before the first of them, and the expected local times depend on that zone.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>

#include "core/base/Directories.h"
#include "dashboard/DesktopLinks.h"
#include "reports/rules/ExportFiles.h"
#include "reports/rules/ExportJobs.h"
#include "reports/rules/ReportPeriod.h"
#include "state/business/ExportCallsGroup.h"

using namespace exporttexts;

namespace {

// Builds a job from table values, leaving a field unset for its marker: "-" for the status and a
// negative number for the flag. That keeps an absent flag apart from a false one: 0 sets
// can_download to false, while -1 doesn't touch it.
Export jobWith(const QString &status, int canDownload) {
    Export job;
    if (status != QLatin1String("-")) {
        job.status = status;
    }
    if (canDownload >= 0) {
        job.can_download = canDownload == 1;
    }
    return job;
}

// What a tile shows in place of the buttons.
QString shownFor(const ExportItem &item) {
    // The order of the questions decides the result: the buttons come first, then waiting, then
    // failure. A status that fits none of them, such as "expired", falls through to
    // otherStatusText.
    if (item.isCompleted()) {
        return QStringLiteral("buttons");
    }
    if (item.isInProgress()) {
        return item.progressLabel();
    }
    return item.isFailed() ? QStringLiteral("Failed") : item.otherStatusText();
}

// A file that can't be opened reads as empty, so comparing it with expected non-empty content
// fails the test.
QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// The export jobs' records, texts and periods, and where their files are written.
class ExportRulesTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    // Qt Test calls this once before the other slots, and a failure here keeps them from running.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // Qt takes its temporary path from TMPDIR on Unix, so this has to be set before a test
        // asks for a folder there.
        qputenv("TMPDIR", m_dir.path().toUtf8());
        qputenv("TZ", "Asia/Kolkata");
        // Makes the C library read TZ again, as changing the variable alone need not reach a zone
        // it has already loaded.
        tzset();
    }
    // Runs after each row, also after a failed one, so the day that requestedTimesInLocalTime pins
    // does not carry over into the next test.
    void cleanup() { reportclock::setToday({}); }

    // Crosses the status with the download flag. The mixed spellings "Completed", "completed" and
    // "FAILED" show that case does not matter.
    void statusTable_data() {
        QTest::addColumn<QString>("status");   // "-" for none
        QTest::addColumn<int>("canDownload");  // -1 absent
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("inProgress");
        QTest::newRow("completed, downloadable") << "Completed" << 1 << "buttons" << false;
        // A completed job whose file can't be downloaded yet still counts as running, so the tile
        // keeps waiting instead of offering buttons. An absent flag is treated like a false one.
        QTest::newRow("completed, not yet") << "completed" << 0 << "Processing..." << true;
        QTest::newRow("completed, flag absent") << "completed" << -1 << "Processing..." << true;
        QTest::newRow("failed") << "failed" << -1 << "Failed" << false;
        // Failure wins over the flag: a failed job gets no buttons even when it is marked
        // downloadable.
        QTest::newRow("failed, downloadable") << "FAILED" << 1 << "Failed" << false;
        QTest::newRow("pending") << "pending" << 0 << "Pending..." << true;
        QTest::newRow("processing") << "Processing" << -1 << "Processing..." << true;
        // Not waited for: shown as it is, without buttons.
        QTest::newRow("expired") << "expired" << 0 << "Expired" << false;
        // The first "-" tells jobWith to leave the status unset; the second is the text the tile
        // then shows.
        QTest::newRow("no status") << "-" << -1 << "-" << false;
    }
    void statusTable() {
        QFETCH(QString, status);
        QFETCH(int, canDownload);
        QFETCH(QString, shown);
        QFETCH(bool, inProgress);
        const Export job = jobWith(status, canDownload);
        const ExportItem item = ExportItem::fromApi(job);
        QCOMPARE(shownFor(item), shown);
        QCOMPARE(item.isInProgress(), inProgress);
        // The state polls by the same rule.
        QCOMPARE(business::ExportCallsGroup::exportRunning(job), inProgress);
    }

    // Feeds in two sparse records and checks the fallback for what they lack. The file name is
    // built from the id and the format, so id 7 with "PDF" gives export_7.pdf.
    void aRowWithoutFieldsGetsTheDefaults() {
        Export row;
        row.id = 7;
        row.file_type = QStringLiteral("PDF");
        ExportItem item = ExportItem::fromApi(row);
        QCOMPARE(item.reportName, QStringLiteral("Export"));
        QCOMPARE(item.rangeText, QStringLiteral("-"));
        QCOMPARE(item.requestedText, QStringLiteral("-"));
        QCOMPARE(item.fileName, QStringLiteral("export_7.pdf"));
        QCOMPARE(item.format, ExportFormat::pdf);
        QCOMPARE(item.billCount, qint64(0));
        QVERIFY(!item.errorMessage);

        // Starts from a fresh record so that nothing of the first one remains. The id is back at
        // 0, hence export_0 below.
        row = Export();
        // A csv job is treated as a spreadsheet: its format is excel and its name ends in .xlsx.
        row.file_type = QStringLiteral("csv");
        row.from_date = DateTime::parse(u"2025-04-01");
        row.to_date = DateTime::parse(u"2026-03-31");
        row.error_message = rules::Json{{"code", "EMPTY"}};
        item = ExportItem::fromApi(row);
        QCOMPARE(item.fileName, QStringLiteral("export_0.xlsx"));
        QCOMPARE(item.format, ExportFormat::excel);
        QCOMPARE(item.rangeText, QStringLiteral("01 Apr 2025 - 31 Mar 2026"));
        // An object without a message is no text for the user, not its JSON.
        QVERIFY(!item.errorMessage);
    }

    // A failed job shows the server's words, whatever shape error_message came in.
    void failureTexts_data() {
        // The column holds raw JSON, so a plain text carries its own quotes. The rows wrap it in
        // QByteArray because Qt Test stores a bare literal as QString, which would not match the
        // column type.
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QString>("shown");  // "-" for none
        QTest::newRow("text") << QByteArray(R"("No bills in this range")")
                              << "No bills in this range";
        QTest::newRow("object with message")
            << QByteArray(R"({"message":"Report too large","code":413})") << "Report too large";
        // The message may sit one level down, under "error".
        QTest::newRow("object with error")
            << QByteArray(R"({"error":{"message":"Timed out"}})") << "Timed out";
        QTest::newRow("number") << QByteArray("500") << "500";
        // Text of blanks only counts as no message, just as a list or null does.
        QTest::newRow("blank text") << QByteArray(R"("  ")") << "-";
        QTest::newRow("list") << QByteArray(R"(["a","b"])") << "-";
        QTest::newRow("null") << QByteArray("null") << "-";
    }
    void failureTexts() {
        QFETCH(QByteArray, sent);
        QFETCH(QString, shown);
        Export row;
        row.status = QStringLiteral("failed");
        row.error_message = rules::Json::parse(sent.toStdString());
        const ExportItem item = ExportItem::fromApi(row);
        // An absent message is turned into "-" to match the table's marker for none.
        QCOMPARE(item.errorMessage.value_or(QStringLiteral("-")), shown);
    }

    // At UTC+05:30.
    void requestedTimesInLocalTime_data() {
        // Each expected text is the sent time plus 5:30. For example, 20:00Z on 5 April becomes
        // 01:30 on 6 April, so the date moves as well as the hour.
        QTest::addColumn<QString>("createdAt");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("shown");
        QTest::newRow("20:00Z is the next morning")
            << "2025-04-05T20:00:00.000Z" << QDate(2025, 4, 10) << "06 Apr 2025, 01:30 AM";
        // "Today" is decided by the local day: the UTC date here is still 5 April, but locally it
        // is already the 6th.
        QTest::newRow("on that day")
            << "2025-04-05T20:00:00Z" << QDate(2025, 4, 6) << "Today, 01:30 AM";
        // 19:00Z is 00:30 local time, and hour 0 is written as 12 AM.
        QTest::newRow("half past midnight today")
            << "2025-04-05T19:00:00Z" << QDate(2025, 4, 6) << "Today, 12:30 AM";
        QTest::newRow("yesterday after noon")
            << "2025-04-05T07:35:00Z" << QDate(2025, 4, 6) << "05 Apr 2025, 01:05 PM";
        // 06:35Z is 12:05 local time, which must read PM although the hour is not reduced by 12.
        QTest::newRow("noon") << "2025-04-05T06:35:00Z" << QDate(2025, 4, 9)
                              << "05 Apr 2025, 12:05 PM";
        // With no zone given, 16:30 is taken as local already and gets no offset.
        QTest::newRow("without a zone: local")
            << "2025-03-03 16:30:00" << QDate(2025, 4, 9) << "03 Mar 2025, 04:30 PM";
        QTest::newRow("not a date") << "yesterday" << QDate(2025, 4, 9) << "-";
        QTest::newRow("empty") << "" << QDate(2025, 4, 9) << "-";
    }
    void requestedTimesInLocalTime() {
        QFETCH(QString, createdAt);
        QFETCH(QDate, today);
        QFETCH(QString, shown);
        // The day is captured by value, as the function may still be held when this slot has
        // returned and its locals are gone.
        reportclock::setToday([today] { return today; });
        QCOMPARE(_fmtDownloaded(createdAt), shown);
        QCOMPARE(_fmtDownloaded(std::nullopt), QStringLiteral("-"));
    }

    void dateTexts() {
        const QDate day(2025, 4, 5);
        QCOMPARE(_fmtDate(day), QStringLiteral("05 Apr 2025"));
        QCOMPARE(_fmtShortDate(day), QStringLiteral("05 Apr"));
        QCOMPARE(_fmtNumericDate(day), QStringLiteral("05/04/2025"));
        QCOMPARE(_fmtApiDate(day), QStringLiteral("2025-04-05"));
        // The year is padded to four digits, so 987 becomes 0987.
        QCOMPARE(_fmtApiDate(QDate(987, 12, 1)), QStringLiteral("0987-12-01"));
    }

    // The range travels through the table as an int, and periodLabels casts it back to
    // ExportRange.
    void periodLabels_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("range");
        QTest::addColumn<QString>("label");
        const QDate april(2025, 4, 5);
        QTest::newRow("today") << april << int(ExportRange::today) << "Today (05 Apr)";
        QTest::newRow("yesterday") << april << int(ExportRange::yesterday) << "Yesterday (04 Apr)";
        QTest::newRow("last 7") << april << int(ExportRange::last7Days) << "Last 7 Days";
        QTest::newRow("month") << april << int(ExportRange::thisMonth) << "This Month (April 2025)";
        QTest::newRow("fy") << april << int(ExportRange::financialYear) << "FY 2025-26";
        QTest::newRow("custom") << april << int(ExportRange::custom) << "Custom Date";
        // One day before 1 January 2026 lies in the previous year, yet the label gives only day
        // and month.
        QTest::newRow("yesterday across a year")
            << QDate(2026, 1, 1) << int(ExportRange::yesterday) << "Yesterday (31 Dec)";
        // The financial year starts on 1 April, so February 2026 still belongs to the one begun in
        // 2025.
        QTest::newRow("fy before April")
            << QDate(2026, 2, 15) << int(ExportRange::financialYear) << "FY 2025-26";
        QTest::newRow("fy from 1 April")
            << QDate(2026, 4, 1) << int(ExportRange::financialYear) << "FY 2026-27";
        // The second part is the last two digits of the following year: 2100 gives 00, not 100.
        QTest::newRow("fy of the century")
            << QDate(2099, 6, 1) << int(ExportRange::financialYear) << "FY 2099-00";
    }
    void periodLabels() {
        QFETCH(QDate, today);
        QFETCH(int, range);
        QFETCH(QString, label);
        QCOMPARE(labelFor(ExportRange(range), today), label);
    }

    // Both ends belong to the period, so a single day has the same start and end.
    void periodDates_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("range");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::newRow("fy on 15 Feb 2026") << QDate(2026, 2, 15) << int(ExportRange::financialYear)
                                           << QDate(2025, 4, 1) << QDate(2026, 3, 31);
        QTest::newRow("fy on 1 Apr 2026") << QDate(2026, 4, 1) << int(ExportRange::financialYear)
                                          << QDate(2026, 4, 1) << QDate(2027, 3, 31);
        // Seven days including today means going back six: from 3 March over the end of February
        // to the 25th.
        QTest::newRow("last 7 on 3 Mar 2026") << QDate(2026, 3, 3) << int(ExportRange::last7Days)
                                              << QDate(2026, 2, 25) << QDate(2026, 3, 3);
        QTest::newRow("yesterday on 3 Mar 2026") << QDate(2026, 3, 3) << int(ExportRange::yesterday)
                                                 << QDate(2026, 3, 2) << QDate(2026, 3, 2);
        // This period stops at today, whereas the financial year above runs to 31 March even when
        // that lies ahead.
        QTest::newRow("this month") << QDate(2026, 3, 3) << int(ExportRange::thisMonth)
                                    << QDate(2026, 3, 1) << QDate(2026, 3, 3);
        QTest::newRow("today") << QDate(2026, 3, 3) << int(ExportRange::today) << QDate(2026, 3, 3)
                               << QDate(2026, 3, 3);
    }
    void periodDates() {
        QFETCH(QDate, today);
        QFETCH(int, range);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        const auto dates = resolvedDates(ExportRange(range), today, std::nullopt, std::nullopt);
        // QVERIFY leaves the slot on failure, so the lines below never dereference an empty
        // result.
        QVERIFY(dates);
        QCOMPARE(dates->first, start);
        QCOMPARE(dates->second, end);
    }

    // With either end missing there is no result at all, rather than a guess from today. With
    // both, the dates come back as given.
    void aCustomPeriodNeedsBothDates() {
        const QDate day(2026, 3, 3);
        QVERIFY(!resolvedDates(ExportRange::custom, day, day, std::nullopt));
        QVERIFY(!resolvedDates(ExportRange::custom, day, std::nullopt, day));
        QCOMPARE(resolvedDates(ExportRange::custom, day, QDate(2026, 1, 2), day),
                 std::optional(std::pair(QDate(2026, 1, 2), day)));
    }

    void wireKeys() {
        QStringList keys;
        for (const ExportRange range : kExportRanges) {
            keys << exportRangeWireKey(range);
        }
        // Compares the whole list, so it pins the order of kExportRanges as well as the spelling
        // of each key.
        QCOMPARE(keys, QStringList({"today", "yesterday", "last7", "this_month", "fy", "custom"}));
        QCOMPARE(exportFormatInfo(ExportFormat::excel).typeCode, QStringLiteral("1"));
        QCOMPARE(exportFormatInfo(ExportFormat::pdf).typeCode, QStringLiteral("2"));
    }

    void lastExtension_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("base");
        QTest::newRow("one") << "Sales.xlsx"
                             << "Sales";
        // Only the part after the last dot goes; earlier dots stay in the name.
        QTest::newRow("two") << "a.b.pdf"
                             << "a.b";
        QTest::newRow("none") << "Sales"
                              << "Sales";
        // Nothing follows the dot, so there is no extension to take off and the dot stays.
        QTest::newRow("ends in a dot") << "Sales."
                                       << "Sales.";
    }
    void lastExtension() {
        QFETCH(QString, name);
        QFETCH(QString, base);
        QCOMPARE(exportfiles::withoutLastExtension(name), base);
    }

    // Never over a file already there, whatever the name asks for.
    void savingKeepsEveryFile() {
        // The test does not create this folder, so the first save succeeds only if saving makes
        // it.
        const QString folder = m_dir.filePath(QStringLiteral("Downloads"));
        const auto first = exportfiles::saveWithoutOverwriting(folder, "one", "Sales.pdf", true);
        // The last argument, not the name, picks the extension: "Sales.xlsx" saved with true wants
        // Sales.pdf. That is taken, so it becomes Sales (1).pdf, and the third save gets (2).
        const auto second = exportfiles::saveWithoutOverwriting(folder, "two", "Sales.xlsx", true);
        const auto third = exportfiles::saveWithoutOverwriting(folder, "three", "Sales", true);
        QVERIFY(first.ok && second.ok && third.ok);
        QCOMPARE(QFileInfo(first.path).fileName(), QStringLiteral("Sales.pdf"));
        QCOMPARE(QFileInfo(second.path).fileName(), QStringLiteral("Sales (1).pdf"));
        QCOMPARE(QFileInfo(third.path).fileName(), QStringLiteral("Sales (2).pdf"));
        // Read after all three saves, to show that the later ones left the first file's content
        // alone.
        QCOMPARE(readAll(first.path), QByteArray("one"));
        QCOMPARE(readAll(third.path), QByteArray("three"));
        // With false the name becomes Sales.xlsx, which is still free, so no number is added.
        const auto sheet = exportfiles::saveWithoutOverwriting(folder, "four", "Sales.pdf", false);
        QCOMPARE(QFileInfo(sheet.path).fileName(), QStringLiteral("Sales.xlsx"));

        // Steps up the tree in the name are dropped, and the file stays directly in the folder.
        const auto climbing = exportfiles::saveWithoutOverwriting(folder, "x", "../../x.pdf", true);
        QVERIFY(climbing.ok);
        QCOMPARE(QFileInfo(climbing.path).absolutePath(), QDir(folder).absolutePath());
        // An empty folder is reported as a failed save.
        QVERIFY(!exportfiles::saveWithoutOverwriting(QString(), "x", "x.pdf", true).ok);
    }

    void aSharedCopyIsNamedAfterTheWholeTitle() {
        // Slash and backslash each become an underscore, while the dots stay. The title is not cut
        // at its last dot as a file name would be, so the "x" survives before .pdf is added.
        const auto shared = exportfiles::saveSharedPdf("pdf", QStringLiteral("Sales 01/04 ..\\x"));
        QVERIFY(shared.ok);
        QCOMPARE(QFileInfo(shared.path).fileName(), QStringLiteral("Sales 01_04 .._x.pdf"));
        QCOMPARE(QFileInfo(shared.path).absolutePath(),
                 QDir(Directories::fileSentDir()).absolutePath());
    }

    void spreadsheetsGoToAPrivateFolder() {
        const QString folder = exportfiles::spreadsheetFolder();
        QVERIFY(!folder.isEmpty());
        // A second call has to return the same folder, not make another.
        QCOMPARE(exportfiles::spreadsheetFolder(), folder);
        // Masks out the owner's bits and expects the rest to be empty: neither the group nor
        // others may read, write or enter.
        QCOMPARE(QFileInfo(folder).permissions() &
                     (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                      QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
                 QFileDevice::Permissions());
        // The name loses its path and extension, then gets the number and .xlsx:
        // "../../Sales.xlsx" becomes Sales_1712345678901.xlsx inside the private folder.
        const auto written =
            exportfiles::writeSpreadsheet("sheet", "../../Sales.xlsx", 1712345678901);
        QVERIFY(written.ok);
        QCOMPARE(written.path, QDir(folder).filePath(QStringLiteral("Sales_1712345678901.xlsx")));
        QCOMPARE(readAll(written.path), QByteArray("sheet"));
    }

    // The desktop's MIME registry: a program counts once its desktop file is installed.
    void mimeHandlerFromTheRegistry() {
        const QString type = QStringLiteral("application/x-tandiro-test-sheet");
        QVERIFY(!desktoplinks::mimeHandlerInstalled(type));
        // XDG_DATA_HOME must be set before the test starts, to a folder that is free to change:
        // mimeinfo.cache there is overwritten and later removed.
        const QString apps =
            qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications");
        QVERIFY(QDir().mkpath(apps));
        QFile cache(apps + QStringLiteral("/mimeinfo.cache"));
        QVERIFY(cache.open(QIODevice::WriteOnly));
        cache.write("[MIME Cache]\napplication/x-tandiro-test-sheet=sheet-test.desktop;\n");
        // Closing flushes the text to disk, so the lookup below can read it.
        cache.close();
        // The cache now names a program for the type, but its desktop file does not exist yet, so
        // the answer is still no.
        QVERIFY(!desktoplinks::mimeHandlerInstalled(type));
        // The file name has to equal the entry in the cache, as that is the link between the two.
        QFile desktop(apps + QStringLiteral("/sheet-test.desktop"));
        QVERIFY(desktop.open(QIODevice::WriteOnly));
        desktop.write("[Desktop Entry]\nType=Application\nName=Sheet\nExec=true\n");
        desktop.close();
        QVERIFY(desktoplinks::mimeHandlerInstalled(type));
        QFile::remove(cache.fileName());
        QFile::remove(desktop.fileName());
    }
};

// Creates a main with a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(ExportRulesTest)
#include "test_export_rules.moc"
