#pragma once

#include <QList>
#include <QMap>
#include <QRect>
#include <QWidget>

#include <functional>

// Cards one under another, of which only those near the view stand as widgets: a card far
// from it is deleted, its height kept, and made again when the view comes back to it, so
// the column's height and the scroll bar stay as they were. A list of thousands of cards
// then holds a few dozen cards' widgets (Qt keeps an accessibility entry for every widget
// shown, even with no assistive tool running, and growing that table past tens of
// thousands takes milliseconds in one turn).
class WindowedCardColumn final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WindowedCardColumn)
public:
    // The card at index, made as a child of parent; called again for a card that was
    // dropped and comes back into view.
    using MakeCard = std::function<QWidget *(qsizetype index, QWidget *parent)>;

    WindowedCardColumn(int spacing, MakeCard make, QWidget *parent = nullptr);

    // Makes the card of the next index, measures it at the column's width and puts it
    // under the last; it stands only while it is near the view.
    void append();
    qsizetype count() const { return m_tops.size(); }
    // The cards' height with the spacing between them, up to date as soon as a card is in.
    int contentHeight() const { return m_height; }
    // The part of the column in view, in its own coordinates: the cards in it are made at
    // once, those near it on the next turns, and those far from it are dropped then.
    void setView(const QRect &view);
    // The card at index while it stands, else null.
    QWidget *cardAt(qsizetype index) const { return m_kept.value(index); }
    qsizetype standingCount() const { return m_kept.size(); }
    // Hides the column and deletes it on later turns, never inside the caller: a card may
    // hold the button whose click is being handled.
    void retire();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int heightOf(QWidget *card) const;
    // Makes the card at index and places it, shifting the cards below if its height is
    // not the one kept for it.
    QWidget *make(qsizetype index);
    void placeFrom(qsizetype index);
    // The indexes whose cards meet [top, bottom), as a half-open range.
    std::pair<qsizetype, qsizetype> indexesIn(int top, int bottom) const;
    int margin() const;
    void queueTidy();
    // Makes the cards near the view and drops those far from it, a turn's budget at a time.
    void tidy();
    bool holdsFocus(QWidget *card) const;
    void keepTabOrder(qsizetype index, QWidget *card);
    void deleteSome();

    int m_spacing;
    MakeCard m_make;
    int m_height = 0;
    QList<int> m_tops;
    QList<int> m_heights;
    QMap<qsizetype, QWidget *> m_kept;
    QRect m_view;
    bool m_tidyQueued = false;
    bool m_retired = false;
};
