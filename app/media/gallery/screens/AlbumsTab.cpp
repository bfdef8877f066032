/*
 * Fills a scrolling grid with one card for each album in the holders' list. All changes go through
 * rebuild, which deletes the cards and makes new ones: at construction, when the album notifier
 * reports a change, and when a resize changes the number of columns.
 */
#include "media/gallery/screens/AlbumsTab.h"

#include <QGridLayout>
#include <QResizeEvent>

#include "components/ThemePalette.h"
#include "core/container/AppGlobals.h"
#include "media/gallery/library/GalleryHolders.h"
#include "media/gallery/screens/AlbumCard.h"
#include "ui/Responsive.h"

AlbumsTab::AlbumsTab(GalleryHolders *holders, GalleryType type, bool default_close, QWidget *parent)
    : QScrollArea(parent), m_holders(holders), m_type(type), m_defaultClose(default_close) {
    setObjectName(QStringLiteral("AlbumsTab"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ThemePalette::followGround(viewport(), QColor(Qt::white), QColor(0x0B, 0x14, 0x1B));
    m_grid = new QWidget();
    m_layout = new QGridLayout(m_grid);
    m_layout->setContentsMargins(4, 4, 4, 4);
    m_layout->setSpacing(4);
    m_layout->setAlignment(Qt::AlignTop);
    setWidget(m_grid);
    connect(holders->albums(), &AlbumsNotifier::changed, this, &AlbumsTab::rebuild);
    rebuild();
}

void AlbumsTab::resizeEvent(QResizeEvent *event) {
    QScrollArea::resizeEvent(event);
    const int columns = Responsive::isMobile(event->size().width()) ? 2 : 6;
    // Most resizes keep the number of columns, and the layout then just stretches the cards
    // already there.
    if (columns != m_columns) {
        rebuild();
    }
}

void AlbumsTab::rebuild() {
    // A deleted widget leaves its layout by itself, so the grid needs no clearing of its own.
    qDeleteAll(m_cards);
    m_cards.clear();
    m_columns = Responsive::isMobile(width()) ? 2 : 6;
    // The layout remembers the stretch of a column even when it is empty, so going from 6 columns
    // to 2 must reset the other four.
    for (int c = 0; c < 6; ++c) {
        m_layout->setColumnStretch(c, c < m_columns ? 1 : 0);
    }
    const QList<AlbumWrapper> &albums = m_holders->albums()->state().albums;
    for (qsizetype i = 0; i < albums.size(); ++i) {
        auto *card = new AlbumCard(m_holders, albums.at(i), m_type, m_defaultClose, m_grid);
        // With 6 columns, album 7 lands in row 1, column 1.
        m_layout->addWidget(card, int(i / m_columns), int(i % m_columns));
        m_cards.append(card);
    }
}
