#include "components/HeaderServices.h"

HeaderServices &HeaderServices::current() {
    static HeaderServices services;
    return services;
}

void HeaderServices::install(HeaderServices services) {
    current() = std::move(services);
}
