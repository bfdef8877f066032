/*
 * Writes export bytes to disk under cleaned names and reports each outcome as a Written. The
 * routes differ in how they treat a name in use: spreadsheets carry a time stamp in a private
 * folder, saved exports take the first free numbered name, and shared PDFs replace the older file.
 * All of them finish in writeAll. The one piece of shared state is the temporary folder, made on
 * first use under a mutex.
 */
#include "reports/rules/ExportFiles.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

#include "core/base/Directories.h"
#include "models/ExportFile.h"

namespace exportfiles {

namespace {

// A bare name, never empty.
QString safeBase(const QString &fileName, const QString &fallback) {
    // When cleaning leaves nothing, the fallback steps in, so a file is not named by its suffix
    // alone.
    const QString base = ExportFile::safeFileName(withoutLastExtension(fileName));
    return base.isEmpty() ? fallback : base;
}

// QSaveFile writes to a temporary file and renames it to path on commit, so a failure leaves a
// file already at path as it was.
Written writeAll(const QString &path, const QByteArray &bytes) {
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        return {false, {}, out.errorString()};
    }
    // A short write counts as a failure. Without a commit, the destructor of QSaveFile discards
    // what was written.
    if (out.write(bytes) != bytes.size() || !out.commit()) {
        return {false, {}, out.errorString()};
    }
    return {true, path, {}};
}

// Ends the search with an error when names keep being taken; the last one tried is "name (9999)".
constexpr int kMaxNameTries = 10000;

}  // namespace

QString withoutLastExtension(const QString &name) {
    static const QRegularExpression lastExtension(QStringLiteral("\\.[^.]+$"));
    QString base = name;
    base.remove(lastExtension);
    return base;
}

QString spreadsheetFolder() {
    // mkdtemp: a fresh, unguessable name with mode 0700, so no other user can have put a
    // file or a link there first. Kept after exit: the other program may still read it.
    static QMutex guard;
    static std::unique_ptr<QTemporaryDir> folder;
    const QMutexLocker lock(&guard);
    // A folder that could not be made is tried again on the next call; a valid one is reused for
    // the rest of the run.
    if (!folder || !folder->isValid()) {
        folder = std::make_unique<QTemporaryDir>(
            QDir(QDir::tempPath()).filePath(QStringLiteral("tandiro-exports-")));
        folder->setAutoRemove(false);
    }
    return folder->isValid() ? folder->path() : QString();
}

Written writeSpreadsheet(const QByteArray &bytes, const QString &fileName, qint64 msSinceEpoch) {
    const QString folder = spreadsheetFolder();
    if (folder.isEmpty()) {
        return {false, {}, QStringLiteral("no temporary folder")};
    }
    // A base of "sales" at 1700000000000 gives "sales_1700000000000.xlsx". The same base in the
    // same millisecond would replace the earlier file, since writeAll replaces.
    const QString name = safeBase(fileName, QStringLiteral("export")) + QLatin1Char('_') +
                         QString::number(msSinceEpoch) + QStringLiteral(".xlsx");
    return writeAll(QDir(folder).filePath(name), bytes);
}

Written saveWithoutOverwriting(const QString &folder, const QByteArray &bytes,
                               const QString &fileName, bool isPdf) {
    // mkpath also makes missing parents and succeeds when the folder is already there.
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        return {false, {}, QStringLiteral("the folder cannot be made")};
    }
    const QString base = safeBase(fileName, QStringLiteral("export"));
    const QString extension = isPdf ? QStringLiteral(".pdf") : QStringLiteral(".xlsx");
    const QDir dir(folder);
    for (int n = 0; n < kMaxNameTries; ++n) {
        const QString name =
            n == 0 ? base + extension : base + QStringLiteral(" (%1)").arg(n) + extension;
        const QString path = dir.filePath(name);
        // Taking the name first, with O_EXCL, means a file that appeared meanwhile is never
        // replaced; the contents then arrive whole or not at all.
        QFile claim(path);
        // NewOnly fails on an existing file. exists() then tells a taken name, where the next
        // number may work, from a failure such as a missing write permission, which another number
        // would not cure.
        if (!claim.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (claim.exists()) {
                continue;
            }
            return {false, {}, claim.errorString()};
        }
        // Closed before writeAll renames its file over this one, as an open handle can block that
        // on Windows. The empty file keeps the name taken in between.
        claim.close();
        const Written written = writeAll(path, bytes);
        // Drops the empty placeholder, so a failed save leaves no file of zero bytes and the name
        // is free again.
        if (!written.ok) {
            QFile::remove(path);
        }
        return written;
    }
    return {false, {}, QStringLiteral("no free name")};
}

// When the system knows no such location the path is empty, which saveWithoutOverwriting reports
// as an error.
Written saveToDownloads(const QByteArray &bytes, const QString &fileName, bool isPdf) {
    return saveWithoutOverwriting(
        QStandardPaths::writableLocation(QStandardPaths::DownloadLocation), bytes, fileName, isPdf);
}

Written saveSharedPdf(const QByteArray &bytes, const QString &title) {
    const QString folder = Directories::fileSentDir();
    if (!QDir().mkpath(folder)) {
        return {
            false, {}, QStringLiteral("the folder ") + folder + QStringLiteral(" cannot be made")};
    }
    // A title is no path: its slashes stay in the name, as underscores.
    QString bare = title;
    bare.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    QString name = ExportFile::safeFileName(bare + QStringLiteral(".pdf"));
    // A title with nothing usable can shrink to an empty name or a bare "pdf"; both get the fixed
    // name, and a later one of that kind replaces the earlier.
    if (name.isEmpty() || name == QLatin1String("pdf")) {
        name = QStringLiteral("statement.pdf");
    }
    return writeAll(QDir(folder).filePath(name), bytes);
}

}  // namespace exportfiles
