#pragma once

#include <QWidget>

#include "core/base/GalleryType.h"
#include "media/gallery/library/AlbumRecords.h"

class GalleryHolders;

// One album of the "Albums" tab: its cover, name and count; a tap opens its page.
class AlbumCard final : public QWidget {
    Q_OBJECT
public:
    AlbumCard(GalleryHolders *holders, const AlbumWrapper &album, GalleryType type,
              bool default_close, QWidget *parent = nullptr);

    const AlbumWrapper &album() const { return m_album; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    GalleryHolders *m_holders;
    AlbumWrapper m_album;
    GalleryType m_type;
    bool m_defaultClose;
    QWidget *m_cover;
    QWidget *m_foot;
};
