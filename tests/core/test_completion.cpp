#include <QTest>

#include "core/async/Completion.h"

class CompletionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void skippedOnceTheContextIsGone() {
        int calls = 0;
        auto *context = new QObject;
        Completion<bool> done(context, [&](bool) { ++calls; });
        done(true);
        delete context;
        done(true);
        QCOMPARE(calls, 1);
    }

    void withoutContextAlwaysRunsAndEmptyDoesNothing() {
        int calls = 0;
        Completion<void> free([&] { ++calls; });
        free();
        Completion<int> empty;
        empty(3);
        QVERIFY(!empty);
        QCOMPARE(calls, 1);
    }

    void copiesAndMovesKeepTheContextGuard() {
        int calls = 0;
        auto *context = new QObject;
        Completion<int> done(context, [&](int) { ++calls; });
        Completion<int> copy = done;  // from a non-const lvalue
        Completion<int> moved = std::move(copy);
        Completion<void> plain([&] { ++calls; });
        Completion<void> plainCopy = plain;
        moved(1);
        plainCopy();
        delete context;
        moved(2);
        QCOMPARE(calls, 2);
    }

    void copiesOfAHeldCompletionRunTheSameFunction() {
        int calls = 0;
        auto *context = new QObject;
        Completion<void> done(context, [&] { ++calls; });
        Completion<int> withValue([&](int value) { calls += value; });
        // Lambdas that hold a completion are copied around; a copy must not wrap the original.
        auto holder = [done, withValue] {
            done();
            withValue(10);
        };
        std::function<void()> stored = holder;
        std::function<void()> again = stored;
        again();
        QCOMPARE(calls, 11);
        delete context;
        again();
        QCOMPARE(calls, 21);  // the guarded one is skipped now, the free one still runs
    }

    // Copies and moves of a completion, const ones too (a lambda capture is const),
    // are the same completion, not a wrapper around it.
    void copiesAndMovesStayOneCompletion() {
        int calls = 0;
        auto *context = new QObject;
        const Completion<int> done(context, [&](int) { ++calls; });
        Completion<int> moved(std::move(done));
        Completion<int> copy = moved;
        const auto later = [copy] { copy(1); };
        auto movedLater = std::move(later);
        movedLater();
        QCOMPARE(calls, 1);
        delete context;
        movedLater();
        QCOMPARE(calls, 1);

        const Completion<void> plain([&] { ++calls; });
        Completion<void> plainMoved(std::move(plain));
        plainMoved();
        QCOMPARE(calls, 2);
    }
};

QTEST_GUILESS_MAIN(CompletionTest)
#include "test_completion.moc"
