/*
 * Drives the connectivity guard through probes, time limits, network reports and sheet closings
 * without a real network, clock or window. The guard asks a fake resolver, which the tests answer
 * by hand, and runs on timers that move only when a test advances them. FakeSheets plays the
 * window and records each sheet opened along with the callbacks the guard passed. One slot at the
 * end uses the system resolver and timers instead.
 */
#include <QPointer>
#include <QTest>

#include <vector>

#include "core/async/TimerSource.h"
#include "core/connectivity/ConnectivityGuard.h"
#include "core/connectivity/HostResolver.h"
#include "core/connectivity/NetworkChangeMonitor.h"
#include "shared/FakeResolver.h"
#include "shared/ManualTimers.h"

using namespace std::chrono_literals;
using Answer = FakeResolver::Answer;

namespace {

// Stands in for the widgets layer: each sheet is a bare object.
struct FakeSheets {
    // The QPointer turns null when the sheet is deleted by either side, which is how open() and
    // the destructor tell a closed sheet from an open one.
    struct Shown {
        QPointer<QObject> sheet;
        std::function<void()> retry;
        std::function<void()> closed;
    };
    // Entries stay after their sheet closes, so the size counts all sheets opened so far in the
    // test.
    std::vector<Shown> shown;
    int closedByGuard = 0;
    bool windowExists = true;

    FakeSheets() = default;
    // Sheets still open when a test ends are the fake window's to delete.
    ~FakeSheets() {
        for (const Shown &entry : shown) {
            delete entry.sheet.data();
        }
    }
    // The callbacks made by sheet() capture `this`, so a copied or moved object would leave them
    // pointing at the old one.
    Q_DISABLE_COPY_MOVE(FakeSheets)

    ConnectivityGuard::Sheet sheet() {
        ConnectivityGuard::Sheet sheet;
        sheet.open = [this](std::function<void()> retry,
                            std::function<void()> closed) -> QObject * {
            // A null return tells the guard that no sheet came up, and nothing is recorded.
            if (!windowExists) {
                return nullptr;
            }
            auto *object = new QObject;
            shown.push_back({object, std::move(retry), std::move(closed)});
            return object;
        };
        sheet.close = [this](QObject *object) {
            ++closedByGuard;
            for (auto &entry : shown) {
                if (entry.sheet == object) {
                    delete object;
                    entry.closed();  // a closed sheet always reports it
                }
            }
        };
        return sheet;
    }

    // Takes the same steps as a close by the guard but leaves closedByGuard alone: the guard hears
    // `closed` without having asked for it. At least one sheet must have been shown, since back()
    // needs an entry.
    void userCloses() {
        Shown &last = shown.back();
        delete last.sheet;
        last.closed();
    }

    bool open() const { return !shown.empty() && shown.back().sheet; }
};

}  // namespace

class ConnectivityTest : public QObject {
    Q_OBJECT

    FakeResolver *m_resolver = nullptr;
    // The guard owns the resolver and the timers. These raw pointers are taken before the move and
    // are valid only until cleanup() deletes the guard.
    ManualTimers *m_timers = nullptr;
    NetworkChangeMonitor *m_network = nullptr;
    ConnectivityGuard *m_guard = nullptr;
    FakeSheets *m_sheets = nullptr;

    // One probe that the test answers at once.
    void probe(Answer answer) {
        // The look-up stays open until the test answers it, so `checking` can be seen both before
        // and after. A failed QVERIFY here leaves only this helper; the calling slot runs on.
        m_guard->check();
        QVERIFY(m_guard->checking());
        m_resolver->answerLast(answer);
        QVERIFY(!m_guard->checking());
    }

private Q_SLOTS:
    void init() {
        auto resolver = std::make_unique<FakeResolver>();
        auto timers = std::make_unique<ManualTimers>();
        m_resolver = resolver.get();
        m_timers = timers.get();
        m_network = new NetworkChangeMonitor(this);
        m_guard = new ConnectivityGuard(QStringLiteral("localhost"), std::move(resolver),
                                        std::move(timers), m_network, this);
        m_sheets = new FakeSheets;
        m_guard->setSheet(m_sheets->sheet());
    }

    void cleanup() {
        // The guard goes first, because it holds the monitor and callbacks into m_sheets. Deleting
        // these children by hand also takes them off the test object, so they are not deleted
        // twice.
        delete m_guard;
        delete m_network;
        delete m_sheets;
    }

    void probeOutcomes_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("online");
        QTest::newRow("an address") << int(Answer::Address) << true;
        QTest::newRow("no address") << int(Answer::NoAddress) << false;
        QTest::newRow("empty address") << int(Answer::NullAddress) << false;
        QTest::newRow("not found") << int(Answer::NotFound) << false;
    }
    void probeOutcomes() {
        QFETCH(int, answer);
        QFETCH(bool, online);
        // One failure comes first, so that an address has to bring the count back from 1 to 0,
        // while any other answer takes it to 2.
        probe(Answer::NotFound);
        probe(Answer(answer));
        QCOMPARE(m_guard->failCount(), online ? 0 : 2);
        QCOMPARE(m_resolver->lookups().back().name, QStringLiteral("localhost"));
    }

    void startingOfflineOpensTheSheetOnTheSecondFailureAndASuccessClosesIt() {
        m_guard->start();
        QCOMPARE(m_resolver->lookups().size(), 1u);  // the first probe runs at once
        m_resolver->answerLast(Answer::NotFound);
        QCOMPARE(m_guard->failCount(), 1);
        QVERIFY(!m_guard->sheetVisible());

        m_timers->advance(5s);
        QCOMPARE(m_resolver->lookups().size(), 2u);
        m_resolver->answerLast(Answer::NotFound);
        QVERIFY(m_guard->sheetVisible());
        QVERIFY(m_sheets->open());
        QCOMPARE(m_guard->sheetRoute(), m_sheets->shown.back().sheet.data());
        // The generation moves on at both ends of a sheet's life: 0 before, 1 once it is open and
        // 2 after it closes.
        QCOMPARE(m_guard->sheetGeneration(), 1u);

        // Retry while still offline keeps the one sheet.
        m_sheets->shown.back().retry();
        m_resolver->answerLast(Answer::NotFound);
        QCOMPARE(m_sheets->shown.size(), 1u);
        QVERIFY(m_sheets->open());

        m_timers->advance(5s);
        m_resolver->answerLast(Answer::Address);
        QVERIFY(!m_guard->sheetVisible());
        QVERIFY(!m_sheets->open());
        QCOMPARE(m_sheets->closedByGuard, 1);
        QVERIFY(!m_guard->dismissedByUser());  // the guard's own close is not the user's
        QCOMPARE(m_guard->sheetGeneration(), 2u);
        QCOMPARE(m_guard->sheetRoute(), nullptr);
    }

    // The failure count goes 0, 1, 0, 1 and never reaches the 2 that opens a sheet.
    void oneFailureBetweenGoodProbesOpensNothing() {
        probe(Answer::Address);
        probe(Answer::NotFound);
        probe(Answer::Address);
        probe(Answer::NotFound);
        QVERIFY(m_sheets->shown.empty());
        QCOMPARE(m_guard->failCount(), 1);
    }

    void aUserCloseHoldsUntilTheNextSuccess() {
        probe(Answer::NotFound);
        probe(Answer::NotFound);
        QVERIFY(m_sheets->open());
        m_sheets->userCloses();
        QVERIFY(m_guard->dismissedByUser());
        QVERIFY(!m_guard->sheetVisible());

        // These bring the count to four failures in a row, yet the user's close still holds the
        // sheet back.
        probe(Answer::NotFound);
        probe(Answer::NotFound);
        QCOMPARE(m_sheets->shown.size(), 1u);  // not reopened

        probe(Answer::Address);
        QVERIFY(!m_guard->dismissedByUser());
        QCOMPARE(m_sheets->closedByGuard, 0);  // nothing was open to close
        // The success also reset the count, so it again takes two failures: the first opens
        // nothing, the second opens sheet number two.
        probe(Answer::NotFound);
        QCOMPARE(m_sheets->shown.size(), 1u);
        probe(Answer::NotFound);
        QCOMPARE(m_sheets->shown.size(), 2u);
        QVERIFY(m_sheets->open());
    }

    void aProbeInFlightIsNotDoubled() {
        m_guard->start();
        m_guard->start();  // no second timer or subscription
        m_guard->check();
        // A network report during a probe starts no second look-up.
        m_network->report(1, 2);
        QCOMPARE(m_resolver->lookups().size(), 1u);

        m_resolver->answerLast(Answer::Address);
        m_network->report(1, 3);
        QCOMPARE(m_resolver->lookups().size(), 2u);
        m_resolver->answerLast(Answer::Address);
        m_network->report(1, 3);  // the same event again: dropped
        QCOMPARE(m_resolver->lookups().size(), 2u);
        // Only the first number differs from the last report, and that is enough to start a probe.
        m_network->report(3, 3);
        QCOMPARE(m_resolver->lookups().size(), 3u);
        m_resolver->answerLast(Answer::Address);

        m_timers->advance(5s);  // one tick, one probe
        QCOMPARE(m_resolver->lookups().size(), 4u);
    }

    // The limit is 4 s and the tick 5 s. The first probe times out at 4 s, the next starts at 5 s
    // and times out at 9 s, before the tick at 10 s.
    void anAnswerAfterTheTimeLimitIsIgnored() {
        m_guard->start();
        m_timers->advance(3999ms);
        QVERIFY(m_guard->checking());
        m_timers->advance(1ms);
        QVERIFY(!m_guard->checking());
        QCOMPARE(m_guard->failCount(), 1);
        QVERIFY(m_resolver->lookups().front().aborted);

        m_resolver->answer(0, Answer::Address);  // too late to count
        QCOMPARE(m_guard->failCount(), 1);

        m_timers->advance(1s);  // the next tick starts a new probe
        QCOMPARE(m_resolver->lookups().size(), 2u);
        // The guard has to tell its look-ups apart: an answer to the first must not end the
        // second.
        m_resolver->answer(0, Answer::Address);  // the old answer again, during the new probe
        QVERIFY(m_guard->checking());
        m_timers->advance(4s);  // the new one times out as well: the sheet comes
        QCOMPARE(m_guard->failCount(), 2);
        QVERIFY(m_guard->sheetVisible());
    }

    void withoutAWindowTheNextFailureTriesAgain() {
        m_sheets->windowExists = false;
        probe(Answer::NotFound);
        probe(Answer::NotFound);
        QVERIFY(!m_guard->sheetVisible());
        // An attempt that opened nothing does not move the generation. The count is already past
        // the threshold, so a single further failure opens the sheet.
        QCOMPARE(m_guard->sheetGeneration(), 0u);
        m_sheets->windowExists = true;
        probe(Answer::NotFound);
        QVERIFY(m_guard->sheetVisible());
    }

    void theSystemResolverFindsLocalhost() {
        // This guard is never started, so check() makes its only probe, and it runs without a
        // network monitor.
        ConnectivityGuard guard(QStringLiteral("localhost"), HostResolver::makeSystem(),
                                TimerSource::makeSystem(), nullptr);
        guard.check();
        QVERIFY(guard.checking());  // the look-up never answers on the caller's stack
        // The wait is a little longer than the 4 s limit, so a look-up that times out also ends
        // it. The failure count below then tells a timeout from an answer.
        QTRY_VERIFY_WITH_TIMEOUT(!guard.checking(), 4500);
        QCOMPARE(guard.failCount(), 0);
    }
};

QTEST_GUILESS_MAIN(ConnectivityTest)
#include "test_connectivity.moc"
