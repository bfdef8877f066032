#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

// A process-wide definition of one shared object: its name and how to make the
// single instance. Each subsystem defines its own next to its class, e.g.
//   inline const Provider<CommonProvider> commonProvider{"commonProvider"};
// The instance may be any class; QObjects must be made without a parent, since the
// container owns them.
template <class T>
struct Provider {
    const char *name;
    std::function<T *()> create = [] { return new T(); };
};

// Holds the one instance of every provider: the one way shared state is reached. An
// instance is made on its first read and lives until the container is torn down, so
// reply handlers that finish after their screen closed still find it. Teardown destroys
// the instances in reverse order of creation: what an instance made or read while it
// was being built outlives it.
class ProviderContainer final {
    Q_DISABLE_COPY_MOVE(ProviderContainer)
public:
    ProviderContainer() = default;
    ~ProviderContainer() { clear(); }

    template <class T>
    T *read(const Provider<T> &provider) {
        if (auto it = m_instances.find(&provider); it != m_instances.end()) {
            return static_cast<T *>(it->second);
        }
        // Entered after creation: the objects the new one reads while it is built come
        // first and so are destroyed after it.
        T *instance = provider.create();
        m_instances.emplace(&provider, instance);
        m_order.push_back(
            {&provider, Owned(instance, [](void *p) { delete static_cast<T *>(p); })});
        return instance;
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

    // Destroys every instance, the newest first. An instance read again while this
    // runs (a destructor that reaches another provider) is made again and destroyed
    // in turn.
    void clear();

private:
    using Owned = std::unique_ptr<void, void (*)(void *)>;
    struct Entry {
        const void *provider;
        Owned instance;
    };
    std::unordered_map<const void *, void *> m_instances;
    std::vector<Entry> m_order;
};

// The single container, made on first use. It is torn down while the application
// object is being destroyed (a Qt post routine), before Qt itself goes; a read after
// that starts a new one, torn down at process exit.
ProviderContainer &appContainer();
