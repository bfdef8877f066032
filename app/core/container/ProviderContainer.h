#pragma once

#include <QObject>

#include <functional>
#include <unordered_map>

// A process-wide definition of one state object: its name and how to make the
// single instance. Each subsystem defines its own next to its state class, e.g.
//   inline const Provider<CommonProvider> commonProvider{"commonProvider"};
template <class T>
struct Provider {
    const char *name;
    std::function<T *()> create = [] { return new T(); };
};

// Holds the one instance of every provider. An instance is made on its first read
// and lives until the process ends: reply handlers that finish after their screen
// closed still find it, and nothing ever replaces or disposes it.
class ProviderContainer final {
    Q_DISABLE_COPY_MOVE(ProviderContainer)
public:
    ProviderContainer() = default;

    template <class T>
    T *read(const Provider<T> &provider) {
        auto it = m_instances.find(&provider);
        if (it == m_instances.end()) {
            it = m_instances.emplace(&provider, static_cast<QObject *>(provider.create())).first;
        }
        return static_cast<T *>(it->second);
    }

    // Like read, and calls rebuild whenever the instance emits changed(), for as
    // long as the context lives.
    template <class T, class F>
    T *watch(const Provider<T> &provider, QObject *context, F rebuild) {
        T *instance = read(provider);
        QObject::connect(instance, &T::changed, context, std::move(rebuild));
        return instance;
    }

    template <class T>
    bool exists(const Provider<T> &provider) const {
        return m_instances.count(&provider) != 0;
    }

private:
    // Never deleted: the instances live as long as the process.
    std::unordered_map<const void *, QObject *> m_instances;
};

// The single container, made on first use and kept until the process ends.
ProviderContainer &appContainer();
