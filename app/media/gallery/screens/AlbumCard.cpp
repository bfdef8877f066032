/*
 * Shows one album as a tile of fixed height and opens the album when it is clicked. The cover and
 * the foot strip are in no layout: resizeEvent places them, the cover over the whole card and the
 * foot on its bottom 50 pixels. The close flag goes both to the router and to the new AlbumView,
 * so the page is later popped with the same value it was pushed with.
 */
#include "media/gallery/screens/AlbumCard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include "components/MaterialIcon.h"
#include "media/gallery/library/GalleryHolders.h"
#include "media/gallery/screens/AlbumView.h"
#include "media/gallery/screens/FadeInThumbnail.h"
#include "ui/NavRouter.h"

namespace {

// The gradient strip with the folder mark, the name and the count.
class CardFoot final : public QWidget {
public:
    CardFoot(const AlbumWrapper &album, QWidget *parent) : QWidget(parent) {
        // Lets clicks on the strip and its labels through to the card, which handles the release.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(8, 8, 28, 6);  // clear of the cover's mark
        row->setSpacing(6);
        row->addWidget(new MaterialIcon(QStringLiteral("photo_library"), 16, Qt::white, this));
        auto *name = new QLabel(this);
        name->setObjectName(QStringLiteral("albumCardName"));
        name->setStyleSheet(QStringLiteral("color: white; font-weight: 600"));
        name->setText(album.album.name);
        // Without a small minimum the label would insist on the width of its full text and the row
        // could not shrink.
        name->setMinimumWidth(10);
        row->addWidget(name, 1);
        auto *count = new QLabel(QString::number(album.assetCount), this);
        count->setObjectName(QStringLiteral("albumCardCount"));
        count->setStyleSheet(QStringLiteral("color: white"));
        row->addWidget(count);
        m_name = name;
        // Kept apart from the label, whose text is replaced by a shortened one; shortening that
        // again could never bring the full name back.
        m_fullName = album.album.name;
    }

protected:
    void resizeEvent(QResizeEvent *) override {
        // A strip 200 pixels wide gives the name at most 130.
        m_name->setText(
            m_name->fontMetrics().elidedText(m_fullName, Qt::ElideRight, qMax(10, width() - 70)));
    }
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        QLinearGradient shade(0, 0, 0, height());
        shade.setColorAt(0, QColor(0, 0, 0, 0));
        shade.setColorAt(1, QColor(0, 0, 0, 180));
        p.fillRect(rect(), shade);
    }

private:
    QLabel *m_name;
    QString m_fullName;
};

}  // namespace

// The cover is created before the foot, so the foot is stacked above it.
AlbumCard::AlbumCard(GalleryHolders *holders, const AlbumWrapper &album, GalleryType type,
                     bool default_close, QWidget *parent)
    : QWidget(parent),
      m_holders(holders),
      m_album(album),
      m_type(type),
      m_defaultClose(default_close),
      m_cover(new FadeInThumbnail(album.coverBytes, this)),
      m_foot(new CardFoot(album, this)) {
    setObjectName(QStringLiteral("AlbumCard"));
    setFixedHeight(200);
    setCursor(Qt::PointingHandCursor);
}

void AlbumCard::resizeEvent(QResizeEvent *) {
    m_cover->setGeometry(rect());
    m_foot->setGeometry(0, height() - 50, width(), 50);
}

void AlbumCard::paintEvent(QPaintEvent *) {}

void AlbumCard::mouseReleaseEvent(QMouseEvent *event) {
    // The pressed widget also gets a release that happens outside it, so dragging off the card
    // cancels the click.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()) ||
        !isVisible()) {
        return;
    }
    NavRouter::push(
        m_defaultClose, AlbumView::pageName(),
        new AlbumView(m_holders, m_type, true, m_album.album, m_album.album.name, m_defaultClose),
        this);
}
