#include <QTest>

#include "core/Completion.h"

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
};

QTEST_GUILESS_MAIN(CompletionTest)
#include "test_completion.moc"
