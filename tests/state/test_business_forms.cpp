/*
 * Drives the business form, list, category, invoice, licence and coin calls of AddBusinesProvider,
 * and the printer settings of LabelPrinterProvider, against a test server that records requests
 * and can be told what to answer. Each test starts from a reset server state under one token, with
 * a fresh provider and a fresh recorder of notices. A test scripts a reply before the call that
 * should meet it, waits on an Outcome, then compares provider state, notices and recorded
 * requests. The label tests build their own LabelPrinterProvider but read the same notices and
 * request log.
 */
#include <QTemporaryDir>
#include <QTest>

#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "shared/BillsTestSupport.h"
#include "shared/BusinessTestSupport.h"
#include "state/AddBusinesProvider.h"
#include "state/LabelPrinterProvider.h"

// Declared before the first data table that carries it; Release builds need it there.
Q_DECLARE_METATYPE(Setting)

using namespace businesstest;
using commontest::Outcome;
using commontest::ScreenRecorder;

namespace {

// The same token goes to PrefUtils and to the reset, script and seen helpers, which ties what a
// test scripts or counts to the requests the providers send.
const QString kToken = QStringLiteral("business-forms-test");

// Holds just what the save reads: the id feeds sub_category and the parent id feeds
// super_category. Parents may repeat in a list but are sent once: 17 and 18 under 1 with 30 under
// 2 give super_category=1,2.
SubChild_CategoryModalDatum category(qint64 id, qint64 superId) {
    SubChild_CategoryModalDatum c;
    c.id = id;
    c.super_category_id = superId;
    c.name = QStringLiteral("category %1").arg(id);
    return c;
}

// The phone keeps its leading and inner space, as fillForm enters it, and the booleans travel as
// strings. The two raw literals join into one text with no break, which has to match the sent part
// character for character.
const char *kContact =
    R"(contact_details=[{"phone":" 98765 43210","is_primary":"true","receive_calls":"false",)"
    R"("receive_notifications":"true","label":"self"}])";

// A null lang or gap and an empty dpm leave that printer field unset, but the config and its
// printer are present in every result. That keeps it apart from a bare Setting{}: a printer
// without details still gets a summary with fallbacks, a setting without a printer gets the "No
// printer config saved" text.
Setting labelSetting(const char *lang, std::optional<qint64> dpm, const char *gap) {
    Setting setting;
    Printer printer;
    if (lang != nullptr) {
        printer.lang = QString::fromLatin1(lang);
    }
    printer.dpm = dpm;
    if (gap != nullptr) {
        // The gap is parsed from text and never passes through a double. The summary is expected
        // to drop a trailing zero, so 2.0 reads as 2 while 2.5 stays 2.5.
        printer.gap = Decimal::parse(std::string_view(gap));
    }
    Config config;
    config.printer = printer;
    setting.config = config;
    return setting;
}

}  // namespace

// Qt Test runs the slots in the order written, with init and cleanup around each test and around
// each row of a data-driven one. Only the temporary folder, the preferences in it and m_screen
// last for the whole run.
class BusinessFormsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<AddBusinesProvider> m_provider;
    std::unique_ptr<ScreenRecorder> m_notices;
    // Passed as the asking screen. It outlives every call made here, so no call loses its context
    // halfway.
    QObject m_screen;

    // The padding tells trimmed fields from untrimmed ones: GST number, business name and address
    // are expected in the request without their outer spaces, owner name and phone with them. The
    // e-mail is all blanks, and no e-mail part is expected at all.
    void fillForm() {
        m_provider->setGstNumberController(QStringLiteral(" 27ABCDE1234F1Z5 "));
        m_provider->setGstPercentageController(QStringLiteral("18"));
        m_provider->setBusinessNameController(QStringLiteral("  Sharma Sweets "));
        m_provider->setBusinessEmailController(QStringLiteral("   "));
        m_provider->setAddressController(QStringLiteral(" MG Road "));
        m_provider->setOwnerNameController(QStringLiteral(" Ravi "));
        m_provider->setContactPhoneController(QStringLiteral(" 98765 43210"));
        // Only this switch is set; the contact part shows receive_notifications as "true" and the
        // untouched receive_calls as "false".
        m_provider->setReceiveNotifications(true);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        PrefStore::init(m_dir.filePath("preferences.json"));
        PrefUtils::setToken(kToken);
    }

    void init() {
        // Two resets, because the business routes and the bills route are scripted through
        // separate helpers, and a reply left over from one test must not answer the next.
        reset(kToken);
        billstest::reset(kToken);
        m_provider = std::make_unique<AddBusinesProvider>();
        m_notices = std::make_unique<ScreenRecorder>();
    }

    void cleanup() {
        m_notices.reset();
        m_provider.reset();
    }

    void theRegistrationFormReachesTheServerFieldByField_data() {
        QTest::addColumn<QString>("businessId");
        QTest::addColumn<bool>("gst");
        QTest::addColumn<QString>("logo");  // "remove", "remove then pick" or ""
        // The parts in the order sent, name=value for a field and name@file for a file. A row
        // therefore fixes order and absence as well as values.
        QTest::addColumn<QStringList>("parts");
        QTest::newRow("new business with GST") << "" << true << ""
                                               << QStringList{"gst=1",
                                                              "gst_no=27ABCDE1234F1Z5",
                                                              "gst_percentage=18",
                                                              "bussiness_name=Sharma Sweets",
                                                              "allow_for_billing=1",
                                                              "registration_date=2024-04-01",
                                                              "sub_category=17,18,30",
                                                              "super_category=1,2",
                                                              "address_1=MG Road",
                                                              kContact,
                                                              "owner_name= Ravi "};
        // fillForm still enters a GST number and percentage, but with GST off neither is sent and
        // the flag is gst=2 instead of 1. The id is the record id given to BusinessAdd.
        QTest::newRow("edit without GST keeps the GST fields out")
            << "1502" << false << "remove"
            << QStringList{"id=1502",
                           "gst=2",
                           "bussiness_name=Sharma Sweets",
                           "allow_for_billing=1",
                           "registration_date=2024-04-01",
                           "sub_category=17,18,30",
                           "super_category=1,2",
                           "address_1=MG Road",
                           kContact,
                           "remove_logo=yes",
                           "owner_name= Ravi "};
        // Picking a file cancels the earlier removal: no remove_logo part is expected, and the
        // file comes last, after the plain fields.
        QTest::newRow("a logo picked after the removal")
            << "1502" << false << "remove then pick"
            << QStringList{"id=1502",
                           "gst=2",
                           "bussiness_name=Sharma Sweets",
                           "allow_for_billing=1",
                           "registration_date=2024-04-01",
                           "sub_category=17,18,30",
                           "super_category=1,2",
                           "address_1=MG Road",
                           kContact,
                           "owner_name= Ravi ",
                           "business_logo@logo.png"};
    }

    void theRegistrationFormReachesTheServerFieldByField() {
        QFETCH(QString, businessId);
        QFETCH(bool, gst);
        QFETCH(QString, logo);
        QFETCH(QStringList, parts);
        if (!businessId.isEmpty()) {
            // An edit starts from the listed business (record 1502, business_id 57).
            Outcome<bool> listed;
            m_provider->MyBusineesList(&m_screen, false, {}, listed.completion());
            QVERIFY(listed.wait() && listed.value == true);
        }
        fillForm();
        m_provider->setHasGst(gst);
        // The column is read as two steps. "remove" runs the first alone, "remove then pick" runs
        // both in that order, and an empty text runs neither.
        if (logo.startsWith(QLatin1String("remove"))) {
            m_provider->removeBusinessLogo();
        }
        if (logo.endsWith(QLatin1String("pick"))) {
            const QString path = m_dir.filePath(QStringLiteral("logo.png"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Just the eight-byte PNG signature with no image behind it; the check below looks at
            // the part's name and file name, not its content.
            file.write("\x89PNG\r\n\x1a\n");
            // Closing flushes the bytes to disk before the provider is handed the path.
            file.close();
            m_provider->setBusinessLogoFile(path);
        }
        // Counts the calls of the callback given to BusinessAdd: a new business is expected to
        // make two, an edit one. The lambda holds pops by reference, so the save has to end before
        // this function returns.
        int pops = 0;
        Outcome<bool> saved;
        m_provider->BusinessAdd(
            &m_screen, businessId,
            businessId.isEmpty() ? PageName::BusinessAdd : PageName::BusinessEdit,
            [&pops] { ++pops; }, {category(17, 1), category(18, 1), category(30, 2)},
            QDate(2024, 4, 1), std::nullopt, saved.completion());
        QVERIFY(saved.wait());
        QCOMPARE(saved.value, true);

        const ordered_json sent = seen(kToken, QStringLiteral("business_add"));
        // One request, then its whole part list at once: an extra, missing or reordered part fails
        // the row.
        QCOMPARE(sent.size(), 1u);
        QCOMPARE(partsOf(sent[0]), parts);

        QCOMPARE(pops, businessId.isEmpty() ? 2 : 1);
        // Looks at the earliest notice alone, so a later one from the loading that follows the
        // save does not matter here.
        QCOMPARE(m_notices->snacks().first(), QStringLiteral("Business saved successfully"));
        // The form is cleared except the phone; the saved business became current.
        QVERIFY(m_provider->businessNameController().isEmpty());
        QVERIFY(m_provider->gstNumberController().isEmpty());
        QCOMPARE(m_provider->contactPhoneController(), QStringLiteral(" 98765 43210"));
        QVERIFY(!m_provider->removeLogo());
        QVERIFY(m_provider->businessLogoFile().isEmpty());
        QVERIFY(!m_provider->businessSaving());
        // 57 is a business_id, not the record id 1502 that an edit sends. In the new-business row
        // no list was loaded beforehand, so the current business has to come out of the save and
        // what follows it.
        QCOMPARE(m_provider->selectedBusinessId(), QStringLiteral("57"));
        // The save goes on to load the dues of the current business, and does so just once.
        QCOMPARE(seen(kToken, QStringLiteral("due-list")).size(), 1u);
    }

    // The form names the edited business by its record id (1503); it stays current, and its
    // listed record takes the edit at once, under its business_id (63).
    void anEditedBusinessStaysCurrent_data() {
        // Business 63 stays current in both rows, but under different names. An answered reload
        // brings back the server's fixed list, which still says Sharma Bakery; after a refused one
        // the edited Sharma Cakes remains.
        QTest::addColumn<bool>("reloadAnswered");
        QTest::newRow("the list reload chooses it again") << true;
        QTest::newRow("the local record until a reload comes") << false;
    }

    void anEditedBusinessStaysCurrent() {
        QFETCH(bool, reloadAnswered);
        Outcome<bool> listed;
        // Preferring 63 starts the test away from 57, the business a plain load settles on, so a
        // selection that fell back to the default choice would show.
        m_provider->MyBusineesList(&m_screen, false, QStringLiteral("63"), listed.completion());
        QVERIFY(listed.wait() && listed.value == true);
        QCOMPARE(m_provider->selectedBusiness()->bussiness_name,
                 std::optional<QString>(QStringLiteral("Sharma Bakery")));
        // Scripted after the first load, so the refusal meets the reload that follows the save.
        if (!reloadAnswered) {
            QVERIFY(script(kToken, QStringLiteral("my_bussinesses"),
                           {QStringLiteral("business_state/businesses_refused.json")}));
        }
        fillForm();
        m_provider->setBusinessNameController(QStringLiteral(" Sharma Cakes "));
        Outcome<bool> saved;
        // The callback and the category list are empty and no dates are given; the save must
        // succeed without them.
        m_provider->BusinessAdd(&m_screen, QStringLiteral("1503"), PageName::BusinessEdit, {}, {},
                                std::nullopt, std::nullopt, saved.completion());
        QVERIFY(saved.wait());
        QCOMPARE(saved.value, true);
        // The load at the top and the reload after the save. In the refused row this proves that
        // the reload was tried and not skipped.
        QCOMPARE(seen(kToken, QStringLiteral("my_bussinesses")).size(), 2u);
        QCOMPARE(m_provider->selectedBusinessId(), QStringLiteral("63"));
        const QString name = reloadAnswered ? QStringLiteral("Sharma Bakery")  // the server's
                                            : QStringLiteral("Sharma Cakes");
        QCOMPARE(m_provider->selectedBusiness()->bussiness_name, std::optional<QString>(name));
        // The current business and its record in the list are checked apart, so an edit that
        // reached only one of them fails. The search goes by business_id 63, although the save
        // named record 1503.
        const auto listedRecord =
            std::find_if(m_provider->businessList().cbegin(), m_provider->businessList().cend(),
                         [](const MybusinessDatum &b) { return b.business_id == 63; });
        // Has to come before the dereference below, since a search that finds nothing returns the
        // end iterator.
        QVERIFY(listedRecord != m_provider->businessList().cend());
        QCOMPARE(listedRecord->bussiness_name, std::optional<QString>(name));
    }

    // After a refusal the user can correct the form and send it again: the texts stay as typed,
    // spaces included, the saving flag drops, the server's message is the single notice and the
    // list is not reloaded.
    void aRefusedSaveKeepsTheForm() {
        fillForm();
        QVERIFY(script(kToken, QStringLiteral("business_add"),
                       {QStringLiteral("business_state/business_refused.json")}));
        Outcome<bool> saved;
        m_provider->BusinessAdd(&m_screen, {}, PageName::BusinessAdd, {}, {}, std::nullopt,
                                std::nullopt, saved.completion());
        QVERIFY(saved.wait());
        QCOMPARE(saved.value, false);
        QCOMPARE(m_notices->snacks(), QStringList({"GST number is not valid"}));
        QCOMPARE(m_provider->businessNameController(), QStringLiteral("  Sharma Sweets "));
        QVERIFY(!m_provider->businessSaving());
        QVERIFY(seen(kToken, QStringLiteral("my_bussinesses")).empty());
    }

    // Each call reports its own result: a saved business stays saved when the reload after
    // it fails, and a settings save nothing came back for is not saved because another call
    // did well meanwhile.
    void eachCallReportsItsOwnResult() {
        Outcome<bool> listed;
        m_provider->MyBusineesList(&m_screen, false, {}, listed.completion());
        QVERIFY(listed.wait() && listed.value == true);
        fillForm();
        // The reads that follow a save are now refused: list, dues and bills. They are scripted
        // after the first load, which needs a good reply, and before the save, whose own result
        // must still be true.
        QVERIFY(script(kToken, QStringLiteral("my_bussinesses"),
                       {QStringLiteral("business_state/businesses_refused.json")}));
        QVERIFY(script(kToken, QStringLiteral("due-list"),
                       {QStringLiteral("business_state/businesses_refused.json")}));
        QVERIFY(billstest::script(kToken, QStringLiteral("bills"),
                                  {.body = {{"status", false}, {"message", "Try later"}}}));
        Outcome<bool> saved;
        m_provider->BusinessAdd(&m_screen, QStringLiteral("1502"), PageName::BusinessEdit, {}, {},
                                std::nullopt, std::nullopt, saved.completion());
        QVERIFY(saved.wait());
        QCOMPARE(saved.value, true);
        // Shows that the reload was made, so the true above is not that of a save which stopped
        // before its follow-up reads.
        QCOMPARE(seen(kToken, QStringLiteral("my_bussinesses")).size(), 2u);

        // An empty reply held back for 300 ms. The settings read below starts later but ends
        // first, so the two calls overlap.
        QVERIFY(script(kToken, QStringLiteral("invoice-settings/upsert"),
                       {.fixture = {}, .delayMs = 300, .empty = true}));
        Outcome<bool> upserted;
        m_provider->invoiceSettings(&m_screen, {{"bussiness_id", "57"}}, upserted.completion());
        Outcome<bool> read;
        m_provider->getinvoiceSettings(QStringLiteral("57"), &m_screen, {}, read.completion());
        QVERIFY(read.wait());
        QCOMPARE(read.value, true);
        // Still 0 after the read has ended, which proves the overlap. Had the upsert ended first,
        // the last check would say nothing about one call taking over another's result.
        QCOMPARE(upserted.calls, 0);
        QVERIFY(upserted.wait());
        QCOMPARE(upserted.value, false);
    }

    void theProfilePagesAndCategories() {
        QStringList names;
        for (const BusinessPages &page : m_provider->businessPages()) {
            names << page.pageName;
        }
        // Compared letter for letter, trailing spaces included, so a change to a page name in the
        // provider has to be made here too.
        QCOMPARE(names, QStringList({"Business Basic Information", "Contact Details",
                                     "Business Map", "work time", "Busienss categoryies",
                                     "upload photos", "edit Social media ", "ADDITIONAL INFO "}));

        // A toggle adds an absent category and removes a present one: 17 goes in, 18 goes in, 17
        // comes out, and 18 is left. Each call builds a new object, so the match rests on content,
        // not on identity.
        m_provider->toggleCategory(category(17, 1));
        m_provider->toggleCategory(category(18, 1));
        m_provider->toggleCategory(category(17, 1));
        QCOMPARE(m_provider->selectedSubCategories().size(), 1);
        QCOMPARE(m_provider->selectedSubCategories()[0].id, std::optional<qint64>(18));

        Outcome<bool> first;
        m_provider->Sub_Childcategory(QString(), nullptr, first.completion());
        QVERIFY(first.wait());
        QCOMPARE(first.value, true);
        QVERIFY(!m_provider->subCategories().isEmpty());
        // This call names another parent, 4, yet sends nothing: with categories already loaded it
        // succeeds at once from those. The log therefore still holds the first request alone.
        Outcome<bool> again;
        m_provider->Sub_Childcategory(QStringLiteral("4"), nullptr, again.completion());
        QVERIFY(again.wait());
        QCOMPARE(again.value, true);
        const ordered_json asked = seen(kToken, QStringLiteral("sub_child_category"));
        QCOMPARE(asked.size(), 1u);
        // The empty QString goes out as an empty text, whereas search and sort, which were not
        // given, go out as null.
        QCOMPARE(commontest::dump(asked[0]["body"]),
                 QStringLiteral(R"({"super_category_id":"","search":null,"sort":null})"));
    }

    void invoiceSettingsRegistrationsAndCoins() {
        Outcome<bool> settings;
        m_provider->getinvoiceSettings(QStringLiteral("57"), &m_screen, {}, settings.completion());
        QVERIFY(settings.wait());
        QCOMPARE(settings.value, true);
        QVERIFY(m_provider->invoiceSetting().has_value());
        const ordered_json asked = seen(kToken, QStringLiteral("invoice-settings"));
        // The call leaves its third argument empty, and the query still carries is_gst_bill as 1.
        QCOMPARE(commontest::dump(asked[0]["query"]),
                 QStringLiteral(R"({"bussiness_id":"57","is_gst_bill":"1"})"));

        QVERIFY(script(kToken, QStringLiteral("licenses"),
                       {QStringLiteral("business_state/refused_silent.json")}));
        Outcome<bool> licences;
        m_provider->licensesUpsert(
            QStringLiteral("57"), &m_screen,
            ordered_json::array({{{"license_type_id", 3}, {"license_number", "12345678901234"}}}),
            licences.completion());
        QVERIFY(licences.wait());
        QCOMPARE(licences.value, false);
        // Entries of log carry their kind before the text, so this fixes how the message was shown
        // as well as what it says.
        QCOMPARE(m_notices->log().back(), QStringLiteral("notice:Failed to save legal details"));
        const ordered_json put = seen(kToken, QStringLiteral("licenses"));
        QCOMPARE(commontest::text(put[0]["params"]["businessId"]), QStringLiteral("57"));

        Outcome<bool> coins;
        m_provider->getcoin_history(true, nullptr, coins.completion());
        QVERIFY(coins.wait());
        // Kept to show that the refused call leaves the list as it was. The check for more than
        // zero matters, because two empty lists would compare equal and prove nothing.
        const qsizetype rows = m_provider->coinHistoryList().size();
        QVERIFY(rows > 0);
        QVERIFY(script(kToken, QStringLiteral("coin_history"),
                       {QStringLiteral("business_state/businesses_refused.json")}));
        Outcome<bool> refused;
        m_provider->getcoin_history(false, nullptr, refused.completion());
        QVERIFY(refused.wait());
        QCOMPARE(refused.value, false);
        QCOMPARE(m_provider->coinHistoryList().size(), rows);
        // Index 1 is the second request, the refused one made with false.
        QCOMPARE(commontest::dump(seen(kToken, QStringLiteral("coin_history"))[1]["query"]),
                 QStringLiteral(R"({"page":"1","only_count":"false"})"));
    }

    void aLabelSettingBecomesTheDefault() {
        LabelPrinterProvider labels;
        Outcome<bool> listed;
        labels.getList(207, false, nullptr, listed.completion());
        QVERIFY(listed.wait());
        QCOMPARE(labels.settings().size(), 3);
        QCOMPARE(labels.defaultSetting()->id, std::optional<qint64>(21));
        Outcome<bool> opened;
        // Setting 24 is opened before it becomes the default, so the provider has dealt with both
        // the list and a single setting when makeDefault runs.
        labels.getSingle(207, 24, nullptr, opened.completion());
        QVERIFY(opened.wait());

        Outcome<bool> made;
        labels.makeDefault(207, 24, nullptr, made.completion());
        QVERIFY(made.wait());
        QCOMPARE(made.value, true);
        QCOMPARE(labels.defaultSetting()->id, std::optional<qint64>(24));
        // Counting the flags catches a change that turns 24 on without turning 21 off, which
        // defaultSetting alone would not reveal. An unset flag counts as not default.
        int defaults = 0;
        for (const Setting &setting : labels.settings()) {
            defaults += setting.is_default.value_or(false) ? 1 : 0;
        }
        QCOMPARE(defaults, 1);
        QCOMPARE(m_notices->log().back(), QStringLiteral("notice:Default printer setting changed"));
        const ordered_json sent = seen(kToken, QStringLiteral("label_printers/default"));
        QCOMPARE(sent.size(), 1u);
        QCOMPARE(commontest::text(sent[0]["method"]), QStringLiteral("PATCH"));
        // The business travels in the body, as a number; the setting's own id is in params.
        QCOMPARE(commontest::dump(sent[0]["body"]), QStringLiteral(R"({"business_id":207})"));
        QCOMPARE(commontest::text(sent[0]["params"]["id"]), QStringLiteral("24"));
    }

    // With true as its second argument getList asks for the next page. That is turned down before
    // a first page has come and while one is loading, and works once a page that has a successor
    // is in.
    void aLabelLoadMoreNeedsAPageLeft() {
        LabelPrinterProvider labels;
        Outcome<bool> none;  // no paging block yet
        labels.getList(207, true, nullptr, none.completion());
        QVERIFY(none.wait());
        QCOMPARE(none.value, false);

        QVERIFY(script(kToken, QStringLiteral("label_printers"),
                       {QStringLiteral("business_state/label_page1of2.json")}));
        Outcome<bool> first;
        labels.getList(207, false, nullptr, first.completion());
        Outcome<bool> early;  // while the first page loads
        labels.getList(207, true, nullptr, early.completion());
        // Only first is waited for: when it has ended, the result of early must already be there.
        QVERIFY(first.wait());
        QCOMPARE(early.value, false);
        Outcome<bool> more;
        labels.getList(207, true, nullptr, more.completion());
        QVERIFY(more.wait());
        QCOMPARE(more.value, true);
        // The second page is added to the first and does not replace it; the usual list has three
        // settings, as the test above shows, and six are expected.
        QCOMPARE(labels.settings().size(), 6);
        QCOMPARE(labels.page(), qint64(2));
        const ordered_json asked = seen(kToken, QStringLiteral("label_printers"));
        // Four calls but two requests, so the two that were turned down sent nothing, and index 1
        // is the request for page 2.
        QCOMPARE(asked.size(), 2u);
        QCOMPARE(commontest::dump(asked[1]["query"]),
                 QStringLiteral(R"({"business_id":"207","page":"2","limit":"20"})"));
    }

    void theLabelSummary_data() {
        QTest::addColumn<Setting>("setting");
        QTest::addColumn<QString>("summary");
        // A dpm of 8 reads as 203 dpi, in line with 8 × 25.4 = 203.2. The next row expects 300 for
        // 12, where the same sum gives 304.8, so the figure is not a plain conversion.
        QTest::newRow("tspl") << labelSetting("tspl", 8, "2.0") << "TSPL • 203 dpi • gap 2 mm";
        QTest::newRow("other language")
            << labelSetting("escpos", 12, "2.5") << "ESC/POS • 300 dpi • gap 2.5 mm";
        // A missing language falls back to TSPL and a missing dpm to 203 dpi, but a missing gap
        // has no fallback: its part is left out together with its bullet.
        QTest::newRow("no gap, no language")
            << labelSetting(nullptr, std::nullopt, nullptr) << "TSPL • 203 dpi";
        QTest::newRow("no printer") << Setting{} << "No printer config saved";
    }

    void theLabelSummary() {
        QFETCH(Setting, setting);
        QFETCH(QString, summary);
        QCOMPARE(LabelPrinterProvider::labelSettingSummary(setting), summary);
    }
};

// Runs on a QCoreApplication, which has the event loop the completions need but no GUI; the
// screens here are plain QObjects. The moc include that follows is required because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_GUILESS_MAIN(BusinessFormsTest)
#include "test_business_forms.moc"
