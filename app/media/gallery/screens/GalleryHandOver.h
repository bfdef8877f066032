#pragma once

#include <QList>
#include <QString>

#include "media/gallery/library/AlbumRecords.h"

class GalleryHolders;
class QWidget;

// The page name the viewer opens the picker under to add items.
inline QString galleryAddMorePage() {
    return QStringLiteral("/galleryAddMore");
}

// Hands the chosen items on: as MediaItems back to the viewer that opened the picker to
// add more (closing the album pages above it), or to a new compose viewer over the picker.
// Items the library has no file for are left out.
void prepareAttachments(QWidget *context, GalleryHolders *holders,
                        const QList<AssetWrapper> &items);
