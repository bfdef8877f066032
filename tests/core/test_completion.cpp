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

    void copiesShareTheGuard() {
        int calls = 0;
        auto *context = new QObject;
        Completion<int> done(context, [&](int) { ++calls; });
        Completion<int> copy = done;  // a non-const lvalue: must copy, not wrap
        Completion<> plain([&] { ++calls; });
        Completion<> plainCopy = plain;
        copy(1);
        plainCopy();
        delete context;
        copy(2);
        QCOMPARE(calls, 2);
    }
};

QTEST_GUILESS_MAIN(CompletionTest)
#include "test_completion.moc"
