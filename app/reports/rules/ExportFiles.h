#pragma once

#include <QByteArray>
#include <QString>

// Where downloaded exports are written. Every name is reduced to a bare file name
// (ExportFile::safeFileName) and joined to its folder, so a name from the server never
// chooses the folder.
namespace exportfiles {

struct Written {
    bool ok = false;
    QString path;   // on success
    QString error;  // otherwise
};

// The name without its last extension: a final "." and one or more characters other than
// "." ("a.b.pdf" gives "a.b"; "a" and "a." stay as they are).
QString withoutLastExtension(const QString &name);

// This run's own folder for spreadsheets handed to another program: made once below the
// temporary location with a name nobody can guess and only the user can enter. Empty
// when it cannot be made.
QString spreadsheetFolder();

// The bytes as <name without extension>_<msSinceEpoch>.xlsx in spreadsheetFolder().
Written writeSpreadsheet(const QByteArray &bytes, const QString &fileName, qint64 msSinceEpoch);

// The bytes in folder as <name without extension>.pdf or .xlsx; a name already taken
// becomes "name (1).pdf", "name (2).pdf" and so on: nothing is ever overwritten.
Written saveWithoutOverwriting(const QString &folder, const QByteArray &bytes,
                               const QString &fileName, bool isPdf);
// The same into the user's Downloads folder.
Written saveToDownloads(const QByteArray &bytes, const QString &fileName, bool isPdf);

// A shared copy: <title>.pdf among the sent documents, replacing an older one of that name.
Written saveSharedPdf(const QByteArray &bytes, const QString &title);

}  // namespace exportfiles
