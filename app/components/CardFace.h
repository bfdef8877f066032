#pragma once

#include <QColor>
#include <QFrame>
#include <QPushButton>
#include <QStaticText>

class QPainter;

// What a card's ground looks like: its fill, its border and its corners.
struct CardLook {
    QColor fill;
    QColor border;  // invalid or transparent: none
    int borderWidth = 1;
    int radius = 10;

    bool operator==(const CardLook &) const = default;
};

// Paints a card's ground from a small picture of its corners made once per look and pixel
// ratio, its sides and middle stretched from it: the style-sheet engine draws a rounded
// border as four arcs and four edges, and clips the ground to a path, on every paint.
void paintCardFace(QPainter &painter, const QRect &rect, const CardLook &look);

// Fills rect with colour in bands of a few dozen lines, each filled on this thread.
void fillInBands(QPainter &painter, const QRect &rect, const QColor &colour);

// Fills with `ground` what paintCardFace leaves see-through or blends: the corners outside
// the round and the border's lines. Drawn first, the face then covers all of rect.
void paintCardGround(QPainter &painter, const QRect &rect, const CardLook &look,
                     const QColor &ground);

// A frame that paints its own ground that way; its children are laid out as in any frame.
class CardFrame : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CardFrame)
public:
    explicit CardFrame(const CardLook &look, QWidget *parent = nullptr);

    const CardLook &look() const { return m_look; }
    void setLook(const CardLook &look);
    // The card paints the ground of `ground` (its Window colour) at its corners itself and
    // covers its whole rect, so the ground's paint leaves it out: in a list of cards the
    // ground is filled only between them, not under every card as well. `ground` is one
    // of the card's ancestors; the card's fill must be opaque.
    void standOn(const QWidget *ground);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CardLook m_look;
    const QWidget *m_ground = nullptr;
};

// A button whose ground is a card face: its icon and text, if any, centred on it (the text
// in `ink`), or child widgets laid out on it as on a frame. The tap area and keys are a push
// button's.
class CardButton : public QPushButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CardButton)
public:
    CardButton(const CardLook &look, const QColor &ink, const QString &text = {},
               QWidget *parent = nullptr);

    const CardLook &look() const { return m_look; }
    void setLook(const CardLook &look);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CardLook m_look;
    QColor m_ink;
    QString m_shapedText;
    QFont m_shapedFont;
    QStaticText m_shaped;
};
