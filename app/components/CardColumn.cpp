/*
 * Stacks widgets vertically in blocks and keeps the running total height that both size hints
 * report. A new card goes under the last one in the last block, so only that block and the total
 * change, while a new width runs through the cards and blocks again. Teardown works from the end
 * backwards in short timed turns, then the column deletes itself.
 */
#include "components/CardColumn.h"

#include <QElapsedTimer>
#include <QResizeEvent>
#include <QTimer>

#include <algorithm>

namespace {

constexpr qint64 kDeleteBudgetMs = 3;
// Card i is in block i / kBlockCards, so card 85 is in block 2; the placing and deleting code
// counts on the blocks before the last being full.
constexpr qsizetype kBlockCards = 40;

}  // namespace

CardColumn::CardColumn(int spacing, QWidget *parent) : QWidget(parent), m_spacing(spacing) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The column and its blocks grow downwards as cards come, the cards above staying
    // where they are: a growth repaints only the new part, not the cards on screen.
    setAttribute(Qt::WA_StaticContents);
}

int CardColumn::cardHeight(QWidget *card, int width) {
    const int measured = card->hasHeightForWidth() ? card->heightForWidth(width) : -1;
    return std::max({measured < 0 ? card->sizeHint().height() : measured,
                     card->minimumSizeHint().height(), card->minimumHeight()});
}

int CardColumn::heightOf(QWidget *card) const {
    return cardHeight(card, width());
}

QWidget *CardColumn::nextParent() {
    // True with no block yet or the last one full; a second call before the card is appended
    // returns the same empty block.
    if (m_cards.size() == m_blocks.size() * kBlockCards) {
        auto *block = new QWidget(this);
        block->setObjectName(QStringLiteral("cardBlock"));
        block->setAttribute(Qt::WA_StaticContents);
        const int top = m_blocks.isEmpty() ? 0 : m_height + m_spacing;
        block->setGeometry(0, top, width(), 0);
        block->show();
        m_blocks.append(block);
    }
    return m_blocks.last();
}

void CardColumn::append(QWidget *card) {
    QWidget *block = nextParent();
    if (card->parentWidget() != block) {
        card->setParent(block);
    }
    const bool first = m_cards.size() % kBlockCards == 0;
    // The block's height is the bottom of its last card: at 100 with spacing 8, a card of 50 goes
    // at 108 and the block grows to 158.
    const int top = first ? 0 : block->height() + m_spacing;
    const int height = heightOf(card);
    card->setGeometry(0, top, width(), height);
    card->show();
    m_cards.append(card);
    block->resize(width(), top + height);
    m_height = block->y() + block->height();
    updateGeometry();
}

void CardColumn::placeAll() {
    int top = 0;
    for (qsizetype b = 0; b < m_blocks.size(); ++b) {
        int inBlock = 0;
        const qsizetype end = std::min(m_cards.size(), (b + 1) * kBlockCards);
        for (qsizetype i = b * kBlockCards; i < end; ++i) {
            QWidget *card = m_cards.at(i);
            inBlock += i == b * kBlockCards ? 0 : m_spacing;
            const int height = heightOf(card);
            card->setGeometry(0, inBlock, width(), height);
            inBlock += height;
        }
        m_blocks.at(b)->setGeometry(0, top, width(), inBlock);
        top += inBlock + m_spacing;
    }
    const int height = m_cards.isEmpty() ? 0 : top - m_spacing;
    if (height != m_height) {
        m_height = height;
        updateGeometry();
    }
}

QSize CardColumn::sizeHint() const {
    return QSize(0, m_height);
}

QSize CardColumn::minimumSizeHint() const {
    return QSize(0, m_height);
}

void CardColumn::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // placeAll can change the height, which may come back here as a resize; without the width test
    // that would measure the cards again.
    if (event->size().width() != event->oldSize().width()) {
        placeAll();
    }
}

void CardColumn::retire() {
    hide();
    // Never inside the caller: a card may hold the button whose click is being handled.
    QTimer::singleShot(1, this, [this] { deleteSomeCards(); });
}

void CardColumn::deleteSomeCards() {
    QElapsedTimer budget;
    budget.start();
    while (!m_cards.isEmpty() && budget.elapsed() < kDeleteBudgetMs) {
        delete m_cards.takeLast();
        // True once the last block has no cards: with two blocks, at 40 cards left. Deleting it
        // sooner would also delete child cards still listed in m_cards.
        if (m_cards.size() < (m_blocks.size() - 1) * kBlockCards + 1) {
            delete m_blocks.takeLast();
        }
    }
    if (m_cards.isEmpty()) {
        deleteLater();
    } else {
        QTimer::singleShot(1, this, [this] { deleteSomeCards(); });
    }
}
