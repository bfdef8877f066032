#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "core/base/MediaItem.h"

// What the picture viewer decides without a screen: which items it shows, its title, where
// the current page goes after a deletion, and how a downloaded or saved file is named.
namespace PictureViewRules {

// The ready-made items when there are any; else the present files, then the non-empty
// addresses. An empty file text is an absent file.
QList<MediaItem> resolveItems(const QList<MediaItem> &mediaItems, const QStringList &imageFiles,
                              const QStringList &imageUrls);
// The first page: 0, and never past the last entry or 999.
int startIndex(int count);
// A page kept within 0 and the last entry, and never past 999.
int clampIndex(int index, int count);
// "Image" (view only) or "Send" for fewer than two entries, else "3 / 5".
QString title(bool isViewOnly, int count, int index);
// The current page once the entry at deleted has gone from count entries.
int indexAfterDelete(int current, int deleted, int count);
// The temporary file's extension for a downloaded address: the last path segment's own
// when it is 1 to 5 letters or digits and names a kind the viewer shows, else ".mp4" for a
// video and ".jpg" otherwise.
QString tempExtension(const QString &address, bool isVideo);
// Whether the file's name ends in the extension of a picture, a video or a PDF, the kinds
// the viewer shows and may hand to the system to open; anything else is only saved.
bool isShownMedia(const QString &path);
// A name a video is known by: .mp4, .mov, .avi or .mkv in any letter case.
bool isVideoPath(const QString &path);

}  // namespace PictureViewRules
