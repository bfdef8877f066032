/*
 * Turns chosen gallery items into media items and sends them to the screen that needs them.
 * prepareAttachments() starts a chain in which gatherNext() asks the library for one file, stores
 * the answer and calls itself until the items run out. finish() then picks the destination from
 * the mode kept in the selection controller.
 */
#include "media/gallery/screens/GalleryHandOver.h"

#include <QPointer>
#include <QWidget>

#include <memory>

#include "core/base/MediaItem.h"
#include "media/gallery/library/GalleryHolders.h"
#include "ui/Dialogs.h"
#include "ui/NavRouter.h"
#include "ui/ScreenRegistry.h"

namespace {

// Shared by the steps of the chain through a shared_ptr, which keeps it alive between the
// library's answers.
struct Gathering {
    QList<AssetWrapper> items;
    QList<MediaItem> media;
    qsizetype next = 0;
};

void finish(QWidget *context, GalleryHolders *holders, const QList<MediaItem> &media) {
    GalleryStateController *selection = holders->selection();
    const bool useNavigator = selection->defaultClose();
    if (selection->isAddMore()) {
        // The pages above the picker go first, so that the following pop closes the picker itself
        // and carries the list as its result.
        NavRouter::popUntil(context, useNavigator,
                            [](const QString &name) { return name == galleryAddMorePage(); });
        NavRouter::pop(context, useNavigator, QVariant::fromValue(media));
        return;
    }
    // The items themselves, so that a video stays a video.
    ScreenKey::PictureView key;
    key.isViewOnly = false;
    key.mediaItems = media;
    key.mediaSource = MediaSource::camera;
    key.default_close = true;
    childbottomsheet(context, ScreenRegistry::make(key, "Gallery prepareAttachments"));
}

// One item at a time, so the order is the selection's.
void gatherNext(QPointer<QWidget> context, QPointer<GalleryHolders> holders,
                std::shared_ptr<Gathering> gathering) {
    if (context.isNull() || holders.isNull()) {
        return;  // the picker closed meanwhile
    }
    if (gathering->next >= gathering->items.size()) {
        finish(context, holders, gathering->media);
        return;
    }
    // The index moves on before the request, so an item without a file can't stall the chain: for
    // a, b and c with no file for b, media ends as a, c.
    const AssetWrapper item = gathering->items.at(gathering->next++);
    holders->library()->fileOf(
        item.asset,
        Completion<std::optional<QString>>(
            holders, [context, holders, gathering, item](const std::optional<QString> &file) {
                if (file) {
                    gathering->media.append(item.asset.type == AssetType::video
                                                ? MediaItem::video(*file)
                                                : MediaItem::image(*file));
                }
                gatherNext(context, holders, gathering);
            }));
}

}  // namespace

void prepareAttachments(QWidget *context, GalleryHolders *holders,
                        const QList<AssetWrapper> &items) {
    auto gathering = std::make_shared<Gathering>();
    gathering->items = items;
    gatherNext(context, holders, gathering);
}
