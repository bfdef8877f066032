#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <optional>

#include "core/base/GalleryType.h"
#include "media/gallery/library/AlbumAssetsNotifier.h"

class AssetCell;
class GalleryHolders;
class QLabel;
class QScrollArea;
class QStackedLayout;
class QHBoxLayout;

// One album's items as a 4-column grid that pages in near its end; on an album page also
// its header. Drag selection starts from a long press between cells.
class AlbumView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int columns = 4;
    static constexpr int spacing = 2;
    static constexpr int buildBeyond = 1200;
    static constexpr int loadMoreWithin = 1000;

    AlbumView(GalleryHolders *holders, GalleryType galleryType, bool isAlbumPage,
              std::optional<PhotoAlbum> album, const QString &title, bool default_close,
              QWidget *parent = nullptr);

    static QString pageName() { return QStringLiteral("album_view"); }

    // The grid of the "Photos" tab gets its album once the list is known.
    void setAlbum(const PhotoAlbum &album);
    AlbumAssetsNotifier *notifier() const { return m_notifier; }
    QScrollArea *scrollArea() const { return m_scroll; }
    QWidget *canvas() const { return m_canvas; }
    // The built cell of an item index, if it is built.
    AssetCell *cellAt(int index) const;
    QString titleText() const;

    // The cell under a point of the grid's visible area.
    std::optional<int> _indexAt(const QPointF &point) const;
    void _dragStart(const QPointF &point);
    void _dragUpdate(const QPointF &point);
    void _dragEnd();

Q_SIGNALS:
    // The grid was rebuilt from its loader's state.
    void assetsChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void rebuild();
    void layoutCells();
    void rebuildHeader();
    void rebuildFooter();
    void maybeLoadMore();
    void back();
    void startDrag(std::optional<int> index);

    GalleryHolders *m_holders;
    GalleryType m_type;
    bool m_isAlbumPage;
    std::optional<PhotoAlbum> m_album;
    QString m_title;
    bool m_defaultClose;
    QPointer<AlbumAssetsNotifier> m_notifier;

    QWidget *m_header = nullptr;
    QLabel *m_headerTitle = nullptr;
    QWidget *m_selectButton = nullptr;
    QStackedLayout *m_body;
    QWidget *m_spinner;
    QScrollArea *m_scroll;
    QWidget *m_canvas;
    QWidget *m_moreSpinner;
    QWidget *m_footer;
    QHBoxLayout *m_footerThumbs;
    QLabel *m_footerCount;
    QHash<QString, AssetCell *> m_cells;  // by item id
    QHash<int, AssetCell *> m_cellByIndex;

    // Drag selection.
    QTimer m_dragPress;
    QElapsedTimer m_pressHeld;
    QPointF m_pressPoint;
    std::optional<int> m_pressIndex;
    bool m_dragging = false;
    bool m_dragUnselects = false;
    QSet<int> m_visited;
};
