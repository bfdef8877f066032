/*
 * Builds an invoice number from a bill's prefix and id. The Json overload goes straight to the
 * general joined template, while the NodeFields overload first tries to assemble the bytes in a
 * fixed buffer and falls back to joined for whatever that cannot hold or format.
 */
#include "InvoiceNumber.h"

#include <array>
#include <charconv>
#include <cstring>

#include "models/rules/Converters.h"

namespace {

template <class Bill>
QString joined(const Bill &bill) {
    QString number;
    for (const char *key : {"invoice_prefix", "invoice_id"}) {
        const auto &part = rules::valueAt(bill, key);
        if (!part.is_null()) {
            number += rules::textForm(part);
        }
    }
    return number;
}

}  // namespace

QString InvoiceNumber::join(const rules::Json &bill) {
    return joined(bill);
}

QString InvoiceNumber::join(const rules::NodeFields &bill) {
    // A row's prefix is a text and its number a whole number or a text: their bytes are
    // joined first, so the number is made once.
    std::array<char, 96> bytes{};
    // Bytes used so far, and thus where the next part starts: "INV-" leaves 4, then 42 is written
    // at 4 and leaves 6, giving "INV-42".
    std::size_t size = 0;
    for (const char *key : {"invoice_prefix", "invoice_id"}) {
        const rules::Node part = rules::valueAt(bill, key);
        char *const at = bytes.data() + size;
        char *const end = bytes.data() + bytes.size();
        if (part.is_null()) {
            continue;
        }
        if (part.is_string() && part.text().size() <= std::size_t(end - at)) {
            std::memcpy(at, part.text().data(), part.text().size());
            size += part.text().size();
            continue;
        }
        // A text too long for the space left also lands here and, being no number, gets the error
        // result that leads to joined.
        const std::to_chars_result written =
            part.kind() == rules::Node::Kind::Unsigned
                ? std::to_chars(at, end, part.slot()->unsignedWhole)
            : part.kind() == rules::Node::Kind::Signed
                ? std::to_chars(at, end, part.slot()->whole)
                : std::to_chars_result{at, std::errc::invalid_argument};
        if (written.ec != std::errc()) {
            // Starts over from the bill, so a prefix already copied into the buffer is not
            // doubled.
            return joined(bill);
        }
        size = std::size_t(written.ptr - bytes.data());
    }
    return size == 0 ? joined(bill) : QString::fromUtf8(bytes.data(), qsizetype(size));
}
