#pragma once

#include <QByteArray>
#include <QString>

#include "models/rules/JsonInstances.h"

#include <optional>
#include <string_view>

// Replies are decoded into nlohmann's ordered_json: it tells whole numbers (18) from
// numbers written with a fraction or exponent (18.0) and keeps the keys in their order.
namespace rules {

using Json = nlohmann::ordered_json;

// The deepest nesting of lists and objects a reply may have. Several readers walk a value
// recursively (nested records, the text form, copies), so a reply of a few hundred kilobytes
// of brackets would otherwise exhaust the stack; real replies nest a dozen levels at most.
inline constexpr int kMaxDepth = 512;

// Decodes a reply body; none when it is no JSON or nests deeper than kMaxDepth. Never
// throws. Every reply and realtime payload is decoded here.
// A QByteArray with hasParsePadding is parsed where it is; any other text is copied first.
std::optional<Json> decode(const QByteArray &text);
std::optional<Json> decode(std::string_view text);

// True when the parser may read past the end of `text`: its block has enough room behind the
// bytes (the gateway reserves it when it collects a body).
bool hasParsePadding(const QByteArray &text);
// The room a body should have behind its bytes to be parsed without a copy.
qsizetype parsePadding();

// After the tree of a large reply (bodyBytes) has been freed: hands the allocator's free
// memory back to the system. The C library keeps the freed nodes of a big tree otherwise,
// and the app would hold the peak for the rest of the session.
void releaseFreedTree(qsizetype bodyBytes);

// Compact JSON text; invalid UTF-8 in a string is replaced, never thrown over.
std::string dump(const Json &value);

// The value under `key`, or null when the object has no such key (or is no object):
// a missing key and null read alike.
const Json &valueAt(const Json &object, std::string_view key);

// JSON kinds as the readers tell them apart.
bool isWholeNumber(const Json &value);  // 18, -3
bool isFraction(const Json &value);     // 18.0, 2.5, 1e2
// A short name of the value's kind for error texts ("text", "whole number", ...).
QString kindName(const Json &value);

inline Json toJson(const QString &text) {
    return Json(text.toStdString());
}
inline QString toQString(const Json &text) {
    return QString::fromStdString(text.get_ref<const std::string &>());
}

}  // namespace rules
