#pragma once

#include <QStringList>
#include <QWidget>

#include "core/base/GalleryType.h"

class AlbumView;
class AlbumsTab;
class GalleryHolders;
class PhotoLibrary;
class QLabel;
class QStackedLayout;
class QStackedWidget;

// The picker: a "Photos" tab with every item and an "Albums" tab of cards; up to five
// items are chosen and handed on (see prepareAttachments).
class Gallery final : public QWidget {
    Q_OBJECT
public:
    Gallery(GalleryType galleryType, bool isAddMore, const QStringList &preselectedPaths,
            bool default_close, QWidget *parent = nullptr);
    ~Gallery() override;

    GalleryHolders *holders() const { return m_holders; }
    AlbumView *photos() const { return m_photos; }
    AlbumsTab *albumsTab() const { return m_albumsTab; }
    int currentTab() const;
    // A tap on a pill: animated, and the selection goes.
    void selectTab(int index);
    // The tab changed by a swipe: the selection stays.
    void swipeToTab(int index);
    void _checkPermission();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void open();
    void onTabChanged(int index);
    void rebuildHeader();
    void rebuildBody();
    void placePhotosAlbum();
    void close();

    GalleryType m_type;
    bool m_isAddMore;
    QStringList m_preselectedPaths;
    bool m_defaultClose;
    GalleryHolders *m_holders;

    QWidget *m_pills = nullptr;
    QWidget *m_selectButton = nullptr;
    QList<QWidget *> m_pillButtons;
    QStackedLayout *m_body;
    QWidget *m_denied;
    QWidget *m_granted;
    QWidget *m_banner;
    QStackedWidget *m_tabs;
    AlbumView *m_photos;
    AlbumsTab *m_albumsTab;
};
