/*
 * Collects the parts of a multipart form and turns them into one body that can be streamed. Fields
 * and files sit in separate lists, and m_order records how they interleave. Building the body
 * walks that order, adding headers and in-memory values as bytes and disk files as open devices.
 * The form itself stays unchanged, and its files are opened anew for each body.
 */
#include "core/gateway/FormData.h"

#include "core/gateway/OneShotBody.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

#include <memory>

namespace {

// Names and file names go inside a quoted header parameter: a quote or a line break
// in a user's file name must not end it or start a header of its own.
QByteArray quotedParameter(const QString &text) {
    QByteArray bytes = text.toUtf8();
    // The name a"b goes out as "a%22b".
    bytes.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return '"' + bytes + '"';
}

// A null fileName leaves the parameter out, as for a text field; a pointer to an empty string
// still writes filename="".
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
    // Files count down from -1, so file 0 and field 0 stay distinct: one field followed by two
    // files gives 0, -1, -2. The index is taken before the append, while size() is still the new
    // file's position.
    m_order.append(-int(m_files.size()) - 1);
    m_files.append({name, path, {}, fileName, contentType});
}

void FormData::addBytes(const QString &name, const QByteArray &bytes, const QString &fileName,
                        const QString &contentType) {
    m_order.append(-int(m_files.size()) - 1);
    m_files.append({name, {}, bytes, fileName, contentType});
}

OneShotBody *FormData::body(const QByteArray &boundary, QString *error) const {
    // Held by a unique_ptr until release(), so the early return for an unreadable file frees the
    // half-built body.
    auto body = std::make_unique<OneShotBody>();
    const QByteArray dashes = "--" + boundary;
    for (const int entry : m_order) {
        if (entry >= 0) {
            const Field &field = m_fields.at(entry);
            body->addBytes(dashes + "\r\nContent-Disposition: " + disposition(field.name, nullptr) +
                           "\r\n\r\n" + field.value.toUtf8() + "\r\n");
            continue;
        }
        const File &file = m_files.at(-entry - 1);
        const QString fileName = file.fileName.isEmpty() && !file.path.isEmpty()
                                     ? QFileInfo(file.path).fileName()
                                     : file.fileName;
        QString type = file.contentType;
        if (type.isEmpty()) {
            // MatchExtension goes by the name alone, so this works equally for parts that exist
            // only in memory.
            type = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension).name();
        }
        body->addBytes(dashes + "\r\nContent-Disposition: " + disposition(file.name, &fileName) +
                       "\r\nContent-Type: " + type.toUtf8() + "\r\n\r\n");
        if (file.path.isEmpty()) {
            body->addBytes(file.bytes);
        } else {
            auto device = std::make_unique<QFile>(file.path);
            if (!device->open(QIODevice::ReadOnly)) {
                if (error) {
                    *error = QStringLiteral("cannot read %1: %2")
                                 .arg(QFileInfo(file.path).fileName(), device->errorString());
                }
                return nullptr;
            }
            // The size is fixed here and the body reads no more than this from the file, so one
            // that grows during the send cannot push extra bytes before the next boundary.
            const qint64 size = device->size();
            body->addDevice(std::move(device), size);
        }
        // This line break belongs to the boundary that follows, not to the file's content.
        body->addBytes("\r\n");
    }
    body->addBytes(dashes + "--\r\n");
    body->openForSending();
    return body.release();
}
