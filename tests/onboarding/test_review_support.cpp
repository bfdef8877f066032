/*
 * Drives the business review page and its support ticket sheet as real widgets, then checks their
 * texts and icons, the tickets recorded for a test token and the notices shown. The page tests
 * build a page directly, while the sheet tests push one into a navigator, open the sheet from it
 * and submit or close it. The navigator is new for each test and data row, but preferences,
 * translations, the notice presenter and the providers are set up once and live on. Topics loaded
 * by one ticket test are therefore still held when the next begins.
 */
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include "boot/CommonProviderScreens.h"
#include "components/HeadingTextFormField.h"
#include "components/MaterialIcon.h"
#include "components/MyButton.h"
#include "components/TextEditingController.h"
#include "components/TextElement.h"
#include "core/base/AppPaths.h"
#include "core/base/Notices.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/i18n/TranslationService.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "models/rules/DateTime.h"
#include "onboarding/BusinessUnderReview.h"
#include "onboarding/SupportTicket.h"
#include "shared/OnboardingTestSupport.h"
#include "shared/WidgetWaits.h"
#include "state/AddBusinesProvider.h"
#include "state/CommonProvider.h"
#include "ui/NavRoute.h"
#include "ui/Navigator.h"
#include "ui/NavigatorKey.h"

using onboardingtest::ordered_json;

namespace {

// Saved as the session token in initTestCase() and passed again to reset() and seen(), so the
// ticket tests look at the record of the same session that the widgets use.
const QString kSupportToken = QStringLiteral("onboarding-support");

// Deferred deletions need a call of their own, because processEvents() does not carry them out.
// Handling one event can post others, hence several rounds instead of one.
void settleReview() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// A missing element gives a marker text instead of a null access, so the comparison fails with a
// readable difference.
QString textNamed(QWidget *root, const char *name) {
    auto *element = root->findChild<TextElement *>(QString::fromLatin1(name));
    return element ? element->text() : QStringLiteral("<none>");
}

// The texts come in object tree order, so comparing them with a list checks the order of the rows
// as well as their wording.
QStringList textsNamed(QWidget *root, const char *name) {
    QStringList texts;
    for (TextElement *element : root->findChildren<TextElement *>(QString::fromLatin1(name))) {
        texts << element->text();
    }
    return texts;
}

// Both id fields hold 301, so the "301" expected on the card and in the ticket does not tell which
// of them was read. An empty status stands for a business that came without one.
MybusinessDatum reviewed(std::optional<qint64> status, bool withCreatedAt = true) {
    MybusinessDatum business;
    business.id = 301;
    business.business_id = 301;
    business.bussiness_name = QStringLiteral("RAO STORES");
    business.status = status;
    if (withCreatedAt) {
        // Midday, so the day is the same in every zone the machine may be in.
        business.created_at = DateTime::parse(u"2025-03-05T12:00:00Z");
    }
    return business;
}

}  // namespace

// Qt Test runs the private slots in the order they are declared, and calls a slot ending in _data
// first to fill the rows of its namesake. The two ticket tests count on that order: the second one
// replaces the topics that the first one loaded.
class ReviewSupportTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Owns the pushed pages and the sheet, so raw pointers found through it are dead once
    // cleanup() has reset it.
    std::unique_ptr<Navigator> m_nav;
    // The presenter set in initTestCase() appends here during the whole run; init() empties it so
    // that a test sees only its own notices.
    QStringList m_notices;

    // Comes from the application container and not from the navigator, which is why its topics
    // outlast a single test.
    CommonProvider *common() { return appContainer().read(commonProvider); }

    // Waits until the sheet exists and also has its route, since callers go on to use
    // NavRoute::of(sheet). The result is null when no sheet turned up within three seconds, so
    // each caller verifies it before use. It takes the first sheet found in the navigator, so an
    // earlier one must be gone before the next is opened.
    SupportTicket *openSheet(BusinessUnderReview *page) {
        page->openSupport();
        SupportTicket *sheet = nullptr;
        [[maybe_unused]] const bool shown = QTest::qWaitFor(
            [&] {
                sheet = m_nav->findChild<SupportTicket *>();
                return sheet != nullptr && NavRoute::of(sheet) != nullptr;
            },
            3000);
        settleReview();
        return sheet;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // The preferences file lies in the temporary directory, which keeps the run apart from the
        // user's own settings and removes the file afterwards.
        PrefStore::init(m_dir.filePath("preferences.json"));
        PrefUtils::setToken(kSupportToken);
        AppPaths::setAssetsDirectory(qEnvironmentVariable("TANDIRO_ASSETS"));
        bool translated = false;
        TranslationService::instance().initialize(QStringLiteral("en"), nullptr,
                                                  [&translated] { translated = true; });
        // The tests compare English texts, so no widget may be built before the translations are
        // in. A failure here stops the whole run, as Qt Test skips the tests when initTestCase()
        // fails.
        QTRY_VERIFY(translated);
        CommonProviderScreens::install(*common());
        setNoticePresenter([this](const Notice &notice) { m_notices << notice.text; });
        appContainer().read(addBusinesProvider)->setSelectedBusiness(reviewed(2));
    }

    // Runs before every test and every data row. The global key is moved to the new navigator each
    // time, and 420 by 900 is the phone-sized window that the tests start from.
    void init() {
        m_notices.clear();
        m_nav = std::make_unique<Navigator>();
        m_nav->setKey(navigatorKey);
        m_nav->resize(420, 900);
        m_nav->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_nav.get()));
    }

    // Runs even when a test has returned early on a failed check, so the dark theme set by
    // pictures() cannot leak into the next row. The navigator goes first, then the event rounds
    // finish the deletions it left behind.
    void cleanup() {
        m_nav.reset();
        appIsDark = false;
        settleReview();
    }

    // Status 3 is suspended; every other status, none included, is under review.
    void variants_data() {
        QTest::addColumn<std::optional<qint64>>("status");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("activeIcon");
        QTest::addColumn<QString>("button");
        const QStringList review{"Details Submitted", "Step verification", "Step live"};
        QTest::newRow("3") << std::optional<qint64>(3) << "Suspended"
                           << "block" << QStringList{"Details Submitted", "Account Suspended"}
                           << "block"
                           << "Contact Support";
        // These three statuses share one set of expected values; the empty optional checks that a
        // missing status falls on the review side and not on the suspended one.
        for (const auto &[name, status] :
             {std::pair{"0", std::optional<qint64>(0)}, std::pair{"2", std::optional<qint64>(2)},
              std::pair{"absent", std::optional<qint64>()}}) {
            QTest::newRow(name) << status << "Under Review"
                                << "schedule" << review << "hourglass_empty"
                                << "Need Help? Contact Support";
        }
    }
    // The page is never shown here: its children exist as soon as it is constructed, and that is
    // enough for looking them up by object name.
    void variants() {
        QFETCH(std::optional<qint64>, status);
        QFETCH(QString, badge);
        QFETCH(QString, icon);
        QFETCH(QStringList, steps);
        QFETCH(QString, activeIcon);
        QFETCH(QString, button);
        BusinessUnderReview page(reviewed(status));
        QCOMPARE(textNamed(&page, "ReviewBadgeText"), badge);
        QVERIFY(page.findChild<QWidget *>("ReviewIcon")->findChild<MaterialIcon *>("icon_" + icon));
        QCOMPARE(textsNamed(&page, "ReviewStepTitle"), steps);
        const QList<QWidget *> items = page.findChildren<QWidget *>("ReviewStep");
        // Must come before the at(1) below: a failed comparison leaves the function, and both
        // expected lists have at least two entries, so the index is in range.
        QCOMPARE(items.size(), steps.size());
        // The second step is the active one in both variants: "Account Suspended" with the block
        // icon, or "Step verification" with the hourglass.
        QVERIFY(items.at(1)->findChild<MaterialIcon *>("icon_" + activeIcon));
        // The last step never has a line below its circle.
        for (int i = 0; i < items.size(); ++i) {
            // With three steps, items 0 and 1 must have a line (1 < 3, 2 < 3) and item 2 must not
            // (3 < 3 is false).
            QCOMPARE(items.at(i)->findChild<QWidget *>("ReviewStepLine") != nullptr,
                     i + 1 < items.size());
        }
        QCOMPARE(page.findChild<MyButton *>("ReviewContact")->label()->text(), button);
    }

    // The card names the business, its reference and the day it was sent; without a
    // creation time only the first two rows.
    void details() {
        BusinessUnderReview page(reviewed(2));
        QCOMPARE(textsNamed(&page, "ReviewDetailValue"),
                 (QStringList{"RAO STORES", "301", "05 Mar 2025"}));
        BusinessUnderReview undated(reviewed(2, false));
        QCOMPARE(textsNamed(&undated, "ReviewDetailValue"), (QStringList{"RAO STORES", "301"}));
    }

    void pictures_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<std::optional<qint64>>("status");
        QTest::newRow("review light") << false << std::optional<qint64>(2);
        QTest::newRow("review dark") << true << std::optional<qint64>(2);
        QTest::newRow("suspended light") << false << std::optional<qint64>(3);
    }
    void pictures() {
        QFETCH(bool, dark);
        QFETCH(std::optional<qint64>, status);
        // Set before the page is constructed, so that colours picked during construction follow
        // the theme too.
        appIsDark = dark;
        BusinessUnderReview page(reviewed(status));
        page.resize(420, 1000);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // A running pulse would make the picture depend on the moment it is taken.
        page.pulseAnimation()->pause();
        QVERIFY(widgetwaits::drawn(&page));
        // The three rows give review_review_light.png, review_review_dark.png and
        // review_suspended_light.png.
        onboardingtest::shoot(
            &page, QStringLiteral("review_%1_%2.png")
                       .arg(status == 3 ? "suspended" : "review", dark ? "dark" : "light"));
    }

    // On a wide window the sheet is a dialog with one close control, the sheet's own; on a
    // phone it is the sheet's own too.
    void oneCloseControlAtEveryWidth() {
        for (const int width : {1280, 420}) {
            m_nav->resize(width, 900);
            m_nav->pushPage(
                "/", [](QWidget *parent) { return new BusinessUnderReview(reviewed(2), parent); });
            QTRY_VERIFY(m_nav->findChild<BusinessUnderReview *>() != nullptr);
            SupportTicket *sheet = openSheet(m_nav->findChild<BusinessUnderReview *>());
            QVERIFY(sheet);
            // Counts visible controls under both names, so a second button added by the
            // surrounding dialog would make the total 2 even though the sheet's own is present.
            const auto closes = [this] {
                int count = 0;
                for (QWidget *w : m_nav->findChildren<QWidget *>()) {
                    if (w->isVisible() && (w->objectName() == QLatin1String("TicketClose") ||
                                           w->objectName() == QLatin1String("sheetCloseButton"))) {
                        ++count;
                    }
                }
                return count;
            };
            QTRY_VERIFY(closes() > 0);  // once the sheet has come in
            QCOMPARE(closes(), 1);
            if (width == 1280) {
                m_nav->grab().save(
                    QDir::current().filePath(QStringLiteral("support-sheet-1280.png")));
            }
            QTest::mouseClick(sheet->findChild<QWidget *>(QStringLiteral("TicketClose")),
                              Qt::LeftButton);
            // The sheet has to be out of the tree before the next pass, or openSheet() would find
            // this one again. The pointer to it must not be used from here on.
            QTRY_VERIFY(m_nav->findChild<SupportTicket *>() == nullptr);
        }
        m_nav->resize(420, 900);
    }

    // Nothing is sent while the subject or the description is missing; a description of
    // blanks counts as missing.
    void aTicketNeedsSubjectAndDescription() {
        onboardingtest::reset(kSupportToken);
        m_nav->pushPage(
            "/", [](QWidget *parent) { return new BusinessUnderReview(reviewed(2), parent); });
        auto *page = m_nav->findChild<BusinessUnderReview *>();
        SupportTicket *sheet = openSheet(page);
        QVERIFY(sheet);
        sheet->description()->setText(QStringLiteral("   "));
        // One submit has to raise both messages, so a missing subject must not cut short the check
        // of the description.
        sheet->submit();
        QCOMPARE(sheet->subjectError(), QStringLiteral("Please select subject"));
        auto *field = sheet->findChild<HeadingTextFormField *>("TicketDescriptionField");
        QCOMPARE(field->field()->errorText().value_or(QString()),
                 QStringLiteral("Please enter description"));
        // The subjects come with the sheet's own load.
        QTRY_VERIFY_WITH_TIMEOUT(!common()->topics().isEmpty(), 10000);
        sheet->_chooseSubject(QStringLiteral("Account suspended"));
        QCOMPARE(sheet->topicId(), QStringLiteral("12"));
        // The subject is now valid, which leaves the blank description as the only thing holding
        // the ticket back.
        sheet->submit();
        QTest::qWait(200);  // nothing is to be sent: a bounded look
        QCOMPARE(onboardingtest::seen(kSupportToken)["tickets"].size(), 0u);
        // A back request leaves the sheet and its texts alone.
        QVERIFY(!NavRoute::of(sheet)->maybeClose());
        QCOMPARE(sheet->description()->text(), QStringLiteral("   "));
    }

    // Two topics share a subject: the first one's id goes out, with the texts as typed.
    // The sheet then closes, and opening it again starts blank without asking for the
    // topics again.
    void aTicketGoesOutAndTheNextSheetStartsBlank() {
        onboardingtest::reset(
            kSupportToken, {{"topics", ordered_json::array({{{"id", 5}, {"subject", "Billing"}},
                                                            {{"id", 6}, {"subject", "Billing"}},
                                                            {{"id", 7}, {"subject", "Other"}}})}});
        // The process already holds the first test's topics; these replace them.
        bool loaded = false;
        common()->SupportTopicList(nullptr, Completion<>([&loaded] { loaded = true; }));
        QTRY_VERIFY(loaded);
        QCOMPARE(common()->topics().size(), 3);
        m_nav->pushPage(
            "/", [](QWidget *parent) { return new BusinessUnderReview(reviewed(2), parent); });
        auto *page = m_nav->findChild<BusinessUnderReview *>();
        SupportTicket *sheet = openSheet(page);
        QVERIFY(sheet);
        QTRY_COMPARE(common()->topics().size(), 3);
        // Read after the first sheet is open, so a load it has already made is part of the count
        // and a later rise points to the second sheet.
        const int loads = onboardingtest::seen(kSupportToken)["topicLoads"].get<int>();
        QVERIFY(widgetwaits::settled(sheet));  // the sheet's entrance
        onboardingtest::shoot(m_nav.get(), QStringLiteral("support_ticket.png"));
        sheet->_chooseSubject(QStringLiteral("Billing"));
        sheet->description()->setText(QStringLiteral("  Cannot print bills"));
        // Turns null when the sheet is destroyed, which lets the test wait for the closing without
        // touching a dead pointer.
        const QPointer<SupportTicket> first(sheet);
        sheet->submit();
        QTRY_COMPARE(onboardingtest::seen(kSupportToken)["tickets"].size(), 1u);
        const ordered_json ticket = onboardingtest::seen(kSupportToken)["tickets"][0];
        // "Billing" belongs to topics 5 and 6, and 5 is sent because it comes first. Both ids
        // travel as strings, and the two leading blanks of the description are kept: trimming
        // serves only to decide whether it is empty.
        QCOMPARE(ticket, (ordered_json{{"description", "  Cannot print bills"},
                                       {"subject", "Billing"},
                                       {"business_id", "301"},
                                       {"topic", "5"}}));
        QTRY_VERIFY(m_notices.contains(QStringLiteral("Ticket submitted successfully")));
        // Waiting here keeps openSheet() from returning the old sheet, still full of its texts, as
        // the new one.
        QTRY_VERIFY(!first);

        SupportTicket *again = openSheet(page);
        QVERIFY(again);
        QVERIFY(!again->chosenSubject());
        QCOMPARE(again->description()->text(), QString());
        // The provider keeps a description text of its own, so it is checked along with the field;
        // a leftover there could reach the next ticket.
        QCOMPARE(common()->descriptionController(), QString());
        QTest::qWait(100);  // the topics are not to be asked again: a bounded look
        QCOMPARE(onboardingtest::seen(kSupportToken)["topicLoads"].get<int>(), loads);
    }
};

// Supplies main() with the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(ReviewSupportTest)
#include "test_review_support.moc"
