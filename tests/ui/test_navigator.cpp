/*
 * Drives a real, shown Navigator through pushes, pops, modals, named routes and the app's route
 * helpers. Tests start from an 800 by 600 window holding one route, "/", and registered under
 * navigatorKey. A value given to pop or close travels through the route's completion into a
 * ResultProbe; delivery is deferred, so tests call settle() before they read it. NavRouter can
 * also put screens on the panel provider's stack, which lives in the app-wide container and not in
 * the fixture, so cleanup has to reset it between tests.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTest>

#include <cmath>
#include <limits>

#include "core/container/ProviderContainer.h"
#include "support/ResultProbe.h"
#include "ui/AppRoutes.h"
#include "ui/NavRouter.h"
#include "ui/Navigator.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/PlaceholderPage.h"
#include "ui/Responsive.h"
#include "ui/ScreenRegistry.h"

namespace {

// An empty widget is enough here, because the adaptive test looks only at the name the panel
// records and at when the callback runs. That name, InvoiceIntroScreen, differs from the name of
// this type.
class IntroScreen : public QWidget {};

// The text doubles as the object name, so a test can recognise a page through a plain QWidget
// pointer without casting it to a label.
QWidget *labelled(const QString &text, QWidget *parent) {
    auto *page = new QLabel(text, parent);
    page->setObjectName(text);
    return page;
}

// The builder captures the text by value because it can run after the caller's temporary QString
// is gone.
Navigator::WidgetBuilder page(const QString &text) {
    return [text](QWidget *parent) { return labelled(text, parent); };
}

// A dialog-sized box for modal routes.
Navigator::WidgetBuilder box(const QString &text) {
    return [text](QWidget *parent) {
        auto *w = labelled(text, parent);
        // The box has to stay well inside the 800 by 600 window: tests click the layer at (5, 5)
        // and count on that point being barrier, not content.
        w->setMinimumSize(200, 100);
        return w;
    };
}

}  // namespace

// QTest runs the private slots as tests and surrounds each run, including each data row of
// breakpoints(), with init() and cleanup().
class NavigatorTest : public QObject {
    Q_OBJECT

private:
    // Held by pointer so that a test can destroy the navigator halfway through and check what open
    // routes answer. Resetting it again in cleanup() is then harmless.
    std::unique_ptr<Navigator> m_nav;

    PanelNavigationProvider *panel() { return appContainer().read(panelNavProvider); }

private Q_SLOTS:
    void init() {
        m_nav = std::make_unique<Navigator>();
        m_nav->setKey(navigatorKey);
        m_nav->resize(800, 600);
        m_nav->pushPage("/", page("root"));
        m_nav->show();
        // Focus and simulated input need a window that is really on screen. If this check fails,
        // QTest skips the test body.
        QVERIFY(QTest::qWaitForWindowExposed(m_nav.get()));
    }

    void cleanup() {
        // The panel is emptied while the navigator still exists, then the navigator goes. The
        // final settle() lets deferred completions and deletions run now, so they can't spill into
        // the next test.
        panel()->reset();
        m_nav.reset();
        settle();
    }

    // The rows sit on both sides of each limit: 449.9 is mobile and 450 is not, 949.9 is not
    // desktop and 950 is. Widths in between are neither. Every ordered comparison with NaN is
    // false, so a test written as "not at least 450" would wrongly call NaN mobile; the last row
    // guards against that.
    void breakpoints_data() {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<bool>("mobile");
        QTest::addColumn<bool>("desktop");
        QTest::newRow("449.9") << 449.9 << true << false;
        QTest::newRow("450") << 450.0 << false << false;
        QTest::newRow("949.9") << 949.9 << false << false;
        QTest::newRow("950") << 950.0 << false << true;
        QTest::newRow("not a number") << std::numeric_limits<qreal>::quiet_NaN() << false << false;
    }
    void breakpoints() {
        QFETCH(qreal, width);
        QFETCH(bool, mobile);
        QFETCH(bool, desktop);
        QCOMPARE(Responsive::isMobile(width), mobile);
        QCOMPARE(Responsive::isDesktop(width), desktop);
    }

    void breakpointsReadTheWindowOfTheContext() {
        NavRoute *route = m_nav->pushPage("p", page("p"));
        // The page is already pushed when the size changes, so the answer has to follow the
        // window's present width, not the one it had at push time.
        m_nav->resize(449, 600);
        QVERIFY(Responsive::isMobile(route->content()));
        QVERIFY(Responsive::isMobile(static_cast<const QWidget *>(nullptr)));  // the root's window
        QWidget unparented;  // a screen being made, before it is pushed
        QVERIFY(Responsive::isMobile(&unparented));
        m_nav->resize(950, 600);
        QVERIFY(Responsive::isDesktop(route->content()));
    }

    void onlyTheTopPageShowsAndTheOthersStayAlive() {
        ResultProbe probe;
        NavRoute *a = m_nav->pushPage("a", page("a"), probe.completion());
        QPointer<QWidget> aContent = a->content();
        NavRoute *b = m_nav->pushPage("b", page("b"));
        QVERIFY(!aContent->isVisible());
        QVERIFY(b->content()->isVisible());
        QVERIFY(b->isCurrent());
        // The value goes to the route being popped, which is b. It has no completion, so the value
        // is dropped and must not reach a's probe.
        m_nav->pop("ignored by a");  // pops b
        QVERIFY(aContent->isVisible());
        QVERIFY(a->isCurrent());
        m_nav->pop(7);
        // pop() has already brought the other page back, yet the completion has not run. It comes
        // with settle(), by which time the popped content is deleted too.
        QCOMPARE(probe.calls(), 0);
        settle();
        QCOMPARE(probe.value(), QVariant(7));
        QVERIFY(aContent.isNull());
    }

    // Three ways of going back are tried on a lone root. The predicate that is never satisfied
    // would unwind the whole stack if popUntil did not stop at the last route by itself.
    void theBottomRouteIsNeverPopped() {
        QVERIFY(!m_nav->canPop());
        m_nav->pop();
        QVERIFY(!m_nav->maybePop());
        m_nav->popUntil([](const QString &) { return false; });
        QCOMPARE(m_nav->count(), 1);
    }

    void popUntilOffersEmptyNamesAndStops() {
        m_nav->pushPage("list", page("list"));
        ResultProbe unnamed;
        m_nav->pushPage(QString(), page("x"), unnamed.completion());
        m_nav->pushPage(QString(), page("y"));
        QStringList offered;
        // The predicate is asked from the top down: "" for y, "" for x, then "list", where it
        // answers true. The route that matches stays, so "/" below it is never offered.
        m_nav->popUntil([&](const QString &name) {
            offered << name;
            return name == "list";
        });
        QCOMPARE(offered, QStringList({"", "", "list"}));
        QCOMPARE(m_nav->topRoute()->name(), QString("list"));
        settle();
        // A route closed on the way by popUntil still completes, but without a value, so whoever
        // pushed it is not left waiting.
        QVERIFY(unnamed.gotNothing());
    }

    void removingARouteAnywhereOrTheNavigatorAnswersNothing() {
        ResultProbe middle;
        ResultProbe top;
        NavRoute *m = m_nav->pushPage("m", page("m"), middle.completion());
        m_nav->pushPage("t", page("t"), top.completion());
        // m lies beneath t, so this takes a route out of the middle of the stack. Its value is
        // delivered while t stays open and unanswered.
        m_nav->removeRoute(m, "not handed over");
        m->close();  // already gone: nothing more
        settle();
        // Exactly one call, although the route was both removed and closed: a second close must
        // not complete it again or replace the first value.
        QCOMPARE(middle.calls(), 1);
        QCOMPARE(middle.value(), QVariant("not handed over"));
        QCOMPARE(top.calls(), 0);
        // Destroying the navigator with t still open must complete t as well, with no value.
        m_nav.reset();
        settle();
        QVERIFY(top.gotNothing());
    }

    void aModalCoversThePageWithoutHidingIt() {
        NavRoute *p = m_nav->pushPage("form", [](QWidget *parent) {
            auto *edit = new QLineEdit(parent);
            edit->setObjectName("edit");
            return edit;
        });
        auto *edit = p->content();
        edit->setFocus();
        // Focus depends on the window becoming active, which arrives through the event loop, so
        // this polls instead of checking once.
        QTRY_VERIFY(edit->hasFocus());
        NavRoute *dialog = m_nav->pushModal("dialog", ModalOptions{}, box("dialog"));
        QVERIFY(edit->isVisible());
        // The covered page is disabled, not hidden, so it stays in sight but takes no input.
        // Disabling also takes the focus away from the edit, which is why closing the dialog has
        // to give it back.
        QVERIFY(!p->layer()->isEnabled());
        QVERIFY(dialog->layer()->isEnabled());
        dialog->close();
        QVERIFY(p->layer()->isEnabled());
        QTRY_VERIFY(edit->hasFocus());  // back where the user was
    }

    void aCoveredPageTakesNoShortcuts() {
        int saves = 0;
        NavRoute *form = m_nav->pushPage("form", [&](QWidget *parent) {
            auto *w = new QLineEdit(parent);
            // A QShortcut by default works across its whole window, and the dialog shares that
            // window. Only disabling the covered layer keeps Ctrl+S from reaching the form.
            auto *save = new QShortcut(QKeySequence("Ctrl+S"), w);
            connect(save, &QShortcut::activated, w, [&] { ++saves; });
            return w;
        });
        m_nav->activateWindow();
        // Shortcuts are matched only in the active window, so without this wait the first key
        // press could go uncounted.
        QVERIFY(QTest::qWaitForWindowActive(m_nav.get()));
        form->content()->setFocus();
        QTest::keyClick(m_nav.get(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(saves, 1);
        NavRoute *dialog = m_nav->pushModal("saving", ModalOptions{}, box("saving"));
        // The key is sent both to the modal's layer and to the navigator itself, since neither way
        // in may trigger the form below. The count stays at 1 until the dialog closes.
        QTest::keyClick(dialog->layer(), Qt::Key_S, Qt::ControlModifier);
        QTest::keyClick(m_nav.get(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(saves, 1);
        dialog->close();
        QTest::keyClick(m_nav.get(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(saves, 2);
    }

    void backRequestsAndTheBarrier() {
        ResultProbe refusing;
        NavRoute *guarded =
            m_nav->pushModal("guarded", ModalOptions{}, box("g"), refusing.completion());
        // A guard that answers false refuses every kind of back request tried here: maybePop(), a
        // click on the barrier and Escape.
        guarded->setBackGuard([] { return false; });
        QVERIFY(!m_nav->maybePop());
        QTest::mouseClick(guarded->layer(), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::keyClick(guarded->layer(), Qt::Key_Escape);
        QVERIFY(guarded->isActive());

        ModalOptions fixed;
        // With this off, barrier click and Escape do nothing, while maybePop() still closes the
        // route. The option limits those two gestures and is not a back guard.
        fixed.barrierDismissible = false;
        NavRoute *sticky = m_nav->pushModal("sticky", fixed, box("s"));
        QTest::mouseClick(sticky->layer(), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::keyClick(sticky->layer(), Qt::Key_Escape);
        QVERIFY(sticky->isActive());
        QVERIFY(m_nav->maybePop());  // no guard: a back request closes it
        QVERIFY(!sticky->isActive());

        NavRoute *open = m_nav->pushModal("open", ModalOptions{}, box("o"));
        const QPoint inside = open->content()->geometry().center();
        // The click is sent straight to the layer even though it lies over the box, so the layer
        // must tell by position that it is not on the barrier.
        QTest::mouseClick(open->layer(), Qt::LeftButton, {}, inside);
        QVERIFY(open->isActive());
        QTest::mouseClick(open->layer(), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!open->isActive());
        QVERIFY(guarded->isCurrent());
        // close() does not consult the guard, so code can finish a route that the user may not
        // leave, and its value is delivered as usual.
        guarded->close("forced");
        settle();
        QCOMPARE(refusing.value(), QVariant("forced"));
    }

    void namedRoutesFallBackToAPlaceholder() {
        m_nav->setNamedRoutes({{"/pos", page("pos screen")}});
        m_nav->pushNamed("/pos");
        QVERIFY(m_nav->topRoute()->content()->objectName() == "pos screen");
        // "/profile" is not in the table set above. The push still succeeds, with a placeholder
        // that carries the requested name and whose back button pops to "/pos".
        m_nav->pushNamed("/profile");
        auto *placeholder = qobject_cast<PlaceholderPage *>(m_nav->topRoute()->content());
        QVERIFY(placeholder != nullptr);
        QCOMPARE(placeholder->name(), QString("/profile"));
        QTest::mouseClick(placeholder->findChild<QPushButton *>("placeholderBack"), Qt::LeftButton);
        QCOMPARE(m_nav->topRoute()->name(), QString("/pos"));
    }

    void navRouterPicksTheStack() {
        ResultProbe onNavigator;
        // The first argument selects the stack: true is the navigator, false the panel. The rest
        // of the test repeats push and pop on each and checks that the other side is untouched.
        NavRouter::push(true, "viewer", new QLabel("viewer"), m_nav->topRoute()->content(),
                        onNavigator.completion());
        QCOMPARE(m_nav->topRoute()->name(), QString("viewer"));
        NavRouter::pop(m_nav->topRoute()->content(), true, "seen");
        settle();
        QCOMPARE(onNavigator.value(), QVariant("seen"));
        NavRouter::pop(nullptr, true);  // nothing left to pop on the navigator
        QCOMPARE(m_nav->count(), 1);

        ResultProbe onPanel;
        NavRouter::push(false, "ledger", new QLabel("ledger"), nullptr, onPanel.completion());
        NavRouter::push(false, "entry", new QLabel("entry"));
        QCOMPARE(panel()->stack().size(), 2);
        // "entry" is popped and "ledger", which matches, stays. The next pop therefore closes
        // "ledger", and the 3 reaches the completion given when it was pushed.
        NavRouter::popUntil(nullptr, false, [](const QString &name) { return name == "ledger"; });
        QCOMPARE(panel()->stack().size(), 1);
        NavRouter::pop(nullptr, false, 3);
        settle();
        QCOMPARE(onPanel.value(), QVariant(3));
        QCOMPARE(m_nav->count(), 1);
    }

    // At 1000 wide, above the desktop limit of 950, the intro becomes the module page and the
    // callback runs without anything being popped. At 400 it goes on the panel stack and the
    // callback waits for the pop, so done reads 1, still 1, then 2.
    void pushAdaptiveWaitsForTheIntroOnlyWhenNarrow() {
        int done = 0;
        m_nav->resize(1000, 700);
        NavRouter::pushAdaptive(m_nav.get(), new IntroScreen, [&] { ++done; });
        settle();
        QCOMPARE(done, 1);
        QCOMPARE(panel()->modulePage()->name, QString("InvoiceIntroScreen"));
        QVERIFY(panel()->stack().isEmpty());

        panel()->reset();
        m_nav->resize(400, 700);
        NavRouter::pushAdaptive(m_nav.get(), new IntroScreen, [&] { ++done; });
        settle();
        QCOMPARE(done, 1);
        QCOMPARE(panel()->current()->name, QString("InvoiceIntroScreen"));
        panel()->pop();
        settle();
        QCOMPARE(done, 2);
    }

    // A destination nobody registered opens the page that says so; a registered one its
    // screen, made from its key; one of a part not built yet says which part brings it.
    void appRoutesOpenWhatTheRegistryHolds() {
        AppRoutes::gotoQrScreen(m_nav.get());
        auto *placeholder = qobject_cast<PlaceholderPage *>(m_nav->topRoute()->content());
        QVERIFY(placeholder != nullptr);
        QCOMPARE(placeholder->name(), QString("QrScreen"));
        // Two kinds of placeholder exist, and this property tells them apart: true for a
        // destination nobody registered, false for one listed as not built.
        QVERIFY(placeholder->property("unregistered").toBool());
        QVERIFY(placeholder->note().contains("AppRoutes::gotoQrScreen"));
        QCOMPARE(m_nav->topRoute()->name(), QString());  // these routes carry no name

        bool newLogin = false;
        ScreenRegistry::add<ScreenKey::BottomBar>([&](const ScreenKey::BottomBar &key) {
            newLogin = key.isNewLogin;
            return new QLabel("home shell");
        });
        // The placeholder serves only as the context for finding the navigator. The flag has to
        // travel through the key into the factory, which copies it to newLogin.
        AppRoutes().gotoBottomBar(placeholder, true);
        QVERIFY(newLogin);
        QCOMPARE(qobject_cast<QLabel *>(m_nav->topRoute()->content())->text(),
                 QString("home shell"));
        // The registry outlives this test and the factory refers to the local newLogin, so the
        // entry must not remain once the test has ended.
        ScreenRegistry::remove(QStringLiteral("BottomBar"));

        // A screen still in the not-built table says which part of the system brings it.
        for (const NotBuiltScreen &coming : ScreenRegistry::notBuilt()) {
            // The widget comes back without a parent, so the smart pointer owns it and deletes it
            // at the end of each round.
            std::unique_ptr<QWidget> page(ScreenRegistry::missing(coming.name, "test"));
            placeholder = qobject_cast<PlaceholderPage *>(page.get());
            QVERIFY(placeholder != nullptr);
            QVERIFY(!placeholder->property("unregistered").toBool());
            QCOMPARE(placeholder->note(), QStringLiteral("Coming with ") + coming.subsystem);
        }
    }

    void partyListHandsBackWhatItClosesWith() {
        ResultProbe chosen;
        AppRoutes::gotoPartyListScreen(m_nav.get(), chosen.completion());
        // NavRoute::of() finds the route from the widget inside it, so a screen can close itself
        // with a result without having been given its route.
        NavRoute::of(m_nav->topRoute()->content())->close(QVariantMap{{"name", "Asha Stores"}});
        settle();
        QCOMPARE(chosen.value().toMap().value("name"), QVariant("Asha Stores"));

        ResultProbe wentBack;
        AppRoutes::gotoPartyListScreen(m_nav.get(), wentBack.completion());
        QVERIFY(m_nav->maybePop());
        settle();
        QVERIFY(wentBack.gotNothing());
    }

    void galleryCompletesOncePushed() {
        int done = 0;
        AppRoutes::gotoGallery(m_nav.get(), GalleryType::forChat, [&] { ++done; });
        QCOMPARE(m_nav->count(), 2);
        settle();
        // The callback reports that the gallery was pushed, not that it was closed: it has run
        // once while the route is still active.
        QCOMPARE(done, 1);
        QVERIFY(m_nav->topRoute()->isActive());
    }
};

QTEST_MAIN(NavigatorTest)
#include "test_navigator.moc"
