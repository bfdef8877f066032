/*
 * Keeps the picker's selection as one GalleryState value. Changes to it are made on a copy and go
 * through replace(), which stores the copy and then emits changed(), so listeners see a complete
 * state. Leaving select mode also empties the selection. A preselection is set by init() and takes
 * effect when applyPreselection() is given loaded items that match.
 */
#include "media/gallery/library/GalleryStateController.h"

#include <QSet>

void GalleryStateController::replace(GalleryState next) {
    m_state = std::move(next);
    Q_EMIT changed();
}

// Leaves the present selection alone and emits nothing. Resetting the applied flag lets the new
// names take effect once.
void GalleryStateController::init(bool isAddMore, bool default_close,
                                  const QStringList &preselectedPaths) {
    m_isAddMore = isAddMore;
    m_defaultClose = default_close;
    m_preselectedNames.clear();
    for (const QString &path : preselectedPaths) {
        m_preselectedNames.append(path.section(QLatin1Char('/'), -1));
    }
    m_preselectionApplied = false;
}

// Emits changed() even when nothing was selected; the button's visibility is kept.
void GalleryStateController::clearSelection() {
    GalleryState next = m_state;
    next.canSelect = false;
    next.selectedAssets.clear();
    replace(next);
}

void GalleryStateController::setSelectBtnVisibility(bool visible) {
    GalleryState next = m_state;
    next.showSelectBtn = visible;
    replace(next);
}

void GalleryStateController::toggleCanSelect() {
    if (m_state.canSelect) {
        disableSelectMode();
        return;
    }
    GalleryState next = m_state;
    next.canSelect = true;
    replace(next);
}

void GalleryStateController::enableSelectMode() {
    // Nothing is emitted when the mode is already on.
    if (!m_state.canSelect) {
        GalleryState next = m_state;
        next.canSelect = true;
        replace(next);
    }
}

void GalleryStateController::disableSelectMode() {
    clearSelection();
}

bool GalleryStateController::isSelected(const AssetWrapper &item) const {
    return positionOf(item) > 0;
}

int GalleryStateController::positionOf(const AssetWrapper &item) const {
    for (qsizetype i = 0; i < m_state.selectedAssets.size(); ++i) {
        // Items match by id alone, so a record with another title still counts as the same item.
        if (m_state.selectedAssets.at(i).asset.id == item.asset.id) {
            return int(i) + 1;
        }
    }
    return 0;
}

bool GalleryStateController::selectAsset(const AssetWrapper &item) {
    // Tested before the limit, so an item already among the five gives true and not false.
    if (isSelected(item)) {
        return true;
    }
    if (m_state.selectedAssets.size() >= maxSelection) {
        return false;
    }
    GalleryState next = m_state;
    next.selectedAssets.append(item);
    replace(next);
    return true;
}

// Select mode stays on when the last item goes, and changed() is emitted even if the item wasn't
// selected.
void GalleryStateController::unselectAsset(const AssetWrapper &item) {
    GalleryState next = m_state;
    next.selectedAssets.removeIf(
        [&item](const AssetWrapper &a) { return a.asset.id == item.asset.id; });
    replace(next);
}

void GalleryStateController::applyPreselection(const QList<AssetWrapper> &loaded) {
    if (m_preselectionApplied || m_preselectedNames.isEmpty() || loaded.isEmpty()) {
        return;
    }
    const QSet<QString> names(m_preselectedNames.begin(), m_preselectedNames.end());
    QList<AssetWrapper> collected;
    for (const AssetWrapper &item : loaded) {
        if (item.asset.title && names.contains(*item.asset.title)) {
            collected.append(item);
            // Items are taken in loaded order, not in the order of the preselected paths, up to
            // the limit.
            if (collected.size() == maxSelection) {
                break;
            }
        }
    }
    // Without a match the flag stays unset, so a call with more items loaded can try again.
    if (collected.isEmpty()) {
        return;
    }
    m_preselectionApplied = true;
    GalleryState next = m_state;
    next.canSelect = true;
    // Takes the place of whatever was selected before.
    next.selectedAssets = collected;
    replace(next);
}
