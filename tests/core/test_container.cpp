#include <QPointer>
#include <QTest>

#include <cstdio>
#include <vector>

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

// Records its own destruction; the one made by `outer` reads `inner` while it is built.
std::vector<QString> g_destroyed;

struct Recorded {
    explicit Recorded(QString name) : m_name(std::move(name)) {}
    ~Recorded() { g_destroyed.push_back(m_name); }
    Q_DISABLE_COPY_MOVE(Recorded)
    QString m_name;
};

ProviderContainer *g_local = nullptr;
const Provider<Recorded> inner{"inner", [] { return new Recorded(QStringLiteral("inner")); }};
const Provider<Recorded> outer{"outer", [] {
                                   g_local->read(inner);
                                   return new Recorded(QStringLiteral("outer"));
                               }};
const Provider<Recorded> later{"later", [] { return new Recorded(QStringLiteral("later")); }};
// Reaches a provider that was already torn down: it is made again and goes too.
struct Reviving {
    Reviving() = default;
    ~Reviving() { g_local->read(inner); }
    Q_DISABLE_COPY_MOVE(Reviving)
};
const Provider<Reviving> reviving{"reviving"};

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

    // Newest first, and what an instance read while it was built outlives it.
    void tornDownInReverseOrderOfCreation() {
        g_destroyed.clear();
        {
            ProviderContainer container;
            g_local = &container;
            container.read(reviving);
            container.read(outer);
            container.read(later);
            QVERIFY(container.exists(inner));
        }
        g_local = nullptr;
        const std::vector<QString> expected{QStringLiteral("later"), QStringLiteral("outer"),
                                            QStringLiteral("inner"), QStringLiteral("inner")};
        QCOMPARE(g_destroyed, expected);
    }
};

// The application's container must go while the application object is destroyed,
// which only a main of its own can see.
int main(int argc, char **argv) {
    int status = 0;
    QPointer<CounterState> survivor;
    {
        QCoreApplication app(argc, argv);
        ContainerTest test;
        status = QTest::qExec(&test, argc, argv);
        survivor = appContainer().read(counterProvider);
    }
    if (survivor) {
        std::fputs("FAIL: the provider container outlived the application\n", stderr);
        return 1;
    }
    return status;
}
#include "test_container.moc"
