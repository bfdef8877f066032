/*
 * Fills in and saves the business registration form in a real window and compares the multipart
 * fields a test server received with what was entered. Helpers push the form on the shared panel
 * stack, wait until it has filled itself, enter a valid business and fetch the recorded request; a
 * test usually changes one thing between those steps. Other tests follow the date pickers, the
 * logo's camera, file chooser and viewer, and the whole way from the intro to the review page. The
 * business state, panel and preferences are shared by the tests, so the server record is reset
 * before each one and the panel after it.
 */
#include <QCalendarWidget>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include "auth/AuthProvider.h"
#include "boot/BusinessProviderScreens.h"
#include "boot/CommonProviderScreens.h"
#include "camera/support/FakeCamera.h"
#include "components/Circularimage.h"
#include "components/CustomToggleSwitch.h"
#include "components/FieldEditor.h"
#include "components/FormTextField.h"
#include "components/Inputtextwithlabeltext.h"
#include "components/InvoiceButtonTheme.h"
#include "components/Tappable.h"
#include "components/TextEditingController.h"
#include "components/TextElement.h"
#include "core/base/AppPaths.h"
#include "core/base/Notices.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/i18n/TranslateX.h"
#include "core/i18n/TranslationService.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "core/shell/NativeChannels.h"
#include "core/shell/PictureAlbum.h"
#include "engine/ChannelNames.h"
#include "media/camera/CameraScreen.h"
#include "media/camera/CameraScreens.h"
#include "media/camera/ShutterButton.h"
#include "media/viewer/PictureView.h"
#include "onboarding/BusinessUnderReview.h"
#include "onboarding/InvoiceIntroScreen.h"
#include "onboarding/InvoiceRegistrer.h"
#include "onboarding/OnboardingScreens.h"
#include "shared/FakePlatformChannel.h"
#include "shared/MachineZone.h"
#include "shared/OnboardingTestSupport.h"
#include "shared/WidgetWaits.h"
#include "state/AddBusinesProvider.h"
#include "state/CommonProvider.h"
#include "ui/AllDropdownTrigger.h"
#include "ui/AppDatePickerDialog.h"
#include "ui/AppRoutes.h"
#include "ui/FilePickerBottomSheet.h"
#include "ui/Navigator.h"
#include "ui/NavigatorKey.h"
#include "ui/NoticeHost.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/support/DemoShell.h"

using onboardingtest::ordered_json;

namespace {

// The server records requests by token. The flow test has its own, so its account without a
// business stays apart from the one the form tests use.
const QString kFormToken = QStringLiteral("onboarding-form");
const QString kFlowToken = QStringLiteral("onboarding-flow");

// Repeated because a handled event may post further ones, such as a page's deletion after it was
// closed.
void settleForm() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// Looks the controller up by object name and returns null if there is none. The tests use the
// result unchecked, so these names must match the ones the form sets.
TextEditingController *controllerIn(QWidget *form, const char *name) {
    return form->findChild<TextEditingController *>(QString::fromLatin1(name));
}

// The object name belongs to the labelled wrapper: "gstNo" looks for "gstNoField" and returns the
// editable field inside it, or null when the wrapper is missing.
FormTextField *fieldIn(QWidget *form, const char *name) {
    auto *outer = form->findChild<Inputtextwithlabeltext *>(QString::fromLatin1(name) + "Field");
    return outer ? outer->field() : nullptr;
}

// An empty table cell means no date chosen. Other text must be ISO, such as "2024-04-01"; anything
// else would give an invalid date rather than none.
std::optional<QDate> dateOf(const QString &text) {
    return text.isEmpty() ? std::nullopt
                          : std::optional<QDate>(QDate::fromString(text, Qt::ISODate));
}

// Gives the text for the current language, so it needs the translations that initTestCase waits
// for. Data functions may call it because they run after that.
QString keyText(const char *key) {
    return TranslateX::tr(QString::fromLatin1(key));
}

}  // namespace

class RegistrationFormTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<Navigator> m_nav;
    DemoShell *m_shell = nullptr;
    // Notice texts gathered by the presenter that initTestCase sets, in order of arrival; emptied
    // before each test.
    QStringList m_notices;
    // Path of the small green PNG written once in initTestCase, used wherever a test needs a logo
    // to pick.
    QString m_pictureFile;

    PanelNavigationProvider *panel() { return appContainer().read(panelNavProvider); }
    AddBusinesProvider *business() { return appContainer().read(addBusinesProvider); }

    // Replaces the window and puts a shell bound to the shared panel at its root, so pages pushed
    // on the panel appear inside it. A width of 420 gives the narrow layout the tests expect.
    void openWindow(int width, int height = 900) {
        m_nav = std::make_unique<Navigator>();
        m_nav->setKey(navigatorKey);
        m_nav->resize(width, height);
        m_nav->pushPage("/", [this](QWidget *parent) {
            m_shell = new DemoShell(appContainer().read(panelNavProvider), new QWidget(), parent);
            return m_shell;
        });
        m_nav->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_nav.get()));
    }

    // The form pushed as its callers push it, once it has filled itself.
    InvoiceRegistrer *openForm(std::optional<MybusinessDatum> edited = std::nullopt) {
        // Read before the optional is moved into the form, because both the form's page name and
        // the panel's page name depend on it.
        const bool edit = edited.has_value();
        auto *form = new InvoiceRegistrer(PageType::POS, std::move(edited),
                                          edit ? PageName::BusinessEdit : PageName::BusinessAdd);
        panel()->push(
            edit ? InvoiceRegistrer::editPageName() : InvoiceIntroScreen::registrationPageName(),
            form);
        // The form fills itself asynchronously, and values entered earlier could be overwritten.
        // After 5 seconds this only warns and still returns the form, leaving the failure to the
        // caller's own checks.
        if (!QTest::qWaitFor([form] { return form->filled(); }, 5000)) {
            qWarning("the form did not fill itself");
        }
        return form;
    }

    // A valid new business, ready to save.
    void fillValid(InvoiceRegistrer *form) {
        // The mobile number is left out on purpose: a new business takes it from the sign-in, and
        // the contact text sent later relies on that.
        controllerIn(form, "gstNo")->setText(QStringLiteral("27AAPFU0939F1ZV"));
        controllerIn(form, "ownerName")->setText(QStringLiteral("ASHA RAO"));
        // The outer blanks show where trimming happens: the request carries "RAO STORES" while the
        // form keeps the text as typed.
        controllerIn(form, "shopName")->setText(QStringLiteral(" RAO STORES "));
        controllerIn(form, "shopAddress")->setText(QStringLiteral("12 MG ROAD"));
        controllerIn(form, "email")->setText(QStringLiteral("asha@example.com"));
        // Takes the categories the business state has loaded, so the form must have filled itself
        // first; otherwise the choice could be empty and saving would stop.
        form->setChosenCategories(business()->subCategories());
        form->setRegistrationDate(QDate(2024, 4, 1));
        form->setBookStartDate(QDate(2024, 4, 2));
    }

    QStringList savedParts(const QString &token, int before) {
        // The server is asked again at each poll until it holds more than the given number of
        // saves. With 0, the first one recorded since the reset is enough.
        const bool arrived = QTest::qWaitFor(
            [&] { return int(onboardingtest::seen(token)["adds"].size()) > before; }, 5000);
        // An empty list stands for a save that never came, so callers fail on their comparison
        // instead of reading a request that is not there.
        if (!arrived) {
            return {};
        }
        return onboardingtest::partsOf(onboardingtest::seen(token)["adds"].back());
    }

    // Looks the host up at each call because the window is replaced between tests. Without a host
    // it gives an empty text, which lets callers keep polling.
    QString snackBarText() {
        const auto *host = NoticeHost::forWindow(m_nav.get());
        return host ? host->currentSnackBarText() : QString();
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        PrefStore::init(m_dir.filePath("preferences.json"));
        // Token and number are stored after the preferences are opened and before the user details
        // are read, because the form later takes its mobile number from the signed-in user.
        PrefUtils::setToken(kFormToken);
        PrefUtils::setMobile(QStringLiteral("9876543210"));
        appContainer().read(authProvider)->getUserDetails();
        AppPaths::setAssetsDirectory(qEnvironmentVariable("TANDIRO_ASSETS"));
        bool translated = false;
        TranslationService::instance().initialize(QStringLiteral("en"), nullptr,
                                                  [&translated] { translated = true; });
        QTRY_VERIFY(translated);
        registerOnboardingScreens();
        // Without these installs the providers would have no screens to open when a test goes
        // through them.
        BusinessProviderScreens::install(*business());
        CommonProviderScreens::install(*appContainer().read(commonProvider));
        // Notices are collected here instead of being shown. The messages that stop a save are
        // read from the window's notice host through snackBarText.
        setNoticePresenter([this](const Notice &notice) { m_notices << notice.text; });
        m_pictureFile = m_dir.filePath("logo.png");
        // One flat colour in a lossless format, so the copy saved to the album can be checked by
        // comparing a single pixel exactly.
        QImage logo(40, 40, QImage::Format_RGB32);
        logo.fill(QColor(0x2E, 0x7D, 0x32));
        QVERIFY(logo.save(m_pictureFile));
    }

    void init() {
        // The record is cleared before the window opens, so a test may count saves from 0.
        onboardingtest::reset(kFormToken);
        m_notices.clear();
        openWindow(420);
    }

    void cleanup() {
        // Pages are closed and deleted while the navigator is alive, then the navigator goes. The
        // other way round, the panel could still hold pages whose window is gone.
        panel()->reset();
        settleForm();
        m_nav.reset();
        appIsDark = false;
        settleForm();
    }

    // A new business: today for both dates, the signed-in user's number, GST on, calls and
    // notifications on; whatever the business state kept from before is gone.
    void aNewBusinessStartsFromTheSignIn() {
        // Must stay alive for the whole test: it keeps the machine's date different from the
        // shop's, so a form using the machine's date would fail the comparisons below.
        const shoptest::MachineOffTheShopsDay offDay;  // today is the shop's
        QVERIFY(offDay.differs());
        // Values planted before the form opens, each unlike what a new business starts with; the
        // checks below show that opening the form replaced them.
        business()->setBusinessNameController(QStringLiteral("LEFT OVER"));
        business()->setHasGst(false);
        business()->setBusinessLogoFile(m_pictureFile);
        InvoiceRegistrer *form = openForm();
        QVERIFY(form->filled());
        QCOMPARE(controllerIn(form, "mobile")->text(), QStringLiteral("9876543210"));
        QCOMPARE(controllerIn(form, "shopName")->text(), QString());
        QCOMPARE(form->registrationDate(), ShopClock::today());
        QCOMPARE(form->bookStartDate(), ShopClock::today());
        QVERIFY(business()->hasGst());
        QVERIFY(business()->receiveCalls() && business()->receiveNotifications());
        QVERIFY(business()->businessLogoFile().isEmpty());
        QCOMPARE(business()->subCategories().size(), 2);
        // isVisibleTo looks only at hiding between the field and the form, so the answer does not
        // depend on whether the form itself is on screen.
        QVERIFY(fieldIn(form, "gstNo")->isVisibleTo(form));
    }

    // The GSTIN check as the form shows it: after trimming, without blanks, upper-cased,
    // 15 characters with a state code from 01 to 37 and "Z" in fourteenth place.
    void gstinCheck_data() {
        QTest::addColumn<QString>("gstin");
        QTest::addColumn<QString>("message");
        // An empty message means the number is accepted. Here the state code is 27, there are 15
        // characters and the fourteenth is Z.
        QTest::newRow("state 27") << "27AAPFU0939F1ZV" << QString();
        // Without blanks and in capitals this becomes 27AAPFU0939F1ZV, the same number as in the
        // row above.
        QTest::newRow("blanks inside, lower case") << " 27aapfu 0939f1zv " << QString();
        QTest::newRow("first digit 4") << "47AAPFU0939F1ZV" << keyText("valid");
        QTest::newRow("state 00") << "00AAPFU0939F1ZV" << keyText("valid");
        QTest::newRow("state 38") << "38AAPFU0939F1ZV" << keyText("valid");
        QTest::newRow("14th not Z") << "27AAPFU0939F1AV" << keyText("valid");
        QTest::newRow("14 characters") << "27AAPFU0939F1Z" << keyText("valid");
        // Trimming leaves nothing, so this counts as not entered and gets the "enter" text instead
        // of the "valid" one.
        QTest::newRow("blanks only") << "   " << keyText("enter");
    }
    void gstinCheck() {
        QFETCH(QString, gstin);
        QFETCH(QString, message);
        InvoiceRegistrer *form = openForm();
        controllerIn(form, "gstNo")->setText(gstin);
        FormTextField *field = fieldIn(form, "gstNo");
        // Validation has to run first, since it sets the error text compared next. A missing error
        // reads as an empty string, matching the rows without a message.
        QCOMPARE(field->validate(), message.isEmpty());
        QCOMPARE(field->errorText().value_or(QString()), message);
    }

    // Digits only and at most ten: blanks, letters and an eleventh digit are refused as
    // they are typed; nine digits are not a number.
    void mobileTakesTenDigits() {
        InvoiceRegistrer *form = openForm();
        FormTextField *field = fieldIn(form, "mobile");
        // The form starts with the ten digits from the sign-in, which would leave no room for the
        // typed ones.
        controllerIn(form, "mobile")->clear();
        field->editor()->setFocus();
        // 98765 goes in, the blank is refused, 4321 makes nine digits, x is refused, 0 is the
        // tenth and the last 1 is one too many: 9876543210 remains.
        QTest::keyClicks(field->editor(), QStringLiteral("98765 4321x01"));
        QCOMPARE(controllerIn(form, "mobile")->text(), QStringLiteral("9876543210"));
        QVERIFY(field->validate());
        controllerIn(form, "mobile")->setText(QStringLiteral("987654321"));
        QVERIFY(!field->validate());
        QCOMPARE(*field->errorText(), QStringLiteral("Enter a valid 10 digit number"));
    }

    // What the server receives for each way of filling the form.
    void fieldsSent_data() {
        // The setup text selects the branch in the test. Entries under "present" are whole parts
        // such as "gst=2", with "@" before the file name for an upload; entries under "absent" are
        // field names alone.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("gst off") << "gst off" << QStringList{"gst=2"}
                                 << QStringList{"gst_no", "gst_percentage"};
        QTest::newRow("gstin sent as checked")
            << "gstin with blanks" << QStringList{"gst=1", "gst_no=27AAPFU0939F1ZV"}
            << QStringList{};
        // The two blank fields differ: an owner name of three blanks is sent as it stands, while a
        // blank e-mail is left out of the request.
        QTest::newRow("owner of blanks, no e-mail")
            << "owner blanks" << QStringList{"owner_name=   "} << QStringList{"bussiness_emails"};
        QTest::newRow("logo removed")
            << "logo removed" << QStringList{"remove_logo=yes"} << QStringList{"business_logo"};
        // A later pick cancels the removal, so the file is sent and remove_logo is not.
        QTest::newRow("logo removed then picked")
            << "logo removed then picked" << QStringList{"business_logo@logo.png"}
            << QStringList{"remove_logo"};
    }
    void fieldsSent() {
        QFETCH(QString, setup);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        InvoiceRegistrer *form = openForm();
        // Starts from a form that would save as it is, so the outcome of a row comes from the one
        // change made below.
        fillValid(form);
        if (setup == "gst off") {
            // Both GST values are filled in before the switch goes off. Neither may be sent, and
            // the malformed number must not block the save once its field is hidden.
            business()->setGstPercentageController(QStringLiteral("18"));
            controllerIn(form, "gstNo")->setText(QStringLiteral("not checked"));
            QTest::mouseClick(form->findChild<CustomToggleSwitch *>(QStringLiteral("GstSwitch")),
                              Qt::LeftButton);
            QVERIFY(!business()->hasGst());
            QVERIFY(!fieldIn(form, "gstNo")->isVisibleTo(form));
        } else if (setup == "gstin with blanks") {
            controllerIn(form, "gstNo")->setText(QStringLiteral("  27AAPFU 0939F1ZV "));
        } else if (setup == "owner blanks") {
            controllerIn(form, "ownerName")->setText(QStringLiteral("   "));
            controllerIn(form, "email")->setText(QStringLiteral("  "));
        } else if (setup == "logo removed") {
            // Picking nothing is how the removal of the logo is passed to the form.
            form->onLogoPicked(std::nullopt);
        } else if (setup == "logo removed then picked") {
            form->onLogoPicked(std::nullopt);
            form->onLogoPicked(m_pictureFile);
        }
        form->save();
        // Counts from 0 because init has just cleared this token's record.
        const QStringList parts = savedParts(kFormToken, 0);
        QVERIFY(!parts.isEmpty());
        for (const QString &part : present) {
            QVERIFY2(parts.contains(part), qPrintable(part + " in " + parts.join(" | ")));
        }
        // Absent fields are compared by name, so a field sent with an unexpected value is caught
        // too.
        const QStringList names = onboardingtest::names(parts);
        for (const QString &name : absent) {
            QVERIFY2(!names.contains(name), qPrintable(name + " in " + parts.join(" | ")));
        }
        // A new business has no id yet; it is part of the request only when an existing one is
        // edited.
        QVERIFY(!names.contains("id"));
    }

    // The whole request of a new business, in order, and the exact contact text.
    void aNewBusinessIsSentInOrder() {
        InvoiceRegistrer *form = openForm();
        fillValid(form);
        form->save();
        const QStringList parts = savedParts(kFormToken, 0);
        // Comparing whole lists catches extra, missing and reordered parts alike. The phone is the
        // sign-in's number, and the flags in the contact text are the strings "true", not JSON
        // booleans.
        QCOMPARE(parts,
                 (QStringList{"gst=1", "gst_no=27AAPFU0939F1ZV", "bussiness_name=RAO STORES",
                              "bussiness_emails=asha@example.com", "allow_for_billing=1",
                              "registration_date=2024-04-01", "book_start_date=2024-04-02",
                              "sub_category=17,21", "super_category=1,2", "address_1=12 MG ROAD",
                              "contact_details=[{\"phone\":\"9876543210\",\"is_primary\":\"true\","
                              "\"receive_calls\":\"true\",\"receive_notifications\":\"true\","
                              "\"label\":\"self\"}]",
                              "owner_name=ASHA RAO"}));
    }

    // An edit sends the business's id and the categories of its type 2 mappings, which
    // the field shows but cannot change; its contact flags come from the stored contact.
    void anEditCarriesItsIdAndMappings() {
        MybusinessDatum edited;
        edited.id = 44;
        edited.business_id = 44;
        edited.bussiness_name = QStringLiteral("OLD NAME");
        edited.owner_name = QStringLiteral("OWNER");
        edited.address_1 = QStringLiteral("ADDR");
        // "2" is the stored form of GST switched off: the switch reads off below, the number field
        // is hidden, and the same "gst=2" goes back to the server.
        edited.gst = QStringLiteral("2");
        edited.registration_date = QStringLiteral("2023-06-15");
        edited.book_start_date = QStringLiteral("2023-07-01");
        // The phone differs from the sign-in's and the flags are mixed, so values taken from the
        // user or from the defaults would not match.
        edited.contact_details = QStringLiteral(
            R"([{"phone":"9123456789","is_primary":"true","receive_calls":"false","receive_notifications":"true"}])");
        // Of the two mappings the one with type 2 counts, giving category 21 alone; category 17
        // has type 1 and is passed over.
        edited.category_mappings = {CategoryMapping{.type = 2, .category_id = 21},
                                    CategoryMapping{.type = 1, .category_id = 17}};
        InvoiceRegistrer *form = openForm(edited);
        QCOMPARE(form->chosenCategories().size(), 1);
        QCOMPARE(*form->chosenCategories().first().id, 21);
        QCOMPARE(controllerIn(form, "mobile")->text(), QStringLiteral("9123456789"));
        QVERIFY(business()->isPrimaryContact() && !business()->receiveCalls() &&
                business()->receiveNotifications());
        QVERIFY(!business()->hasGst());
        QVERIFY(!fieldIn(form, "gstNo")->isVisibleTo(form));
        QCOMPARE(form->registrationDate(), QDate(2023, 6, 15));
        auto *categories =
            form->findChild<AllDropdownTrigger *>(QStringLiteral("RegistrerCategories"));
        QVERIFY(categories);
        QCOMPARE(categories->displayLabel(), QStringLiteral("Restaurant"));
        // A tap on the locked field must open neither the inline list nor a page on the navigator,
        // which the next two checks cover separately.
        categories->handleTap();
        settleForm();
        QVERIFY(!categories->inlineList());
        QVERIFY(!m_nav->canPop());
        form->save();
        const QStringList parts = savedParts(kFormToken, 0);
        // The id leads the request. For a save that never arrived, value(0) gives an empty string,
        // so the test fails here without reading past the end.
        QCOMPARE(parts.value(0), QStringLiteral("id=44"));
        QVERIFY(parts.contains("sub_category=21"));
        // The super category is derived from the chosen one: 21 belongs to 2, whereas the new
        // business with 17 and 21 sends "1,2".
        QVERIFY(parts.contains("super_category=2"));
        QVERIFY(parts.contains("gst=2"));
    }

    // A contact text that is no list of contacts turns the three flags off; the form still
    // opens and saves.
    void anUnreadableContactTurnsTheFlagsOff() {
        MybusinessDatum edited;
        edited.id = 45;
        edited.contact_details = QStringLiteral("not a list");
        // Switched on beforehand, so finding it off afterwards shows that the form turned it off
        // while reading the contact.
        business()->setIsPrimaryContact(true);
        InvoiceRegistrer *form = openForm(edited);
        QVERIFY(!business()->isPrimaryContact() && !business()->receiveCalls() &&
                !business()->receiveNotifications());
        // An edit without a stored date keeps it empty; today is filled in only for a new
        // business.
        QVERIFY(!form->registrationDate());
    }

    // Saving stops, with nothing sent, at the first thing missing.
    void savingStops_data() {
        // Each row names the one value taken away from a form that is otherwise valid, and the
        // message expected for it.
        QTest::addColumn<QString>("missing");
        QTest::addColumn<QString>("message");
        QTest::newRow("categories") << "categories"
                                    << "Please select business category";
        QTest::newRow("registration date") << "registration"
                                           << "Please select From Date";
        QTest::newRow("book start date") << "book"
                                         << "Please select To Date";
    }
    void savingStops() {
        QFETCH(QString, missing);
        QFETCH(QString, message);
        InvoiceRegistrer *form = openForm();
        fillValid(form);
        if (missing == "categories") {
            // An empty list counts as no category chosen.
            form->setChosenCategories({});
        } else if (missing == "registration") {
            form->setRegistrationDate(std::nullopt);
        } else {
            form->setBookStartDate(std::nullopt);
        }
        form->save();
        // The message is polled because it may appear after save has returned. Once it is there,
        // the wait below gives a wrongly sent request time to arrive.
        QTRY_COMPARE(snackBarText(), message);
        QTest::qWait(200);  // nothing is to be sent: a bounded look
        QCOMPARE(onboardingtest::seen(kFormToken)["adds"].size(), 0u);
    }

    // The registration picker never offers a day after the book start, the book start
    // picker none before the registration; the first day is kept inside.
    void dateBounds_data() {
        // An empty registration or book start means that date is not chosen. The other three
        // columns are the picker's earliest day, the day it opens on and its latest day.
        QTest::addColumn<QString>("picker");
        QTest::addColumn<QString>("registration");
        QTest::addColumn<QString>("bookStart");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("last");
        // "today" is 2025-03-10 for every row.
        QTest::newRow("from, both set") << "from"
                                        << "2024-04-01"
                                        << "2024-05-01"
                                        << "2000-01-01"
                                        << "2024-04-01"
                                        << "2024-05-01";
        // With neither date set the range is the full default, 2000-01-01 to 2100-01-01, and the
        // picker opens on today.
        QTest::newRow("from, no book start") << "from"
                                             << ""
                                             << ""
                                             << "2000-01-01"
                                             << "2025-03-10"
                                             << "2100-01-01";
        // Today, 2025-03-10, lies after the book start of 2024-05-01, which is the last day
        // allowed, so the first day shown is pulled back to 2024-05-01.
        QTest::newRow("from, today after book start") << "from"
                                                      << ""
                                                      << "2024-05-01"
                                                      << "2000-01-01"
                                                      << "2024-05-01"
                                                      << "2024-05-01";
        QTest::newRow("to, both set") << "to"
                                      << "2024-04-01"
                                      << "2024-05-01"
                                      << "2024-04-01"
                                      << "2024-05-01"
                                      << "2100-01-01";
        QTest::newRow("to, no registration") << "to"
                                             << ""
                                             << ""
                                             << "2000-01-01"
                                             << "2025-03-10"
                                             << "2100-01-01";
        // The stored book start, 2024-05-01, is earlier than the registration, 2024-06-01. The
        // registration is the lower limit, so the picker opens there.
        QTest::newRow("to, book start before registration") << "to"
                                                            << "2024-06-01"
                                                            << "2024-05-01"
                                                            << "2024-06-01"
                                                            << "2024-06-01"
                                                            << "2100-01-01";
    }
    void dateBounds() {
        QFETCH(QString, picker);
        QFETCH(QString, registration);
        QFETCH(QString, bookStart);
        QFETCH(QString, first);
        QFETCH(QString, initial);
        QFETCH(QString, last);
        // Today is passed in as an argument, so the expected days hold whenever the test runs.
        const QDate today(2025, 3, 10);
        const RegistrationDateBounds bounds =
            picker == "from"
                ? InvoiceRegistrer::registrationBounds(dateOf(registration), dateOf(bookStart),
                                                       today)
                : InvoiceRegistrer::bookStartBounds(dateOf(registration), dateOf(bookStart), today);
        // Every row fills these three columns, so the optionals can be read directly; only the two
        // chosen dates may be empty.
        QCOMPARE(bounds.first, *dateOf(first));
        QCOMPARE(bounds.initial, *dateOf(initial));
        QCOMPARE(bounds.last, *dateOf(last));
    }

    // The pickers the boxes open carry those bounds; a chosen day replaces the date.
    void thePickersFollowTheOtherDate() {
        InvoiceRegistrer *form = openForm();
        form->setRegistrationDate(QDate(2024, 4, 1));
        form->setBookStartDate(QDate(2024, 5, 1));
        AppDatePickerDialog *from = form->_pickFrom();
        QVERIFY(from);
        // The registration picker ends at the book start, 1 May; the chosen 20 April is inside
        // that range.
        QCOMPARE(from->calendar()->maximumDate(), QDate(2024, 5, 1));
        from->calendar()->setSelectedDate(QDate(2024, 4, 20));
        from->accept();
        QTRY_COMPARE(form->registrationDate(), QDate(2024, 4, 20));
        // The box shows day, month and year, so 2024-04-20 appears as 20-04-2024.
        QCOMPARE(form->findChild<QLabel *>(QStringLiteral("RegDateText"))->text(),
                 QStringLiteral("20-04-2024"));
        AppDatePickerDialog *to = form->_pickTo();
        QVERIFY(to);
        // The limit is the newly picked 20 April, not the 1 April set at the start, so the bounds
        // are worked out when the picker opens.
        QCOMPARE(to->calendar()->minimumDate(), QDate(2024, 4, 20));
        // Dismissing the dialog must leave the date as it was.
        to->reject();
        settleForm();
        QCOMPARE(form->bookStartDate(), QDate(2024, 5, 1));
    }

    // The logo's edit button, the sheet's "camera" and the shutter: the photo taken comes
    // back as a JPEG and becomes the logo.
    void theLogoIsTakenWithTheCamera() {
        registerCameraScreens();
        FakeCameraBackend cameras(1);
        // The backend is a local object that the registry only points to, so it has to be taken
        // out again before this test returns.
        CameraBackends::setCurrent(&cameras);
        InvoiceRegistrer *form = openForm();
        QWidget *edit = form->findChild<QWidget *>(QStringLiteral("LogoEdit"));
        QVERIFY(edit);
        Tappable *editTap = nullptr;
        // The tap area is a sibling lying exactly over the edit button, not its child, so it is
        // found among the parent's direct children by its equal geometry.
        for (Tappable *tap :
             edit->parentWidget()->findChildren<Tappable *>(Qt::FindDirectChildrenOnly)) {
            if (tap->geometry() == edit->geometry()) {
                editTap = tap;
            }
        }
        QVERIFY(editTap);
        QTest::mouseClick(editTap, Qt::LeftButton);
        FilePickerBottomSheet *sheet = nullptr;
        // The sheet is not there at once. Assigning inside the condition makes each retry search
        // again and keeps the widget that ended the wait.
        QTRY_VERIFY((sheet = m_nav->findChild<FilePickerBottomSheet *>()) != nullptr);
        QWidget *cameraTile =
            sheet->findChild<QWidget *>(QStringLiteral("PickerAction_camera_alt"));
        QVERIFY(cameraTile);
        QTest::mouseClick(cameraTile, Qt::LeftButton);
        CameraScreen *camera = nullptr;
        QTRY_VERIFY((camera = m_nav->findChild<CameraScreen *>()) != nullptr);
        // The controller is null until the camera has been opened, so the shutter is pressed only
        // after it exists.
        QTRY_VERIFY(camera->controller() != nullptr);
        QTest::mouseClick(camera->shutter(), Qt::LeftButton);
        QTRY_VERIFY(business()->businessLogoFile().endsWith(QLatin1String(".jpg")));
        QVERIFY(QFileInfo::exists(business()->businessLogoFile()));
        // The camera screen must have gone before the fake backend is withdrawn, as it works with
        // that backend.
        QTRY_VERIFY(m_nav->findChild<CameraScreen *>() == nullptr);
        CameraBackends::setCurrent(nullptr);
    }

    // The logo comes from the runner's file chooser; it replaces a removal.
    void theLogoComesFromTheFileSelector() {
        engine::BinaryMessenger messenger;
        FakePlatformChannel selector(&messenger, engine::channels::kFileSelector);
        // The fake channel answers the chooser's call at once with the picture's path, so no
        // system dialog opens.
        selector.answer(QStringLiteral("openFile"), m_pictureFile.toStdString());
        // The messenger is local too; the last line of the test clears the pointer before it goes
        // out of scope.
        NativeChannels::setMessenger(&messenger);
        InvoiceRegistrer *form = openForm();
        // A removal is recorded first, so the check after the pick shows that choosing a file
        // clears it.
        form->onLogoPicked(std::nullopt);
        QVERIFY(business()->removeLogo());
        form->openLogoPicker();
        FilePickerBottomSheet *sheet = nullptr;
        QTRY_VERIFY((sheet = m_nav->findChild<FilePickerBottomSheet *>()) != nullptr);
        sheet->trigger(QStringLiteral("gallery"));
        QTRY_COMPARE(business()->businessLogoFile(), m_pictureFile);
        QVERIFY(!business()->removeLogo());
        // Looks at what the chooser was asked for: the first type group must list these three
        // extensions in this order.
        const engine::Json groups =
            selector.argumentsOf(QStringLiteral("openFile"))["acceptedTypeGroups"];
        QVERIFY(groups[0]["extensions"] == (engine::Json{"png", "jpg", "jpeg"}));
        QTRY_VERIFY(form->findChild<Circularimage *>());
        NativeChannels::setMessenger(nullptr);
    }

    // The picked logo opens the viewer view only under "profile_view"; Download saves it
    // into the picture album under its own name.
    void theLogoOpensTheViewerAndSaves() {
        // Clears the album first, so that a logo.png from an earlier run cannot pass the pixel
        // check or force the new copy to take another name.
        QDir(PictureAlbum::folder("Tandiro")).removeRecursively();
        InvoiceRegistrer *form = openForm();
        form->onLogoPicked(m_pictureFile);
        QWidget *logo = nullptr;
        // The logo area is clicked only once it is visible and holds the picture, since the image
        // arrives after the pick.
        QTRY_VERIFY((logo = form->findChild<QWidget *>(QStringLiteral("RegistrerLogo"))) !=
                        nullptr &&
                    logo->isVisible() && logo->findChild<Circularimage *>() != nullptr);
        QTest::mouseClick(logo, Qt::LeftButton, {}, logo->rect().center());
        // Two pages: the form stays underneath and the viewer is on top.
        QTRY_COMPARE(panel()->stack().size(), 2);
        QCOMPARE(panel()->current()->name, PictureView::pageName());
        auto *viewer = qobject_cast<PictureView *>(panel()->current()->screen.data());
        QVERIFY(viewer != nullptr);
        QVERIFY(viewer->isViewOnly());
        QCOMPARE(viewer->title(), QStringLiteral("Image"));
        QWidget *download = nullptr;
        QTRY_VERIFY((download = viewer->findChild<QWidget *>(
                         QStringLiteral("PictureViewDownload"))) != nullptr &&
                    download->isVisible());
        QTest::mouseClick(download, Qt::LeftButton, {}, download->rect().center());
        // The notice comes through the collecting presenter and marks the end of the save, so the
        // file is read only after it.
        QTRY_VERIFY(m_notices.contains(QStringLiteral("✅ Saved to Gallery: logo.png")));
        const QString saved = QDir(PictureAlbum::folder("Tandiro")).filePath("logo.png");
        // A file that is missing or cannot be read gives a null image, whose pixel is an invalid
        // colour, so this fails in that case too.
        QCOMPARE(QImage(saved).pixelColor(0, 0), QColor(0x2E, 0x7D, 0x32));
    }

    // A refused save shows the server's message and keeps every value.
    void aRefusedSaveKeepsTheForm() {
        // Resets the record a second time after init, now with the instruction to refuse the save
        // with this text.
        onboardingtest::reset(kFormToken, {{"refuseAdd", "GSTIN already registered"}});
        InvoiceRegistrer *form = openForm();
        fillValid(form);
        form->save();
        QTRY_VERIFY(m_notices.contains(QStringLiteral("GSTIN already registered")));
        // The saving flag must drop after a refusal as well, or the form would remain busy and
        // could not be sent again.
        QTRY_VERIFY(!business()->businessSaving());
        QCOMPARE(panel()->stack().size(), 1);
        // The outer blanks are still there in the form and in the state: trimming applies to what
        // is sent, not to what was typed.
        QCOMPARE(controllerIn(form, "shopName")->text(), QStringLiteral(" RAO STORES "));
        QCOMPARE(business()->businessNameController(), QStringLiteral(" RAO STORES "));
    }

    // An account without a business: intro, form, the registration reaches the server,
    // both pages close on a narrow window, and the new business shows its review page.
    void fromTheIntroToTheReviewPage() {
        // The token changes before the load starts, because the request for the list has to go out
        // under the account without a business.
        PrefUtils::setToken(kFlowToken);
        onboardingtest::reset(kFlowToken);
        // The load ends once the intro it opened has gone.
        business()->MyBusineesList(m_nav.get(), true, QString());
        QTRY_COMPARE(panel()->stack().size(), 1);
        QVERIFY(business()->businessFetchState() == BusinessFetchState::empty);
        auto *intro = qobject_cast<InvoiceIntroScreen *>(panel()->stack().first().screen.data());
        QVERIFY(intro);
        QTest::mouseClick(intro->findChild<InvoiceButtonTheme *>("IntroStartNow")->trailing(),
                          Qt::LeftButton);
        QTRY_COMPARE(panel()->stack().size(), 2);
        auto *form = qobject_cast<InvoiceRegistrer *>(panel()->stack().last().screen.data());
        QVERIFY(form);
        // The intro pushed this form, so openForm's wait did not apply; filling it in earlier
        // could lose the values.
        QTRY_VERIFY(form->filled());
        fillValid(form);
        onboardingtest::shoot(m_nav.get(), QStringLiteral("registration_flow.png"));
        form->save();
        const QStringList parts = savedParts(kFlowToken, 0);
        QVERIFY(parts.contains("bussiness_name=RAO STORES"));
        // A successful save closes the form and also the intro beneath it, leaving the panel
        // empty.
        QTRY_VERIFY(panel()->stack().isEmpty());
        // The new business is loaded after the pages close, so there may be no selection yet; that
        // is tested before its status is read. Status 2 is the one the badge shows as "Under
        // Review".
        QTRY_VERIFY(business()->selectedBusiness() && business()->selectedBusiness()->status == 2);
        BusinessUnderReview review(*business()->selectedBusiness());
        QCOMPARE(review.findChild<TextElement *>("ReviewBadgeText")->text(),
                 QStringLiteral("Under Review"));
        // The token is a shared preference, and the tests that follow expect the form account.
        PrefUtils::setToken(kFormToken);
    }

    void pictures_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void pictures() {
        QFETCH(bool, dark);
        appIsDark = dark;
        // The window from init was built before the dark flag was set and is 900 pixels high. A
        // new one gives shell and form the same theme, and 1320 pixels leave room for more of the
        // form.
        m_nav.reset();
        openWindow(420, 1320);
        InvoiceRegistrer *form = openForm();
        fillValid(form);
        settleForm();
        // Waits until the window has painted, so the picture does not show a half-drawn form.
        QVERIFY(widgetwaits::drawn(m_nav.get()));
        onboardingtest::shoot(m_nav.get(), dark ? QStringLiteral("registration_dark.png")
                                                : QStringLiteral("registration_light.png"));
    }
};

// The generated moc code is included below because the Q_OBJECT class is declared in this source
// file and not in a header.
QTEST_MAIN(RegistrationFormTest)
#include "test_registration_form.moc"
