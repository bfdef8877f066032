/*
 * Registers how a PictureView screen is made from its key: the lambda copies the key's fields into
 * the view's arguments one by one, so a field added to both has to be passed on here.
 */
#include "media/viewer/MediaScreens.h"

#include "media/viewer/PictureView.h"
#include "ui/ScreenRegistry.h"

void registerMediaScreens() {
    ScreenRegistry::add<ScreenKey::PictureView>([](const ScreenKey::PictureView &key) -> QWidget * {
        return new PictureView({.isViewOnly = key.isViewOnly,
                                .imageFiles = key.imageFiles,
                                .imageUrls = key.imageUrls,
                                .mediaItems = key.mediaItems,
                                .actions = key.actions,
                                .mediaSource = key.mediaSource,
                                .default_close = key.default_close});
    });
}
