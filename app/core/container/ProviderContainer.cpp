#include "core/container/ProviderContainer.h"

ProviderContainer &appContainer() {
    // Deliberately never destroyed: providers outlive every screen and handler.
    static auto *container = new ProviderContainer();
    return *container;
}
