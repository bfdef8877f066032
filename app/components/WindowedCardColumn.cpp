#include "components/WindowedCardColumn.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QResizeEvent>
#include <QTimer>

#include <algorithm>

#include "components/CardColumn.h"

namespace {

// The time one turn may spend making or deleting cards.
constexpr qint64 kTurnBudgetNs = 500'000;
// Cards stand this far around the view at least, so that a wheel notch or a tab to the
// next card finds its card made.
constexpr int kMinMargin = 400;

}  // namespace

WindowedCardColumn::WindowedCardColumn(int spacing, MakeCard make, QWidget *parent)
    : QWidget(parent), m_spacing(spacing), m_make(std::move(make)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The column grows downwards as cards come, the cards above staying where they are: a
    // growth repaints only the new part, not the cards on screen.
    setAttribute(Qt::WA_StaticContents);
}

int WindowedCardColumn::heightOf(QWidget *card) const {
    return CardColumn::cardHeight(card, width());
}

int WindowedCardColumn::margin() const {
    return std::max(m_view.height(), kMinMargin);
}

std::pair<qsizetype, qsizetype> WindowedCardColumn::indexesIn(int top, int bottom) const {
    qsizetype first = std::upper_bound(m_tops.cbegin(), m_tops.cend(), top) - m_tops.cbegin();
    if (first > 0 && m_tops.at(first - 1) + m_heights.at(first - 1) > top) {
        --first;
    }
    const qsizetype end =
        std::lower_bound(m_tops.cbegin(), m_tops.cend(), bottom) - m_tops.cbegin();
    return {first, std::max(first, end)};
}

QWidget *WindowedCardColumn::make(qsizetype index) {
    QWidget *card = m_make(index, this);
    card->ensurePolished();
    const int height = heightOf(card);
    card->setGeometry(0, m_tops.at(index), width(), height);
    m_kept.insert(index, card);
    if (height != m_heights.at(index)) {
        m_heights[index] = height;
        placeFrom(index + 1);
    }
    keepTabOrder(index, card);
    return card;
}

void WindowedCardColumn::placeFrom(qsizetype index) {
    for (qsizetype i = std::max<qsizetype>(index, 1); i < m_tops.size(); ++i) {
        m_tops[i] = m_tops.at(i - 1) + m_heights.at(i - 1) + m_spacing;
    }
    for (auto it = m_kept.lowerBound(index); it != m_kept.end(); ++it) {
        it.value()->setGeometry(0, m_tops.at(it.key()), width(), m_heights.at(it.key()));
    }
    const int height = m_tops.isEmpty() ? 0 : m_tops.last() + m_heights.last();
    if (height != m_height) {
        m_height = height;
        updateGeometry();
    }
}

void WindowedCardColumn::append() {
    const qsizetype index = m_tops.size();
    m_tops.append(index == 0 ? 0 : m_height + m_spacing);
    m_heights.append(-1);
    QWidget *card = make(index);
    const int reach = 2 * margin();
    if (m_tops.at(index) >= m_view.bottom() + 1 + reach ||
        m_tops.at(index) + m_heights.at(index) <= m_view.top() - reach) {
        // Made to be measured only: never shown, so nothing can be pressed on it.
        m_kept.remove(index);
        delete card;
        return;
    }
    card->show();
}

void WindowedCardColumn::setView(const QRect &view) {
    if (m_retired) {
        return;
    }
    m_view = view;
    // The cards in view at once: a view without them would show the list's ground.
    const auto [first, end] = indexesIn(view.top(), view.top() + view.height());
    for (qsizetype i = first; i < end; ++i) {
        if (!m_kept.contains(i)) {
            make(i)->show();
        }
    }
    queueTidy();
}

void WindowedCardColumn::queueTidy() {
    if (m_tidyQueued || m_retired) {
        return;
    }
    m_tidyQueued = true;
    QTimer::singleShot(1, this, [this] { tidy(); });
}

bool WindowedCardColumn::holdsFocus(QWidget *card) const {
    const QWidget *focus = QApplication::focusWidget();
    return focus != nullptr && (focus == card || card->isAncestorOf(focus));
}

void WindowedCardColumn::tidy() {
    m_tidyQueued = false;
    if (m_retired) {
        return;
    }
    QElapsedTimer budget;
    budget.start();
    const int reach = margin();
    const int top = m_view.top();
    const int bottom = m_view.top() + m_view.height();
    bool done = true;
    for (auto it = m_kept.begin(); it != m_kept.end();) {
        const qsizetype i = it.key();
        const bool far =
            m_tops.at(i) >= bottom + 2 * reach || m_tops.at(i) + m_heights.at(i) <= top - 2 * reach;
        if (!far || holdsFocus(it.value())) {
            ++it;
            continue;
        }
        if (budget.nsecsElapsed() >= kTurnBudgetNs) {
            done = false;
            break;
        }
        delete it.value();
        it = m_kept.erase(it);
    }
    // The cards below the view first, the way a list is mostly read, then those above it
    // from the view outwards.
    const auto [first, end] = indexesIn(top - reach, bottom + reach);
    const qsizetype inView = indexesIn(top, bottom).first;
    QList<qsizetype> wanted;
    for (qsizetype i = std::max(inView, first); i < end; ++i) {
        wanted << i;
    }
    for (qsizetype i = std::min(inView, end) - 1; i >= first; --i) {
        wanted << i;
    }
    for (const qsizetype i : std::as_const(wanted)) {
        if (m_kept.contains(i)) {
            continue;
        }
        if (budget.nsecsElapsed() >= kTurnBudgetNs) {
            done = false;
            break;
        }
        make(i)->show();
    }
    if (!done) {
        queueTidy();
    }
}

void WindowedCardColumn::keepTabOrder(qsizetype index, QWidget *card) {
    // A card made again stands in the window's tab chain after the widgets made since; put
    // its stops back before those of the next card that stands.
    const auto next = m_kept.upperBound(index);
    if (next == m_kept.end()) {
        return;
    }
    const auto stopsOf = [](QWidget *of) {
        QList<QWidget *> stops;
        if (of->focusPolicy() & Qt::TabFocus) {
            stops << of;
        }
        for (QWidget *inside : of->findChildren<QWidget *>()) {
            if (inside->focusPolicy() & Qt::TabFocus) {
                stops << inside;
            }
        }
        return stops;
    };
    const QList<QWidget *> stops = stopsOf(card);
    const QList<QWidget *> nextStops = stopsOf(next.value());
    if (stops.isEmpty() || nextStops.isEmpty()) {
        return;
    }
    // Qt moves a stop only after another stop.
    QWidget *after = nextStops.first()->previousInFocusChain();
    while (after != nextStops.first() && !(after->focusPolicy() & Qt::TabFocus)) {
        after = after->previousInFocusChain();
    }
    if (after == nextStops.first()) {
        return;
    }
    for (QWidget *stop : stops) {
        QWidget::setTabOrder(after, stop);
        after = stop;
    }
}

void WindowedCardColumn::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    if (event->size().width() == event->oldSize().width()) {
        return;
    }
    // The standing cards are measured at the new width; the others when they are made again.
    for (auto it = m_kept.cbegin(); it != m_kept.cend(); ++it) {
        m_heights[it.key()] = heightOf(it.value());
    }
    placeFrom(0);
}

QSize WindowedCardColumn::sizeHint() const {
    return QSize(0, m_height);
}

QSize WindowedCardColumn::minimumSizeHint() const {
    return QSize(0, m_height);
}

void WindowedCardColumn::retire() {
    m_retired = true;
    hide();
    QTimer::singleShot(1, this, [this] { deleteSome(); });
}

void WindowedCardColumn::deleteSome() {
    QElapsedTimer budget;
    budget.start();
    while (!m_kept.isEmpty() && budget.nsecsElapsed() < kTurnBudgetNs) {
        delete m_kept.take(m_kept.lastKey());
    }
    if (m_kept.isEmpty()) {
        deleteLater();
    } else {
        QTimer::singleShot(1, this, [this] { deleteSome(); });
    }
}
