/*
 * Drives the profile page through its real widgets and compares what the test server recorded with
 * what the providers and the stored preferences hold. Each test signs in with a fresh token, and
 * the server is asked only for what came in under it. One window serves the whole class, so a test
 * that opens the page also closes it, which empties the panel and returns the navigator to its
 * first page. The pickers are shared functions, so they are saved at the start and put back after
 * each test.
 */
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <ZXing/ReadBarcode.h>

#include "auth/AuthProvider.h"
#include "components/FieldEditor.h"
#include "components/FormTextField.h"
#include "components/MonoRopeText.h"
#include "components/Regular.h"
#include "components/TextEditingController.h"
#include "components/TextElement.h"
#include "core/container/ProviderContainer.h"
#include "core/gateway/Urls.h"
#include "core/i18n/TranslateX.h"
#include "core/preferences/PrefUtils.h"
#include "media/viewer/MediaEntry.h"
#include "media/viewer/MediaPager.h"
#include "media/viewer/PictureView.h"
#include "notifications/NotificationService.h"
#include "settings/CustomTabBar.h"
#include "settings/EditProfileScreen.h"
#include "settings/JoinWithQRCode.h"
#include "settings/ProfileTab.h"
#include "settings/SettingScreen.h"
#include "settings/support/SettingsTestSupport.h"
#include "state/CommonProvider.h"
#include "ui/FilePickerBottomSheet.h"
#include "ui/NavRoute.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/ShareSheetDialog.h"

using namespace settingstest;

namespace {

QString decodeQr(const QImage &picture) {
    // Grey at one byte per pixel is what ImageFormat::Lum describes. QImage pads its rows to four
    // bytes, so the row length is passed as well: 301 pixels take 304 bytes. The view only points
    // into this image, which therefore has to stay alive until the reading is done.
    const QImage image = picture.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(image.constBits(), image.width(), image.height(),
                                ZXing::ImageFormat::Lum, int(image.bytesPerLine()));
    const ZXing::Result read =
        ZXing::ReadBarcode(view, ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode));
    // An empty string stands for no readable code, so a comparison with the expected address fails
    // plainly.
    return read.isValid() ? QString::fromStdString(read.text()) : QString();
}

// Gives an empty string when no title is shown, so it can be polled while the page changes.
QString headerTitle(QWidget *page) {
    auto *title = shown<TextElement>(page, QStringLiteral("CustomAppBarTitleText"));
    return title != nullptr ? title->text() : QString();
}

// The sheet is a window of its own, so it is looked for among the top-level widgets and not under
// the page. Hidden ones are passed over: a closed sheet that is not yet deleted does not count.
ShareSheetDialog *fileSheet() {
    for (QWidget *top : QApplication::topLevelWidgets()) {
        auto *sheet = qobject_cast<ShareSheetDialog *>(top);
        if (sheet != nullptr && sheet->isVisible() &&
            sheet->objectName() == QLatin1String("fileShareSheet")) {
            return sheet;
        }
    }
    return nullptr;
}

}  // namespace

// The own profile as a user reaches it, from the settings header's edit icon: the editor
// against the test server, the photo and its viewers, and the QR card with its share.
class ProfileTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SettingsWindow> m_app;
    QTemporaryDir m_dir;
    QString m_token;
    // The pickers as they were after the start-up, for cleanup() to restore once a test has put
    // its own in.
    FilePickerServices m_pickers;

    Navigator *nav() { return m_app->navigator; }
    AuthProvider *auth() { return appContainer().read(authProvider); }
    CommonProvider *common() { return appContainer().read(commonProvider); }

    // Goes through a tapped notification and the header's edit icon, so the page is built by the
    // app's own route. Gives null when the settings screen, the page or its first drawing does not
    // come, and callers must check for that. The width decides the layout under test, 900 for wide
    // and 420 for narrow.
    ProfileTab *openProfile(int width = 900) {
        NotificationService::handleNotificationTap(
            QStringLiteral("{\"type\":\"order\",\"sub_type\":\"settings\"}"), nullptr, nullptr,
            nullptr, [] {});
        auto *tab = waitTopContent<SettingScreen>(nav());
        if (tab == nullptr) {
            return nullptr;
        }
        click(shown(tab, QStringLiteral("SettingsEditProfile")));
        auto *page = qobject_cast<ProfileTab *>(topPanelScreen());
        if (page != nullptr) {
            // The panel stack keeps it; drawn here in a window of its own.
            page->resize(width, 760);
            page->show();
            // The editor clears its flags after its first frame: drawn before a tap sets one.
            if (!widgetwaits::drawn(page)) {
                return nullptr;
            }
        }
        return page;
    }
    // Takes null as well. The page is hidden by hand because openProfile() showed it outside the
    // panel; the panel is then emptied and the routes are popped down to the "/" page that
    // startApp() pushed.
    void closeProfile(ProfileTab *page) {
        if (page != nullptr) {
            page->hide();
        }
        resetPanel();
        nav()->popUntil([](const QString &name) { return name == QLatin1String("/"); });
        widgetwaits::runQueued();
    }
    // Asks the server anew on each call, so it can stand inside a QTRY wait. Entries are in order
    // of arrival, [0] being the first save, and a token without saves gives an empty array and so
    // the size 0.
    ordered_json saves() {
        const ordered_json seen = commontest::call(
            HttpMethod::get, QStringLiteral("test/auth/seen"), {{"token", m_token.toStdString()}});
        return seen.value("update_profile", ordered_json::array());
    }
    // Finds only a field that is shown now, and gives null otherwise.
    FieldEditor *editorOf(QWidget *page, const QString &key) {
        auto *field = shown<FormTextField>(page, QStringLiteral("ProfileInput_") + key);
        return field != nullptr ? field->editor() : nullptr;
    }
    void retype(FieldEditor *editor, const QString &text) {
        QVERIFY(editor != nullptr);
        editor->setFocus();
        // The old text is selected and deleted first, as typed keys would only be added to it; an
        // empty text leaves the field cleared.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_Backspace);
        if (!text.isEmpty()) {
            QTest::keyClicks(editor, text);
        }
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        QDir().mkpath(QStringLiteral(TANDIRO_SETTINGS_SHOTS));
        m_app = startApp();
        m_pickers = FilePickerServices::current();
    }
    void init() {
        m_token = signIn(QStringLiteral("profile"));
        resetPanel();
        // Drops what the previous test left in the log, so a wait for a notice cannot be met by an
        // old one.
        takeNotices();
    }
    // Runs after a failed test too, when that test's own closing lines were not reached.
    void cleanup() {
        FilePickerServices::current() = m_pickers;
        // signIn() does not touch the stored photo, so it would stay for the next test, and
        // theEditorShowsTheProfile expects none.
        PrefUtils::setUserImage(QString());
        if (ShareSheetDialog *sheet = fileSheet()) {
            sheet->close();
        }
    }

    void theEditorShowsTheProfile() {
        ProfileTab *page = openProfile();
        QVERIFY(page != nullptr);
        QCOMPARE(page->objectName(), QStringLiteral("ProfileTab"));
        QCOMPARE(headerTitle(page), TranslateX::tr(QStringLiteral("profile")));
        QVERIFY(shown(page, QStringLiteral("ProfileShare")) == nullptr);
        // These are the values signIn() stored, so they show that the page reads the signed-in
        // user.
        QCOMPARE(editorOf(page, "yourname")->toPlainText(), QStringLiteral("Asha Traders"));
        QCOMPARE(editorOf(page, "about")->toPlainText(), QStringLiteral("Spices and dry fruits"));
        QCOMPARE(editorOf(page, "phonenumber")->toPlainText(), QStringLiteral("9876543210"));
        // Nothing can be typed before a pencil is clicked.
        for (const char *key : {"yourname", "about", "phonenumber"}) {
            QVERIFY(editorOf(page, key)->isReadOnly());
        }
        QVERIFY(shown(page, QStringLiteral("ProfileNoPhoto")) != nullptr);
        // The phone number is shown but offers no way into editing.
        QVERIFY(shown(page, QStringLiteral("ProfilePencil_phonenumber")) == nullptr);
        page->grab().save(QStringLiteral(TANDIRO_SETTINGS_SHOTS "/profile-editor.png"));
        closeProfile(page);
    }

    // Pencil, typing, then the check: both texts go up, and the flag is cleared after.
    void editingTheNameSavesIt() {
        ProfileTab *page = openProfile();
        QVERIFY(page != nullptr);
        click(shown(page, QStringLiteral("ProfilePencil_yourname")));
        QTRY_VERIFY(common()->ismobileproname());
        FieldEditor *name = editorOf(page, "yourname");
        // Looked up afresh on each try, because the field may be rebuilt when it turns editable
        // and an earlier pointer would then be stale.
        QTRY_VERIFY((name = editorOf(page, "yourname")) != nullptr && !name->isReadOnly());
        retype(name, QStringLiteral("Asha Stores"));
        click(shown(page, QStringLiteral("ProfileCheck_yourname")));
        QTRY_COMPARE(saves().size(), std::size_t(1));
        // The texts travel as JSON inside the string field "data", so that string is parsed once
        // more. ordered_json keeps the keys in order, so the comparison below also fixes the name
        // before the about text.
        const ordered_json data = ordered_json::parse(saves()[0]["data"].get<std::string>());
        QCOMPARE(commontest::dump(data),
                 QStringLiteral(R"({"name":"Asha Stores","about":"Spices and dry fruits"})"));
        // A change of text sends no picture along.
        QVERIFY(!saves()[0].contains("profile_image"));
        // The server has recorded the save before the page has dealt with the answer, so the end
        // of the editing needs a wait of its own.
        QTRY_VERIFY(!common()->ismobileproname());
        QCOMPARE(auth()->profileName(), QStringLiteral("Asha Stores"));
        QCOMPARE(PrefUtils::getusername().value_or(QString()), QStringLiteral("Asha Stores"));
        closeProfile(page);
    }

    // The form is checked whole: an empty about text stops the name's save.
    void anEmptyAboutStopsTheSave() {
        PrefUtils::setUserAbout(QString());
        // The about text was changed after signIn(), so the provider has to read the details again
        // before the page is built.
        auth()->getUserDetails();
        ProfileTab *page = openProfile();
        QVERIFY(page != nullptr);
        click(shown(page, QStringLiteral("ProfilePencil_yourname")));
        QTRY_VERIFY(shown(page, QStringLiteral("ProfileCheck_yourname")) != nullptr);
        click(shown(page, QStringLiteral("ProfileCheck_yourname")));
        auto *about = shown<FormTextField>(page, QStringLiteral("ProfileInput_about"));
        // The check mark clicked belongs to the name, yet the message appears at the about field,
        // which is the one at fault.
        QCOMPARE(about->errorText().value_or(QString()),
                 TranslateX::tr(QStringLiteral("aboutreq")));
        QTest::qWait(300);  // nothing is to be sent: a bounded look
        QCOMPARE(saves().size(), std::size_t(0));
        // The name stays open for editing, as the save was refused and not finished.
        QVERIFY(common()->ismobileproname());
        closeProfile(page);
    }

    // A pick goes up at once, without a check mark; tapping it opens the compose viewer.
    void aPickedPhotoUploadsAtOnce() {
        QImage picture(32, 32, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        const QString file = m_dir.filePath("picked.png");
        QVERIFY(picture.save(file));
        // Answers at once with a fixed file in place of a system dialog. The path is captured by
        // value, because the function stays in the shared set until cleanup() runs.
        FilePickerServices::current().pickImage =
            [file](ImageSource, int, std::function<void(std::optional<QString>)> done) {
                done(file);
            };
        ProfileTab *page = openProfile();
        QVERIFY(page != nullptr);
        click(shown(page, QStringLiteral("ProfilePhotoBadge")));
        FilePickerBottomSheet *sheet = nullptr;
        // The sheet opens in the app's window, whereas the page stands in its own, so the search
        // starts from the app's window.
        QTRY_VERIFY((sheet = shown<FilePickerBottomSheet>(&m_app->window)) != nullptr);
        QVERIFY(sheet->actionNames().contains(QStringLiteral("remove")));
        click(shown(sheet, QStringLiteral("PickerAction_photo_library")));
        QTRY_COMPARE(saves().size(), std::size_t(1));
        QCOMPARE(commontest::text(saves()[0]["profile_image"]["file"]),
                 QStringLiteral("picked.png"));
        QStringList notices;
        // takeNotices() empties the log on each try, so the texts are gathered in a list here and
        // none is lost between two tries.
        QTRY_VERIFY((notices += takeNotices()).contains(QStringLiteral("Profile updated")));
        QCOMPARE(auth()->profilePhotoPath(), QStringLiteral("uploads/profile/picked.png"));

        QWidget *photo = nullptr;
        QTRY_VERIFY((photo = shown(page, QStringLiteral("ProfilePickedPhoto"))) != nullptr);
        // Taken before the tap, so the checks compare growth and do not depend on how many routes
        // lie below.
        const int routes = nav()->count();
        click(photo);
        QTRY_COMPARE(nav()->count(), routes + 1);
        auto *viewer = qobject_cast<PictureView *>(nav()->topRoute()->content());
        QVERIFY(viewer != nullptr);
        QVERIFY(!viewer->isViewOnly());
        QCOMPARE(viewer->items(), QList<MediaItem>{MediaItem::image(file)});
        QCOMPARE(shown<MonoRopeText>(viewer, QStringLiteral("PictureViewTitle"))->text(),
                 QStringLiteral("Send"));
        QVERIFY(shown(viewer, QStringLiteral("ChatField")) != nullptr);
        m_app->window.grab().save(QStringLiteral(TANDIRO_SETTINGS_SHOTS "/profile-compose.png"));

        // Drawn on and sent: the drawn picture is the photo, uploaded, and the viewer closes.
        auto *picturePage = viewer->currentPage();
        QVERIFY(picturePage != nullptr);
        click(shown(viewer, QStringLiteral("PictureViewPen")));
        QTest::mouseClick(picturePage, Qt::LeftButton, {}, picturePage->rect().center());
        // The click with the pen has to be on the entry before the drawing is ended, or the
        // picture might be sent without it.
        QTRY_VERIFY(viewer->_currentEntry()->hasEdits());
        click(shown(viewer, QStringLiteral("PictureViewDrawDone")));
        click(shown(viewer, QStringLiteral("PictureViewSend")));
        QTRY_COMPARE(nav()->count(), routes);
        QTRY_COMPARE(saves().size(), std::size_t(2));
        const QString sent = commontest::text(saves()[1]["profile_image"]["file"]);
        // The drawn picture goes up under a name of its own, which tells it from the first upload.
        QVERIFY(!sent.isEmpty() && sent != QStringLiteral("picked.png"));
        // The photo may be shown by a new widget after the second upload, so it is looked up again
        // and not clicked through the old pointer.
        QTRY_VERIFY((photo = shown(page, QStringLiteral("ProfilePickedPhoto"))) != nullptr);
        click(photo);
        QTRY_COMPARE(nav()->count(), routes + 1);
        viewer = qobject_cast<PictureView *>(nav()->topRoute()->content());
        QVERIFY(viewer != nullptr);
        const QList<MediaItem> kept = viewer->items();
        QCOMPARE(kept.size(), 1);
        QVERIFY(kept.first().file && *kept.first().file != file);
        // Read back from disk: the drawn file has to outlive the viewer that made it, since the
        // profile goes on showing it.
        QVERIFY(QImage(*kept.first().file).size().isValid());
        nav()->topRoute()->close();
        widgetwaits::runQueued();
        closeProfile(page);
    }

    // A stored photo opens one view-only viewer: a panel page on a wide layout, a window
    // page on a narrow one.
    void aStoredPhotoOpensOneViewer_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("asPanelPage");
        QTest::newRow("wide") << 900 << true;
        QTest::newRow("narrow") << 420 << false;
    }
    void aStoredPhotoOpensOneViewer() {
        QFETCH(int, width);
        QFETCH(bool, asPanelPage);
        // A path without a host; the viewer is expected to get it with Urls::baseurl() in front.
        PrefUtils::setUserImage(QStringLiteral("images/test/profile.png"));
        auth()->getUserDetails();
        ProfileTab *page = openProfile(width);
        QVERIFY(page != nullptr);
        QWidget *photo = shown(page, QStringLiteral("ProfileStoredPhoto"));
        QVERIFY(photo != nullptr);
        // Both counts are kept, so each branch can check that one stack grew by exactly one and
        // that the other stood still.
        const int routes = nav()->count();
        const int pages = int(panel()->stack().size());
        click(photo);
        PictureView *viewer = nullptr;
        if (asPanelPage) {
            QTRY_COMPARE(int(panel()->stack().size()), pages + 1);
            QCOMPARE(nav()->count(), routes);
            QCOMPARE(panel()->current()->name, PictureView::pageName());
            viewer = qobject_cast<PictureView *>(topPanelScreen());
        } else {
            QTRY_COMPARE(nav()->count(), routes + 1);
            QCOMPARE(int(panel()->stack().size()), pages);
            viewer = qobject_cast<PictureView *>(nav()->topRoute()->content());
        }
        QVERIFY(viewer != nullptr);
        QVERIFY(viewer->isViewOnly());
        QCOMPARE(viewer->items(),
                 QList<MediaItem>{MediaItem::address(Urls::baseurl() + "images/test/profile.png")});
        QCOMPARE(viewer->title(), QStringLiteral("Image"));
        // Only the narrow viewer lies on the navigator. The panel's page goes when closeProfile()
        // resets the panel.
        if (!asPanelPage) {
            nav()->topRoute()->close();
            widgetwaits::runQueued();
        }
        closeProfile(page);
    }

    // The QR tab: its title and share icon, the code's text, and the card as a PNG.
    void theQrTab() {
        ProfileTab *page = openProfile();
        QVERIFY(page != nullptr);
        click(page->tabBar()->tab(1));
        QTRY_COMPARE(page->currentTab(), 1);
        QTRY_COMPARE(headerTitle(page), TranslateX::tr(QStringLiteral("scanqr")));
        QVERIFY(shown(page, QStringLiteral("ProfileShare")) != nullptr);
        auto *card = page->findChild<JoinWithQRCode *>();
        QVERIFY(card != nullptr);
        // The drawn code is read back and not compared by pixels, so its look may change but its
        // text may not. For this user it ends in "chat?phone=9876543210".
        QCOMPARE(decodeQr(card->qrImage()),
                 Urls::deeplinkurl() + QStringLiteral("chat?phone=9876543210"));
        QCOMPARE(card->capturedArea()->size(), QSize(300, 440));
        // The code opens a chat with this user: its caption says so, not "log in".
        auto *sub = card->findChild<Regular *>(QStringLiteral("QrSub"));
        QVERIFY(sub != nullptr);
        QCOMPARE(sub->text(), QStringLiteral("Scan this code to chat with me"));
        page->grab().save(QStringLiteral(TANDIRO_SETTINGS_SHOTS "/profile-qr.png"));

        click(shown(page, QStringLiteral("ProfileShare")));
        ShareSheetDialog *sheet = nullptr;
        QTRY_VERIFY((sheet = fileSheet()) != nullptr);
        QVERIFY(sheet->file().endsWith(QStringLiteral(".png")));
        // The file has as many pixels as the captured area has layout units, so the shared card is
        // neither scaled nor cropped.
        QCOMPARE(QImage(sheet->file()).size(), QSize(300, 440));
        QVERIFY(!sheet->text().isEmpty());
        // Closed before going on, as the sheet is a separate window that closeProfile() does not
        // reach.
        sheet->close();

        click(page->tabBar()->tab(0));
        QTRY_COMPARE(page->currentTab(), 0);
        // The share icon belongs to the QR tab alone and has to go again on the way back.
        QTRY_VERIFY(shown(page, QStringLiteral("ProfileShare")) == nullptr);
        closeProfile(page);
    }

    // An empty number still gives a readable code, with nothing after "phone=". The card is built
    // by itself, without page or window, so the provider must hold the emptied number before it is
    // made.
    void withoutANumberTheCodeEndsInThePhoneKey() {
        PrefUtils::setMobile(QString());
        auth()->getUserDetails();
        JoinWithQRCode card;
        QVERIFY(decodeQr(card.qrImage()).endsWith(QStringLiteral("chat?phone=")));
        QCOMPARE(decodeQr(card.qrImage()), Urls::deeplinkurl() + QStringLiteral("chat?phone="));
    }
};

QTEST_MAIN(ProfileTest)
#include "test_profile.moc"
