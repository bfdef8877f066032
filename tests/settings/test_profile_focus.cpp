/*
 * Checks that a click on a profile pencil leaves its field open, focused and ready for typing.
 * Each data row goes from the order notification to the settings tab, from there to the profile
 * page on the panel, and then to one pencil. Both rows share one window and one app container, so
 * a row ends by putting the edit flags, the panel and the route stack back for the next.
 */
#include <QApplication>
#include <QTest>

#include "components/FieldEditor.h"
#include "components/FormTextField.h"
#include "core/container/ProviderContainer.h"
#include "notifications/NotificationService.h"
#include "settings/ProfileTab.h"
#include "settings/SettingScreen.h"
#include "settings/support/SettingsTestSupport.h"
#include "shared/WidgetWaits.h"
#include "state/CommonProvider.h"
#include "ui/NavRoute.h"

using namespace settingstest;

// The profile's pencil, as a user takes it: a click, then typing straight away, without
// a click into the field. The first keys must land in the field it opened.
class ProfileFocusTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SettingsWindow> m_app;

private Q_SLOTS:
    void initTestCase() { m_app = startApp(); }

    void thePencilFocusesItsField_data() {
        QTest::addColumn<QString>("key");
        QTest::newRow("name") << "yourname";
        QTest::newRow("about") << "about";
    }
    void thePencilFocusesItsField() {
        QFETCH(QString, key);
        signIn(QStringLiteral("profile-focus"));
        resetPanel();
        NotificationService::handleNotificationTap(
            QStringLiteral("{\"type\":\"order\",\"sub_type\":\"settings\"}"), nullptr, nullptr,
            nullptr, [] {});
        SettingScreen *tab = nullptr;
        // The assignment sits inside the condition, so each retry looks afresh at the top route
        // until its content is the settings tab.
        QTRY_VERIFY((tab = qobject_cast<SettingScreen *>(
                         m_app->navigator->topRoute()->content())) != nullptr);
        QTRY_VERIFY(shown(tab, QStringLiteral("SettingsEditProfile")) != nullptr);
        click(shown(tab, QStringLiteral("SettingsEditProfile")));
        auto *page = qobject_cast<ProfileTab *>(topPanelScreen());
        QVERIFY(page != nullptr);
        page->resize(900, 760);
        page->show();
        // Qt gives keyboard focus only within an active window; without this focusWidget() could
        // never be the editor.
        page->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(page));
        // The editor clears its flags after its first frames.
        QTRY_VERIFY(shown(page, QStringLiteral("ProfilePencil_") + key) != nullptr);
        QVERIFY(widgetwaits::drawn(page));
        click(shown(page, QStringLiteral("ProfilePencil_") + key));
        FormTextField *field = nullptr;
        // Finding the input is not enough: the wait also lasts until its editor has left
        // read-only.
        QTRY_VERIFY((field = shown<FormTextField>(page, QStringLiteral("ProfileInput_") + key)) !=
                        nullptr &&
                    !field->editor()->isReadOnly());
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(),
                                  static_cast<QWidget *>(field->editor()), 3000);
        // The field may already hold text, so the keys are checked as an addition to it, after End
        // has moved the cursor.
        const QString before = field->editor()->toPlainText();
        // Keys go where the keyboard focus is, as a user's do.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" Co"));
        QCOMPARE(field->editor()->toPlainText(), before + QStringLiteral(" Co"));
        page->hide();
        // The flags live in the container and outlast the page, so both are cleared whichever row
        // ran.
        appContainer().read(commonProvider)->setIsmobileproname(false);
        appContainer().read(commonProvider)->setIsmobileproabout(false);
        resetPanel();
        m_app->navigator->popUntil([](const QString &name) { return name == QLatin1String("/"); });
    }
};

QTEST_MAIN(ProfileFocusTest)
#include "test_profile_focus.moc"
