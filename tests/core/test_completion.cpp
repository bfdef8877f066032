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

    // A copy is the same completion, not one wrapped in another.
    void copiesKeepTheirContext() {
        int calls = 0;
        auto *context = new QObject;
        Completion<int> original(context, [&](int) { ++calls; });
        Completion<int> copy = original;
        auto captured = [original]() { original(1); };
        Completion<> plain([&] { ++calls; });
        Completion<> plainCopy = plain;
        copy(1);
        captured();
        plainCopy();
        delete context;
        copy(1);
        captured();
        QCOMPARE(calls, 3);
    }
};

QTEST_GUILESS_MAIN(CompletionTest)
#include "test_completion.moc"
