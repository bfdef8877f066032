#pragma once

#include <QByteArray>
#include <QString>

// One downloaded report export, owned by whoever received it.
struct ExportFile {
    QString fileName{};  // a bare file name, never a path
    QString mimeType{};
    QString extension{};  // "pdf" or "xlsx"
    QByteArray bytes{};

    // A PDF by its extension, its media type or its name's ending, in any letter case.
    bool isPdf() const;

    // A PDF or a workbook file named fileName (reduced by safeFileName, see there).
    static ExportFile make(const QString &fileName, const QString &fallbackName, bool pdf,
                           QByteArray bytes);

    // name reduced to a bare file name that cannot leave the folder it is saved in: what
    // follows its last "/" or "\", without control characters, with the characters
    // Windows refuses in names turned into "_", without leading dots or trailing dots and
    // blanks, at most 200 characters. Empty when nothing is left.
    static QString safeFileName(const QString &name);
};
