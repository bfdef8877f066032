#include "core/gateway/FormData.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QMimeDatabase>

namespace {

// Names and file names go inside a quoted header parameter: a quote or a line break
// in a user's file name must not end it or start a header of its own.
QByteArray quotedParameter(const QString &text) {
    QByteArray bytes = text.toUtf8();
    bytes.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return '"' + bytes + '"';
}

QByteArray disposition(const QString &name, const QString *fileName) {
    QByteArray value = "form-data; name=" + quotedParameter(name);
    if (fileName) {
        value += "; filename=" + quotedParameter(*fileName);
    }
    return value;
}

}  // namespace

void FormData::addField(const QString &name, const QString &value) {
    m_order.append(int(m_fields.size()));
    m_fields.append({name, value});
}

void FormData::addFile(const QString &name, const QString &path, const QString &fileName,
                       const QString &contentType) {
    m_order.append(-int(m_files.size()) - 1);
    m_files.append({name, path, {}, fileName, contentType});
}

void FormData::addBytes(const QString &name, const QByteArray &bytes, const QString &fileName,
                        const QString &contentType) {
    m_order.append(-int(m_files.size()) - 1);
    m_files.append({name, {}, bytes, fileName, contentType});
}

QHttpMultiPart *FormData::build(const QByteArray &boundary, QString *error) const {
    auto *multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    multiPart->setBoundary(boundary);
    for (const int entry : m_order) {
        QHttpPart part;
        if (entry >= 0) {
            const Field &field = m_fields.at(entry);
            part.setRawHeader("Content-Disposition", disposition(field.name, nullptr));
            part.setBody(field.value.toUtf8());
            multiPart->append(part);
            continue;
        }
        const File &file = m_files.at(-entry - 1);
        const QString fileName = file.fileName.isEmpty() && !file.path.isEmpty()
                                     ? QFileInfo(file.path).fileName()
                                     : file.fileName;
        QString type = file.contentType;
        if (type.isEmpty()) {
            type = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension).name();
        }
        part.setRawHeader("Content-Disposition", disposition(file.name, &fileName));
        part.setRawHeader("Content-Type", type.toUtf8());
        if (file.path.isEmpty()) {
            part.setBody(file.bytes);
        } else {
            auto *device = new QFile(file.path, multiPart);
            if (!device->open(QIODevice::ReadOnly)) {
                if (error) {
                    *error = QStringLiteral("cannot read %1: %2")
                                 .arg(QFileInfo(file.path).fileName(), device->errorString());
                }
                delete multiPart;
                return nullptr;
            }
            part.setBodyDevice(device);
        }
        multiPart->append(part);
    }
    return multiPart;
}
