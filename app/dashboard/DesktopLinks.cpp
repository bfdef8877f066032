/*
 * Opens URLs through the desktop and tells whether it has an application for a scheme or MIME
 * type. Both lookups share one path: a replacement lookup answers if set, otherwise the list files
 * are read on the thread pool and the answer is queued back to the application's thread. The
 * replacements live in function-local statics that the setters overwrite and that are read without
 * a lock, so the setters belong on the UI thread.
 */
#include "dashboard/DesktopLinks.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QStandardPaths>
#include <QThreadPool>

namespace {

// Handed out by reference so that setOpener() can assign to the one stored function; while it is
// empty, open() goes to QDesktopServices.
desktoplinks::Opener &linkOpener() {
    static desktoplinks::Opener opener;
    return opener;
}

desktoplinks::HandlerLookup &linkLookup() {
    static desktoplinks::HandlerLookup lookup;
    return lookup;
}

desktoplinks::HandlerLookup &mimeLookup() {
    static desktoplinks::HandlerLookup lookup;
    return lookup;
}

// Asks the registry on the thread pool; the answer comes back through the application
// object, which outlives any screen, and the completion is skipped once its context went.
void askRegistry(std::function<bool()> read, const Completion<bool> &done) {
    // Both captures are copies or moved in, because the caller's frame is gone by the time the
    // pool runs this.
    QThreadPool::globalInstance()->start([read = std::move(read), done] {
        const bool found = read();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [done, found] { done(found); }, Qt::QueuedConnection);
    });
}

// The desktop file ids listed for the key under the section names of one XDG list file.
QStringList linkDesktopIdsIn(const QString &path, const QString &key, const QStringList &sections) {
    QFile file(path);
    // A file that is missing or unreadable simply lists nothing, so callers may pass paths without
    // testing them first.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return {};
    }
    QStringList ids;
    bool inSection = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Drops the brackets: "[MIME Cache]" has 12 characters, and mid(1, 10) leaves "MIME
            // Cache". A header outside the wanted sections turns reading off again.
            inSection = sections.contains(line.mid(1, line.size() - 2));
            continue;
        }
        if (!inSection) {
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && line.left(eq).trimmed() == key) {
            // "a.desktop;b.desktop;" yields two ids; the empty piece after the last semicolon is
            // skipped.
            for (const QString &id : line.mid(eq + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                ids.append(id.trimmed());
            }
        }
    }
    return ids;
}

}  // namespace

namespace desktoplinks {

bool open(const QUrl &url) {
    if (const Opener &opener = linkOpener()) {
        return opener(url);
    }
    return QDesktopServices::openUrl(url);
}

void setOpener(Opener opener) {
    linkOpener() = std::move(opener);
}

void setHandlerLookup(HandlerLookup lookup) {
    linkLookup() = std::move(lookup);
}

bool schemeHandlerInstalled(const QString &scheme) {
    return mimeHandlerInstalled(QStringLiteral("x-scheme-handler/") + scheme);
}

bool mimeHandlerInstalled(const QString &key) {
    const QStringList appDirs =
        QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    QStringList listFiles;
    for (const QString &dir : QStandardPaths::standardLocations(QStandardPaths::ConfigLocation)) {
        listFiles.append(dir + QStringLiteral("/mimeapps.list"));
    }
    for (const QString &dir : appDirs) {
        listFiles.append(dir + QStringLiteral("/mimeapps.list"));
    }
    // Ids from different files are pooled without regard to priority or duplicates, since a single
    // installed one settles the answer.
    QStringList ids;
    for (const QString &path : std::as_const(listFiles)) {
        ids += linkDesktopIdsIn(
            path, key,
            {QStringLiteral("Default Applications"), QStringLiteral("Added Associations")});
    }
    for (const QString &dir : appDirs) {
        ids += linkDesktopIdsIn(dir + QStringLiteral("/mimeinfo.cache"), key,
                                {QStringLiteral("MIME Cache")});
    }
    // A listed application counts only while its desktop file is installed.
    for (const QString &id : std::as_const(ids)) {
        for (const QString &dir : appDirs) {
            if (QFileInfo::exists(dir + QLatin1Char('/') + id)) {
                return true;
            }
        }
    }
    return false;
}

void hasSchemeHandler(const QString &scheme, QObject *context, Completion<bool> fn) {
    const Completion<bool> done(context, std::move(fn));
    // A set replacement takes over the whole request, including the duty to run done; the registry
    // is then not read.
    if (const HandlerLookup &lookup = linkLookup()) {
        lookup(scheme, done);
        return;
    }
    // The scheme is captured by value, since the read happens after this function has returned.
    askRegistry([scheme] { return schemeHandlerInstalled(scheme); }, done);
}

void setMimeHandlerLookup(HandlerLookup lookup) {
    mimeLookup() = std::move(lookup);
}

void hasMimeHandler(const QString &mimeType, QObject *context, Completion<bool> fn) {
    const Completion<bool> done(context, std::move(fn));
    if (const HandlerLookup &lookup = mimeLookup()) {
        lookup(mimeType, done);
        return;
    }
    askRegistry([mimeType] { return mimeHandlerInstalled(mimeType); }, done);
}

}  // namespace desktoplinks
