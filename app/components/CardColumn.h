#pragma once

#include <QList>
#include <QWidget>

// Cards one under another, placed by hand instead of by a layout: a card is measured once
// at the column's width when it comes, so adding cards to a long list costs what the new
// cards cost, never a pass over the cards already there. A change of width measures them
// all again. The cards stand in blocks of a few dozen, so that a paint or a new card walks
// the blocks and one block's cards, not thousands of cards.
class CardColumn final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CardColumn)
public:
    explicit CardColumn(int spacing, QWidget *parent = nullptr);

    // The widget the next appended card goes into: a card made there from the first is
    // not given a new parent, whose styles would be worked out again.
    QWidget *nextParent();
    // Takes the card, puts it under the last one and shows it.
    void append(QWidget *card);
    qsizetype count() const { return m_cards.size(); }
    // The cards' height with the spacing between them, up to date as soon as a card is in.
    int contentHeight() const { return m_height; }
    // Hides the column and deletes it a few cards a turn: hundreds of cards take longer
    // than a frame to delete at once.
    void retire();

    // A card's height at a column's width: what it asks for, never under its minimum.
    static int cardHeight(QWidget *card, int width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int heightOf(QWidget *card) const;
    void placeAll();
    void deleteSomeCards();

    int m_spacing;
    int m_height = 0;
    QList<QWidget *> m_cards;
    QList<QWidget *> m_blocks;  // block i holds cards i * kBlockCards on
};
