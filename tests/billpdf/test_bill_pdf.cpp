/*
 * Renders bills from fixture replies to PDF and reads the result back with QPdfDocument, so the
 * checks are made on the text, page sizes and files a user would get. A case builds BillFigures
 * from a fixture bill and a set of switches, passes them to BillPdfDocument::pdfBytes and searches
 * the extracted text for names and amounts. Further cases go through the callers of that drawing
 * code: the file written to a private folder, its delivery to a party chat, and the print dialog.
 * The fonts and the preference store are set up once in initTestCase(), which has to succeed
 * before the other tests can draw. Some tests also save pictures of pages for viewing by eye.
 */
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QtTest>

#include "billview/pdf/BillPdfDocument.h"
#include "billview/pdf/BillPdfFile.h"
#include "billview/pdf/PartyChatInvoice.h"
#include "billview/print/BillPrintDialog.h"
#include "billview/support/BillFixtures.h"
#include "core/base/Directories.h"
#include "core/crypto/KeyGenerator.h"
#include "core/preferences/PrefStore.h"
#include "core/theme/AppFonts.h"
#include "models/rules/ReadReply.h"

using namespace billtest;
using Layout = BillPdfDocument::Layout;

namespace {

// Unwraps the parsed reply without a check, so the named fixture has to be readable as a bill
// reply.
BillDetailsModel pdfFixtureReply(const QString &name) {
    return rules::readReply<BillDetailsModel>(fetchFixture(name)).value();
}

// Takes the ids of the switches that are on. Invoice settings and payment accounts come from the
// same two fixtures each time, so two cases on one bill differ by their switches alone.
BillViewSettings pdfSettings(QList<qint64> switches) {
    BillViewSettings settings;
    settings.isPermissionIdOn = switchesOn(std::move(switches));
    settings.invoiceSettings = fixtureSettings(QStringLiteral("invoice_settings"));
    settings.paymentAccounts = fixtureAccounts(QStringLiteral("upi_accounts"));
    return settings;
}

// The text of every page, pages joined by form feeds.
QString pdfAllText(QPdfDocument &pdf) {
    // getAllText() works on one page at a time, so the pages are gathered in order and a text
    // found here may come from whichever page it was drawn on.
    QStringList pages;
    for (int i = 0; i < pdf.pageCount(); ++i) {
        pages.append(pdf.getAllText(i).text());
    }
    return pages.join(QLatin1Char('\f'));
}

// The amount after a label, "₹" and blanks between them.
QString pdfAmountAfter(const QString &text, const QString &label) {
    // The label is escaped so that its characters match literally, and the amount needs exactly
    // two digits after the point. "NET TOTAL", a line break and "₹ 728.41" give "728.41". The
    // first match in the text counts, and no match gives an empty string, which then fails the
    // caller's comparison.
    const QRegularExpression pattern(QRegularExpression::escape(label) +
                                     QStringLiteral("\\s*\u20B9\\s*(-?[0-9]+\\.[0-9]{2})"));
    return pattern.match(text).captured(1);
}

// The bytes go in before open(), because QBuffer ignores setData() once it is open. The buffer
// belongs to the caller since the document goes on reading from it after load() returns, so it
// must stay open while pages are read or rendered. A buffer is not sequential, which lets the
// status be checked straight after loading.
bool pdfLoad(QPdfDocument &pdf, QBuffer &buffer, const QByteArray &bytes) {
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    pdf.load(&buffer);
    return pdf.status() == QPdfDocument::Status::Ready;
}

// Pictures and the printed file go to a bill-pdf folder beside the folder named by TANDIRO_BIN.
// mkpath() also succeeds when the folder is already there, so callers can ask for the path
// repeatedly.
QString pdfPicturesDir() {
    const QString dir = qEnvironmentVariable("TANDIRO_BIN") + QStringLiteral("/../bill-pdf");
    QDir().mkpath(dir);
    return dir;
}

}  // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the slot of the same name. QFETCH looks a column up by its name and type,
// so a column renamed or retyped in one slot must change in the other too.
class BillPdfTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A failure here makes Qt Test skip the tests that follow. They rely on that: they dereference
    // the result of BillPdfDocument::loadFaces() without checking it, and pageSize() writes to the
    // preference store. The long bill is read once here so that a problem with the fixtures shows
    // up before a layout test runs into it.
    void initTestCase() {
        const QString fonts =
            qEnvironmentVariable("TANDIRO_BIN") + QStringLiteral("/data/assets/fonts");
        QVERIFY2(AppFonts::loadFaces(fonts) > 0, qPrintable(fonts));
        QVERIFY(BillPdfDocument::loadFaces());
        QVERIFY(PrefStore::init());
        QVERIFY(fixtureBill(QStringLiteral("bill_long")));
    }

    // Both layouts: names (Hindi among them) stay text, and NET TOTAL is the stored total
    // whatever the switches, as the receipt prints it.
    void textLayer_data() {
        // The layout travels as an int, a type Qt Test can store without registering the enum, and
        // is cast back to Layout in the test.
        QTest::addColumn<int>("layout");
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QList<qint64>>("switches");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("netTotal");
        // The name with "&" and "=" has to come back character for character, so a layout that
        // treats names as markup or drops such characters would fail.
        const QStringList intra{"Sharma & Sons = Best", "Ravi Traders", "Soap", "Rice", "Shampoo"};
        const QStringList hindi{"Sharma General Store", "कमल", "चाय", "नमक", "Item 60"};
        for (const int layout : {int(Layout::PrintPage), int(Layout::ShareFile)}) {
            const char *name = layout == int(Layout::PrintPage) ? "print" : "share";
            QTest::addRow("%s, switch 9 off", name)
                << layout << "bill_intra" << QList<qint64>{} << intra << "728.41";
            // This row turns on switch 10 along with 9, which brings in the Balance Due check at
            // the end of the test. The expected total is the same 728.41 as in the row with both
            // off.
            QTest::addRow("%s, switch 9 on", name)
                << layout << "bill_intra" << QList<qint64>{9, 10} << intra << "728.41";
            QTest::addRow("%s, Hindi names", name)
                << layout << "bill_long" << QList<qint64>{} << hindi << "5396.60";
        }
    }
    void textLayer() {
        QFETCH(int, layout);
        QFETCH(QString, fixture);
        QFETCH(QList<qint64>, switches);
        QFETCH(QStringList, names);
        QFETCH(QString, netTotal);
        const BillFigures figures(fixtureBill(fixture), pdfSettings(switches));
        // The bytes are made in memory and no file is written. The faces are those that
        // initTestCase() has already loaded.
        const QByteArray bytes =
            BillPdfDocument::pdfBytes(Layout(layout), figures, *BillPdfDocument::loadFaces(), {},
                                      QPageSize(QPageSize::A4), QStringLiteral("t"));
        QPdfDocument pdf;
        QBuffer buffer;
        QVERIFY(pdfLoad(pdf, buffer, bytes));
        const QString text = pdfAllText(pdf);
        for (const QString &name : names) {
            // The failure message carries the whole extracted text, since a missing name may be
            // there in another form, for example split over two lines.
            QVERIFY2(text.contains(name), qPrintable(name + " missing in\n" + text));
        }
        QCOMPARE(pdfAmountAfter(text, QStringLiteral("NET TOTAL")), netTotal);
        // The balance is looked for only in the rows that turn switch 10 on. It differs from the
        // net total, 228.41 against 728.41, so the figure of one label cannot pass for the other.
        if (switches.contains(10)) {
            QCOMPARE(pdfAmountAfter(text, QStringLiteral("Balance Due")), QStringLiteral("228.41"));
        }
    }

    // With switch 9 off the rows are tax-inclusive like the Subtotal, and the percentage
    // discount is taken of the tax-exclusive value once.
    void rowsAddUpToSubtotal_data() {
        QTest::addColumn<int>("layout");
        QTest::addColumn<QString>("discount");
        // In the text of the print layout the label, the percentage and the amount follow each
        // other with single blanks, so they are matched as one string. For the share layout just
        // the signed amount is matched.
        QTest::newRow("print") << int(Layout::PrintPage) << "Discount (10.00%) -\u20B963.00";
        QTest::newRow("share") << int(Layout::ShareFile) << "-\u20B963.00";
    }
    void rowsAddUpToSubtotal() {
        QFETCH(int, layout);
        QFETCH(QString, discount);
        // No switch is on, so this is the case with switch 9 off. The discount then tells the two
        // bases apart: 10% of the tax-exclusive 630.00 is 63.00, while 10% of the tax-inclusive
        // 732.00 would be 73.20.
        const BillFigures figures(fixtureBill(QStringLiteral("bill_intra")), pdfSettings({}));
        QPdfDocument pdf;
        QBuffer buffer;
        QVERIFY(pdfLoad(
            pdf, buffer,
            BillPdfDocument::pdfBytes(Layout(layout), figures, *BillPdfDocument::loadFaces(), {},
                                      QPageSize(QPageSize::A4), QStringLiteral("t"))));
        const QString text = pdfAllText(pdf);
        // 236.00 + 63.00 + 2 x 141.60 + 129.80 + 20.00
        for (const char *amount : {"236.00", "63.00", "141.60", "283.20", "129.80", "20.00"}) {
            QVERIFY2(text.contains(QLatin1String(amount)), amount);
        }
        QVERIFY2(text.contains(QStringLiteral("\u20B9732.00")), qPrintable(text));
        // The minus and the rupee sign keep this apart from the row amount, which is 63.00 as
        // well.
        QVERIFY2(text.contains(discount), qPrintable(text));
    }

    // 60 lines run over several pages, the print page too, and none is lost.
    void longBillContinues_data() {
        QTest::addColumn<int>("layout");
        QTest::addColumn<QString>("saved");
        // The print layout runs at both paper sizes. The share row leaves the size empty, which
        // printPageSize() turns into A4.
        QTest::newRow("print A4") << int(Layout::PrintPage) << "A4";
        QTest::newRow("print A5") << int(Layout::PrintPage) << "A5";
        QTest::newRow("share") << int(Layout::ShareFile) << "";
    }
    void longBillContinues() {
        QFETCH(int, layout);
        QFETCH(QString, saved);
        const BillFigures figures(fixtureBill(QStringLiteral("bill_long")), pdfSettings({9}));
        QPdfDocument pdf;
        QBuffer buffer;
        QVERIFY(pdfLoad(
            pdf, buffer,
            BillPdfDocument::pdfBytes(Layout(layout), figures, *BillPdfDocument::loadFaces(), {},
                                      BillPdfDocument::printPageSize(saved), QStringLiteral("t"))));
        // Just the lower bound is checked, because the number of pages depends on the paper size
        // and the layout.
        QVERIFY2(pdf.pageCount() >= 2, qPrintable(QString::number(pdf.pageCount())));
        const QString text = pdfAllText(pdf);
        for (int i = 1; i <= 60; ++i) {
            const QString name = i == 7    ? QStringLiteral("चाय")
                                 : i == 33 ? QStringLiteral("नमक")
                                           : QStringLiteral("Item %1").arg(i, 2, 10, QChar('0'));
            QVERIFY2(text.contains(name), qPrintable(name));
        }
        // The same total as textLayer() expects for this bill, there with switch 9 off and here
        // with it on.
        QCOMPARE(pdfAmountAfter(text, QStringLiteral("NET TOTAL")), QStringLiteral("5396.60"));
        // Every page stays inside its margins' size.
        const QSizeF expected = BillPdfDocument::printPageSize(saved).size(QPageSize::Point);
        // Widths may differ by less than one point, which leaves room for rounding between the
        // page size and what the file stores.
        for (int i = 0; i < pdf.pageCount(); ++i) {
            QVERIFY(qAbs(pdf.pagePointSize(i).width() - expected.width()) < 1);
        }
        // Rendering at twice the point size makes the picture readable: an A4 page of 595 x 842
        // points becomes 1190 x 1684 pixels. The test checks that the picture can be saved, not
        // what it shows.
        const QImage first = pdf.render(0, (pdf.pagePointSize(0) * 2).toSize());
        QVERIFY(first.save(
            pdfPicturesDir() +
            QStringLiteral("/long_%1_%2.png").arg(layout).arg(saved.isEmpty() ? "A4" : saved)));
    }

    // A5 only for exactly "A5"; the preference is read when no size is given.
    void pageSize_data() {
        QTest::addColumn<QString>("saved");
        QTest::addColumn<int>("size");
        QTest::newRow("A5") << "A5" << int(QPageSize::A5);
        QTest::newRow("A4") << "A4" << int(QPageSize::A4);
        QTest::newRow("unset") << "" << int(QPageSize::A4);
        QTest::newRow("lower case") << "a5" << int(QPageSize::A4);
        QTest::newRow("other") << "Letter" << int(QPageSize::A4);
    }
    void pageSize() {
        QFETCH(QString, saved);
        QFETCH(int, size);
        // The empty row removes the preference instead of storing an empty string, so it covers a
        // store in which no size was ever saved.
        if (saved.isEmpty()) {
            PrefStore::remove(QStringLiteral("saved_page_size"));
        } else {
            PrefStore::setString(QStringLiteral("saved_page_size"), saved);
        }
        // Goes the way a stored choice goes: savedPageSize() reads the preference and
        // printPageSize() maps the text to a paper. The PDF made below then shows that the paper
        // reaches the page itself, in width and height.
        const QPageSize page = BillPdfDocument::printPageSize(BillPdfDocument::savedPageSize());
        QCOMPARE(int(page.id()), size);
        const BillFigures figures(fixtureBill(QStringLiteral("bill_igst")), pdfSettings({9}));
        QPdfDocument pdf;
        QBuffer buffer;
        QVERIFY(pdfLoad(
            pdf, buffer,
            BillPdfDocument::pdfBytes(Layout::PrintPage, figures, *BillPdfDocument::loadFaces(), {},
                                      page, QStringLiteral("t"))));
        const QSizeF points = pdf.pagePointSize(0);
        const QSizeF expected = page.size(QPageSize::Point);
        QVERIFY2(qAbs(points.width() - expected.width()) < 1 &&
                     qAbs(points.height() - expected.height()) < 1,
                 qPrintable(QStringLiteral("%1 x %2").arg(points.width()).arg(points.height())));
        // Cleared so that the last row's value is not left for the tests that follow.
        PrefStore::remove(QStringLiteral("saved_page_size"));
    }

    // The name is built from the invoice number, and from the bill id when that number is empty.
    void fileName_data() {
        QTest::addColumn<QString>("invoiceId");
        QTest::addColumn<QString>("billId");
        QTest::addColumn<QString>("name");
        QTest::newRow("invoice number") << "INV-58"
                                        << "7101"
                                        << "Invoice_INV-58.pdf";
        QTest::newRow("no invoice number") << ""
                                           << "7101"
                                           << "Invoice_7101.pdf";
        // Dots and slashes are replaced one for one, so "../x/1" becomes "___x_1" and, after the
        // prefix "Invoice_", the name has four underscores in a row. The hyphen of "INV-58" above
        // stays, and the ".pdf" ending is added after the replacement.
        QTest::newRow("path in the prefix") << "../x/1"
                                            << "7101"
                                            << "Invoice____x_1.pdf";
        QTest::newRow("absolute") << "/etc/passwd"
                                  << ""
                                  << "Invoice__etc_passwd.pdf";
    }
    void fileName() {
        QFETCH(QString, invoiceId);
        QFETCH(QString, billId);
        QFETCH(QString, name);
        QCOMPARE(BillPdfFile::fileNameFor(invoiceId, billId), name);
    }

    // The shareable file, logo fetched from the test server: a name from "../x/1" stays in
    // the view's private folder, and a second file of the bill replaces the first.
    void generateInPrivateFolder() {
        // The reply is a copy of its own, so the invoice number can be overwritten without
        // touching what other tests read from the fixture.
        BillDetailsModel reply = pdfFixtureReply(QStringLiteral("bill_intra"));
        reply.data->bill->invoice_id = QStringLiteral("../x/1");
        BillPdfFile files;
        BillPdfFile::Sources sources;
        sources.settings = pdfSettings({9, 11});
        sources.imageBase = qEnvironmentVariable("TANDIRO_TEST_SERVER");
        QStringList paths;
        for (int i = 0; i < 2; ++i) {
            // The outer optional tells whether the callback has run and the inner one whether it
            // brought a path. A callback with an empty path still sets the outer one, so a failed
            // generation is reported at once and does not wait out the timeout. It is declared
            // inside the loop so that the second round cannot pass on the first round's answer.
            std::optional<std::optional<QString>> got;
            files._generatePdfFile(reply, sources,
                                   [&](const std::optional<QString> &path) { got = path; });
            QTRY_VERIFY_WITH_TIMEOUT(got.has_value(), 15000);
            QVERIFY(got->has_value());
            paths.append(**got);
        }
        QCOMPARE(paths[0], paths[1]);
        const QFileInfo file(paths[0]);
        QCOMPARE(file.fileName(), QStringLiteral("Invoice____x_1.pdf"));
        // The file lies directly in the folder. Without the replaced slashes, the "../x/1" in the
        // name would have led out of it.
        QCOMPARE(file.absolutePath(), QFileInfo(files.folder()).absoluteFilePath());
        // Masks out the owner's bits and expects nothing left: neither the group nor others may
        // read, write or enter the folder.
        QCOMPARE(QFileInfo(files.folder()).permissions() &
                     (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                      QFile::WriteOther | QFile::ExeOther),
                 QFile::Permissions());
        // Two files were generated, so a count of one shows that the second took the place of the
        // first.
        QCOMPARE(QDir(files.folder()).entryList(QDir::Files).size(), 1);
        QPdfDocument pdf;
        QCOMPARE(pdf.load(paths[0]), QPdfDocument::Error::None);
        const QString text = pdfAllText(pdf);
        QVERIFY(text.contains(QStringLiteral("Scan & Pay (UPI)")));
        QCOMPARE(pdfAmountAfter(text, QStringLiteral("NET TOTAL")), QStringLiteral("728.41"));
        QVERIFY(pdf.render(0, (pdf.pagePointSize(0) * 2).toSize())
                    .save(pdfPicturesDir() + QStringLiteral("/share_intra.png")));
        // Another BillPdfFile is created and destroyed while the first is still in use. Its end
        // must not take away the folder of the first, where a shared file may still be read.
        const QString folder = files.folder();
        {
            BillPdfFile gone;
            Q_UNUSED(gone);
        }
        QVERIFY(QFileInfo::exists(folder));
    }

    // The code joins the two ids with the smaller first, so both sides of a chat arrive at the
    // same room. Ids compare as numbers: 3 and 12 give "312" in either order, whereas comparing
    // them as text would put "12" first. Ids that are not numbers are ordered as text, and an
    // empty party id counts as 0.
    void roomCode_data() {
        QTest::addColumn<QString>("party");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("code");
        QTest::newRow("party smaller") << "3"
                                       << "12"
                                       << "312";
        QTest::newRow("user smaller") << "12"
                                      << "3"
                                      << "312";
        QTest::newRow("no party user") << ""
                                       << "5"
                                       << "05";
        QTest::newRow("not numbers") << "b"
                                     << "a"
                                     << "ab";
    }
    void roomCode() {
        QFETCH(QString, party);
        QFETCH(QString, user);
        QFETCH(QString, code);
        QCOMPARE(PartyChatInvoice::_compareUserIds(party, user), code);
    }

    // The follow-up saves the file among the sent documents and says where; a file that
    // cannot be written ends in the warning, and the loading dialog closes either way.
    void partyChat() {
        const BillDetailsModel reply = pdfFixtureReply(QStringLiteral("bill_long"));
        BillPdfFile files;
        BillPdfFile::Sources sources;
        sources.settings = pdfSettings({});
        int opened = 0;
        int closed = 0;
        QStringList warnings;
        QStringList snacks;
        PartyChatInvoice::Screens screens;
        // Opening the loading dialog returns the function that closes it. Counting both sides
        // shows whether a dialog was left open or closed twice.
        screens.loading = [&] {
            ++opened;
            return std::function<void()>([&] { ++closed; });
        };
        screens.warning = [&](const QString &t) { warnings.append(t); };
        screens.snackBar = [&](const QString &t) { snacks.append(t); };
        QString seenRoom;
        QString seenKey;
        // Wraps the real saving step to note the room and the key it is called with. The
        // completion is handed on, so the flow ends when the saving does.
        const PartyChatInvoice::Delivery delivery =
            [&](const QString &room, const QString &key, const QString &path,
                Completion<PartyChatInvoice::Delivered> done) {
                seenRoom = room;
                seenKey = key;
                PartyChatInvoice::saveToSentDocuments(room, key, path, done);
            };
        bool finished = false;
        PartyChatInvoice::_sendInvoiceToPartyChat(&reply, files, sources, QStringLiteral("40"),
                                                  screens, delivery, [&] { finished = true; });
        // A long bill's file takes seconds of a busy machine to make.
        QTRY_VERIFY_WITH_TIMEOUT(finished, 60000);
        // The party's id 12 is smaller than the user's 40, so it comes first. The key is derived
        // from this room code and has to match it.
        QCOMPARE(seenRoom, QStringLiteral("1240"));
        QCOMPARE(seenKey, KeyGenerator::generateKeyFromRoomCode(QStringLiteral("1240")));
        const QString saved = Directories::fileSentDir() + QStringLiteral("/Invoice_INV-160.pdf");
        QCOMPARE(snacks, QStringList{QStringLiteral("Invoice PDF saved to ") + saved});
        QVERIFY(QFileInfo::exists(saved));
        QVERIFY(warnings.isEmpty());
        QCOMPARE(opened, 1);
        QCOMPARE(closed, 1);

        // A folder in the file's place: it cannot be written.
        const QString inTheWay =
            QDir(files.folder()).filePath(QStringLiteral("Invoice_INV-160.pdf"));
        // That the removal succeeds also shows that the delivery left the private file in its
        // place. The folder then made there gets a subfolder, so it is not empty and a plain
        // remove cannot clear it away.
        QVERIFY(QFile::remove(inTheWay));
        QVERIFY(QDir().mkpath(inTheWay + QStringLiteral("/sub")));
        // The flag and the snack bar texts are reset so that the second run is judged on its own.
        // The warnings were empty until now, and the closing count goes on from 1 to 2.
        finished = false;
        snacks.clear();
        PartyChatInvoice::_sendInvoiceToPartyChat(&reply, files, sources, QStringLiteral("40"),
                                                  screens, delivery, [&] { finished = true; });
        // A long bill's file takes seconds of a busy machine to make.
        QTRY_VERIFY_WITH_TIMEOUT(finished, 60000);
        QCOMPARE(warnings, QStringList{QStringLiteral(
                               "Failed to send Invoice: Exception: PDF generation failed")});
        QVERIFY(snacks.isEmpty());
        QCOMPARE(closed, 2);
    }

    // The print dialog prints the bill's own page size into the file the dialog names;
    // cancelling prints nothing.
    void printDialog_data() {
        QTest::addColumn<bool>("accept");
        QTest::newRow("printed") << true;
        QTest::newRow("cancelled") << false;
    }
    void printDialog() {
        QFETCH(bool, accept);
        const BillDetailsModel reply = pdfFixtureReply(QStringLiteral("bill_intra"));
        BillPrintDialog::Sources sources;
        sources.settings = pdfSettings({});
        sources.savedPageSize = QStringLiteral("A5");
        // Unset until the callback runs, which tells a callback that has not come yet from one
        // that reports false.
        std::optional<bool> printed;
        QPrintDialog *dialog =
            BillPrintDialog::_printRegular(reply, sources, nullptr, [&](bool ok) { printed = ok; });
        QVERIFY(dialog);
        QCOMPARE(dialog->printer()->docName(), QStringLiteral("Invoice_INV-58"));
        const QString out = QDir(pdfPicturesDir()).filePath(QStringLiteral("printed.pdf"));
        // A printed.pdf from an earlier run must not pass for the result of this one.
        QFile::remove(out);
        if (!accept) {
            dialog->reject();
            QTRY_VERIFY(printed.has_value());
            QVERIFY(!*printed);
            return;
        }
        // This line edit belongs to Qt's own print dialog and is found by its object name. The
        // field and the printer are both given the path, so they agree when the dialog is
        // accepted.
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
        QVERIFY(name);
        name->setText(out);
        dialog->printer()->setOutputFileName(out);
        dialog->accept();
        QTRY_VERIFY(printed.has_value());
        QVERIFY(*printed);
        QPdfDocument pdf;
        QCOMPARE(pdf.load(out), QPdfDocument::Error::None);
        // The A5 comes from sources.savedPageSize, so the size handed to the dialog has to reach
        // the printed page.
        const QSizeF a5 = QPageSize(QPageSize::A5).size(QPageSize::Point);
        QVERIFY(qAbs(pdf.pagePointSize(0).width() - a5.width()) < 1);
        QCOMPARE(pdfAmountAfter(pdfAllText(pdf), QStringLiteral("NET TOTAL")),
                 QStringLiteral("728.41"));
    }
};

// QTEST_MAIN supplies main() with the application object that the dialog needs. The .moc include
// after it is required because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_MAIN(BillPdfTest)
#include "test_bill_pdf.moc"
