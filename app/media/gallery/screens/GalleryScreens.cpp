/*
 * Connects the picker to the rest of the application in two ways: as a screen built from its key,
 * and as a page pushed by the viewer that returns a list of media.
 */
#include "media/gallery/screens/GalleryScreens.h"

#include "media/gallery/screens/Gallery.h"
#include "media/gallery/screens/GalleryHandOver.h"
#include "ui/NavRouter.h"
#include "ui/ScreenRegistry.h"

void registerGalleryScreens() {
    ScreenRegistry::add<ScreenKey::Gallery>([](const ScreenKey::Gallery &key) -> QWidget * {
        return new Gallery(key.type, key.firstFlag, key.preselectedFiles, key.defaultClose);
    });
}

void GalleryRoad::openGallery(QWidget *viewer, const QStringList &preselectedPaths,
                              bool default_close,
                              Completion<std::optional<QList<MediaItem>>> done) {
    // The page name must be galleryAddMorePage(), because the hand-over closes pages until it
    // meets that name.
    NavRouter::push(default_close, galleryAddMorePage(),
                    new Gallery(GalleryType::forChat, true, preselectedPaths, default_close),
                    viewer, Completion<QVariant>([done](const QVariant &result) {
                        // Closing without a result gives a variant that holds no list and so
                        // reports none, while an empty list is still passed on as a list.
                        if (result.canConvert<QList<MediaItem>>()) {
                            done(result.value<QList<MediaItem>>());
                        } else {
                            done(std::nullopt);
                        }
                    }));
}
