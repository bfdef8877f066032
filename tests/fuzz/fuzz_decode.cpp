/*
 * Passes each libFuzzer input to checkDecode; returning means the readings agreed.
 */
#include "FuzzChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    fuzzchecks::checkDecode(fuzzchecks::textOf(data, size));
    return 0;
}
