/*
 * Emits the one instantiation that the header's extern declarations refer to.
 */
#include "JsonInstances.h"

template class nlohmann::basic_json<nlohmann::ordered_map>;
template class nlohmann::detail::serializer<nlohmann::ordered_json>;
