#include <QTest>

#include "core/container/ProviderContainer.h"

namespace {

int g_created = 0;

class CounterState final : public QObject {
    Q_OBJECT
public:
    CounterState() { ++g_created; }
    void bump() {
        ++value;
        Q_EMIT changed();
    }
    int value = 0;
Q_SIGNALS:
    void changed();
};

const Provider<CounterState> counterProvider{"counterProvider"};
const Provider<CounterState> otherProvider{"otherProvider"};

}  // namespace

class ContainerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void createdOnceOnFirstRead() {
        QVERIFY(!appContainer().exists(counterProvider));
        QCOMPARE(g_created, 0);
        CounterState *a = appContainer().read(counterProvider);
        CounterState *b = appContainer().read(counterProvider);
        QCOMPARE(a, b);
        QCOMPARE(g_created, 1);
        // Another provider of the same class is its own instance.
        QVERIFY(appContainer().read(otherProvider) != a);
        QCOMPARE(g_created, 2);
    }

    void outlivesTheScreenThatWatched() {
        int rebuilds = 0;
        {
            QObject screen;
            appContainer().watch(counterProvider, &screen, [&] { ++rebuilds; });
            appContainer().read(counterProvider)->bump();
            QCOMPARE(rebuilds, 1);
        }
        // The screen is gone: no rebuild, and a late handler still finds the same state.
        CounterState *state = appContainer().read(counterProvider);
        state->bump();
        QCOMPARE(rebuilds, 1);
        QCOMPARE(state->value, 2);
    }
};

QTEST_GUILESS_MAIN(ContainerTest)
#include "test_container.moc"
