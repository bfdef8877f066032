/*
 * Drives the InvoiceSetup page and its terms and legal sheets inside a real Navigator, against a
 * test server whose state is reset and read back under one token. Most page tests follow one path:
 * reset the server, open the page, edit through its controllers and sheets, save, then compare
 * what the server recorded. The provider in appContainer outlives each test's navigator, and Qt
 * runs the slots in declaration order, so the test that needs the licence types never to have
 * loaded has to stay first. The last tests call LicenseNumberCheck directly and need no page.
 */
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include "components/HeadingTextFormField.h"
#include "components/SwitchCheckBox.h"
#include "components/TextEditingController.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "core/theme/LiveTheme.h"
#include "dashboard/TextContrast.h"
#include "invoicesetup/InvoiceSetup.h"
#include "invoicesetup/LicenseNumberCheck.h"
#include "invoicesetup/TermsBottomSheet.h"
#include "shared/CommonTestSupport.h"
#include "shared/WidgetWaits.h"
#include "state/AddBusinesProvider.h"
#include "ui/Navigator.h"

using commontest::call;
using commontest::ordered_json;

namespace {

// Shared by both sides: initTestCase stores it as the preference token, and the reset and seen
// calls send it.
const QString kSetupToken = QStringLiteral("invoice-setup-test");

// An empty {} arrives as a null JSON value; writing the token below turns it into an object, so
// callers may pass no options at all.
void resetSetupServer(const ordered_json &options) {
    ordered_json body = options;
    body["token"] = kSetupToken.toStdString();
    call(HttpMethod::post, QStringLiteral("test/invoice_setup/reset"), body);
}

// Asks the server afresh on each call, so a QTRY_ macro around it polls until the expected request
// has been recorded.
ordered_json setupSeen() {
    return call(HttpMethod::get, QStringLiteral("test/invoice_setup/seen"),
                {{"token", kSetupToken.toStdString()}});
}

// Searches all descendants by object name. The result is null when no controller has that name,
// and callers use it unchecked, so the names here must match those set by the page.
TextEditingController *controllerOf(QWidget *root, const QString &name) {
    return root->findChild<TextEditingController *>(name);
}

// A failed QVERIFY returns from this helper only: the failure is recorded, but the calling test
// goes on to its next line.
void savePicture(QWidget *widget, const QString &name) {
    // Rows added to a shown sheet appear on a later turn.
    QVERIFY(widgetwaits::drawn(widget));
    const QString path = QDir::current().absoluteFilePath(name);
    widget->grab().save(path);
    qInfo().noquote() << "picture" << path;
}

// Every shown text of part that reads below 3:1 against what is drawn behind it in
// picture, a grab of holder.
QStringList unreadableIn(QWidget *holder, QWidget *part) {
    // One grab of the whole holder serves every widget, so each text is judged with whatever
    // really lies behind it, including ground painted by widgets outside part.
    const QImage picture = holder->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QStringList faults;
    for (QWidget *widget : part->findChildren<QWidget *>()) {
        const QString text = textcontrast::textOf(widget).trimmed();
        if (text.isEmpty() || !widget->isVisible()) {
            continue;
        }
        // The visible part of the widget, moved into the holder's coordinates and cut to the
        // picture. A label at (20, 300) showing 100 by 18 pixels gives that same rectangle in the
        // grab; text scrolled out of view gives an empty one.
        const QRect area = widget->visibleRegion()
                               .boundingRect()
                               .translated(widget->mapTo(holder, QPoint()))
                               .intersected(picture.rect());
        // Slivers are too small to read colours from: a 3 by 18 strip is skipped, a 4 by 6 one is
        // measured.
        if (area.width() < 4 || area.height() < 6) {
            continue;
        }
        const textcontrast::Reading reading = textcontrast::read(picture.copy(area));
        // A ratio of exactly 3.0 passes.
        if (reading.ratio < 3.0) {
            faults << QStringLiteral("%1 \"%2\": %3 on %4")
                          .arg(widget->objectName(), text, textcontrast::hex(reading.ink),
                               textcontrast::hex(reading.background));
        }
    }
    return faults;
}

}  // namespace

class InvoiceSetupTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Made anew by init and dropped by cleanup, so a search by type under it can't find a sheet
    // left over from an earlier test.
    std::unique_ptr<Navigator> m_navigator;

    // The builder hands the new page out through a captured reference, which works only if
    // pushPage runs it before returning; otherwise the result is null.
    InvoiceSetup *openSetup() {
        InvoiceSetup *screen = nullptr;
        m_navigator->pushPage(QStringLiteral("InvoiceSetup"), [&screen](QWidget *parent) {
            screen = new InvoiceSetup(parent);
            return screen;
        });
        if (screen == nullptr) {
            return nullptr;
        }
        // Loaded once the counter shows the server's number.
        const bool loaded = QTest::qWaitFor(
            [screen] { return !controllerOf(screen, "saleCounter")->text().isEmpty(); }, 5000);
        // A slow load only warns and the page is still returned, so the test fails at its own
        // comparison, with this line in the log to explain it.
        if (!loaded) {
            qWarning("the invoice settings did not load");
        }
        (void)widgetwaits::laidOut(screen);
        return screen;
    }

    // Polls for up to 3 seconds for a sheet of this type under the navigator. A timeout gives
    // null, so each caller verifies the pointer before using it.
    template <class Sheet>
    Sheet *openedSheet() {
        Sheet *sheet = nullptr;
        [[maybe_unused]] const bool found = QTest::qWaitFor(
            [&] {
                sheet = m_navigator->findChild<Sheet *>();
                return sheet != nullptr;
            },
            3000);
        return sheet;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // The store is pointed at the temporary folder before the token is set, and m_dir, a
        // member, keeps that folder until the test object goes.
        PrefStore::init(m_dir.filePath("preferences.json"));
        PrefUtils::setToken(kSetupToken);
        MybusinessDatum business;
        // The same number is expected back as the text "207" in the save that roundTrip inspects.
        business.id = 207;
        business.business_id = 207;
        appContainer().read(addBusinesProvider)->setSelectedBusiness(business);
    }

    // Runs before each test. The plain home page lies beneath, so popping the setup page in
    // roundTrip leaves the navigator with a page to show.
    void init() {
        m_navigator = std::make_unique<Navigator>();
        m_navigator->resize(900, 1100);
        m_navigator->pushPage(QStringLiteral("home"),
                              [](QWidget *parent) { return new QWidget(parent); });
        m_navigator->show();
    }
    // Qt calls this after a failed test too, so the next one still starts without the old
    // navigator.
    void cleanup() { m_navigator.reset(); }

    // First, while this process has never had the licence types: nothing is saved.
    void noSaveWithoutTheTypes() { registrationsAfterOpening(true); }

    // Prefixes, two terms and a legal row go to the server and come back on reopening.
    void roundTrip() {
        resetSetupServer({});
        InvoiceSetup *screen = openSetup();
        QVERIFY(screen);
        QCOMPARE(controllerOf(screen, "salePrefix")->text(), QStringLiteral("INV-"));
        QCOMPARE(controllerOf(screen, "saleCounter")->text(), QStringLiteral("413"));
        savePicture(m_navigator.get(), QStringLiteral("invoice_setup.png"));
        // Each switch has its knob, at the end its state points to; a click moves it.
        for (const char *name : {"showlogo", "showmobile", "showbalance"}) {
            auto *toggle = qobject_cast<SwitchCheckBox *>(screen->findChild<QCheckBox *>(name));
            QVERIFY2(toggle != nullptr, name);
            // Two rounds look at both states and leave the switch as it was, so the values saved
            // further down are not disturbed by the clicks.
            for (int round = 0; round < 2; ++round) {
                const QImage face = toggle->grab().toImage();
                const int y = face.height() / 2;
                // Samples one pixel 13 in from each end at mid height. When the switch is on, the
                // right one must be the white knob and the left one must not be white; when off,
                // the other way round.
                const QColor left(face.pixel(13, y)), right(face.pixel(face.width() - 13, y));
                QCOMPARE(toggle->isChecked() ? right : left, QColor(Qt::white));
                QVERIFY(QColor(toggle->isChecked() ? left : right) != QColor(Qt::white));
                const bool before = toggle->isChecked();
                QTest::mouseClick(toggle, Qt::LeftButton);
                QCOMPARE(toggle->isChecked(), !before);
            }
        }

        // The spaces are deliberate: the server must receive "TB-".
        controllerOf(screen, "salePrefix")->setText(QStringLiteral(" TB- "));
        controllerOf(screen, "purchasePrefix")->setText(QStringLiteral("BUY-"));

        screen->openTermsSheet();
        auto *terms = openedSheet<TermsBottomSheet>();
        QVERIFY(terms);
        savePicture(m_navigator.get(), QStringLiteral("invoice_setup_terms.png"));
        terms->controllerAt(0)->setText(QStringLiteral("  No returns after 7 days "));
        // Checked once the first term has text, just before the second field is added.
        QVERIFY(terms->_canAddMore());
        terms->_addField();
        terms->controllerAt(1)->setText(QStringLiteral("Prices include GST"));
        QTest::mouseClick(terms->findChild<QWidget *>(QStringLiteral("saveTerms")), Qt::LeftButton);
        QTRY_COMPARE(screen->terms(), (QList<QString>{QStringLiteral("No returns after 7 days"),
                                                      QStringLiteral("Prices include GST")}));

        // The licence types load beside the settings; the sheet offers what was in when it
        // opened.
        QTRY_VERIFY_WITH_TIMEOUT(
            appContainer().read(addBusinesProvider)->licenseTypes().has_value(), 10000);
        screen->_openLegalDetailsSheet();
        auto *legal = openedSheet<LegalDetailsSheet>();
        QVERIFY(legal);
        // The choices open to row 0. The first of them is picked, and its id comes back as the
        // label "3" after reopening.
        const QList<LicenseTypeDatum> types = legal->_availableFor(0);
        QCOMPARE(types.size(), 3);
        legal->chooseType(0, types[0]);
        legal->rows()[0].value->setText(QStringLiteral(" 13323999000123 "));
        savePicture(m_navigator.get(), QStringLiteral("invoice_setup_legal.png"));
        legal->_save();
        QTRY_COMPARE(screen->legalRows().size(), 1);
        QCOMPARE(screen->legalRows()[0].value, QStringLiteral("13323999000123"));

        QTest::mouseClick(screen->findChild<QWidget *>(QStringLiteral("saveInvoice")),
                          Qt::LeftButton);
        // Waits for the request to be recorded before reading its fields; indexing the list
        // earlier could find it empty.
        QTRY_COMPARE(setupSeen()["upserts"].size(), size_t(1));
        const ordered_json sent = setupSeen()["upserts"][0];
        QCOMPARE(sent["sale_prefix"], ordered_json("TB-"));
        // Flags, the counter and the business id travel as strings, so these compare with "1" and
        // not with the number 1.
        QCOMPARE(sent["show_qr_code"], ordered_json("1"));
        QCOMPARE(sent["show_mobile_number"], ordered_json("0"));
        QCOMPARE(sent["sale_counter"], ordered_json("413"));
        QCOMPARE(sent["bussiness_id"], ordered_json("207"));
        QCOMPARE(sent["terms_conditions"].size(), size_t(2));

        // Going back and opening a new page proves the values come from the server and not from
        // the old page's controllers.
        m_navigator->pop();
        InvoiceSetup *again = openSetup();
        QVERIFY(again);
        QTRY_COMPARE(controllerOf(again, "salePrefix")->text(), QStringLiteral("TB-"));
        QCOMPARE(controllerOf(again, "purchasePrefix")->text(), QStringLiteral("BUY-"));
        QCOMPARE(again->terms().size(), 2);
        QCOMPARE(again->legalRows().size(), 1);
        // Stored with the type's id as its label, shown by the type's name.
        QCOMPARE(again->legalRows()[0].label, QStringLiteral("3"));
        QTRY_COMPARE(again->findChild<QLabel *>(QStringLiteral("legalName"))->text(),
                     QStringLiteral("FSSAI"));
    }

    // Opened in the dark theme, the page and both of its sheets read at 3:1 or better:
    // their fields take the dark look, so the sheets' ground and ink must as well.
    void readsInDark() {
        resetSetupServer({});
        const QString primary = appPrimaryColor;
        LiveTheme::apply(true, QString::fromLatin1(LiveTheme::kDarkPrimary));
        // The guard restores the light theme and the former primary colour even when a QVERIFY
        // returns early, so later tests don't run dark.
        const auto light = qScopeGuard([primary] { LiveTheme::apply(false, primary); });
        InvoiceSetup *screen = openSetup();
        QVERIFY(screen);
        QVERIFY(widgetwaits::drawn(m_navigator.get()));
        // Faults from the page and both sheets are gathered and checked once at the end, so a
        // single run lists every unreadable text.
        QStringList faults = unreadableIn(m_navigator.get(), screen);
        screen->openTermsSheet();
        auto *terms = openedSheet<TermsBottomSheet>();
        QVERIFY(terms);
        savePicture(m_navigator.get(), QStringLiteral("invoice_setup_terms_dark.png"));
        faults << unreadableIn(m_navigator.get(), terms);
        QTest::mouseClick(terms->findChild<QWidget *>(QStringLiteral("closeTerms")),
                          Qt::LeftButton);
        // The terms sheet must be gone before the legal sheet opens, or it could still be in the
        // picture that the legal texts are measured against.
        QTRY_VERIFY(m_navigator->findChild<TermsBottomSheet *>() == nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(
            appContainer().read(addBusinesProvider)->licenseTypes().has_value(), 10000);
        screen->_openLegalDetailsSheet();
        auto *legal = openedSheet<LegalDetailsSheet>();
        QVERIFY(legal);
        savePicture(m_navigator.get(), QStringLiteral("invoice_setup_legal_dark.png"));
        faults << unreadableIn(m_navigator.get(), legal);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // A refused save keeps what the operator typed.
    void failedSaveKeepsTheEdits() {
        // The server refuses the save but still records it, which is why one upsert is expected
        // below.
        resetSetupServer({{"failSave", "Counter is locked"}});
        InvoiceSetup *screen = openSetup();
        QVERIFY(screen);
        controllerOf(screen, "saleReturnPrefix")->setText(QStringLiteral("RET-"));
        screen->save();
        QTRY_COMPARE(setupSeen()["upserts"].size(), size_t(1));
        QTest::qWait(300);  // the refused save is to keep the screen: a bounded look
        QCOMPARE(controllerOf(screen, "saleReturnPrefix")->text(), QStringLiteral("RET-"));
        // The same page object must still be there: the refused save neither closed nor replaced
        // it.
        QVERIFY(m_navigator->findChild<InvoiceSetup *>() == screen);
    }

    // A registration of a type the server no longer lists survives opening and saving;
    // without the types nothing is saved at all.
    void unknownRegistrationsSurvive() { registrationsAfterOpening(false); }

private:
    // Shared by the first test and unknownRegistrationsSurvive. It stands under plain private, not
    // among the slots, so Qt doesn't run it as a test of its own. Id 99 is the type the server
    // doesn't list; id 3 is one it normally does.
    void registrationsAfterOpening(bool typesDown) {
        resetSetupServer(
            {{"typesDown", typesDown},
             {"legal",
              ordered_json::array({{{"id", 99}, {"label", "Trade licence"}, {"value", "TL-9"}},
                                   {{"id", 3}, {"label", "3"}, {"value", "13323999000123"}}})}});
        InvoiceSetup *screen = openSetup();
        QVERIFY(screen);
        QCOMPARE(screen->legalRows().size(), 2);
        screen->_openLegalDetailsSheet();
        auto *legal = openedSheet<LegalDetailsSheet>();
        QVERIFY(legal);
        QCOMPARE(legal->rows().size(), 2);
        // Row 0 holds the id 99 registration, which must be kept as unmatched whether or not the
        // types could be loaded.
        QVERIFY(legal->rows()[0].unmatched.has_value());
        // Saved without any edit, so whatever is sent is exactly what opening the sheet preserved.
        legal->_save();
        if (typesDown) {
            QTest::qWait(400);  // nothing is to be sent: a bounded look
            QCOMPARE(setupSeen()["licenses"].size(), size_t(0));
            QCOMPARE(screen->legalRows().size(), 2);
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(setupSeen()["licenses"].size(), size_t(1), 10000);
        const ordered_json licenses = setupSeen()["licenses"];
        const ordered_json sent = licenses[0]["licenses"];
        QCOMPARE(sent.size(), size_t(2));
        // Both rows go out in their original order, with the ids as numbers: 99 keeps "TL-9"
        // though no listed type matches it.
        QCOMPARE(sent[0]["license_type_id"], ordered_json(99));
        QCOMPARE(sent[0]["license_number"], ordered_json("TL-9"));
        QCOMPARE(sent[1]["license_type_id"], ordered_json(3));
        QTRY_COMPARE(screen->legalRows().size(), 2);
    }

private Q_SLOTS:
    // Qt pairs this with patterns by the _data suffix and runs that test once per row. The int
    // column lets one value stand for the three results of an optional bool.
    void patterns_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("expected");  // -1 no check, 0 no match, 1 match
        // "123" inside "AB123CD" is enough, as nothing anchors the pattern.
        QTest::newRow("search, not a whole match") << "[0-9]{3}"
                                                   << "AB123CD" << 1;
        // The value has 13 digits and the pattern wants exactly 14.
        QTest::newRow("anchored miss") << "^[0-9]{14}$"
                                       << "1332399900012" << 0;
        QTest::newRow("blank pattern") << ""
                                       << "anything" << -1;
        QTest::newRow("invalid pattern") << "([A-Z"
                                         << "ABC" << -1;
        // The closing "!" stops the match at the end, and the nested repeats give the engine a
        // vast number of ways to split 5000 letters. The answer must still be no match, within the
        // one second that patterns allows.
        QTest::newRow("catastrophic backtracking")
            << "(a+)+$" << QString(5000, QLatin1Char('a')) + QLatin1Char('!') << 0;
    }
    void patterns() {
        QFETCH(QString, pattern);
        QFETCH(QString, value);
        QFETCH(int, expected);
        QElapsedTimer clock;
        clock.start();
        const std::optional<bool> matched = LicenseNumberCheck::searchMatches(pattern, value);
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        // An empty optional becomes -1, false 0 and true 1, matching the expected column.
        QCOMPARE(matched ? int(*matched) : -1, expected);
    }

    void validateTexts() {
        LicenseTypeDatum type;
        type.id = 5;
        type.name = QStringLiteral("Drug licence");
        type.regex_pattern = QStringLiteral("^[A-Z0-9/-]{5,30}$");
        // "ab" is both too short and in lower case. The message is built from the type's name.
        QCOMPARE(LicenseNumberCheck::validate(type, QStringLiteral("ab")),
                 std::optional<QString>(QStringLiteral("Invalid Drug licence")));
        // The pattern allows no spaces, so this passes only if the ends are trimmed first; the 12
        // characters left are within 5 to 30. An empty optional means no complaint.
        QCOMPARE(LicenseNumberCheck::validate(type, QStringLiteral("  DL-20B-11234 ")),
                 std::optional<QString>());
        // Without a type there is no pattern to hold the number to, so even "ab" is accepted.
        QCOMPARE(LicenseNumberCheck::validate(std::nullopt, QStringLiteral("ab")),
                 std::optional<QString>());
    }
};

// The generated moc file is included below because the Q_OBJECT class is declared in a .cpp file,
// and it has to come after the class.
QTEST_MAIN(InvoiceSetupTest)
#include "test_invoice_setup.moc"
