#pragma once

#include <QByteArray>
#include <QStringList>

namespace runner {

// What a later launch sends the running instance: one line of JSON, {"links": [...]}.
QByteArray encodeHandOver(const QStringList &links);
// False when the line is not such a message; `links` then holds what was read before.
bool decodeHandOver(const QByteArray &line, QStringList *links);

}  // namespace runner
