/*
 * Decides the viewer's items, page numbers and file names from the values passed in. There is no
 * state here, so the calls need no order. Two rules are shared: startIndex goes through
 * clampIndex, and tempExtension accepts an extension of its own only if isShownMedia does.
 */
#include "media/viewer/PictureViewRules.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

#include <algorithm>

namespace PictureViewRules {

QList<MediaItem> resolveItems(const QList<MediaItem> &mediaItems, const QStringList &imageFiles,
                              const QStringList &imageUrls) {
    if (!mediaItems.isEmpty()) {
        return mediaItems;
    }
    QList<MediaItem> items;
    for (const QString &file : imageFiles) {
        if (!file.isEmpty()) {
            items << MediaItem::image(file);
        }
    }
    for (const QString &url : imageUrls) {
        if (!url.isEmpty()) {
            items << MediaItem::address(url);
        }
    }
    return items;
}

int startIndex(int count) {
    return clampIndex(0, count);
}

int clampIndex(int index, int count) {
    // The inner max keeps the upper bound at 0 when count is 0, because std::clamp is undefined
    // when its high bound lies below its low one.
    return std::clamp(index, 0, std::max(0, std::min(count - 1, 999)));
}

QString title(bool isViewOnly, int count, int index) {
    if (count < 2) {
        return isViewOnly ? QStringLiteral("Image") : QStringLiteral("Send");
    }
    return QStringLiteral("%1 / %2").arg(index + 1).arg(count);
}

int indexAfterDelete(int current, int deleted, int count) {
    if (deleted < current) {
        // Entries behind the removed one move down by one: with page 3 shown and entry 1 deleted,
        // the same item is now at 2.
        return current - 1;
    }
    if (deleted == current) {
        // count is taken before the deletion, so the new last index is count - 2. Deleting page 4
        // of 0 to 4 gives 3; deleting page 2 stays at 2, which is now the next item.
        return std::clamp(current, 0, std::max(0, count - 2));
    }
    return current;
}

QString tempExtension(const QString &address, bool isVideo) {
    // The query and fragment are not part of the name; a segment's own dots are.
    const QString path = QUrl(address).path();
    const QString segment = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = segment.lastIndexOf(QLatin1Char('.'));
    // Above 0, not just found: a segment such as ".png" is all extension and takes the fallback.
    if (dot > 0) {
        static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]{1,5}$"));
        const QString extension = segment.mid(dot + 1);
        // Only a kind of file the viewer shows: the shell opens a file by its name.
        if (plain.match(extension).hasMatch() && isShownMedia(segment)) {
            return QLatin1Char('.') + extension;
        }
    }
    return isVideo ? QStringLiteral(".mp4") : QStringLiteral(".jpg");
}

bool isShownMedia(const QString &path) {
    static const QStringList shown{
        QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"),
        QStringLiteral("gif"),  QStringLiteral("webp"), QStringLiteral("bmp"),
        QStringLiteral("heic"), QStringLiteral("heif"), QStringLiteral("mp4"),
        QStringLiteral("mov"),  QStringLiteral("avi"),  QStringLiteral("mkv"),
        QStringLiteral("webm"), QStringLiteral("m4v"),  QStringLiteral("3gp"),
        QStringLiteral("pdf")};
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const qsizetype slash =
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    // The dot must belong to the last segment and have a name before it. "a.b/photo" fails with
    // its dot at 1 and slash at 3; "dir/.png" fails because 4 is not above 3 + 1.
    return dot > slash + 1 && shown.contains(path.mid(dot + 1).toLower());
}

bool isVideoPath(const QString &path) {
    for (const char *end : {".mp4", ".mov", ".avi", ".mkv"}) {
        if (path.endsWith(QLatin1String(end), Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

}  // namespace PictureViewRules
