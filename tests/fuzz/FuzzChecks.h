#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Differential checks of the reply readers: every fast way of reading a text (the on-demand
// decode, the row readers on one thread, in runs on several threads, with rows kept, in
// place) must give what the tree parser alone gives, and that must be nlohmann's tree or
// no JSON. A disagreement is printed and aborts, so that libFuzzer keeps the input.
namespace fuzzchecks {

void checkDecode(std::string_view text);
void checkStockRows(std::string_view text);
void checkBillRows(std::string_view text);
void checkProductRows(std::string_view text);

inline std::string_view textOf(const std::uint8_t *data, std::size_t size) {
    return std::string_view(reinterpret_cast<const char *>(data), size);
}

}  // namespace fuzzchecks
