#include "components/CardColumn.h"

#include <QElapsedTimer>
#include <QResizeEvent>
#include <QTimer>

#include <algorithm>

namespace {

constexpr qint64 kDeleteBudgetMs = 3;

}  // namespace

CardColumn::CardColumn(int spacing, QWidget *parent) : QWidget(parent), m_spacing(spacing) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

int CardColumn::heightOf(QWidget *card) const {
    const int measured = card->hasHeightForWidth() ? card->heightForWidth(width()) : -1;
    return std::max({measured < 0 ? card->sizeHint().height() : measured,
                     card->minimumSizeHint().height(), card->minimumHeight()});
}

void CardColumn::append(QWidget *card) {
    if (card->parentWidget() != this) {
        card->setParent(this);
    }
    const int top = m_cards.isEmpty() ? 0 : m_height + m_spacing;
    const int height = heightOf(card);
    card->setGeometry(0, top, width(), height);
    card->show();
    m_cards.append(card);
    m_height = top + height;
    updateGeometry();
}

void CardColumn::placeAll() {
    int top = 0;
    for (QWidget *card : std::as_const(m_cards)) {
        const int height = heightOf(card);
        card->setGeometry(0, top, width(), height);
        top += height + m_spacing;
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
    }
    if (m_cards.isEmpty()) {
        deleteLater();
    } else {
        QTimer::singleShot(1, this, [this] { deleteSomeCards(); });
    }
}
