#pragma once

#include <QObject>
#include <QStringList>

#include "media/gallery/library/AlbumRecords.h"

struct GalleryState {
    bool showSelectBtn = true;           // the "Photos" tab is current
    bool canSelect = false;              // select mode
    QList<AssetWrapper> selectedAssets;  // in the order chosen
};

// The picker's selection: at most five items. Every change replaces the state and emits
// changed().
class GalleryStateController final : public QObject {
    Q_OBJECT
public:
    static constexpr int maxSelection = 5;

    using QObject::QObject;

    const GalleryState &state() const { return m_state; }
    bool isAddMore() const { return m_isAddMore; }
    bool defaultClose() const { return m_defaultClose; }
    const QStringList &preselectedNames() const { return m_preselectedNames; }
    bool preselectionApplied() const { return m_preselectionApplied; }

    void init(bool isAddMore, bool default_close, const QStringList &preselectedPaths);
    void clearSelection();
    void setSelectBtnVisibility(bool visible);
    void toggleCanSelect();
    void enableSelectMode();
    void disableSelectMode();
    bool isSelected(const AssetWrapper &item) const;
    // True when selected now or already; false when five are selected.
    bool selectAsset(const AssetWrapper &item);
    void unselectAsset(const AssetWrapper &item);
    // Selects the loaded items named in the preselection, once, at most five.
    void applyPreselection(const QList<AssetWrapper> &loaded);
    // 1-based place in the selection; 0 when not selected.
    int positionOf(const AssetWrapper &item) const;

Q_SIGNALS:
    void changed();

private:
    void replace(GalleryState next);

    GalleryState m_state;
    bool m_isAddMore = false;
    bool m_defaultClose = false;
    QStringList m_preselectedNames;
    bool m_preselectionApplied = false;
};
