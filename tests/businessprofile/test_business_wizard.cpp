/*
 * Drives the business profile wizard through its widgets and checks the field rules, page
 * switching, header, step dots and single pages. The current step lives in a provider inside the
 * process-wide container: openWizard sets it and then builds the host, clicks on Next and Back
 * change it, and the tests read it back. Because this state carries over from one slot to the
 * next, a slot that uses the host first sets its own step. The contact, hours and social media
 * pages are also built alone, without the host, to test their own behaviour.
 */
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

#include "businessprofile/BusineesContactAdd.h"
#include "businessprofile/BusinessContactDetails.h"
#include "businessprofile/BusinessCreate.h"
#include "businessprofile/BusinessMaps.h"
#include "businessprofile/BusinessProfileScreens.h"
#include "businessprofile/BusinessProvider.h"
#include "businessprofile/BusinessSocialMedia.h"
#include "businessprofile/ContactRules.h"
#include "components/CustomeCheckbox.h"
#include "components/FieldEditor.h"
#include "components/FormTextField.h"
#include "core/container/ProviderContainer.h"
#include "core/preferences/PrefStore.h"
#include "shared/WidgetWaits.h"
#include "state/AddBusinesProvider.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/ScreenRegistry.h"

namespace {

// Reads the same provider instance the host uses, so a step set here reaches the wizard and a
// click in the wizard shows up here.
AddBusinesProvider *wizardStateOf() {
    return appContainer().read(addBusinesProvider);
}

// Takes the title from the accessible name, as the widget is only looked up as a QWidget. Without
// a title widget the result is empty, and the comparison fails instead of crashing.
QString headerTitle(BusinessCreate *host) {
    auto *title = host->header()->findChild<QWidget *>(QStringLiteral("CustomAppBarTitleText"));
    return title != nullptr ? title->accessibleName() : QString();
}

// Collects the captions of the header buttons that are not hidden relative to the host. Steps 1 to
// 5 expect an empty list, so a further visible QPushButton in the header would fail
// headerActionPerStep.
QStringList headerActions(BusinessCreate *host) {
    QStringList names;
    for (auto *button : host->header()->findChildren<QPushButton *>()) {
        if (button->isVisibleTo(host)) {
            names << button->text();
        }
    }
    return names;
}

// The folder is a string literal defined by the build, joined with "/" at compile time. A failed
// QVERIFY marks the test as failed but returns only from this helper; the caller goes on.
void shoot(QWidget *widget, const QString &name) {
    QDir().mkpath(QStringLiteral(TANDIRO_WIZARD_SHOTS));
    QVERIFY(widget->grab().save(QStringLiteral(TANDIRO_WIZARD_SHOTS "/") + name + ".png"));
}

// Searches the whole subtree below parent and gives null when nothing matches. Names such as
// removePerson can occur once per person, so the parent passed in decides which one is found.
template <class T>
T *child(QWidget *parent, const QString &name) {
    return parent->findChild<T *>(name);
}

}  // namespace

// The two helpers stand above the private slots section on purpose: Qt Test runs each private slot
// as a test, and these are plain member functions. The temporary folder is deleted together with
// the test object.
class BusinessWizardTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Gives a shown, exposed wizard owned by the caller, or null, which each caller checks before
    // going on. The step has to be set before the screen is made, as the host takes its first page
    // from the provider.
    std::unique_ptr<BusinessCreate> openWizard(int step) {
        wizardStateOf()->change_page_set(step);
        QWidget *screen = ScreenRegistry::make(ScreenKey::BusinessCreate{}, "test");
        auto *host = qobject_cast<BusinessCreate *>(screen);
        // The registry returns a plain QWidget, so a screen of another class ends up here and is
        // deleted; deleting null is harmless.
        if (host == nullptr) {
            delete screen;
            return nullptr;
        }
        host->resize(420, 760);
        host->show();
        if (!QTest::qWaitForWindowExposed(host)) {
            return nullptr;
        }
        return std::unique_ptr<BusinessCreate>(host);
    }

    // QTest::mouseClick delivers the events before it returns, so the provider's page index can be
    // compared straight after the clicks.
    void clickNext(BusinessCreate *host, int times = 1) {
        for (int i = 0; i < times; ++i) {
            QTest::mouseClick(host->nextButton(), Qt::LeftButton);
        }
    }

private Q_SLOTS:
    // Runs before the other slots. The preference file goes into the temporary folder, so the
    // tests leave the user's own settings alone, and the screens are registered before openWizard
    // asks the registry for one.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        PrefStore::init(m_dir.filePath("preferences.json"));
        BusinessProfileScreens::registerBusinessProfileScreens();
        // No system position service in tests: the map falls back at once.
        BusinessMaps::positionSourceFactory() = [](QObject *) { return nullptr; };
    }

    // An empty message means that the text is accepted. The messages are compared character by
    // character, so the trailing blank in "Please Enter Name " counts.
    void contactRules_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("no name") << "name"
                                 << ""
                                 << "Please Enter Name ";
        QTest::newRow("a name") << "name"
                                << "Asha"
                                << "";
        QTest::newRow("no phone") << "phone"
                                  << ""
                                  << "Please enter your phone number";
        QTest::newRow("nine digits") << "phone"
                                     << "987654321"
                                     << "Enter a valid 10-digit phone number";
        // Ten characters but only nine digits: a check of the length alone would let this through.
        QTest::newRow("blank inside") << "phone"
                                      << "98765 4321"
                                      << "Enter a valid 10-digit phone number";
        // Ten digits, so the format is fine; the repeated digit gets its own message, different
        // from the one for a wrong format.
        QTest::newRow("one digit ten times") << "phone"
                                             << "1111111111"
                                             << "Invalid phone number";
        QTest::newRow("good phone") << "phone"
                                    << "9876543210"
                                    << "";
        QTest::newRow("no mobile") << "mobile"
                                   << ""
                                   << "Enter phone number";
        QTest::newRow("short mobile") << "mobile"
                                      << "98765"
                                      << "Enter valid 10 digit number";
        // Additional numbers are judged by length only: ten letters pass here, while the primary
        // phone rule insists on digits.
        QTest::newRow("mobile counts characters") << "mobile"
                                                  << "abcdefghij"
                                                  << "";
        QTest::newRow("no email") << "email"
                                  << ""
                                  << "Please enter your email";
        QTest::newRow("no at") << "email"
                               << "asha.example.com"
                               << "Please enter a valid email address";
        QTest::newRow("good email") << "email"
                                    << "asha@shop.in"
                                    << "";
        // Together with the next row this pins down the match: text after the address is accepted,
        // but a single blank in front of it is not.
        QTest::newRow("anchored at the start only") << "email"
                                                    << "asha@shop.in is ours"
                                                    << "";
        QTest::newRow("junk before") << "email"
                                     << " asha@shop.in"
                                     << "Please enter a valid email address";
    }
    void contactRules() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        // The last branch takes whatever is not one of the three names above, so a misspelt field
        // in the table would be tested against the e-mail rule.
        const QString got = field == "name"     ? ContactRules::name(text)
                            : field == "phone"  ? ContactRules::primaryPhone(text)
                            : field == "mobile" ? ContactRules::additionalMobile(text)
                                                : ContactRules::email(text);
        QCOMPARE(got, message);
    }

    // The rows cover the turns of the 12-hour clock: hour 0 is shown as 12 AM, hour 12 stays 12
    // PM, and 18 becomes 06 PM. Hours and minutes are padded to two digits.
    void formatTime_data() {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("shown");
        QTest::newRow("just after midnight") << QTime(0, 5) << "12:05 AM";
        QTest::newRow("noon half") << QTime(12, 30) << "12:30 PM";
        QTest::newRow("evening") << QTime(18, 0) << "06:00 PM";
        QTest::newRow("morning") << QTime(9, 7) << "09:07 AM";
    }
    void formatTime() {
        QFETCH(QTime, time);
        QFETCH(QString, shown);
        QCOMPARE(BusinessContactDetails::formatTime(time), shown);
        // A time that is not set shows dashes; this does not depend on the row and is simply
        // repeated with each.
        QCOMPARE(BusinessContactDetails::formatTime(std::nullopt), QStringLiteral("--:--"));
    }

    // Step 0 names the host itself: the wizard shows the first page, and neither end of
    // the page list can be stepped past.
    void hostStaysWithinThePages() {
        auto host = openWizard(0);
        QVERIFY(host);
        QCOMPARE(host->shownStep(), 1);
        QCOMPARE(headerTitle(host.get()), QStringLiteral("Contact Details"));
        // Back on the first page must leave the index at 1 and not fall to 0, the host's own
        // number.
        QTest::mouseClick(host->backButton(), Qt::LeftButton);
        QCOMPARE(wizardStateOf()->businessPageIndex(), 1);
        // From page 1 six clicks reach page 7; the other four must change nothing.
        clickNext(host.get(), 10);
        QCOMPARE(wizardStateOf()->businessPageIndex(), 7);
        QCOMPARE(headerTitle(host.get()), QStringLiteral("ADDITIONAL INFO "));
        QVERIFY(host->page(0) == nullptr);
    }

    void headerActionPerStep() {
        auto host = openWizard(1);
        QVERIFY(host);
        // The titles are compared exactly as the screens show them, spelling and trailing blanks
        // included. The list starts at 0 and the steps at 1, hence step - 1 below.
        const QStringList titles{"Contact Details",      "Business Map",  "work time",
                                 "Busienss categoryies", "upload photos", "edit Social media ",
                                 "ADDITIONAL INFO "};
        for (int step = 1; step <= 7; ++step) {
            QCOMPARE(host->shownStep(), step);
            QCOMPARE(headerTitle(host.get()), titles[step - 1]);
            const QStringList expected = step == 6   ? QStringList{"Skip"}
                                         : step == 7 ? QStringList{"Exit"}
                                                     : QStringList{};
            QCOMPARE(headerActions(host.get()), expected);
            // Moves on to the step the next round expects. After step 7 the click has no page left
            // to open, and the loop ends.
            clickNext(host.get());
        }
    }

    void dotsAtStepThree() {
        auto host = openWizard(3);
        QVERIFY(host);
        QCOMPARE(headerTitle(host.get()), QStringLiteral("work time"));
        QCOMPARE(host->dots()->step(), 3);
        // With step 3, dots 0 to 3 are large, but only 0 to 2 are ticked: the current dot is large
        // without a tick.
        for (int dot = 0; dot < 8; ++dot) {
            QCOMPARE(BusinessStepDots::dotSize(dot, 3), dot <= 3 ? 16 : 10);
            QCOMPARE(BusinessStepDots::dotTicked(dot, 3), dot < 3);
        }
        // The pixel checks below need the final picture, so the dots must have come to rest before
        // they are grabbed.
        QVERIFY(widgetwaits::settled(host->dots()));
        // The picture: large ticked dots, the current one, then small grey ones.
        const QImage dots = host->dots()->grab().toImage();
        const int mid = dots.height() / 2;
        // Eight dots in cells 24 px wide make a centred row of 192 px. Dot n has its centre at
        // left + 24 * n + 12; in an image 420 px wide, left is 114 and dot 6 is centred at 270.
        const int left = (dots.width() - 24 * 8) / 2;
        const QColor grey(0xB0, 0xBE, 0xC5);
        QCOMPARE(dots.pixelColor(left + 24 * 6 + 12, mid).rgb(), grey.rgb());
        const QColor primary = host->dots()->palette().color(QPalette::Highlight);
        // Dot 2 is sampled 5 px beside its centre, still inside the 8 px radius of a large dot.
        QCOMPARE(dots.pixelColor(left + 24 * 2 + 12 + 5, mid).rgb(), primary.rgb());
        // A small dot ends within 7 px of its centre.
        QVERIFY(dots.pixelColor(left + 24 * 6 + 12 + 7, mid).rgb() != grey.rgb());
        shoot(host.get(), QStringLiteral("wizard-step3"));
    }

    // Each page is kept while the wizard is open, with what was typed into it.
    void inputSurvivesSteppingAway() {
        auto host = openWizard(1);
        QVERIFY(host);
        // The host empties the remembered name after its first frame: drawn before typing.
        QVERIFY(widgetwaits::drawn(host.get()));
        // The pointer is kept to show later that stepping back brings up this very page and not a
        // new one filled with the same text.
        auto *contacts = qobject_cast<BusineesContactAdd *>(host->page(1));
        QVERIFY(contacts);
        auto *name = child<FormTextField>(contacts, QStringLiteral("name"));
        QTest::keyClicks(name->editor(), QStringLiteral("Asha"));
        // The phone number holds ten digits at most.
        QTest::keyClicks(child<FormTextField>(contacts, QStringLiteral("phone"))->editor(),
                         QStringLiteral("11111111119"));
        // Eleven characters were typed and the final 9 was dropped, which leaves ten ones and
        // therefore the repeated-digit message. The error appears while typing, without a press on
        // Next.
        auto *error = child<QLabel>(contacts, QStringLiteral("phoneError"));
        QVERIFY(error->isVisible());
        QCOMPARE(error->text(), QStringLiteral("Invalid phone number"));
        shoot(host.get(), QStringLiteral("wizard-contacts"));

        // Two clicks lead from page 1 to page 3, the working hours.
        clickNext(host.get(), 2);
        auto *hours = qobject_cast<BusinessContactDetails *>(host->page(3));
        QVERIFY(hours);
        QTest::mouseClick(child<QPushButton>(hours, QStringLiteral("day_Monday")), Qt::LeftButton);
        QTest::mouseClick(host->backButton(), Qt::LeftButton);
        QTest::mouseClick(host->backButton(), Qt::LeftButton);
        QCOMPARE(host->page(1), contacts);
        QCOMPARE(child<FormTextField>(contacts, QStringLiteral("name"))->text(),
                 QStringLiteral("Asha"));
        QCOMPARE(child<FormTextField>(contacts, QStringLiteral("phone"))->text(),
                 QStringLiteral("1111111111"));
        // The typed name is also held by the business provider, which outlives the wizard; the end
        // of this test depends on that.
        QCOMPARE(appContainer().read(businessProvider)->firstContactName(), QStringLiteral("Asha"));
        clickNext(host.get(), 2);
        QCOMPARE(host->page(3), hours);
        QVERIFY(hours->isDayOn(QStringLiteral("Monday")));
        // Destroys the host and its pages, while the providers in the container stay.
        host.reset();
        // A new visit starts without the name.
        auto again = openWizard(1);
        QVERIFY(again);
        // The name is emptied only after the new host's first frame, so it has to be waited for.
        QVERIFY(QTest::qWaitFor(
            [] { return appContainer().read(businessProvider)->firstContactName().isEmpty(); },
            1000));
    }

    // Works on the page alone. Its rows are rebuilt in queued work after a change, so the test
    // runs the queue and looks the widgets up again by name each time; a pointer from before the
    // change may no longer be valid.
    void contactPersonsAndFields() {
        BusineesContactAdd page;
        page.resize(420, 900);
        page.show();
        // A new person is the primary number and takes customer calls, no app notices.
        QCOMPARE(page.persons().size(), 1);
        QVERIFY(page.persons()[0].isPrimary);
        QVERIFY(page.persons()[0].receiveCalls);
        QVERIFY(!page.persons()[0].receiveNotifications);
        QList<bool> ticks;
        // The boxes come in the order primary, calls, notifications, so the ticks must repeat the
        // three values checked above.
        for (const CustomeCheckbox *box : page.findChildren<CustomeCheckbox *>()) {
            ticks << box->value();
        }
        QCOMPARE(ticks, (QList<bool>{true, true, false}));
        // With a single person there is no remove button, and the direct call below is ignored
        // too: one person always remains.
        QVERIFY(child<QPushButton>(&page, QStringLiteral("removePerson")) == nullptr);
        page.removePerson(0);
        QCOMPARE(page.persons().size(), 1);
        QTest::mouseClick(child<QPushButton>(&page, QStringLiteral("addPerson")), Qt::LeftButton);
        QCOMPARE(page.persons().size(), 2);
        widgetwaits::runQueued();
        // Names count from 0, so person1 is the person just added. The remove button is then
        // searched inside that row only.
        auto *second = child<QWidget>(&page, QStringLiteral("person1"));
        QVERIFY(second);
        QTest::mouseClick(child<QPushButton>(second, QStringLiteral("removePerson")),
                          Qt::LeftButton);
        QCOMPARE(page.persons().size(), 1);

        widgetwaits::runQueued();
        auto *first = child<QWidget>(&page, QStringLiteral("person0"));
        QTest::mouseClick(child<QPushButton>(first, QStringLiteral("addMobile")), Qt::LeftButton);
        QCOMPARE(page.persons()[0].additionalMobiles.size(), 1);
        widgetwaits::runQueued();
        // Looked up again, because adding the number had the rows rebuilt.
        first = child<QWidget>(&page, QStringLiteral("person0"));
        QTest::mouseClick(child<QPushButton>(first, QStringLiteral("removeMobile0")),
                          Qt::LeftButton);
        QCOMPARE(page.persons()[0].additionalMobiles.size(), 0);

        // One e-mail field always stays.
        page.removeEmail(0, 0);
        QCOMPARE(page.persons()[0].emails.size(), 1);
    }

    void daysAndTimes() {
        BusinessContactDetails page;
        page.resize(420, 700);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // This button is clicked again further down, so it has to survive the rebuilding of the
        // time slots; the start button is looked up afresh instead.
        auto *monday = child<QPushButton>(&page, QStringLiteral("day_Monday"));
        QTest::mouseClick(monday, Qt::LeftButton);
        widgetwaits::runQueued();
        auto *start = child<QPushButton>(&page, QStringLiteral("start_Monday"));
        // Only the end of the caption is compared, which leaves room for other text in front of
        // the time.
        QVERIFY(start && start->text().endsWith(QStringLiteral("09:00 AM")));
        QVERIFY(child<QPushButton>(&page, QStringLiteral("end_Monday"))
                    ->text()
                    .endsWith(QStringLiteral("06:00 PM")));

        // A picked time replaces the slot.
        QTest::mouseClick(start, Qt::LeftButton);
        // The click returns while the picker is open, so the dialog must not block in a loop of
        // its own, or the test could not go on to fill it in.
        auto *dialog = page.findChild<QDialog *>(QStringLiteral("timePicker"));
        QVERIFY(dialog && dialog->isVisible());
        auto *edit = dialog->findChild<QTimeEdit *>();
        edit->setTime(QTime(7, 30));
        // Return in the time field confirms the dialog. The new time may reach the page a little
        // later, hence the wait.
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(QTest::qWaitFor(
            [&page] { return page.hours().value("Monday").start == QTime(7, 30); }, 1000));
        widgetwaits::runQueued();
        shoot(&page, QStringLiteral("wizard-hours"));

        // Off, then on again: the default hours come back.
        QTest::mouseClick(monday, Qt::LeftButton);
        // The day's entry is gone at once, while its buttons may disappear later, which is why the
        // next line retries.
        QVERIFY(!page.hours().contains("Monday"));
        QTRY_VERIFY(child<QPushButton>(&page, QStringLiteral("start_Monday")) == nullptr);
        QTest::mouseClick(monday, Qt::LeftButton);
        // 09:00 and not the 07:30 picked before: switching a day off discards its times.
        QCOMPARE(page.hours().value("Monday").start, std::optional<QTime>(QTime(9, 0)));
        QCOMPARE(page.hours().value("Monday").end, std::optional<QTime>(QTime(18, 0)));
    }

    void paymentKindsInTickOrder() {
        BusinessSocialMedia page;
        page.resize(420, 900);
        page.show();
        // Keyboard focus is tested next, and that needs a window that is really on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(page.linkFields().size(), 6);
        // Enter in a link goes on to the next one.
        page.linkFields().at(0)->editor()->setFocus();
        QTest::keyClick(page.linkFields().at(0)->editor(), Qt::Key_Return);
        QTRY_COMPARE(page.focusWidget(), page.linkFields().at(1)->editor());
        auto *upi = child<CustomeCheckbox>(&page, QStringLiteral("upi"));
        auto *cash = child<CustomeCheckbox>(&page, QStringLiteral("cash"));
        QTest::mouseClick(upi->box(), Qt::LeftButton);
        QTest::mouseClick(cash->box(), Qt::LeftButton);
        // The list follows the order of the clicks, UPI first and then cash. Unticking UPI below
        // takes out that entry alone.
        QCOMPARE(page.paymentKinds(), (QStringList{"upi", "cash"}));
        QVERIFY(upi->value() && cash->value());
        QTest::mouseClick(upi->box(), Qt::LeftButton);
        QCOMPARE(page.paymentKinds(), QStringList{"cash"});
        QVERIFY(!upi->value());
        shoot(&page, QStringLiteral("wizard-social"));
    }

    void exitOpensThePointOfSaleLanding() {
        auto host = openWizard(7);
        QVERIFY(host);
        shoot(host.get(), QStringLiteral("wizard-info"));
        // Found by its object name; step 7 is the one whose header offers Exit.
        auto *exit = host->header()->findChild<QPushButton *>(QStringLiteral("Exit"));
        QVERIFY(exit);
        QTest::mouseClick(exit, Qt::LeftButton);
        const auto top = appContainer().read(panelNavProvider)->current();
        // The panel navigation may have no current entry, so this is checked before the entry is
        // used.
        QVERIFY(top.has_value());
        QCOMPARE(top->name, QStringLiteral("gotoNewInvoiceListing"));
        // Compares the run-time class name, so the test needs no header of the landing screen.
        QCOMPARE(QString::fromLatin1(top->screen->metaObject()->className()),
                 QStringLiteral("NewInvoiceListing"));
    }
};

// Creates the application object first, then runs the slots in the order of their declaration.
QTEST_MAIN(BusinessWizardTest)
#include "test_business_wizard.moc"
