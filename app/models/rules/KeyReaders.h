#pragma once

#include <QString>

#include <optional>
#include <string_view>

#include "Json.h"

// Lenient reads of one key of a decoded value, for payloads that are read key by key (the
// realtime pushes and acknowledgements). None of them throws, whatever the value holds.
namespace rules {

// A text as it stands, a number in its JSON form (7, 2.5); none for anything else (null,
// a flag, a list, an object). For ids and codes that the server sends either way.
std::optional<QString> scalarText(const Json &value);
// True only when `key` of the object holds the boolean true: 1, "true", a missing key or
// a value that is no object at all give false.
bool isTrueAt(const Json &object, std::string_view key);
// A yes-or-no mark that servers send in several forms: true, the number 1 and the text "1"
// mean yes; anything else (0, false, "0", "true", a missing key, a list) means no.
bool isYesAt(const Json &object, std::string_view key);

}  // namespace rules
