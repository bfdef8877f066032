/*
 * Drives the pages of the business profile wizard with real clicks and key presses, then checks
 * what they show and what the shared provider holds. initTestCase runs first and puts fakes in
 * place of the position source, the multi-file picker and the single-picture picker; the tests
 * then feed these through useSource, m_nextPick and m_nextPicture. The first test walks the wizard
 * inside a Navigator in one lasting window, while the later page tests show a page alone through
 * showPage. The provider, the fakes and the server's request record outlive a single test, so
 * tests that count or depend on them set them up again first. The category and tile tests need the
 * test server to answer.
 */
#include <QApplication>
#include <QBuffer>
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGeoPositionInfoSource>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>

#include "businessprofile/BusineesContactAdd.h"
#include "businessprofile/BusinessAddoffer.h"
#include "businessprofile/BusinessAwardRecognition.h"
#include "businessprofile/BusinessContactDetails.h"
#include "businessprofile/BusinessCreate.h"
#include "businessprofile/BusinessInfo.h"
#include "businessprofile/BusinessMapView.h"
#include "businessprofile/BusinessMaps.h"
#include "businessprofile/BusinessOffers.h"
#include "businessprofile/BusinessPhotoVideo.h"
#include "businessprofile/BusinessProfileScreens.h"
#include "businessprofile/BusinessSocialMedia.h"
#include "businessprofile/EditBusinessCategories.h"
#include "businessprofile/MapCoordinates.h"
#include "businessprofile/ProfilePictures.h"
#include "components/FieldEditor.h"
#include "components/FormTextField.h"
#include "components/ORV_Dropdown.h"
#include "components/TextEditingController.h"
#include "components/WindowOverlay.h"
#include "core/async/OneShotSignal.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "core/text/ShopClock.h"
#include "shared/BusinessTestSupport.h"
#include "shared/MachineZone.h"
#include "shared/WidgetWaits.h"
#include "state/AddBusinesProvider.h"
#include "ui/AppDatePickerDialog.h"
#include "ui/FilePickerBottomSheet.h"
#include "ui/NavRoute.h"
#include "ui/Navigator.h"
#include "ui/NavigatorKey.h"
#include "ui/NoticeHost.h"
#include "ui/PlaceholderPage.h"
#include "ui/ScreenRegistry.h"

using namespace businesstest;

namespace {

// Stored as the app's token and also handed to reset() and seen(), so the requests read back are
// looked up under the same token the pages run with.
const QString kToken = QStringLiteral("business-wizard-pages-test");

// Reads from the app-wide container, so the tests look at the provider's lists and selections
// directly instead of working them out from widgets.
AddBusinesProvider *state() {
    return appContainer().read(addBusinesProvider);
}

// QVERIFY returns only from this helper: a picture that cannot be saved fails the test, but the
// caller runs on. The macro must be a string literal, since it is joined to the slash at compile
// time.
void shoot(QWidget *widget, const QString &name) {
    QDir().mkpath(QStringLiteral(TANDIRO_WIZARD_SHOTS));
    QVERIFY(widget->grab().save(QStringLiteral(TANDIRO_WIZARD_SHOTS "/") + name + ".png"));
}

// Notices are looked up by window. A page shown alone is its own window, so it does not see the
// messages of a page from another test.
QString snackBarOf(QWidget *widget) {
    return NoticeHost::forWindow(widget->window())->currentSnackBarText();
}

// A position source that answers one request with a position or an error.
class FakePositionSource final : public QGeoPositionInfoSource {
public:
    // A set `at` wins: the error is reported only when there is no position to give.
    FakePositionSource(std::optional<QGeoCoordinate> at, Error error, QObject *parent)
        : QGeoPositionInfoSource(parent), m_at(at), m_failure(error) {}

    void requestUpdate(int) override {
        // The answer comes from the event loop and not from within the call, so the page is seen
        // in its loading state first. With `this` as the context, the timer dies with the source
        // and cannot fire into a deleted object.
        QTimer::singleShot(5, this, [this] {
            if (m_at) {
                Q_EMIT positionUpdated(QGeoPositionInfo(*m_at, QDateTime::currentDateTimeUtc()));
            } else {
                // The error is stored before the signal goes out, so a slot that asks error()
                // reads the same value it was sent.
                m_error = m_failure;
                Q_EMIT errorOccurred(m_error);
            }
        });
    }
    // Continuous updates do nothing: only requestUpdate brings an answer.
    void startUpdates() override {}
    void stopUpdates() override {}
    // An invalid position means there is no earlier fix to fall back on, so a page cannot get a
    // position without making a request.
    QGeoPositionInfo lastKnownPosition(bool) const override { return {}; }
    PositioningMethods supportedPositioningMethods() const override {
        return AllPositioningMethods;
    }
    int minimumUpdateInterval() const override { return 0; }
    Error error() const override { return m_error; }

private:
    std::optional<QGeoCoordinate> m_at;
    // The error to report is kept apart from m_error, so that error() says NoError until a request
    // has really failed.
    Error m_failure;
    Error m_error = NoError;
};

// The lambda copies its arguments, so the factory stays usable after this call returns. It also
// stays installed for later tests until the next call replaces it, which is why the map tests call
// this before they make their page.
void useSource(std::optional<QGeoCoordinate> at,
               QGeoPositionInfoSource::Error error = QGeoPositionInfoSource::NoError,
               bool serviceOff = false) {
    BusinessMaps::positionSourceFactory() = [=](QObject *parent) -> QGeoPositionInfoSource * {
        // A null source stands for a system without a location service; the position and the error
        // are then not looked at.
        if (serviceOff) {
            return nullptr;
        }
        // The source belongs to the parent that the caller of the factory hands in, so nothing
        // here deletes it.
        return new FakePositionSource(at, error, parent);
    };
}

// Clicks one row of an open drop-down list.
void clickRow(OrvDropdownBase *dropdown, int row) {
    QListView *rows = dropdown->rows();
    QVERIFY(rows != nullptr);
    // visualRect answers in viewport coordinates, so the click must go to the viewport and not to
    // the list itself.
    const QRect rect = rows->visualRect(rows->model()->index(row, 0));
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rect.center());
}

// Gives one entry for each recorded request, in the order seen() returns them. A body without the
// key gives an empty string, so such a request still shows up in the comparison instead of
// vanishing.
QStringList bodiesSeen(const QString &route) {
    QStringList bodies;
    for (const auto &request : seen(kToken, route)) {
        bodies << QString::fromStdString(request["body"].value("super_category_id", std::string()));
    }
    return bodies;
}

}  // namespace

class BusinessWizardPagesTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // A widget can be a plain member here because QTEST_MAIN makes the application object before
    // the test object.
    QWidget m_window;
    // Owned by m_window, its parent; the pointer is set once in initTestCase.
    Navigator *m_navigator = nullptr;
    // What the next picture picks answer.
    QList<ProfilePictures::PickedFile> m_nextPick;
    // Counts how often the multi-file picker was opened, which shows when a page refuses before
    // asking.
    int m_pickDialogs = 0;
    // Used up by one pick, as m_nextPick is, so each pick that should succeed needs it set again.
    std::optional<QString> m_nextPicture;

    // A file of exactly `bytes` bytes; a real picture when small.
    QString fileOf(qint64 bytes, const QString &suffix = QStringLiteral("png")) {
        // A random name keeps files of the same size and suffix apart. They go when the temporary
        // directory is removed with the test object, and a file that cannot be opened gives an
        // empty path.
        const QString path =
            m_dir.filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + "." + suffix);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            return {};
        }
        QImage picture(60, 40, QImage::Format_RGB32);
        picture.fill(QColor(0x4C, 0xAF, 0x50));
        QByteArray bytesOut;
        QBuffer buffer(&bytesOut);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        // Hits the exact size either way. For 2000 bytes the small PNG fits and is padded with
        // zeros after its end, which a reader ignores, so it still loads as 60 by 40. For 50 bytes
        // the PNG is too long, so the file is 50 times 'x' and no picture at all.
        if (bytesOut.size() > bytes) {
            bytesOut = QByteArray(bytes, 'x');
        } else {
            bytesOut.append(QByteArray(bytes - bytesOut.size(), '\0'));
        }
        // The QFile flushes and closes as it leaves scope, so the full size is on disk before the
        // caller uses the path.
        file.write(bytesOut);
        return path;
    }

    // QVERIFY cannot be used in a function that returns a value, so a page that does not appear in
    // time comes back as null for the caller to check. The returned pointer owns the page, and the
    // window closes when it leaves scope.
    template <class Page>
    std::unique_ptr<Page> showPage(QSize size = {420, 760}) {
        auto page = std::make_unique<Page>();
        page->resize(size);
        page->show();
        if (!QTest::qWaitForWindowExposed(page.get())) {
            return nullptr;
        }
        return page;
    }

    // Null when no route is open; qobject_cast accepts that, so the waits below can poll this
    // while pages change.
    QWidget *topScreen() const {
        return m_navigator->topRoute() != nullptr ? m_navigator->topRoute()->content() : nullptr;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // The store is pointed into the temporary directory before the token is written, so the
        // write lands in this run's own file.
        PrefStore::init(m_dir.filePath("preferences.json"));
        PrefUtils::setToken(kToken);
        reset(kToken);
        BusinessProfileScreens::registerBusinessProfileScreens();
        // Until a test says otherwise there is no location service, so the wizard walk opens its
        // map without a position from the system.
        useSource(std::nullopt, QGeoPositionInfoSource::NoError, true);
        ProfilePictures::pickFiles() =
            [this](QWidget *, int maxWidth, int quality,
                   std::function<void(QList<ProfilePictures::PickedFile>)> done) {
                // The page must ask for pictures at most 1800 wide at quality 85. A mismatch
                // returns from the lambda here, so `done` is not called and no files arrive.
                QCOMPARE(maxWidth, 1800);
                QCOMPARE(quality, 85);
                ++m_pickDialogs;
                // The answer is given inside the click itself, so tests can check the page on the
                // next line. The exchange empties the list, and a further pick without new files
                // gets an empty answer.
                done(std::exchange(m_nextPick, {}));
            };
        FilePickerServices::current().pickImage =
            [this](ImageSource, int, std::function<void(std::optional<QString>)> done) {
                // With no picture set, `done` is not called at all, unlike the multi-file fake
                // above, which then answers with an empty list.
                if (auto picked = std::exchange(m_nextPicture, std::nullopt)) {
                    done(picked);
                }
            };
        m_window.resize(420, 800);
        auto *layout = new QVBoxLayout(&m_window);
        layout->setContentsMargins(0, 0, 0, 0);
        m_navigator = new Navigator(&m_window);
        // Gives the app-wide key a navigator, for code that opens pages without being handed one,
        // such as the command-line opening in the first test.
        m_navigator->setKey(navigatorKey);
        layout->addWidget(m_navigator);
        // A home page lies at the bottom, so the wizard can be popped off at the end of the first
        // test and still leave a route behind.
        m_navigator->pushPage(QStringLiteral("/"), [](QWidget *) {
            return new PlaceholderPage(QStringLiteral("home"));
        });
        m_window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_window));
    }

    // From the start-up switch through every page, with the map moved by typing, then on
    // to the awards and offers pages.
    void stepsThroughFromTheSwitch() {
        // The page index lives in the shared provider and counts from 0, while shownStep counts
        // from 1: index 0 is the step 1 expected first below.
        state()->change_page_set(0);
        BusinessProfileScreens::openFromCommandLine(
            {QStringLiteral("tandiro"), QStringLiteral("--business-profile")});
        // No real start-up runs in this test, so the signal that boot navigation is over is
        // completed by hand. The wizard is looked for only after that.
        bootNavigationComplete().complete();
        QVERIFY(
            QTest::qWaitFor([this] { return qobject_cast<BusinessCreate *>(topScreen()); }, 2000));
        auto *host = qobject_cast<BusinessCreate *>(topScreen());
        const QStringList pages{"BusineesContactAdd",
                                "BusinessMaps",
                                "BusinessContactDetails",
                                "EditBusinessCategories",
                                "BusinessPhotoVideo",
                                "BusinessSocialMedia",
                                "BusinessInfo"};
        // Steps count from 1 and the list from 0, hence step - 1. Next is also clicked on step 7,
        // and the check after the loop shows that the last page stays put.
        for (int step = 1; step <= 7; ++step) {
            QCOMPARE(host->shownStep(), step);
            QWidget *page = host->page(step);
            QVERIFY(page != nullptr && page->isVisible());
            // The name comes from the meta object, so the strings above must follow the declared
            // class names letter by letter, odd spellings included.
            QCOMPARE(QString::fromLatin1(page->metaObject()->className()), pages[step - 1]);
            if (step == 2) {
                auto *map = qobject_cast<BusinessMaps *>(page);
                // The position lookup must be over before typing, or its late answer could
                // overwrite the typed coordinates.
                QVERIFY(QTest::qWaitFor([map] { return !map->isLoading(); }, 2000));
                // Selecting the old text first makes the typed keys replace it instead of adding
                // to it.
                map->latitudeField()->editor()->selectAll();
                QTest::keyClicks(map->latitudeField()->editor(), QStringLiteral("19.0760"));
                map->longitudeField()->editor()->selectAll();
                QTest::keyClicks(map->longitudeField()->editor(), QStringLiteral("72.8777"));
                // Return in the longitude field submits both fields together.
                QTest::keyClick(map->longitudeField()->editor(), Qt::Key_Return);
                // Once the map rests, the fields hold its position written with six decimals:
                // 19.0760 typed becomes 19.076000.
                QVERIFY(QTest::qWaitFor([map] { return !map->mapView()->isAnimating(); }, 2000));
                QCOMPARE(map->latitudeField()->text(), QStringLiteral("19.076000"));
                QCOMPARE(map->longitudeField()->text(), QStringLiteral("72.877700"));
                shoot(&m_window, QStringLiteral("wizard-map"));
            }
            if (step == 4) {
                // The chips come from the server, so the picture has to wait for the list. The
                // queued events are then run, so that the page has rebuilt itself before it is
                // grabbed.
                QVERIFY(
                    QTest::qWaitFor([] { return !state()->superCategories().isEmpty(); }, 3000));
                widgetwaits::runQueued();
                shoot(&m_window, QStringLiteral("wizard-categories"));
            }
            QTest::mouseClick(host->nextButton(), Qt::LeftButton);
        }
        QCOMPARE(host->shownStep(), 7);

        // The awards and offers pages open over the wizard, and close back to it.
        auto *info = qobject_cast<BusinessInfo *>(host->page(7));
        QTest::mouseClick(info->findChild<QPushButton *>(QStringLiteral("Awards")), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor(
            [this] { return qobject_cast<BusinessAwardRecognition *>(topScreen()); }, 2000));
        widgetwaits::runQueued();
        shoot(&m_window, QStringLiteral("wizard-awards"));
        QTest::mouseClick(topScreen()->findChild<QToolButton *>(QStringLiteral("pageBack")),
                          Qt::LeftButton);
        // Compares pointers, not types: the same wizard must come back, which also keeps `info`
        // valid for the next click.
        QVERIFY(QTest::qWaitFor([this, host] { return topScreen() == host; }, 2000));
        // This button leads to the offers page, as the wait below expects.
        QTest::mouseClick(
            info->findChild<QPushButton *>(QStringLiteral("Professional Associations")),
            Qt::LeftButton);
        QVERIFY(
            QTest::qWaitFor([this] { return qobject_cast<BusinessOffers *>(topScreen()); }, 2000));
        widgetwaits::runQueued();
        shoot(&m_window, QStringLiteral("wizard-offers"));
        QTest::mouseClick(topScreen()->findChild<QPushButton *>(QStringLiteral("addOffer")),
                          Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([this] { return qobject_cast<BusinessAddoffer *>(topScreen()); },
                                2000));
        widgetwaits::runQueued();
        shoot(&m_window, QStringLiteral("wizard-add-offer"));
        // Two pages lie over the wizard here, the offer form and the offers list. If a pop is
        // refused the check fails, so the loop cannot run forever.
        while (topScreen() != host) {
            QVERIFY(m_navigator->maybePop());
            widgetwaits::runQueued();
        }
        // Takes the wizard itself off, leaving the home page on top.
        QVERIFY(m_navigator->maybePop());
    }

    // Chips from the server; the categories below the chosen ones; sub categories below
    // the chosen categories; a chip's toggle starts the lower choices again.
    void categoriesFromTheServer() {
        // The wizard walk already read the super categories. Without a fresh record, the exact
        // counts and the list of ids checked below would include its requests.
        reset(kToken);
        auto page = showPage<EditBusinessCategories>({420, 700});
        QVERIFY(page);
        // Waits for both signs, because the server counts the request before the page has taken in
        // the answer.
        QVERIFY(QTest::qWaitFor(
            [] {
                return seen(kToken, QStringLiteral("super_categories")).size() == 1 &&
                       !state()->superCategoriesLoading();
            },
            3000));
        widgetwaits::runQueued();
        auto *retail = page->findChild<QPushButton *>(QStringLiteral("superCategory0"));
        QCOMPARE(retail->text(), QStringLiteral("Retail"));
        // The name holds an ampersand, which button text treats as a shortcut mark, so the plain
        // name is read from the accessible name.
        QCOMPARE(page->findChild<QPushButton *>(QStringLiteral("superCategory1"))->accessibleName(),
                 QStringLiteral("Food & Beverages"));
        // Starts the chain of requests compared at the end: this chip asks with id 1, Grocery with
        // 17, Grocery and Stationery with 17,18, both chips with 1,2, and the second chip alone
        // with 2.
        QTest::mouseClick(retail, Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([] { return state()->childCategories().size() == 2; }, 3000));
        QCOMPARE(*state()->childCategories()[0].name, QStringLiteral("Grocery"));
        QVERIFY(state()->superCategories()[0].isSelected);

        widgetwaits::runQueued();
        OrvDropdownBase *categories = page->categoryDropdown();
        QTest::mouseClick(categories, Qt::LeftButton);
        QVERIFY(categories->isOpen());
        clickRow(categories, 0);  // Grocery
        // The selection is in the provider as soon as the row is clicked; only the sub categories
        // it leads to need a wait.
        QCOMPARE(state()->selectedChildCategories().size(), 1);
        QVERIFY(QTest::qWaitFor([] { return state()->subCategories().size() == 2; }, 3000));
        categories->closeList();
        widgetwaits::runQueued();
        // Looked up only now, since this drop-down depends on the sub categories that have just
        // arrived.
        OrvDropdownBase *subs = page->subCategoryDropdown();
        QVERIFY(subs != nullptr);
        QTest::mouseClick(subs, Qt::LeftButton);
        clickRow(subs, 1);  // Spices
        subs->closeList();
        QCOMPARE(state()->selectedSubCategories().size(), 1);
        QCOMPARE(*state()->selectedSubCategories()[0].name, QStringLiteral("Spices"));

        // A second category reads the sub categories again; the chosen one stays.
        widgetwaits::runQueued();
        // The page may have made its drop-downs again since the last step, so the pointer is
        // fetched anew instead of reusing the old one.
        categories = page->categoryDropdown();
        QTest::mouseClick(categories, Qt::LeftButton);
        clickRow(categories, 1);  // Stationery
        categories->closeList();
        QVERIFY(QTest::qWaitFor([] { return state()->subCategories().size() == 3; }, 3000));
        QCOMPARE(state()->selectedSubCategories().size(), 1);
        // The drop-down is made again once the new list is in; none while it loads.
        QTRY_VERIFY(page->subCategoryDropdown() != nullptr &&
                    page->subCategoryDropdown()->shownText() == QStringLiteral("Spices"));
        shoot(page.get(), QStringLiteral("wizard-categories-chosen"));

        // A second chip empties the choices below and keeps the categories offered.
        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("superCategory1")),
                          Qt::LeftButton);
        // Checked right after the click, with no wait: the choices below are emptied by the toggle
        // itself and not by the server's answer.
        QVERIFY(state()->selectedChildCategories().isEmpty());
        QVERIFY(state()->subCategories().isEmpty());
        QVERIFY(state()->selectedSubCategories().isEmpty());
        // The answer for both chips is still on its way, so the two categories of the first chip
        // are still offered. The wait below sees them replaced by three.
        QCOMPARE(state()->childCategories().size(), 2);
        QVERIFY(QTest::qWaitFor([] { return state()->childCategories().size() == 3; }, 3000));

        // Both chips off: nothing is offered.
        widgetwaits::runQueued();
        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("superCategory0")),
                          Qt::LeftButton);
        widgetwaits::runQueued();
        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("superCategory1")),
                          Qt::LeftButton);
        QVERIFY(state()->childCategories().isEmpty());
        // Turning the first chip off asked for the categories of id 2, and that answer may arrive
        // after the last chip is off too. It must not fill the list again.
        QTest::qWait(300);  // nothing is to be offered: a bounded look
        QVERIFY(state()->childCategories().isEmpty());

        // The ids went as the server records them: super categories for the categories,
        // categories for the sub categories.
        QCOMPARE(bodiesSeen(QStringLiteral("sub_child_category")),
                 (QStringList{"1", "17", "17,18", "1,2", "2"}));
        // The chips were read once; no toggle or choice reads the super categories again.
        QCOMPARE(seen(kToken, QStringLiteral("super_categories")).size(), 1u);
    }

    // The first block checks the limit on the number of files, the second the limit on size. Each
    // uses a new page, so it starts with no items and no notices.
    void photoLimits() {
        {
            auto page = showPage<BusinessPhotoVideo>();
            QVERIFY(page);
            auto *upload = page->findChild<QWidget *>(QStringLiteral("uploadPhotos"));
            QVERIFY(!page->findChild<QLabel *>(QStringLiteral("uploadedCaption"))->isVisible());
            for (int i = 0; i < 9; ++i) {
                m_nextPick << ProfilePictures::PickedFile{fileOf(2000), std::nullopt};
            }
            QTest::mouseClick(upload, Qt::LeftButton);
            QCOMPARE(page->itemCount(), 9);
            QVERIFY(snackBarOf(page.get()).isEmpty());
            // With nine held, only one of these three fits: the page ends at ten, drops the other
            // two and says so. It keeps what fits instead of refusing the whole pick.
            m_nextPick = {{fileOf(100), std::nullopt}, {fileOf(100), 100}, {fileOf(100), 100}};
            QTest::mouseClick(upload, Qt::LeftButton);
            QCOMPARE(page->itemCount(), 10);
            QCOMPARE(snackBarOf(page.get()), QStringLiteral("Reached max 10 files limit"));
            widgetwaits::runQueued();
            shoot(page.get(), QStringLiteral("wizard-photos"));

            // A full page must refuse before it opens the picker, which shows in the dialog count
            // staying as it was.
            const int dialogs = m_pickDialogs;
            QTest::mouseClick(upload, Qt::LeftButton);
            QCOMPARE(m_pickDialogs, dialogs);
            QCOMPARE(NoticeHost::forWindow(page->window())->queuedSnackBars(), qsizetype(1));
        }
        {
            // The length the picker wrote counts, else the file's; 2 MiB is taken.
            auto page = showPage<BusinessPhotoVideo>();
            const QString exact = fileOf(ProfilePictures::kMaxBytes);
            const QString video = fileOf(100, QStringLiteral("MOV"));
            // The first file is one byte too long on disk. The second is exactly at the limit and
            // passes. The third has 100 bytes on disk, but its given length is one over, so it is
            // skipped. The fourth is a short video.
            m_nextPick = {{fileOf(ProfilePictures::kMaxBytes + 1), std::nullopt},
                          {exact, std::nullopt},
                          {fileOf(100), ProfilePictures::kMaxBytes + 1},
                          {video, std::nullopt}};
            QTest::mouseClick(page->findChild<QWidget *>(QStringLiteral("uploadPhotos")),
                              Qt::LeftButton);
            // The accepted files keep the order in which they were picked, so `exact` is tile 0
            // and `video` is tile 1.
            QCOMPARE(page->pickedFiles(), (QStringList{exact, video}));
            QCOMPARE(snackBarOf(page.get()),
                     QStringLiteral("One of the images exceeds 2MB and was skipped"));
            QCOMPARE(NoticeHost::forWindow(page->window())->queuedSnackBars(), qsizetype(1));
            widgetwaits::runQueued();
            // fileOf writes picture or filler bytes whatever the suffix, so only the name can mark
            // this as a video, and capitals such as MOV must count.
            auto *videoTile = page->findChild<ProfileThumbnail *>(QStringLiteral("pickedTile1"));
            QVERIFY(videoTile && videoTile->isVideo());
            QVERIFY(!page->findChild<ProfileThumbnail *>(QStringLiteral("pickedTile0"))->isVideo());

            // Removing every item hides the strip again.
            for (int i = 0; i < 2; ++i) {
                // Tiles are named by position, so after the first removal and the rebuild the
                // remaining one is pickedTile0. That is why both rounds look for the same name.
                widgetwaits::runQueued();
                auto *tile = page->findChild<ProfileThumbnail *>(QStringLiteral("pickedTile0"));
                QTest::mouseClick(tile->findChild<QPushButton *>(QStringLiteral("remove")),
                                  Qt::LeftButton);
            }
            QCOMPARE(page->itemCount(), 0);
            QVERIFY(!page->findChild<QLabel *>(QStringLiteral("uploadedCaption"))->isVisible());
        }
    }

    // Picked pictures come back no wider than asked, videos and unreadable files as
    // they are.
    void reencodedPictures() {
        const QString wide = m_dir.filePath(QStringLiteral("wide.jpg"));
        QImage picture(2400, 1200, QImage::Format_RGB32);
        picture.fill(QColor(0x21, 0x96, 0xF3));
        QVERIFY(picture.save(wide, "JPEG", 100));
        const ProfilePictures::PickedFile out = ProfilePictures::reencode(wide, 1800, 85);
        // The result must be a new file, with the picked one left untouched.
        QVERIFY(out.path != wide);
        // The shape is kept: 2400 by 1200 brought to 1800 wide is 1200 * 1800 / 2400 = 900 high.
        QCOMPARE(QImage(out.path).size(), QSize(1800, 900));
        // The length is that of the new copy and not of the picked file, so a size limit judges
        // what would really be used.
        QCOMPARE(out.length, std::optional<qint64>(QFileInfo(out.path).size()));
        // A copy goes when it is let go; the user's own file stays.
        ProfilePictures::release(out.path);
        ProfilePictures::release(wide);
        QVERIFY(!QFile::exists(out.path));
        QVERIFY(QFile::exists(wide));
        const QString small = fileOf(2000);
        const QString copy = ProfilePictures::reencode(small, 1800, 85).path;
        // The width is an upper bound only: a picture 60 wide is not stretched to 1800.
        QCOMPARE(QImage(copy).width(), 60);
        ProfilePictures::release(copy);
        // Neither file can be read as a picture, the second being 50 filler bytes. The path comes
        // back unchanged and the length stays unset, which leaves a size check to use the file's
        // own size.
        for (const QString &kept : {fileOf(100, QStringLiteral("mp4")), fileOf(50)}) {
            const ProfilePictures::PickedFile same = ProfilePictures::reencode(kept, 1800, 85);
            QCOMPARE(same.path, kept);
            QVERIFY(!same.length);
        }
    }

    void offerBannerAndDates() {
        auto page = showPage<BusinessAddoffer>();
        QVERIFY(page);
        auto *upload = page->findChild<QWidget *>(QStringLiteral("bannerUpload"));
        // Exactly the limit, which is still accepted; one byte more is tried further down.
        m_nextPicture = fileOf(ProfilePictures::kMaxBytes);
        QTest::mouseClick(upload, Qt::LeftButton);
        const QString taken = page->banner();
        QVERIFY(!taken.isEmpty());
        QTRY_VERIFY(page->findChild<QPushButton *>(QStringLiteral("clearBanner")) != nullptr);
        // The first pick used up m_nextPicture, so this one gets no answer, like a dialog left
        // without a choice. It must bring no notice.
        page->pickBannerImage();  // the box is a picture now; a second pick through the form
        QVERIFY(snackBarOf(page.get()).isEmpty());
        m_nextPicture = fileOf(ProfilePictures::kMaxBytes + 1);
        page->pickBannerImage();
        // A refused picture leaves the earlier banner in place instead of clearing it.
        QCOMPARE(page->banner(), taken);
        QCOMPARE(snackBarOf(page.get()), QStringLiteral("Image size exceeds 2MB limit"));
        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("clearBanner")),
                          Qt::LeftButton);
        QVERIFY(page->banner().isEmpty());
        QTRY_VERIFY(page->findChild<QWidget *>(QStringLiteral("bannerUpload")) != nullptr);

        // "Upload Banner" hides the discount; the text comes back with it.
        auto *discount = page->findChild<FormTextField *>(QStringLiteral("discount"));
        QTest::keyClicks(discount->editor(), QStringLiteral("15"));
        auto *type = page->findChild<OrvDropdownBase *>(QStringLiteral("discountType"));
        const QStringList &types = BusinessAddoffer::discountTypes();
        // The index is looked up by text, so the order of the types may change without breaking
        // this; the text must match the list exactly.
        type->onItemSelect(int(types.indexOf(QStringLiteral("Upload Banner"))));
        QCOMPARE(page->discountType(), QStringLiteral("Upload Banner"));
        QVERIFY(!discount->isVisible());
        type->onItemSelect(int(types.indexOf(QStringLiteral("Select discountype"))));
        QVERIFY(discount->isVisible());
        QCOMPARE(discount->text(), QStringLiteral("15"));

        // The end day can be no earlier than the shop's today, then no earlier than the start
        // day.
        const shoptest::MachineOffTheShopsDay offDay;
        // Makes sure the machine's date and the shop's really differ while offDay lives. Only then
        // can the checks below tell a page that uses the shop's day from one that uses the
        // machine's.
        QVERIFY(offDay.differs());
        const QDate today = ShopClock::today();
        auto *endBox = page->findChild<QPushButton *>(QStringLiteral("endDate"));
        QVERIFY(endBox->text().endsWith(QStringLiteral("Date")));
        QTest::mouseClick(endBox, Qt::LeftButton);
        auto *picker = page->findChild<AppDatePickerDialog *>();
        QVERIFY(picker != nullptr);
        QCOMPARE(picker->calendar()->minimumDate(), today);
        QCOMPARE(picker->calendar()->maximumDate(), QDate(2030, 1, 1));
        // With no dates chosen, the end picker opens a week ahead: if today is the 10th, the 17th
        // is selected and the 10th is the earliest day allowed.
        QCOMPARE(picker->calendar()->selectedDate(), today.addDays(7));
        QTest::mouseClick(picker->buttons()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        // The dialog is not gone at once after the click. Without this wait, the next findChild
        // could find the old picker instead of the new one.
        QVERIFY(QTest::qWaitFor(
            [&page] { return page->findChild<AppDatePickerDialog *>() == nullptr; }, 1000));
        // Cancelling leaves the end date unset, even though the picker had a day selected.
        QVERIFY(!page->endDate());

        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("startDate")),
                          Qt::LeftButton);
        picker = page->findChild<AppDatePickerDialog *>();
        QVERIFY(picker != nullptr);
        picker->calendar()->setSelectedDate(today.addDays(10));
        QTest::mouseClick(picker->buttons()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        // The chosen day reaches the page after the click on Ok has returned, so it is waited for
        // before it is read.
        QVERIFY(QTest::qWaitFor([&page] { return page->startDate().has_value(); }, 1000));
        QCOMPARE(*page->startDate(), today.addDays(10));
        QVERIFY(page->findChild<QPushButton *>(QStringLiteral("startDate"))
                    ->text()
                    .endsWith(today.addDays(10).toString(QStringLiteral("dd-MM-yyyy"))));
        QVERIFY(QTest::qWaitFor(
            [&page] { return page->findChild<AppDatePickerDialog *>() == nullptr; }, 1000));
        QTest::mouseClick(endBox, Qt::LeftButton);
        picker = page->findChild<AppDatePickerDialog *>();
        QVERIFY(picker != nullptr);
        // The start day is now later than today, so it takes over as the earliest end day.
        QCOMPARE(picker->calendar()->minimumDate(), today.addDays(10));
        picker->reject();

        QCOMPARE(BusinessAddoffer::_formatTime(std::nullopt), QStringLiteral("Time"));
        // The hour goes to the twelve-hour clock without a leading zero, 18 - 12 = 6, while the
        // minutes keep two digits.
        QCOMPARE(BusinessAddoffer::_formatTime(QTime(18, 5)), QStringLiteral("6:05 PM"));
        QCOMPARE(BusinessAddoffer::_formatDate(QDate(2026, 3, 7)), QStringLiteral("07-03-2026"));
    }

    void awardRows() {
        auto page = showPage<BusinessAwardRecognition>({420, 1000});
        QVERIFY(page);
        QCOMPARE(page->rows().size(), 1);
        // The only row offers no remove button, so at least one award stays on the page.
        QVERIFY(page->findChild<QWidget *>(QStringLiteral("award0"))
                    ->findChild<QPushButton *>(QStringLiteral("removeAward")) == nullptr);
        // The rule is also kept in the method itself: calling it directly on the last row does
        // nothing.
        page->_removeAward(0);
        QCOMPARE(page->rows().size(), 1);
        auto *add = page->findChild<QPushButton *>(QStringLiteral("addAward"));
        QTest::mouseClick(add, Qt::LeftButton);
        QTest::mouseClick(add, Qt::LeftButton);
        QCOMPARE(page->rows().size(), 3);
        widgetwaits::runQueued();
        // Rows are found by their current number on each call, since adding and removing rows
        // makes and renames widgets. A number with no row gives null, which the end of the removal
        // check relies on.
        const auto block = [&page](int row) {
            return page->findChild<QWidget *>(QStringLiteral("award%1").arg(row));
        };
        QTest::keyClicks(
            block(1)->findChild<FormTextField *>(QStringLiteral("awardName"))->editor(),
            QStringLiteral("Best Sweets 2019"));
        QTest::keyClicks(
            block(2)->findChild<FormTextField *>(QStringLiteral("awardName"))->editor(),
            QStringLiteral("Clean Kitchen"));
        block(2)
            ->findChild<OrvDropdownBase *>(QStringLiteral("awardMonth"))
            ->onItemSelect(
                int(BusinessAwardRecognition::months().indexOf(QStringLiteral("March"))));
        QCOMPARE(page->rows()[2].month, QStringLiteral("March"));
        // Setting the month in row 2 must not touch its neighbour, which still has the starting
        // month, June. The year 2004 is likewise a starting value, as no step here picks a year.
        QCOMPARE(page->rows()[1].month, QStringLiteral("June"));
        QCOMPARE(page->rows()[2].year, QStringLiteral("2004"));
        m_nextPicture = fileOf(ProfilePictures::kMaxBytes);
        QTest::mouseClick(block(2)->findChild<QWidget *>(QStringLiteral("uploadAwardPhoto")),
                          Qt::LeftButton);
        QCOMPARE(page->rows()[2].photos.size(), 1);
        m_nextPicture = fileOf(ProfilePictures::kMaxBytes + 1);
        // Adding the photo may rebuild the row, so queued work is run before the upload box is
        // looked up again.
        widgetwaits::runQueued();
        QTest::mouseClick(block(2)->findChild<QWidget *>(QStringLiteral("uploadAwardPhoto")),
                          Qt::LeftButton);
        QCOMPARE(page->rows()[2].photos.size(), 1);
        QCOMPARE(snackBarOf(page.get()), QStringLiteral("Photo size must be ≤ 2 MB"));

        widgetwaits::runQueued();
        // Removes the middle one of three rows. What was row 2 then becomes row 1 and has to bring
        // its name, month and photo along.
        QTest::mouseClick(block(1)->findChild<QPushButton *>(QStringLiteral("removeAward")),
                          Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&page] { return page->rows().size() == 2; }, 1000));
        // The list of rows shrinks before the widgets have followed, so the widget checks keep
        // trying. The title counts from 1, which makes row 1 number 2.
        QTRY_COMPARE(block(1)->findChild<QLabel *>(QStringLiteral("awardTitle"))->text(),
                     QStringLiteral("Award & Recognition 2"));
        QTRY_COMPARE(block(1)->findChild<FormTextField *>(QStringLiteral("awardName"))->text(),
                     QStringLiteral("Clean Kitchen"));
        QTRY_COMPARE(
            block(1)->findChild<OrvDropdownBase *>(QStringLiteral("awardMonth"))->shownText(),
            QStringLiteral("March"));
        QTRY_VERIFY(block(1)->findChild<ProfileThumbnail *>(QStringLiteral("awardPhoto0")) !=
                    nullptr);
        QTRY_VERIFY(block(2) == nullptr);

        // Nothing stores awards: the button claims no save.
        auto *save = page->findChild<QPushButton *>(QStringLiteral("saveAwards"));
        QVERIFY(!save->isEnabled());
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("saveNote"))->text(),
                 QStringLiteral("Not saved yet"));
        // The years run downwards, from the shop's current year to 1900.
        const QStringList years = BusinessAwardRecognition::years();
        QCOMPARE(years.first(), QString::number(ShopClock::today().year()));
        QCOMPARE(years.last(), QStringLiteral("1900"));
        shoot(page.get(), QStringLiteral("wizard-awards-rows"));
    }

    // Longitude is wrapped into the range from -180 up to but not including 180, while latitude
    // stops at 90 either way. Qt Test runs coordinateRule once for each row here.
    void coordinateRule_data() {
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::addColumn<QString>("lat");
        QTest::addColumn<QString>("lng");
        QTest::newRow("the date line") << 10.0 << 180.0 << "10.000000"
                                       << "-180.000000";
        // One turn is taken off: 190 - 360 = -170.
        QTest::newRow("past it") << 10.0 << 190.0 << "10.000000"
                                 << "-170.000000";
        // One turn is added: -190 + 360 = 170.
        QTest::newRow("far west") << 10.0 << -190.0 << "10.000000"
                                  << "170.000000";
        QTest::newRow("west edge kept") << 10.0 << -180.0 << "10.000000"
                                        << "-180.000000";
        // Latitude does not wrap: 95 becomes 90, not 85 on the far side of the pole.
        QTest::newRow("north clamped") << 95.0 << 77.0 << "90.000000"
                                       << "77.000000";
        QTest::newRow("south clamped") << -95.0 << 77.0 << "-90.000000"
                                       << "77.000000";
        // 900 - 2 * 360 = 180, which is the open end of the range and so becomes -180. Taking off
        // a single turn would not be enough.
        QTest::newRow("two turns") << 0.0 << 900.0 << "0.000000"
                                   << "-180.000000";
    }
    void coordinateRule() {
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        QFETCH(QString, lat);
        QFETCH(QString, lng);
        // The comparison is made on text with six decimals, the form the map page shows, so tiny
        // rounding differences do not matter.
        const MapPoint point = MapCoordinates::rule(latitude, longitude);
        QCOMPARE(MapCoordinates::text(point.latitude), lat);
        QCOMPARE(MapCoordinates::text(point.longitude), lng);
    }

    // A position from the system; typed coordinates move the map only when they are
    // numbers in range; a drag rewrites both fields.
    void typedAndPannedPositions() {
        // Installed before the page is made, so that its first lookup gets this position.
        useSource(QGeoCoordinate(12.9716, 77.5946));
        auto page = showPage<BusinessMaps>();
        QVERIFY(page);
        QVERIFY(QTest::qWaitFor([&page] { return !page->isLoading(); }, 2000));
        FormTextField *lat = page->latitudeField();
        FormTextField *lng = page->longitudeField();
        QCOMPARE(lat->text(), QStringLiteral("12.971600"));
        QCOMPARE(lng->text(), QStringLiteral("77.594600"));
        QVERIFY(snackBarOf(page.get()).isEmpty());

        // Latitude is put in through its controller and longitude typed by key. The longitude is
        // cleared first, as keys would add to what is there, and an empty text types nothing, so
        // the field stays empty.
        const auto submit = [&](const QString &latText, const QString &lngText) {
            page->latitudeText()->setText(latText);
            page->longitudeText()->clear();
            QTest::keyClicks(lng->editor(), lngText);
            QTest::keyClick(lng->editor(), Qt::Key_Return);
        };
        // Refused in turn for latitude over 90, longitude under -180, no number, an infinite value
        // and an empty field. Typed values out of range are turned down, not wrapped or clamped as
        // MapCoordinates::rule would do.
        for (const auto &[latText, lngText] :
             {std::pair{"91", "77"}, {"12", "-181"}, {"abc", "77"}, {"inf", "77"}, {"12", ""}}) {
            submit(QString::fromLatin1(latText), QString::fromLatin1(lngText));
            QVERIFY(!page->mapView()->isAnimating());
            // The target is still the position from the system, so no refused input moved the map
            // even partly.
            QCOMPARE(page->target()->latitude, 12.9716);
        }
        // Spaces around the number are allowed. 180 is within the typed range, but is written back
        // as -180, the same meridian.
        submit(QStringLiteral(" 12.5 "), QStringLiteral("180"));
        QCOMPARE(lat->text(), QStringLiteral("12.500000"));
        QCOMPARE(lng->text(), QStringLiteral("-180.000000"));
        // The fields show the target at once, and are compared again after the map has come to
        // rest: the movement must not leave some point along the way in them.
        QVERIFY(QTest::qWaitFor([&page] { return !page->mapView()->isAnimating(); }, 2000));
        QCOMPARE(lat->text(), QStringLiteral("12.500000"));
        QCOMPARE(lng->text(), QStringLiteral("-180.000000"));

        // Typed text is replaced as soon as the map moves.
        page->latitudeText()->setText(QStringLiteral("1"));
        BusinessMapView *map = page->mapView();
        const QPoint middle = map->rect().center();
        QTest::mousePress(map, Qt::LeftButton, {}, middle);
        QTest::mouseMove(map, middle + QPoint(-60, 40));
        QTest::mouseRelease(map, Qt::LeftButton, {}, middle + QPoint(-60, 40));
        // Dragged down and left: the point under the pin lies north and east.
        QVERIFY(lat->text().toDouble() > 12.5);
        // The drag starts at the western edge, so going east raises the number from -180. A move
        // the wrong way would wrap to just under 180 and fail the upper bound.
        QVERIFY(lng->text().toDouble() > -180.0 && lng->text().toDouble() < -179.9);
        // The field follows the map's own centre, so the two cannot drift apart after a drag.
        QCOMPARE(lat->text(), MapCoordinates::text(map->centre().latitude));
        shoot(page.get(), QStringLiteral("wizard-map-panned"));
    }

    // With a tile address the map draws the server's tiles, names itself when it asks,
    // and a second map takes the tiles from the cache.
    void tilesFromTheServer() {
        // The address must end in a slash, because the tile path is joined straight onto it below.
        const QString origin = qEnvironmentVariable("TANDIRO_TEST_SERVER");
        QVERIFY(!origin.isEmpty());
        // Empties the server's record of tile requests, so that the counts below belong to this
        // test alone.
        commontest::call(HttpMethod::post, QStringLiteral("test/map-tiles/reset"),
                         ordered_json::object());
        const auto requests = [] {
            return commontest::call(HttpMethod::get, QStringLiteral("test/map-tiles"),
                                    ordered_json::object())
                .value("requests", ordered_json::array());
        };
        // The tiles an earlier run kept would answer the first map too.
        QDir(QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
                 .filePath(QStringLiteral("map-tiles")))
            .removeRecursively();
        const QString address = origin + QStringLiteral("tiles/{z}/{x}/{y}.png");
        std::size_t asked = 0;
        // The first round fills the cache from the server. The second uses a new map widget and
        // may not send a single further request.
        for (int round = 0; round < 2; ++round) {
            BusinessMapView map(MapPoint{19.0760, 72.8777});
            map.setTileAddress(address);
            map.resize(300, 240);
            map.show();
            QVERIFY(QTest::qWaitForWindowExposed(&map));
            // Waits for tiles to be held before pixels are looked at, since a map without them can
            // be grabbed just as well.
            QVERIFY(QTest::qWaitFor([&map] { return map.tilesHeld() >= 2; }, 5000));
            // The ground at the map's left edge is a tile once all have come.
            QVERIFY(QTest::qWaitFor(
                [&map] {
                    // The point is five pixels in from the left and half way down the 240 pixel
                    // height. It has to match one of the four listed colours exactly.
                    const QRgb ground = map.grab().toImage().pixel(5, 120);
                    return ground == qRgb(0xD7, 0xEC, 0xD1) || ground == qRgb(0xCF, 0xE3, 0xF5) ||
                           ground == qRgb(0xA5, 0xC9, 0x9C) || ground == qRgb(0x9C, 0xBC, 0xD9);
                },
                5000));
            if (round == 0) {
                // Read only after the ground check has passed, so that requests still under way do
                // not make the later comparison fail.
                asked = requests().size();
                QVERIFY(asked >= 2);
                for (const auto &request : requests()) {
                    // A request without a user agent gives an empty string, which fails the check
                    // instead of being passed over.
                    QVERIFY(QString::fromStdString(request.value("userAgent", std::string()))
                                .startsWith(QStringLiteral("Tandiro/")));
                }
                shoot(&map, QStringLiteral("wizard-map-tiles"));
            } else {
                QCOMPARE(requests().size(), asked);
            }
        }
    }

    // Each row sets up one way for the lookup to fail and gives the whole message expected for it.
    // The error travels as an int and is cast back to the enum in the test.
    void positionFailures_data() {
        QTest::addColumn<bool>("serviceOff");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("message");
        // The error value has no effect in this row, as the factory returns no source at all.
        QTest::newRow("service off")
            << true << int(QGeoPositionInfoSource::NoError)
            << "Could not get current location: Exception: Location services disabled.";
        QTest::newRow("permission refused")
            << false << int(QGeoPositionInfoSource::AccessError)
            << "Could not get current location: Exception: Location permission denied";
        QTest::newRow("no answer in time")
            << false << int(QGeoPositionInfoSource::UpdateTimeoutError)
            << "Could not get current location: The position could not be had in time";
    }
    void positionFailures() {
        QFETCH(bool, serviceOff);
        QFETCH(int, error);
        QFETCH(QString, message);
        useSource(std::nullopt, QGeoPositionInfoSource::Error(error), serviceOff);
        auto page = showPage<BusinessMaps>();
        QVERIFY(page);
        // Loading has to end after a failure too, or the page would wait for a position that never
        // comes.
        QVERIFY(QTest::qWaitFor([&page] { return !page->isLoading(); }, 2000));
        // Whatever the failure, the page falls back to the same starting point and still shows a
        // usable map, next to the message.
        QCOMPARE(page->latitudeField()->text(), QStringLiteral("28.613900"));
        QCOMPARE(page->longitudeField()->text(), QStringLiteral("77.209000"));
        QCOMPARE(snackBarOf(page.get()), message);
        QVERIFY(page->mapView()->isVisible());
    }
};

// Makes the QApplication and runs the slots in the order they are declared. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(BusinessWizardPagesTest)
#include "test_business_wizard_pages.moc"
