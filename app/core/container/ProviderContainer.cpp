#include "core/container/ProviderContainer.h"

#include <QCoreApplication>

void ProviderContainer::clear() {
    while (!m_order.empty()) {
        Entry entry = std::move(m_order.back());
        m_order.pop_back();
        m_instances.erase(entry.provider);
        entry.instance.reset();
    }
}

namespace {

std::unique_ptr<ProviderContainer> &slot() {
    static std::unique_ptr<ProviderContainer> container;
    return container;
}

void tearDown() {
    if (auto &container = slot()) {
        container->clear();
        container.reset();
    }
}

}  // namespace

ProviderContainer &appContainer() {
    auto &container = slot();
    if (!container) {
        container = std::make_unique<ProviderContainer>();
        // Runs first thing in the application object's destructor, while the event
        // dispatcher, the fonts and the network stack still exist.
        qAddPostRoutine(tearDown);
    }
    return *container;
}
