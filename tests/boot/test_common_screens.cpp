/*
 * Drives the provider's offline sheet, loading dialogs and notices through a real navigator, with
 * the host lookup replaced by a fake that answers when told. Each test starts with one page on a
 * fresh navigator, so the route count shows what lies above it: 1 is the page alone, 2 a sheet or
 * dialog, 3 a dialog over the sheet. Notices are collected as text instead of being shown. Name
 * lookups never reach the network, but the settings and ticket tests wait on the event loop for
 * their replies.
 */
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "boot/CommonProviderScreens.h"
#include "core/preferences/PrefStore.h"
#include "shared/CommonTestSupport.h"
#include "shared/FakeResolver.h"
#include "state/CommonProvider.h"
#include "ui/ModalLayer.h"
#include "ui/Navigator.h"
#include "ui/NoInternetSheet.h"
#include "ui/PanelNavigationProvider.h"

using namespace commontest;
using Answer = FakeResolver::Answer;

namespace {

// Runs what the event loop has queued (route results, deletions).
void settle() {
    // Handling one event can queue another, hence several passes. Deferred deletions are named
    // explicitly because outside a running event loop neither of the other two calls delivers
    // them.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

}  // namespace

class CommonScreensTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<Navigator> m_nav;
    QWidget *m_screen = nullptr;
    std::unique_ptr<CommonProvider> m_provider;
    // Not owned here: init() moves the resolver into the provider, so this pointer must not be
    // used once cleanup() has reset the provider.
    FakeResolver *m_resolver = nullptr;
    QStringList m_snacks;

    // Null also while a loading dialog lies above the sheet, since only the top route is looked
    // at.
    NavRoute *sheetRoute() const {
        NavRoute *top = m_nav->topRoute();
        return top && top->name() == QLatin1String("noInternetSheet") ? top : nullptr;
    }

    // A failed QVERIFY leaves only this helper, so the calling test still runs its next line.
    void click(const char *button) {
        NavRoute *route = sheetRoute();
        QVERIFY(route);
        auto *target = route->content()->findChild<QPushButton *>(button);
        QVERIFY(target);
        QTest::mouseClick(target, Qt::LeftButton);
    }

    // Offline at the first check: the sheet is up and the caller still waits.
    void startOffline(int *runs, Outcome<std::optional<int>> *result) {
        // Both runs and result are used by callbacks that fire after this helper returns, so they
        // must live in the calling test.
        m_provider->callApiWithInternetCheck<int>(
            m_screen,
            [runs](Completion<int> done) {
                ++*runs;
                done(7);
            },
            result->completion());
        // No event loop turn separates this answer from the next check: the sheet has to open
        // within the answer itself.
        m_resolver->answerLast(Answer::NotFound);
        QVERIFY(sheetRoute());
        QCOMPARE(result->calls, 0);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        PrefStore::init(m_dir.filePath("preferences.json"));
    }

    void init() {
        m_nav = std::make_unique<Navigator>();
        m_nav->setKey(navigatorKey);
        m_nav->resize(1000, 700);
        // The builder runs inside pushPage, which is how m_screen is set before a test passes it
        // to the provider.
        m_nav->pushPage("/", [this](QWidget *parent) {
            return m_screen = new QLabel(QStringLiteral("screen"), parent);
        });
        m_nav->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_nav.get()));

        m_provider = std::make_unique<CommonProvider>();
        CommonProviderScreens::install(*m_provider);
        auto resolver = std::make_unique<FakeResolver>();
        m_resolver = resolver.get();
        m_provider->setHostResolver(std::move(resolver));
        m_snacks.clear();
        setNoticePresenter([this](const Notice &notice) { m_snacks << notice.text; });
    }

    void cleanup() {
        // The presenter captures this fixture, so it is taken out first. Settling comes last to
        // deliver the deletions that the two resets may have queued.
        setNoticePresenter({});
        m_provider.reset();
        m_nav.reset();
        settle();
    }

    void retryOnceOnlineClosesTheSheetAndAnswersTheCaller() {
        int runs = 0;
        Outcome<std::optional<int>> result;
        startOffline(&runs, &result);
        auto *layer = qobject_cast<ModalLayer *>(sheetRoute()->layer());
        QVERIFY(layer);
        QCOMPARE(layer->options().placement, ModalOptions::Placement::Bottom);
        // An alpha of 138 out of 255 is black at about 54 percent.
        QCOMPARE(layer->options().barrierColor, QColor(0, 0, 0, 138));
        QVERIFY(layer->options().barrierDismissible);
        QVERIFY(layer->options().draggable);

        click("retryButton");
        QCOMPARE(m_nav->count(), 3);  // the loading dialog above the sheet
        m_resolver->answerLast(Answer::NotFound);
        QVERIFY(sheetRoute());  // the sheet stays for another try
        QCOMPARE(m_snacks, QStringList({"Still no internet connection"}));

        click("retryButton");
        // Two lookups are answered in turn before anything is checked; by then the call has run
        // once and handed its 7 to the caller.
        m_resolver->answerLast(Answer::Address);
        m_resolver->answerLast(Answer::Address);
        QCOMPARE(m_nav->count(), 1);  // loading dialog and sheet gone, the page stays
        QCOMPARE(runs, 1);
        QCOMPARE(result.calls, 1);
        QCOMPARE(*result.value, std::optional<int>(7));
        settle();
        QCOMPARE(result.calls, 1);  // the sheet's own closing adds nothing
    }

    void cancelClosesOnlyTheSheet() {
        int runs = 0;
        Outcome<std::optional<int>> result;
        startOffline(&runs, &result);
        click("cancelButton");
        QVERIFY(m_nav->isVisible());
        QCOMPARE(m_nav->count(), 1);
        // The caller is answered after a cancel too, with an empty optional, which tells a call
        // that never ran from one that returned a value.
        QVERIFY(result.wait());
        QCOMPARE(*result.value, std::optional<int>());
        QCOMPARE(runs, 0);
    }

    void anAcceptedUpdateClosesTheSettingsPage() {
        reset(QStringLiteral("901"));
        m_provider->setCurrentBusinessIdSource([] { return std::optional<qint64>(901); });
        PanelNavigationProvider *panel = appContainer().read(panelNavProvider);
        // The panel lives in the app-wide container and not in this fixture, so pages left by
        // earlier use are cleared first.
        panel->reset();
        panel->push(QStringLiteral("CommonSetting"), new QWidget);
        QCOMPARE(panel->stack().size(), 1);

        Outcome<bool> result;
        m_provider->pos_settingsupdate(m_screen, result.completion());
        // Checked before the event loop turns again: the dialog is up as soon as the call returns,
        // and the reply comes later.
        QCOMPARE(m_nav->count(), 2);  // the loading dialog
        QVERIFY(result.wait());
        QCOMPARE(result.value, true);
        QCOMPARE(m_nav->count(), 1);
        QVERIFY(panel->stack().isEmpty());
        QCOMPARE(m_snacks, QStringList({"Settings saved"}));
    }

    void anAcceptedTicketClosesItsSheet() {
        reset(QStringLiteral("902"));
        QWidget *form = nullptr;
        NavRoute *sheet = m_nav->pushModal(
            QStringLiteral("supportTicket"), ModalOptions{},
            [&form](QWidget *parent) { return form = new QLabel(QStringLiteral("form"), parent); });
        QVERIFY(sheet && form);
        Done done;
        m_provider->SupportTicket(QStringLiteral("902"), form, QStringLiteral("1"),
                                  done.completion(m_screen));
        QVERIFY(done.wait());
        QCOMPARE(m_nav->count(), 1);
        QCOMPARE(m_snacks, QStringList({"Ticket submitted successfully"}));
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// after it.
QTEST_MAIN(CommonScreensTest)
#include "test_common_screens.moc"
