/*
 * Declares the scroll area that holds the album cards and renews them by itself when the albums or
 * its width change.
 */
#pragma once

#include <QList>
#include <QScrollArea>

#include "core/base/GalleryType.h"

class AlbumCard;
class GalleryHolders;
class QGridLayout;

// Every listed album as a card: 2 columns on a narrow window, 6 otherwise.
class AlbumsTab final : public QScrollArea {
    Q_OBJECT
public:
    AlbumsTab(GalleryHolders *holders, GalleryType type, bool default_close,
              QWidget *parent = nullptr);

    // The pointers hold until the next rebuild, which deletes these cards, so do not keep them.
    QList<AlbumCard *> cards() const { return m_cards; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();

    GalleryHolders *m_holders;
    GalleryType m_type;
    bool m_defaultClose;
    QWidget *m_grid;
    QGridLayout *m_layout;
    QList<AlbumCard *> m_cards;
    int m_columns = 0;
};
