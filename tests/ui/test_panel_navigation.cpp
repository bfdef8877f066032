/*
 * Checks how the panel provider stacks pages over a module page, and what each way of removing
 * them does to results, widths, companions and screens. Each test builds its own provider, drives
 * it with direct calls and reads the new state back at once. Completions, screen deletion and the
 * changed signal arrive later, so the tests call settle() before checking those. Debounce timing
 * comes from a clock held in the test object, which a test moves forward by hand.
 */
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include "support/ResultProbe.h"
#include "ui/PanelNavigationProvider.h"

namespace {
// None of the three declares Q_OBJECT, so their meta-object is QWidget's. Adding the macro would
// take away what sameNameWithAnotherScreenTypeIsKept relies on.
class SettleAmount : public QWidget {};
class LedgerScreen : public QWidget {};
class IntroScreen : public QWidget {};
}  // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills a table first, and its
// partner then runs once per row, reading the columns with QFETCH.
class PanelNavigationTest : public QObject {
    Q_OBJECT

private:
    // Counted in microseconds, so 600'000 is 600 ms. Tests add to it instead of waiting, which
    // makes gaps such as 599.999 ms exact.
    std::int64_t m_now = 0;

    // The clock lambda captures this and reads m_now when it is called, so later additions reach a
    // provider that already exists. Resetting m_now here gives each provider the same starting
    // time.
    std::unique_ptr<PanelNavigationProvider> makeProvider() {
        auto provider = std::make_unique<PanelNavigationProvider>();
        m_now = 1'000'000;
        provider->setClock([this] { return m_now; });
        return provider;
    }

private Q_SLOTS:
    // Runs after each test and each data row, so deferred work left by one does not spill into the
    // next.
    void cleanup() { settle(); }

    // The rows pin the edge of the window: a gap of 599'999 is still inside it, 600'000 is already
    // outside. In the last row the pop ends the window early, so a push 1 ms later is accepted and
    // leaves one page.
    void debounceKeepsOnePushWithin600ms_data() {
        QTest::addColumn<std::int64_t>("gapMicros");
        QTest::addColumn<bool>("popBetween");
        QTest::addColumn<int>("pages");
        QTest::newRow("599 ms") << std::int64_t(599'000) << false << 1;
        QTest::newRow("599.999 ms") << std::int64_t(599'999) << false << 1;
        QTest::newRow("600 ms") << std::int64_t(600'000) << false << 2;
        QTest::newRow("pop between") << std::int64_t(1'000) << true << 1;
    }
    void debounceKeepsOnePushWithin600ms() {
        QFETCH(std::int64_t, gapMicros);
        QFETCH(bool, popBetween);
        QFETCH(int, pages);
        auto panel = makeProvider();
        ResultProbe first;
        ResultProbe second;
        panel->push("settlement", new SettleAmount, first.completion());
        if (popBetween) {
            panel->pop();
        }
        m_now += gapMicros;
        // QPointer turns null when the widget is deleted, so the test can ask about the screen
        // afterwards without touching freed memory.
        QPointer<QWidget> again = new SettleAmount;
        panel->push("settlement", again, second.completion());
        QCOMPARE(panel->stack().size(), pages);
        settle();
        // One page alone does not prove the push was ignored: in the "pop between" row the count
        // is also 1, because the first page left and the second was accepted.
        const bool ignored = !popBetween && pages == 1;
        // An ignored push answers nothing at once and drops its screen.
        QCOMPARE(second.calls(), ignored ? 1 : 0);
        QCOMPARE(again.isNull(), ignored);
    }

    // Times after the first push are 0, 400'000 and 600'000. The third push is only 200'000 after
    // the ignored one, so if an ignored push restarted the window it would be dropped and the
    // stack would hold 1 page, not 2.
    void ignoredPushDoesNotMoveTheDebounceWindow() {
        auto panel = makeProvider();
        panel->push("settlement", new SettleAmount);
        m_now += 400'000;
        panel->push("settlement", new SettleAmount);  // ignored
        m_now += 200'000;                             // 600 ms after the accepted one
        panel->push("settlement", new SettleAmount);
        QCOMPARE(panel->stack().size(), 2);
    }

    void sameNameWithAnotherScreenTypeIsKept() {
        auto panel = makeProvider();
        panel->push("settlement", new SettleAmount);
        // The clock has not moved and the name is the same, so only the different screen type gets
        // this push past the debounce.
        panel->push("settlement", new LedgerScreen);
        QCOMPARE(panel->stack().size(), 2);
        // Told apart by their C++ type, though neither declares Q_OBJECT.
        QCOMPARE(panel->stack().at(0).screen->metaObject()->className(), "QWidget");
        QVERIFY(panel->stack().at(0).key != panel->stack().at(1).key);
    }

    // Each row names one way to remove the page and the value its opener should get. Only
    // pop(value) carries one, 42; the others deliver an invalid QVariant, yet they still have to
    // answer.
    void resultReachesTheOpenerOnEveryRemoval_data() {
        QTest::addColumn<QString>("removal");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("pop(value)") << "pop(value)" << QVariant(42);
        QTest::newRow("pop()") << "pop()" << QVariant();
        QTest::newRow("reset") << "reset" << QVariant();
        QTest::newRow("setRoot") << "setRoot" << QVariant();
        QTest::newRow("popUntil") << "popUntil" << QVariant();
        QTest::newRow("closeModule") << "closeModule" << QVariant();
        QTest::newRow("pushToMaster") << "pushToMaster" << QVariant();
        QTest::newRow("currentIndex") << "currentIndex" << QVariant();
        QTest::newRow("back") << "back" << QVariant();
    }
    void resultReachesTheOpenerOnEveryRemoval() {
        QFETCH(QString, removal);
        QFETCH(QVariant, expected);
        auto panel = makeProvider();
        panel->setRoot(new LedgerScreen, "ledger", 1);
        ResultProbe probe;
        QPointer<QWidget> screen = new SettleAmount;
        panel->push("settlement", screen, probe.completion());
        settle();
        QCOMPARE(probe.calls(), 0);

        if (removal == "pop(value)") {
            panel->pop(42);
        } else if (removal == "pop()") {
            panel->pop();
        } else if (removal == "reset") {
            panel->reset();
        } else if (removal == "setRoot") {
            panel->setRoot(new LedgerScreen, "ledger");
        } else if (removal == "popUntil") {
            // The predicate accepts no page, so popUntil empties the stack instead of stopping at
            // one.
            panel->popUntil([](const PanelPage &) { return false; });
        } else if (removal == "closeModule") {
            panel->closeModule();
        } else if (removal == "pushToMaster") {
            panel->pushToMaster(new IntroScreen);
        } else if (removal == "currentIndex") {
            panel->setCurrentIndex(0);
        } else if (removal == "back") {
            QVERIFY(panel->back());
        }
        QVERIFY(panel->stack().isEmpty());
        // Delivered on a later turn, never inside the call that removed the page.
        QCOMPARE(probe.calls(), 0);
        settle();
        // Exactly one call matters here: zero would leave the opener waiting, two would answer it
        // twice.
        QCOMPARE(probe.calls(), 1);
        QCOMPARE(probe.value(), expected);
        QVERIFY2(screen.isNull(), "a removed page's screen is deleted");
    }

    // back() takes one step per call: first the pushed page, then the intro covering the root,
    // then the root itself. With nothing left it returns false and emits no change.
    void backWalksPagesThenModuleHistory() {
        auto panel = makeProvider();
        QPointer<QWidget> a = new LedgerScreen;
        panel->setRoot(a, "ledger", 1);
        panel->pushToMaster(new IntroScreen);
        // pushToMaster was given neither name nor module. The page still has a name of its own and
        // the root's module, 1, while the root it covers moves into the history.
        QCOMPARE(panel->modulePage()->name, QString("InvoiceIntroScreen"));
        QCOMPARE(panel->modulePage()->module, std::optional<int>(1));
        QCOMPARE(panel->masterHistory().size(), 1);
        panel->push("page", new SettleAmount);

        QVERIFY(panel->back());
        QVERIFY(panel->stack().isEmpty());
        QCOMPARE(panel->modulePage()->name, QString("InvoiceIntroScreen"));

        QVERIFY(panel->back());
        QCOMPARE(panel->modulePage()->screen.data(), a.data());
        QVERIFY(panel->masterHistory().isEmpty());

        QVERIFY(panel->back());
        QVERIFY(!panel->modulePage());
        QVERIFY(!panel->canGoBack());

        // The earlier steps still have a changed signal pending. Settling before the spy exists
        // keeps it out of the count below.
        settle();
        QSignalSpy changed(panel.get(), &PanelNavigationProvider::changed);
        QVERIFY(!panel->back());
        settle();
        QCOMPARE(changed.count(), 0);
        QVERIFY(a.isNull());
    }

    // With an intro of the same type already showing, the second one is deleted, the first stays
    // in place, nothing enters the history and no change is signalled.
    void pushToMasterOfTheSameIntroTypeChangesNothing() {
        auto panel = makeProvider();
        QPointer<QWidget> intro = new IntroScreen;
        panel->pushToMaster(intro);
        settle();
        QSignalSpy changed(panel.get(), &PanelNavigationProvider::changed);
        QPointer<QWidget> second = new IntroScreen;
        panel->pushToMaster(second);
        settle();
        QCOMPARE(changed.count(), 0);
        QCOMPARE(panel->modulePage()->screen.data(), intro.data());
        QVERIFY(second.isNull());
        QVERIFY(panel->masterHistory().isEmpty());
    }

    // Repeating setRoot with the same name leaves the first screen in place while no page is
    // pushed. Once a page is open, the same call clears the stack and installs the new screen.
    void setRootWithTheCurrentModuleIsANoOpOnlyWithAnEmptyStack() {
        auto panel = makeProvider();
        QPointer<QWidget> first = new LedgerScreen;
        panel->setRoot(first, "ledger", 1);
        settle();
        QSignalSpy changed(panel.get(), &PanelNavigationProvider::changed);
        panel->setRoot(new LedgerScreen, "ledger");
        settle();
        QCOMPARE(changed.count(), 0);
        QCOMPARE(panel->modulePage()->screen.data(), first.data());

        panel->push("page", new SettleAmount);
        QPointer<QWidget> replacement = new LedgerScreen;
        panel->setRoot(replacement, "ledger");
        QVERIFY(panel->stack().isEmpty());
        QCOMPARE(panel->modulePage()->screen.data(), replacement.data());
        // No module given: the one of the page it replaces carries on.
        QCOMPARE(panel->modulePage()->module, std::optional<int>(1));
        settle();
        QVERIFY(first.isNull());
    }

    // Actions are looked up by page name. popUntil removes the page without running its action,
    // while two pops run them from the top page down: refresh first, then closeScan and
    // stopListening.
    void popActionsRunOnPopButNotOnPopUntil() {
        auto panel = makeProvider();
        QStringList calls;
        panel->setPopAction("NewInvoiceTab", [&] {
            calls << "closeScan"
                  << "stopListening";
        });
        panel->setPopAction("barvin_view", [&] { calls << "refresh"; });

        panel->push("NewInvoiceTab", new SettleAmount);
        panel->popUntil([](const PanelPage &) { return false; });
        QVERIFY(calls.isEmpty());

        // Same name, same type and an unmoved clock: this push is accepted because the popUntil
        // above ended the debounce window.
        panel->push("NewInvoiceTab", new SettleAmount);
        panel->push("barvin_view", new LedgerScreen);
        panel->pop();
        panel->pop();
        QCOMPARE(calls, QStringList({"refresh", "closeScan", "stopListening"}));
    }

    // The accepted page itself stays: from a, b, c the call removes c and b, then stops at a,
    // leaving one page.
    void popUntilStopsAtTheAcceptedPage() {
        auto panel = makeProvider();
        panel->push("a", new SettleAmount);
        panel->push("b", new LedgerScreen);
        panel->push("c", new IntroScreen);
        panel->popUntil([](const PanelPage &page) { return page.name == "a"; });
        QCOMPARE(panel->stack().size(), 1);
        QCOMPARE(panel->current()->name, QString("a"));
        // popUntil clears the debounce key too.
        panel->push("a", new SettleAmount);
        QCOMPARE(panel->stack().size(), 2);
    }

    // A width is stored with a page and read from the top one. The second page therefore starts
    // with none, and popping it brings back the 500 set on the first.
    void paneWidthsBelongToTheirPage() {
        auto panel = makeProvider();
        auto *first = new SettleAmount;
        panel->push("first", first);
        panel->setMasterPaneWidth(500);
        QCOMPARE(panel->masterPaneWidth(), std::optional<qreal>(500));
        panel->push("second", new LedgerScreen);
        QCOMPARE(panel->masterPaneWidth(), std::nullopt);
        // The first page is covered at this point, so its detail width changes while the value
        // read from the top page stays empty. The 380 shows up only after the pop.
        QVERIFY(panel->setDetailWidthFor(first));
        QCOMPARE(panel->detailPaneFixedWidth(), std::nullopt);
        panel->pop();
        QCOMPARE(panel->masterPaneWidth(), std::optional<qreal>(500));
        QCOMPARE(panel->detailPaneFixedWidth(), std::optional<qreal>(380));
        LedgerScreen stranger;  // never handed in, so the test keeps it
        QVERIFY(!panel->setDetailWidthFor(&stranger));
    }

    // A detail width set while the stack is empty is hidden by a push and does not return after
    // the pop. The other rows set it again on the empty stack, then check that their own call
    // clears it too.
    void emptyStackDetailWidthLastsUntilTheStackEmptiesAgain_data() {
        QTest::addColumn<QString>("clearer");
        QTest::newRow("pop to empty") << "pop";
        QTest::newRow("setRoot") << "setRoot";
        QTest::newRow("pushToMaster") << "pushToMaster";
        QTest::newRow("reset") << "reset";
    }
    void emptyStackDetailWidthLastsUntilTheStackEmptiesAgain() {
        QFETCH(QString, clearer);
        auto panel = makeProvider();
        panel->setDetailPaneFixedWidth();
        QCOMPARE(panel->detailPaneFixedWidth(), std::optional<qreal>(380));
        panel->push("page", new SettleAmount);
        QCOMPARE(panel->detailPaneFixedWidth(), std::nullopt);
        if (clearer == "pop") {
            panel->pop();
        } else {
            panel->pop();
            QCOMPARE(panel->detailPaneFixedWidth(), std::nullopt);
            panel->setDetailPaneFixedWidth();
            if (clearer == "setRoot") {
                panel->setRoot(new LedgerScreen);
            } else if (clearer == "pushToMaster") {
                panel->pushToMaster(new IntroScreen);
            } else {
                panel->reset();
            }
        }
        QCOMPARE(panel->detailPaneFixedWidth(), std::nullopt);
    }

    // A page has at most one companion: setting another replaces and deletes the first, and
    // popping the owner deletes the one it still has.
    void companionBelongsToItsOwner() {
        auto panel = makeProvider();
        panel->setRoot(new LedgerScreen, "pos", 6);
        auto *owner = new SettleAmount;
        panel->push("NewInvoiceTab", owner);
        QVERIFY(!panel->hasMasterCompanion(owner));
        QPointer<QWidget> firstList = new LedgerScreen;
        QVERIFY(panel->setMasterCompanion(owner, firstList));
        QPointer<QWidget> secondList = new LedgerScreen;
        QVERIFY(panel->setMasterCompanion(owner, secondList));
        QVERIFY(panel->hasMasterCompanion(owner));
        const PanelPage page = *panel->current();
        QCOMPARE(page.companion->name, QString("master_companion"));
        QCOMPARE(page.companion->module, std::nullopt);  // the owner was pushed without one
        QVERIFY(!page.companion->result);
        IntroScreen stranger;  // never handed in, so the test keeps it
        QVERIFY(!panel->setMasterCompanion(&stranger, new LedgerScreen));
        settle();
        QVERIFY(firstList.isNull());
        panel->pop();
        settle();
        QVERIFY(secondList.isNull());
    }

    // With nothing open, index 3 is refused and the index stays 0. With pages open, setting index
    // 0 clears the stack and the module page but keeps the covered root in the history.
    void currentIndexNeedsSomethingOpen() {
        auto panel = makeProvider();
        panel->setCurrentIndex(3);
        QCOMPARE(panel->currentIndex(), 0);
        panel->setMasterPaneWidth(300);
        panel->setRoot(new LedgerScreen, "ledger", 1);
        panel->pushToMaster(new IntroScreen);
        panel->push("page", new SettleAmount);
        panel->setCurrentIndex(0);
        QVERIFY(panel->stack().isEmpty());
        QVERIFY(!panel->modulePage());
        QCOMPARE(panel->masterHistory().size(), 1);  // the history stays
        QCOMPARE(panel->tabs().size(), 1);
    }

    void manyChangesInOneTurnNotifyOnce() {
        auto panel = makeProvider();
        QSignalSpy changed(panel.get(), &PanelNavigationProvider::changed);
        for (int i = 0; i < 10; ++i) {
            // The names 0 to 9 differ, so the debounce drops none of these pushes although the
            // clock stands still.
            panel->push(QString::number(i), new SettleAmount);
        }
        QCOMPARE(changed.count(), 0);
        settle();
        QCOMPARE(changed.count(), 1);
        panel->pop();
        panel->setMasterPaneWidth(10);
        settle();
        QCOMPARE(changed.count(), 2);
    }

    // Removing from an empty panel must stay silent, or listeners would refresh for a state that
    // did not change.
    void emptyOperationsDoNotNotify() {
        auto panel = makeProvider();
        QSignalSpy changed(panel.get(), &PanelNavigationProvider::changed);
        panel->pop();
        panel->closeModule();
        QVERIFY(!panel->back());
        settle();
        QCOMPARE(changed.count(), 0);
    }
};

// The test classes need a QApplication, which QTEST_MAIN creates when Qt Widgets is in use. The
// .moc include below is needed because a Q_OBJECT class is defined in a source file.
QTEST_MAIN(PanelNavigationTest)
#include "test_panel_navigation.moc"
