#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class OneShotBody;
class QObject;

// A multipart form built by the caller: text fields and file parts, in the order
// they were added (a name may repeat). Files are read only while the form is sent.
class FormData {
public:
    struct Field {
        QString name;
        QString value;
    };
    struct File {
        QString name;
        QString path;         // a file on disk, streamed; or
        QByteArray bytes;     // bytes in memory when path is empty
        QString fileName;     // what the server is told; the path's file name when empty
        QString contentType;  // guessed from the name when empty
    };

    void addField(const QString &name, const QString &value);
    void addFile(const QString &name, const QString &path, const QString &fileName = {},
                 const QString &contentType = {});
    void addBytes(const QString &name, const QByteArray &bytes, const QString &fileName,
                  const QString &contentType = {});

    const QList<Field> &fields() const { return m_fields; }
    const QList<File> &files() const { return m_files; }

    // The multipart body with the given boundary, sent at most once, or null with the
    // reason when a file cannot be opened. The caller owns the result.
    OneShotBody *body(const QByteArray &boundary, QString *error) const;

private:
    QList<Field> m_fields;
    QList<File> m_files;
    QList<int> m_order;  // >= 0: index into m_fields; < 0: -(index into m_files) - 1
};
