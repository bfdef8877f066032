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
