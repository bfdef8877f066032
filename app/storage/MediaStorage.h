#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

// The media files the storage screen measures and clears, by category, below one media
// root. The root must lie inside the app's own folder, or nothing is cleared. Folders are
// walked without following symbolic links, only regular files count and only they are
// removed; folders are never removed. The work runs off the UI thread.
class MediaStorage {
public:
    struct Category {
        QString label;
        QString icon;
        QColor colour;
        QStringList folders;  // full paths, in order
    };

    // The four categories below root, in the screen's order.
    static QList<Category> categoriesUnder(const QString &root);

    // Total length of the distinct regular files below the folders; a file below two of
    // them counts once. Missing folders count nothing.
    static qint64 measure(const QStringList &folders);
    // Removes the regular files below the folders, all of which must lie inside root.
    // False, with nothing removed, when root is no folder of its own inside appFolder.
    static bool clear(const QString &appFolder, const QString &root, const QStringList &folders);
    // Whether root is a real folder (no link) strictly inside appFolder.
    static bool rootIsSafe(const QString &appFolder, const QString &root);

    // "0 B", "1023 B", "1.5 KB", "1.0 MB", "1.00 GB".
    static QString formatSize(qint64 bytes);

    // Runs work on a pool thread and hands its result to done on context's thread, unless
    // context is gone by then (deleted on its own thread at any moment).
    template <class T>
    static void runAsync(QObject *context, std::function<T()> work, std::function<void(T)> done);
};

#include <QPointer>
#include <QThread>
#include <QThreadPool>

template <class T>
void MediaStorage::runAsync(QObject *context, std::function<T()> work,
                            std::function<void(T)> done) {
    // The pool thread posts to a relay of its own, which nothing else deletes; whether the
    // context is still there is asked on the context's thread, where it is deleted.
    auto *relay = new QObject();
    if (context != nullptr) {
        relay->moveToThread(context->thread());
    }
    QPointer<QObject> guard(context);
    QThreadPool::globalInstance()->start(
        [relay, guard, work = std::move(work), done = std::move(done)] {
            T result = work();
            QMetaObject::invokeMethod(
                relay,
                [relay, guard, done, result] {
                    relay->deleteLater();
                    if (guard) {
                        done(result);
                    }
                },
                Qt::QueuedConnection);
        });
}
