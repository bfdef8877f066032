#pragma once

#include <QLabel>
#include <QStaticText>

// A plain text shaped once for its font and wrap width (-1: on one line), and the box
// QFontMetrics::boundingRect gives it in a box that wide; both kept for the next card that
// shows the same text (a floor repeats its guests' names and seats, a kitchen its dishes).
const QStaticText &shapedText(const QString &text, const QFont &font, qreal width);
QSize shapedBox(const QString &text, const QFont &font, int width, int flags);

// A label for the many plain texts of the floor's, the kitchen's and the ledger's cards: its
// sizes and its drawing come from the shaped texts above, so a card laid out or moved by its
// neighbours does not shape its texts again (a chair or a dot emoji costs a glyph load
// each time it is shaped). Rich texts, pictures and indents size and draw as a label.
class StaticLabel : public QLabel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StaticLabel)
public:
    explicit StaticLabel(const QString &text, QWidget *parent = nullptr);

    // Shapes its text for its first paint now: a card made on a turn of its own then costs
    // the turn that shows it only the drawing.
    void prepare() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool drawsItself() const;
    QSize extra() const;
};
