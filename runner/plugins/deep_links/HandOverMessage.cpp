/*
 * Converts a list of links to a single JSON line and back, checking the shape when reading.
 */
#include "runner/plugins/deep_links/HandOverMessage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace runner {

QByteArray encodeHandOver(const QStringList &links) {
    const QJsonObject message{{QStringLiteral("links"), QJsonArray::fromStringList(links)}};
    return QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n';
}

bool decodeHandOver(const QByteArray &line, QStringList *links) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return false;
    }
    const QJsonValue list = document.object().value(QStringLiteral("links"));
    if (!list.isArray()) {
        return false;
    }
    // Appends without clearing the list first; an empty array is valid and adds nothing.
    for (const QJsonValue &link : list.toArray()) {
        if (!link.isString()) {
            return false;
        }
        links->append(link.toString());
    }
    return true;
}

}  // namespace runner
